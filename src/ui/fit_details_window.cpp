/*
 * Shows one fitted volatility model: its coefficients with their inference, the residual tests and
 * a chart of the fitted volatility with its forecast. ShowFit drives the window: it stores its
 * input in members, computes the details once, chooses between chart and message, and then has
 * ShowCoefficients and ShowDiagnostics fill the tables from those members. SetSource only stores
 * the title and dates that ShowFit reads, so it has to be called first. Two members carry the
 * state between the methods: a non-empty message_ replaces the chart, and an empty fitted_ leaves
 * the diagnostics table without rows and the export without effect.
 */
#include "ui/fit_details_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>
#include <QTableWidget>

#include "chart/chart_message.h"
#include "chart/fitted_volatility_painter.h"
#include "core/models/inference/fit_details.h"
#include "core/models/likelihood/model_spec.h"
#include "core/number_format.h"
#include "ui/chart_view.h"
#include "ui/table_copy.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

QString Number(double value) { return QString::fromStdString(FormatGeneral(value)); }

// A read-only table with a header row and no row numbers, copyable like every result table.
QTableWidget* ResultTable(QWidget* parent, const QString& objectName, const QStringList& headers,
                          int left, int top, int width, int height) {
  // Starts with no rows; whoever fills the table sets the row count before calling SetRow. The
  // parent owns the table.
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setObjectName(objectName);
  Place(table, left, top, width, height);
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->verticalHeader()->setDefaultSectionSize(19);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  InstallTableCopy(table);
  return table;
}

// Fills the row from column 0 and leaves the columns beyond `cells` without an item: two cells in
// the six-column coefficient table set the coefficient and estimate and leave the other four
// blank. The row must already exist; the table takes ownership of the items.
void SetRow(QTableWidget* table, int row, const QStringList& cells) {
  for (int column = 0; column < cells.size(); ++column) {
    table->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
}

// Every column as wide as its header and its cells, so that each number shows whole; a table
// too narrow for them scrolls sideways, and room to spare goes to the last column.
void FitColumns(QTableWidget* table) {
  table->resizeColumnsToContents();
  int total = 0;
  for (int column = 0; column < table->columnCount(); ++column) {
    total += table->columnWidth(column);
  }
  // The viewport's width from the table's own, which is set even before the window shows.
  const int spare = table->width() - 2 * table->frameWidth() - total;
  // With no columns this is -1, which the check below rejects. For a 700 wide table with a frame
  // of 1 and columns totalling 600, spare is 700 - 2 - 600 = 98, and the last column grows by 98.
  // A negative spare changes nothing and leaves the scroll bar to do its work.
  const int last = table->columnCount() - 1;
  if (spare > 0 && last >= 0) table->setColumnWidth(last, table->columnWidth(last) + spare);
}

}  // namespace

FitDetailsWindow::FitDetailsWindow()
    : ChartWindow(QStringLiteral("Fit details"), kFitDetailsClientWidth, kFitDetailsClientHeight) {
  modelLabel_ = new QLabel(this);
  modelLabel_->setObjectName(QStringLiteral("modelLabel"));
  // Plain text keeps Qt from guessing that a name or message is rich text and interpreting
  // characters such as "<" in it.
  modelLabel_->setTextFormat(Qt::PlainText);
  Place(modelLabel_, 16, 10, 1028, 18);

  coefficientTable_ = ResultTable(
      this, QStringLiteral("coefficientTable"),
      {QStringLiteral("coefficient"), QStringLiteral("estimate"), QStringLiteral("standard error"),
       QStringLiteral("robust standard error"), QStringLiteral("t"), QStringLiteral("p")},
      16, 32, 700, 204);

  diagnosticsTable_ =
      ResultTable(this, QStringLiteral("diagnosticsTable"),
                  {QStringLiteral("test"), QStringLiteral("statistic"), QStringLiteral("p")}, 728,
                  32, 316, 124);

  noteLabel_ = new QLabel(this);
  noteLabel_->setObjectName(QStringLiteral("noteLabel"));
  noteLabel_->setTextFormat(Qt::PlainText);
  noteLabel_->setWordWrap(true);
  noteLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Place(noteLabel_, 728, 164, 316, 72);

  exportButton_ = MakeExportButton(940, 566, [this] { SaveChartToFile(); });
  exportButton_->setObjectName(QStringLiteral("exportButton"));
  exportButton_->resize(24, 25);
  closeButton_ = MakeButton(this, QStringLiteral("Close"), 970, 566, 75, 25);
  closeButton_->setObjectName(QStringLiteral("closeButton"));
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);

  // Runs at each paint and reads the members as they are then, so ShowFit only has to change them
  // and request an update. chart_ is read only while message_ is empty.
  ChartArea()->SetPainter([this](Canvas& canvas) {
    if (message_.empty()) {
      PaintFittedVolatilityChart(canvas, chart_, kFitDetailsBevel);
    } else {
      PaintChartMessage(canvas, kFitDetailsBevel, message_);
    }
  });
}

// Changes nothing on screen by itself; the next ShowFit puts the title in the window title and the
// dates on the chart. A title of blanks is trimmed to empty, and the window title then ends after
// the model name.
void FitDetailsWindow::SetSource(const QString& title, std::vector<CalendarDate> dates) {
  sourceTitle_ = title.trimmed();
  dates_ = std::move(dates);
}

void FitDetailsWindow::ShowFit(std::span<const double> quotes, ModelFamily family, int order,
                               const ModelFit& fit) {
  // The span only borrows the caller's quotes, so the window keeps its own copy and computes from
  // that.
  quotes_.assign(quotes.begin(), quotes.end());
  family_ = family;
  order_ = order;
  fit_ = fit;
  // Clears what the previous fit left, since the branches below set these members only on success
  // or only on failure. chart_ can stay: it is rebuilt whenever message_ remains empty.
  fitted_.reset();
  forecast_ = {};
  message_.clear();
  const QString name = QString::fromStdString(ModelName(family, order));
  setWindowTitle(QStringLiteral("Fit details \u2014 ") + name +
                 (sourceTitle_.isEmpty() ? QString() : QStringLiteral(", ") + sourceTitle_));
  // Has to precede ShowCoefficients and ShowDiagnostics, which read details_. For an inadmissible
  // fit both return before they look at it.
  details_ = DetailFit(quotes_, fit, DefaultForecastHorizon);
  if (!fit.Admissible) {
    const std::string_view reason =
        fit.ConstantReturns ? kConstantReturns : kNoAdmissibleCoefficients;
    // The length is passed along because a string_view need not end in a null character.
    modelLabel_->setText(name + QStringLiteral("  ") + QString::fromUtf8(reason.data(), reason.size()));
    message_ = reason;
  } else {
    // The options are named when they are not the defaults.
    modelLabel_->setText(name + QStringLiteral("   ln L = ") + Number(fit.LnL) +
                         (fit.Options.IsDefault()
                              ? QString()
                              : QStringLiteral("   ") +
                                    QString::fromStdString(DescribeOptions(fit.Options))));
    // Without a volatility series the chart area shows the error, while the label keeps ln L and
    // the coefficient table is still filled.
    if (!details_.Volatility) {
      message_ = details_.Volatility.error();
    } else {
      fitted_ = *details_.Volatility;
      // A failed forecast does not stop the chart: forecast_ keeps the empty value set above and
      // the fitted series is drawn with it.
      if (details_.Forecast) forecast_ = *details_.Forecast;
      chart_ = BuildFittedVolatilityChart(*fitted_, forecast_, dates_);
    }
  }
  ShowCoefficients();
  ShowDiagnostics();
  // Column widths are measured from the cells, so this follows the filling of both tables.
  FitColumns(coefficientTable_);
  FitColumns(diagnosticsTable_);
  ChartArea()->update();
}

// One row per coefficient of the model line. A refined fit with a regular information matrix
// fills every column; a coefficient on a bound reads "on bound". Any other fit shows its
// estimates and the reason in the note.
void FitDetailsWindow::ShowCoefficients() {
  // Dropping every row also deletes its items; otherwise a row with fewer cells would keep the
  // previous fit's text in its remaining columns.
  coefficientTable_->setRowCount(0);
  noteLabel_->clear();
  if (!fit_.Admissible) return;
  const int count = fit_.Count();
  coefficientTable_->setRowCount(count);
  const auto label = [this](int m) {
    return QString::fromStdString(ParameterName(family_, order_, fit_.Options, m));
  };
  const auto estimate = [this](int m) { return fit_.Coefficient(m); };
  if (!fit_.Maximised) {
    for (int m = 0; m < count; ++m) SetRow(coefficientTable_, m, {label(m), Number(estimate(m))});
    noteLabel_->setText(QStringLiteral(
        "Standard errors need the refined fit: tick \"Refine to the likelihood maximum\" and "
        "calculate the model again."));
    return;
  }
  const Result<FitInference>& inference = details_.Inference;
  if (!inference) {
    // A refinement that did not converge, or an information matrix that is not finite.
    for (int m = 0; m < count; ++m) SetRow(coefficientTable_, m, {label(m), Number(estimate(m))});
    noteLabel_->setText(QString::fromStdString(inference.error()));
    return;
  }
  bool onBound = false;
  for (int m = 0; m < count; ++m) {
    const CoefficientInference& coefficient = inference->Coefficients[m];
    onBound = onBound || coefficient.OnBound;
    if (coefficient.HasStandardError) {
      SetRow(coefficientTable_, m,
             {label(m), Number(coefficient.Estimate), Number(coefficient.StandardError),
              Number(coefficient.RobustStandardError), Number(coefficient.T),
              Number(coefficient.P)});
    } else if (coefficient.OnBound) {
      // Four cells only: both error columns read "on bound", and t and p stay blank.
      SetRow(coefficientTable_, m,
             {label(m), Number(coefficient.Estimate), QStringLiteral("on bound"),
              QStringLiteral("on bound")});
    } else {
      SetRow(coefficientTable_, m, {label(m), Number(coefficient.Estimate)});
    }
  }
  // The note holds one text, and an information matrix that is not regular takes precedence over a
  // coefficient on a bound.
  if (inference->Information != InformationState::Regular) {
    noteLabel_->setText(QStringLiteral("No standard errors: ") +
                        QString::fromUtf8(DescribeInformation(inference->Information)) +
                        QStringLiteral("."));
  } else if (onBound) {
    noteLabel_->setText(QStringLiteral(
        "A coefficient on a bound of the search space has no standard error; the others come "
        "from the free coefficients."));
  }
}

// Ljung-Box at 10 and 20 lags of z and z^2, and Jarque-Bera; "-" for a test the sample cannot
// give.
void FitDetailsWindow::ShowDiagnostics() {
  diagnosticsTable_->setRowCount(0);
  // fitted_ is empty for an inadmissible fit and for a failed volatility series; the table then
  // shows just its header.
  if (!fitted_) return;
  const Result<ResidualDiagnostics>& diagnostics = details_.Diagnostics;
  if (!diagnostics) return;
  // `test` refers into details_, so the rows are valid only while details_ is unchanged, which
  // holds within this function.
  struct Row {
    QString name;
    const TestOutcome& test;
  };
  const Row rows[] = {{QStringLiteral("Q(10) of z"), diagnostics->LjungBox10},
                      {QStringLiteral("Q(20) of z"), diagnostics->LjungBox20},
                      {QStringLiteral("Q(10) of z²"), diagnostics->SquaredLjungBox10},
                      {QStringLiteral("Q(20) of z²"), diagnostics->SquaredLjungBox20},
                      {QStringLiteral("Jarque-Bera"), diagnostics->JarqueBera}};
  diagnosticsTable_->setRowCount(static_cast<int>(std::size(rows)));
  for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
    const TestOutcome& test = rows[i].test;
    SetRow(diagnosticsTable_, i,
           {rows[i].name, test.Defined ? Number(test.Statistic) : QStringLiteral("-"),
            test.Defined ? Number(test.P) : QStringLiteral("-")});
  }
}

// repaint() draws the chart at once instead of queueing it as update() does. Nothing is written
// without a fitted series, and the forecast file is attempted only after the first export reports
// success.
void FitDetailsWindow::SaveChartToFile() {
  ChartArea()->repaint();
  if (!fitted_) return;
  if (WriteChartExport(BuildVolatilityFitExport(*fitted_))) {
    WriteChartExport(BuildVolatilityForecastExport(forecast_));
  }
}

}  // namespace krv
