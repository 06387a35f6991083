#include "ui/estimate_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "core/models/estimation/estimation_run.h"
#include "core/models/inference/fit_details.h"
#include "core/models/likelihood/model_spec.h"
#include "core/number_format.h"
#include "ui/dialogs.h"
#include "ui/fit_details_window.h"
#include "ui/interpretation_group.h"
#include "ui/pictures.h"
#include "ui/table_copy.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

constexpr int kClientWidth = 796;
// The GJR rows take a band of kGjrBand pixels below the GARCH rows, which moves the controls
// under them down; the coefficients box grows by kOtherParametersHeight for the parameters
// beyond b and c. 30 pixels below the classic layout make room for "Fit details".
constexpr int kGjrBand = 66;
constexpr int kOtherParametersHeight = 24;
constexpr int kClientHeight = 456 + kGjrBand + kOtherParametersHeight;
constexpr int kTableRows = 5;

using ModelKey = EstimateWindow::ModelKey;


// The object name of one of a model's row controls: the family and order, then the control
// ("garch2LnLField", "arch1CalculateButton").
QString RowObjectName(ModelKey model, const char* control) {
  const QString family = model.Family == ModelFamily::GARCH ? QStringLiteral("garch")
                         : model.Family == ModelFamily::GJR ? QStringLiteral("gjr")
                                                            : QStringLiteral("arch");
  return family + QString::number(model.Order) + QLatin1String(control);
}

// The innovation densities in the order of " Model options "'s list.
constexpr InnovationDensity kDensities[] = {InnovationDensity::Normal, InnovationDensity::StudentT,
                                            InnovationDensity::GED};

// Lowers the scheduling priority of the calling search thread (and of the threads it starts,
// which inherit it) a little below the window thread's, so that on a busy machine the window
// still paints promptly. On Linux the nice value belongs to the thread.
void LowerSearchThreadPriority() {
#ifdef __linux__
  thread_local bool lowered = false;
  if (lowered) return;
  lowered = true;
  const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
  errno = 0;
  const int nice = ::getpriority(PRIO_PROCESS, thread);
  if (errno == 0) ::setpriority(PRIO_PROCESS, thread, std::min(nice + 5, 19));
#endif
}

QString Number(double value) { return QString::fromStdString(FormatGeneral(value)); }

// ln L, AIC and SC of a fitted model in its row's fields; a model without admissible
// coefficients says so in all three instead.
// A fit's ln L, AIC and SC in its row; the reason in all three fields for a fit without
// admissible coefficients; a refinement that did not converge says so after its ln L.
void ShowRowNumbers(QLineEdit* lnLField, QLineEdit* aicField, QLineEdit* scField,
                    const ModelFit& fit, double aic, double sc) {
  lnLField->setToolTip(QString());
  if (!fit.Admissible) {
    const std::string_view reason =
        fit.ConstantReturns ? kConstantReturns : kNoAdmissibleCoefficients;
    const QString text = QString::fromUtf8(reason.data(), static_cast<int>(reason.size()));
    for (QLineEdit* field : {lnLField, aicField, scField}) {
      field->setText(text);
      field->setCursorPosition(0);
    }
    lnLField->setToolTip(text);  // the whole reason, which the narrow fields cut
    return;
  }
  if (fit.Maximised && !fit.Converged) {
    lnLField->setText(Number(fit.LnL) + QStringLiteral("  ") +
                      QString::fromUtf8(kNotConverged.data(), static_cast<int>(kNotConverged.size())));
    lnLField->setToolTip(QString::fromUtf8(kNotConvergedDetails.data(),
                                           static_cast<int>(kNotConvergedDetails.size())));
    lnLField->setCursorPosition(0);
  } else {
    lnLField->setText(Number(fit.LnL));
  }
  aicField->setText(Number(aic));
  scField->setText(Number(sc));
}

QLineEdit* ResultField(QWidget* parent, const QString& objectName, int left, int top, int width,
                       const QString& hint = QString()) {
  QLineEdit* field = MakeReadOnlyField(parent, QStringLiteral("0"), left, top, width);
  field->setObjectName(objectName);
  field->setFocusPolicy(Qt::ClickFocus);
  field->setToolTip(hint);
  return field;
}

// A decorative panel without outline in a colour given as the platform's colour value
// (0x00BBGGRR).
QFrame* Panel(QWidget* parent, int left, int top, int width, int height, unsigned colourValue) {
  auto* panel = new QFrame(parent);
  Place(panel, left, top, width, height);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window,
                   QColor(colourValue & 0xFF, (colourValue >> 8) & 0xFF, (colourValue >> 16) & 0xFF));
  panel->setPalette(palette);
  panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  return panel;
}

// The search's gauge: a blue bar on the window's face colour in a black frame, with the
// percentage in its middle, black over the face and white over the bar, so it reads wherever
// the bar has come to.
class Gauge : public QProgressBar {
 public:
  using QProgressBar::QProgressBar;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), WindowFaceColour());
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const int span = maximum() - minimum();
    const int filled = span > 0 ? static_cast<int>(static_cast<qint64>(inside.width()) *
                                                   (value() - minimum()) / span)
                                : 0;
    const QRect bar(inside.left(), inside.top(), std::max(filled, 0), inside.height());
    painter.fillRect(bar, Qt::blue);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const QString percentage = text();
    painter.setClipRegion(QRegion(inside).subtracted(QRegion(bar)));
    painter.drawText(inside, Qt::AlignCenter, percentage);
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, percentage);
  }
};

}  // namespace

// Forwards the estimator's reports from the search thread to the window thread, tagged with the
// job they belong to.
class EstimateWindow::WindowObserver : public EstimationRunObserver {
 public:
  WindowObserver(EstimateWindow* window, int job) : window_(window), job_(job) {}
  // The model whose search runs, or ran last; nothing before the first.
  std::optional<ModelKey> Current() const { return current_; }

  void ModelChosen(const ModelChoice& model) override {
    model_ = {model.Family, model.Order};
    current_ = model_;
  }

  void ModelStarted(std::string_view) override {
    Post([w = window_, job = job_, model = model_] { w->OnModelStarted(job, model); });
  }
  void PassStarted(int percent) override {
    Post([w = window_, job = job_, percent] { w->OnPassStarted(job, percent); });
  }
  void PassFinished(std::span<const double> c, std::span<const double> b) override {
    Post([w = window_, job = job_, model = model_, c = std::vector<double>(c.begin(), c.end()),
          b = std::vector<double>(b.begin(), b.end())]() mutable {
      w->OnPassFinished(job, model, std::move(c), std::move(b));
    });
  }
  void ModelFinished(double /*lnL*/, double aic, double sc) override {
    // Read here, on the search thread, where the fit has just been stored.
    const ModelFit fit = window_->estimator_.Fit(model_.Family, model_.Order);
    Post([w = window_, job = job_, model = model_, aic, sc, fit] {
      w->OnModelFinished(job, model, aic, sc, fit);
    });
  }

 private:
  template <class Call>
  void Post(Call call) {
    QMetaObject::invokeMethod(window_, std::move(call), Qt::QueuedConnection);
  }

  EstimateWindow* window_;
  int job_;
  ModelKey model_{ModelFamily::ARCH, 1};
  std::optional<ModelKey> current_;
};

EstimateWindow::EstimateWindow()
    : ChartWindow(QStringLiteral("ARCH / GARCH estimate"), kClientWidth, kClientHeight) {
  sourceDataBox_ = new SourceDataBox(this, 9, 14, 166, 104);
  Place(sourceDataBox_->Label(), 6, 22, 156, 58);

  auto* archGroup = new QGroupBox(this);
  Place(archGroup, 191, 14, 573, 104);
  auto* garchGroup = new QGroupBox(this);
  Place(garchGroup, 191, 137, 573, 104);
  Panel(this, 764, 195, 5, 146 + kGjrBand, 11119036);  // down to the warning panel
  Panel(this, 768, 196, 30, 41, 11119036);
  auto* gjrGroup = new QGroupBox(this);
  gjrGroup->setObjectName(QStringLiteral("gjrGroup"));
  Place(gjrGroup, 191, 260, 573, 62);
  BuildModelRows(archGroup, 14, ModelFamily::ARCH);
  BuildModelRows(garchGroup, 137, ModelFamily::GARCH);
  BuildModelRows(gjrGroup, 260, ModelFamily::GJR);

  auto* optionsGroup = new QGroupBox(QStringLiteral(" Model options "), this);
  optionsGroup->setObjectName(QStringLiteral("modelOptionsGroup"));
  Place(optionsGroup, 9, 226, 166, 92);
  MakeLabel(optionsGroup, QStringLiteral("innovations"), 8, 21);
  densityBox_ = new QComboBox(optionsGroup);
  densityBox_->setObjectName(QStringLiteral("densityBox"));
  Place(densityBox_, 72, 18, 86, 20);
  densityBox_->addItems({QStringLiteral("Normal"), QStringLiteral("Student t"),
                         QStringLiteral("GED")});
  densityBox_->setToolTip(QStringLiteral(
      "The density of the standardised innovations: Student t and GED estimate their shape nu"));
  constantMeanCheckBox_ = new QCheckBox(QStringLiteral("constant mean"), optionsGroup);
  constantMeanCheckBox_->setObjectName(QStringLiteral("constantMeanCheckBox"));
  Place(constantMeanCheckBox_, 8, 44, 150, 18);
  constantMeanCheckBox_->setToolTip(
      QStringLiteral("Returns r(t) = mu + e(t) with the mean mu estimated; unticked, mu = 0"));
  sampleStartCheckBox_ = new QCheckBox(QStringLiteral("sample start"), optionsGroup);
  sampleStartCheckBox_->setObjectName(QStringLiteral("sampleStartCheckBox"));
  Place(sampleStartCheckBox_, 8, 66, 150, 18);
  sampleStartCheckBox_->setToolTip(QStringLiteral(
      "Start the variance from the mean squared residual, as gretl and R's fGarch do; "
      "unticked, h1 = c0"));

  resultsGroup_ = new QGroupBox(QStringLiteral(" Results "), this);
  resultsGroup_->setObjectName(QStringLiteral("resultsGroup"));
  Place(resultsGroup_, 9, 137, 166, 79);
  resultsGroup_->installEventFilter(this);
  optimalModelButton_ = MakeButton(resultsGroup_, QStringLiteral("optimal model"), 9, 20, 76, 19);
  optimalModelButton_->setObjectName(QStringLiteral("optimalModelButton"));
  optimalModelButton_->setToolTip(QStringLiteral("Show optimal model coefficients"));
  optimalFamilyField_ =
      ResultField(resultsGroup_, QStringLiteral("optimalFamilyField"), 91, 19, 68);
  optimalFamilyField_->setText(QStringLiteral(" "));
  optimalOrderButton_ = MakeButton(resultsGroup_, QStringLiteral("optimal q"), 9, 48, 55, 19);
  optimalOrderButton_->setObjectName(QStringLiteral("optimalOrderButton"));
  optimalOrderButton_->setToolTip(QStringLiteral("Show optimal model coefficients"));
  optimalOrderField_ = ResultField(resultsGroup_, QStringLiteral("optimalOrderField"), 70, 47, 89);
  optimalOrderField_->clear();

  auto* coefficientsGroup = new QGroupBox(QStringLiteral(" Coefficients "), this);
  Place(coefficientsGroup, 9, 257 + kGjrBand, 344, 133 + kOtherParametersHeight);
  shownModelLabel_ = new QLabel(QStringLiteral(" "), coefficientsGroup);
  shownModelLabel_->setObjectName(QStringLiteral("shownModelLabel"));
  shownModelLabel_->setTextFormat(Qt::PlainText);
  shownModelLabel_->setAlignment(Qt::AlignCenter);
  shownModelLabel_->setAutoFillBackground(true);
  QPalette silver = shownModelLabel_->palette();
  silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  shownModelLabel_->setPalette(silver);
  Place(shownModelLabel_, 25, 16, 309, 14);
  MakeLabel(coefficientsGroup, QStringLiteral("b"), 24 + 153 / 2, 31);
  MakeLabel(coefficientsGroup, QStringLiteral("c"), 24 + 153 + 153 / 2, 31);
  for (int row = 0; row < kTableRows; ++row) {
    MakeLabel(coefficientsGroup, QString::number(row), 13, 46 + 15 * row + 1);
  }
  coefficientTable_ = new QTableWidget(kTableRows, 2, coefficientsGroup);
  coefficientTable_->setObjectName(QStringLiteral("coefficientTable"));
  Place(coefficientTable_, 24, 46, 311, 82);
  coefficientTable_->horizontalHeader()->hide();
  coefficientTable_->verticalHeader()->hide();
  coefficientTable_->horizontalHeader()->setMinimumSectionSize(1);
  coefficientTable_->verticalHeader()->setMinimumSectionSize(1);
  coefficientTable_->verticalHeader()->setDefaultSectionSize(15);
  coefficientTable_->setColumnWidth(0, 153);
  coefficientTable_->setColumnWidth(1, 153);
  coefficientTable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  coefficientTable_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  for (int row = 0; row < kTableRows; ++row) {
    for (int column = 0; column < 2; ++column) {
      coefficientTable_->setItem(row, column, new QTableWidgetItem());
    }
  }
  InstallTableCopy(coefficientTable_);
  otherParametersField_ = ResultField(coefficientsGroup, QStringLiteral("otherParametersField"),
                                      24, 131, 311);
  otherParametersField_->clear();

  MakeLabel(this, QStringLiteral("Force search precision:"), 373, 260 + kGjrBand);
  precisionScrollBar_ = new QScrollBar(Qt::Horizontal, this);
  precisionScrollBar_->setObjectName(QStringLiteral("precisionScrollBar"));
  Place(precisionScrollBar_, 373, 278 + kGjrBand, 246, 18);
  precisionScrollBar_->setRange(MinPasses, MaxPasses);
  precisionScrollBar_->setPageStep(1);
  precisionScrollBar_->setValue(DefaultPasses);
  precisionField_ =
      ResultField(this, QStringLiteral("precisionField"), 624, 276 + kGjrBand, 140);
  // Right of "Stop" and below the warning panel: the row between the scroll bar and "Calculate
  // all" is too narrow for the caption, which would run into the panel.
  refineCheckBox_ = new QCheckBox(QStringLiteral("Refine to the likelihood maximum"), this);
  refineCheckBox_->setObjectName(QStringLiteral("refineCheckBox"));
  Place(refineCheckBox_, 497, 350 + kGjrBand, 267, 18);
  refineCheckBox_->setToolTip(QStringLiteral(
      "After the grid search, maximise the likelihood locally from the best grid point"));
  calculateAllButton_ =
      MakeButton(this, QStringLiteral("Calculate all"), 373, 311 + kGjrBand, 114, 25);
  calculateAllButton_->setObjectName(QStringLiteral("calculateAllButton"));
  calculateAllButton_->setIcon(StandardGlyph(QStyle::SP_MediaPlay));
  stopButton_ = MakeButton(this, QStringLiteral("Stop"), 373, 344 + kGjrBand, 114, 25);
  stopButton_->setObjectName(QStringLiteral("stopButton"));
  stopButton_->setIcon(StandardGlyph(QStyle::SP_MediaStop));
  stopButton_->setToolTip(QStringLiteral("Stop the search (Esc)"));
  stopButton_->setEnabled(false);
  Panel(this, 525, 307 + kGjrBand, 244, 34, 12566482)
      ->setObjectName(QStringLiteral("warningPanel"));
  auto* warning = new QLabel(
      QStringLiteral("Warning!!! This algorithm requires large CPU time. Please calc lower "
                     "dimension models first."),
      this);
  warning->setObjectName(QStringLiteral("warningLabel"));
  warning->setTextFormat(Qt::PlainText);
  warning->setWordWrap(true);
  warning->setAlignment(Qt::AlignCenter);
  Place(warning, 514, 310 + kGjrBand, 266, 38);

  searchGauge_ = new Gauge(this);
  searchGauge_->setObjectName(QStringLiteral("searchGauge"));
  constexpr int below = kGjrBand + kOtherParametersHeight;
  Place(searchGauge_, 13, 426 + below, 677, 18);
  searchGauge_->setRange(0, 100);
  searchGauge_->setValue(0);
  fitDetailsButton_ =
      MakeButton(this, QStringLiteral("Fit details"), 33, 394 + below, 100, 24);
  fitDetailsButton_->setObjectName(QStringLiteral("fitDetailsButton"));
  closeButton_ = MakeButton(this, QStringLiteral("Close"), 708, 422 + below, 79, 26);
  closeButton_->setObjectName(QStringLiteral("closeButton"));

  connect(precisionScrollBar_, &QScrollBar::valueChanged, this,
          [this](int passes) { ShowPrecision(passes); });
  connect(calculateAllButton_, &QPushButton::clicked, this, [this] { CalculateAll(); });
  connect(stopButton_, &QPushButton::clicked, this, [this] { StopSearch(); });
  connect(optimalModelButton_, &QPushButton::clicked, this,
          [this] { ShowOptimalModelCoefficients(); });
  connect(optimalOrderButton_, &QPushButton::clicked, this,
          [this] { ShowOptimalModelCoefficients(); });
  connect(fitDetailsButton_, &QPushButton::clicked, this, [this] { OpenFitDetails(); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(densityBox_, &QComboBox::currentIndexChanged, this, [this] { ApplyModelOptions(); });
  connect(constantMeanCheckBox_, &QCheckBox::toggled, this, [this] { ApplyModelOptions(); });
  connect(sampleStartCheckBox_, &QCheckBox::toggled, this, [this] { ApplyModelOptions(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { StopSearch(); });
  searchThread_.setMaxThreadCount(1);
  connect(&watcher_, &QFutureWatcher<void>::finished, this, [this] { SearchEnded(true); });
  ShowPrecision(precisionScrollBar_->value());
  UpdateFitDetailsButton();
}

EstimateWindow::~EstimateWindow() {
  stop_ = true;
  WaitForSearchThread();
}

void EstimateWindow::SetSearchThreads(int threads, ThreadStarter startThread) {
  searchThreads_ = threads;
  startThread_ = std::move(startThread);
}

QLabel* EstimateWindow::SourceTitleLabel() const { return sourceDataBox_->Label(); }

void EstimateWindow::BuildModelRows(QGroupBox* group, int groupTop, ModelFamily family) {
  const QString aicHint = QStringLiteral("Akaike's Criterion");
  const QString scHint = QStringLiteral("Schwarz Criterion");
  for (int p = 1; p <= MaxOrder(family); ++p) {
    const ModelKey model{family, p};
    const int top = 12 + 21 * (p - 1);
    ModelRow row{model};
    row.coefficientsButton =
        MakeButton(group, QString::fromStdString(ModelName(family, p)), 1, top + 1, 70, 19);
    row.coefficientsButton->setObjectName(RowObjectName(model, "CoefficientsButton"));
    row.coefficientsButton->setToolTip(QStringLiteral("Show model coefficients"));
    MakeLabel(group, QStringLiteral("ln L = "), 73, top + 3);
    row.lnLField = ResultField(group, RowObjectName(model, "LnLField"), 105, top, 125);
    MakeLabel(group, QStringLiteral("AIC(%1) = ").arg(p), 233, top + 3)->setToolTip(aicHint);
    row.aicField = ResultField(group, RowObjectName(model, "AicField"), 277, top, 126, aicHint);
    MakeLabel(group, QStringLiteral("SC(%1) = ").arg(p), 411, top + 3)->setToolTip(scHint);
    row.scField = ResultField(group, RowObjectName(model, "ScField"), 452, top, 113, scHint);
    row.calculateButton = new QToolButton(this);
    row.calculateButton->setObjectName(RowObjectName(model, "CalculateButton"));
    Place(row.calculateButton, 769, groupTop + top, 21, 21);
    row.calculateButton->setIcon(StandardGlyph(QStyle::SP_MediaPlay));
    row.calculateButton->setToolTip(QStringLiteral("Calculate only this model "));
    connect(row.coefficientsButton, &QPushButton::clicked, this,
            [this, model] { ShowModelCoefficients(model); });
    for (QLineEdit* field : {row.lnLField, row.aicField, row.scField}) {
      field->installEventFilter(this);
    }
    connect(row.calculateButton, &QToolButton::clicked, this,
            [this, model] { CalculateModel(model); });
    rows_.push_back(row);
  }
}

const EstimateWindow::ModelRow& EstimateWindow::Row(ModelKey model) const {
  const int first = model.Family == ModelFamily::ARCH    ? 0
                    : model.Family == ModelFamily::GARCH ? MaxModelOrder
                                                         : 2 * MaxModelOrder;
  return rows_[first + model.Order - 1];
}

void EstimateWindow::SetupData(SharedQuotes quotes, std::span<const CalendarDate> dates) {
  quotes_ = std::move(quotes);
  dates_.assign(dates.begin(), dates.end());
  estimator_.SetSeries(quotes_.Values());
  ShowPrecision(precisionScrollBar_->value());
  update();
}

std::optional<EstimateWindow::ModelKey> EstimateWindow::ShownModel() const {
  if (searching_ || !tableModel_) return std::nullopt;
  if (!estimator_.Fit(tableModel_->Family, tableModel_->Order).Computed) return std::nullopt;
  return tableModel_;
}

void EstimateWindow::ShowPrecision(int passes) {
  precisionField_->setText(Number(1.0 / std::ldexp(1.0, passes)));
}

void EstimateWindow::ApplyModelOptions() {
  if (searching_) return;
  ModelOptions options;
  options.Density = kDensities[std::clamp(densityBox_->currentIndex(), 0, 2)];
  options.Mean = constantMeanCheckBox_->isChecked() ? MeanModel::Constant : MeanModel::Zero;
  options.Start = sampleStartCheckBox_->isChecked() ? VarianceStart::Sample : VarianceStart::C0;
  if (options == estimator_.Options()) return;
  estimator_.SetModelOptions(options);
  ClearResults();
}

// Every row back to "0", no optimal model, an empty table: as before the first search.
void EstimateWindow::ClearResults() {
  for (const ModelRow& row : rows_) {
    for (QLineEdit* field : {row.lnLField, row.aicField, row.scField}) {
      field->setText(QStringLiteral("0"));
    }
    row.lnLField->setToolTip(QString());  // the reason a fit had no numbers
  }
  optimalFamilyField_->setText(QStringLiteral(" "));
  optimalOrderField_->clear();
  ClearTable();
  tableModel_.reset();
  shownModelLabel_->setText(QStringLiteral(" "));
  UpdateFitDetailsButton();
}

void EstimateWindow::CalculateAll() {
  // Every ARCH order and the two smallest GARCH models (the request's default list); the larger
  // GARCH grids are left to their own buttons.
  StartSearch(std::nullopt);
}

void EstimateWindow::CalculateModel(ModelKey model) {
  StartSearch(ModelNamed(ModelName(model.Family, model.Order)));
}

void EstimateWindow::ShowModelCoefficients(ModelKey model) {
  if (searching_) return;
  const ModelFit& fit = estimator_.Fit(model.Family, model.Order);
  if (!fit.Computed) return;
  ShowCoefficients(model, fit.Cs(), fit.Bs(), &fit);
}

// "optimal model", "optimal q" and a click on the " Results " box: the coefficients of the
// optimal model, its order read back from its field.
void EstimateWindow::ShowOptimalModelCoefficients() {
  if (searching_) return;
  const int order = static_cast<int>(ReadNumber(optimalOrderField_->text().toStdString()));
  if (order < 1 || order > MaxOrder(estimator_.OptimalFamily())) return;
  ShowModelCoefficients({estimator_.OptimalFamily(), order});
}

void EstimateWindow::OpenFitDetails() {
  const std::optional<ModelKey> model = ShownModel();
  if (!model) return;
  auto* window = new FitDetailsWindow();
  window->SetSource(SourceTitleLabel()->text(), dates_);
  window->ShowFit(quotes_.Values(), model->Family, model->Order,
                  estimator_.Fit(model->Family, model->Order));
  window->show();
}

bool EstimateWindow::eventFilter(QObject* watched, QEvent* event) {
  // A double-click on a model's ln L, AIC or SC field shows its coefficients and its details.
  if (event->type() == QEvent::MouseButtonDblClick && !searching_) {
    for (const ModelRow& row : rows_) {
      if (watched == row.lnLField || watched == row.aicField || watched == row.scField) {
        if (!estimator_.Fit(row.model.Family, row.model.Order).Computed) break;
        ShowModelCoefficients(row.model);
        OpenFitDetails();
        return true;
      }
    }
  }
  if (watched == resultsGroup_ && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      resultsGroup_->isEnabled()) {
    ShowOptimalModelCoefficients();
  }
  return ChartWindow::eventFilter(watched, event);
}

// "Fit details" opens the details of a computed model the table shows; without one it is
// disabled and its hint says what to do.
void EstimateWindow::UpdateFitDetailsButton() {
  const bool available = ShownModel().has_value();
  fitDetailsButton_->setEnabled(available);
  fitDetailsButton_->setToolTip(
      available ? QStringLiteral("Standard errors, residual tests and the volatility forecast of "
                                 "the model in the table")
                : QStringLiteral("Calculate a model, or show a calculated one with its button, to "
                                 "see its standard errors, residual tests and forecast"));
}

void EstimateWindow::ShowCoefficients(ModelKey model, std::span<const double> c,
                                      std::span<const double> b, const ModelFit* fit) {
  ClearTable();
  tableModel_ = model;
  shownModelLabel_->setText(QString::fromStdString(ModelName(model.Family, model.Order)));
  for (int j = 0; j <= model.Order && j < static_cast<int>(c.size()); ++j) {
    coefficientTable_->item(j, 1)->setText(Number(c[j]));
  }
  if (model.Family != ModelFamily::ARCH) {
    for (int j = 1; j <= model.Order && j <= static_cast<int>(b.size()); ++j) {
      coefficientTable_->item(j, 0)->setText(Number(b[j - 1]));
    }
  }
  // The parameters after c and b, by name: gamma1 .. gammap, mu, nu of a stored fit.
  QStringList others;
  if (fit != nullptr && fit->Admissible) {
    const ParameterLayout layout = fit->Layout();
    const int first = layout.B >= 0 ? layout.B + model.Order : model.Order + 1;
    for (int m = first; m < layout.Count; ++m) {
      others << QString::fromStdString(ParameterName(fit->Family, fit->Order, fit->Options, m)) +
                    QStringLiteral(" = ") + Number(fit->Coefficient(m));
    }
  }
  otherParametersField_->setText(others.join(QStringLiteral("   ")));
  otherParametersField_->setToolTip(otherParametersField_->text());
  UpdateFitDetailsButton();
}

void EstimateWindow::ClearTable() {
  for (int row = 0; row < kTableRows; ++row) {
    for (int column = 0; column < 2; ++column) {
      coefficientTable_->item(row, column)->setText(QString());
    }
  }
  otherParametersField_->clear();
  otherParametersField_->setToolTip(QString());
}

void EstimateWindow::ShowOptimalModel(bool showMessages) {
  const int order = estimator_.OptimalOrder();
  if (order == 0) {
    // Models were computed and none is admissible: there is no optimal model.
    bool anyComputed = false;
    for (const ModelRow& row : rows_) {
      anyComputed |= estimator_.Fit(row.model.Family, row.model.Order).Computed;
    }
    if (anyComputed) {
      optimalFamilyField_->setText(QStringLiteral("none"));
      optimalOrderField_->clear();
      if (showMessages) ShowError(std::string(kNoOptimalModel));
    }
    return;
  }
  optimalOrderField_->setText(QString::number(order));
  const std::string name = ModelName(estimator_.OptimalFamily(), order);
  optimalFamilyField_->setText(QString::fromStdString(name.substr(0, name.find('('))));
}

// ---- The search ----

void EstimateWindow::StartSearch(std::optional<ModelChoice> model) {
  if (searching_) return;
  searching_ = true;
  ++job_;
  stop_ = false;
  interruptedModel_.reset();
  searchError_.clear();
  SetInputEnabled(false);
  EstimationRequest request;
  if (model) request.Models = {*model};
  request.Passes = precisionScrollBar_->value();
  request.Options = estimator_.Options();
  request.Refine = refineCheckBox_->isChecked();
  request.Threads = searchThreads_;
  request.StartThread = startThread_;
  const int job = job_;
  watcher_.setFuture(
      QtConcurrent::run(&searchThread_, [this, request = std::move(request), job]() noexcept {
        // Nothing may escape: an exception left in the future would be rethrown by whoever
        // waits for it, the close paths included.
        WindowObserver observer(this, job);
        try {
          LowerSearchThreadPriority();
          // `stop` set from any thread ends the run through its progress callback (a
          // cancelled outcome), leaving the stopped model's previous fit.
          const EstimationRun run =
              RunEstimation(estimator_, quotes_.Values(), request, observer,
                            [this](std::int64_t, std::int64_t) { return !stop_.load(); });
          if (!run.Outcome) {
            interruptedModel_ = observer.Current();
            if (!run.Outcome.cancelled()) searchError_ = run.Outcome.error();
          }
        } catch (const std::exception& exception) {
          interruptedModel_ = observer.Current();
          searchError_ = std::string("The search failed: ") + exception.what();
        } catch (...) {
          interruptedModel_ = observer.Current();
          searchError_ = "The search failed.";
        }
      }));
}

void EstimateWindow::StopSearch() {
  if (searching_) stop_ = true;
}

void EstimateWindow::WaitForSearchThread() noexcept {
  try {
    watcher_.waitForFinished();
  } catch (...) {
    // The search catches everything itself; there is nothing left to report here.
  }
}

void EstimateWindow::EndSearch() noexcept {
  if (!searching_) return;
  stop_ = true;
  WaitForSearchThread();
  try {
    SearchEnded(false);
  } catch (...) {
    // Closing goes on whatever showing the end costs.
  }
}

void EstimateWindow::SearchEnded(bool showMessages) {
  if (!searching_) return;
  searching_ = false;
  searchGauge_->setValue(0);
  // The rows show the stored fits: a model whose search was stopped or failed keeps its
  // previous numbers (or "0"), and so does the table.
  for (const ModelRow& row : rows_) ShowFitInRow(row.model);
  if (interruptedModel_) {
    const ModelKey model = *interruptedModel_;
    if (estimator_.Fit(model.Family, model.Order).Computed) {
      ShowModelCoefficients(model);
    } else {
      ClearTable();
      tableModel_.reset();
      shownModelLabel_->setText(QStringLiteral(" "));
    }
  }
  ShowOptimalModel(showMessages);
  SetInputEnabled(true);
  if (showMessages && !searchError_.empty()) ShowError(searchError_);
  emit SearchFinished();
}

void EstimateWindow::SetInputEnabled(bool enabled) {
  for (const ModelRow& row : rows_) {
    row.coefficientsButton->setEnabled(enabled);
    row.calculateButton->setEnabled(enabled);
  }
  for (QWidget* control : std::initializer_list<QWidget*>{
           optimalOrderButton_, optimalModelButton_, precisionScrollBar_, refineCheckBox_,
           calculateAllButton_, closeButton_, densityBox_, constantMeanCheckBox_,
           sampleStartCheckBox_}) {
    control->setEnabled(enabled);
  }
  UpdateFitDetailsButton();
  // The table stays readable (and copyable) but takes no typing while the passes fill it.
  coefficientTable_->setEditTriggers(enabled ? QAbstractItemView::DoubleClicked |
                                                   QAbstractItemView::EditKeyPressed |
                                                   QAbstractItemView::AnyKeyPressed
                                             : QAbstractItemView::NoEditTriggers);
  stopButton_->setEnabled(!enabled);
  if (!enabled) stopButton_->setFocus();
}

void EstimateWindow::OnModelStarted(int job, ModelKey model) {
  if (job != job_ || !searching_) return;
  tableModel_ = model;
  shownModelLabel_->setText(QString::fromStdString(ModelName(model.Family, model.Order)));
  ClearTable();
}

void EstimateWindow::OnPassStarted(int job, int percent) {
  if (job != job_ || !searching_) return;
  searchGauge_->setValue(percent);
}

void EstimateWindow::OnPassFinished(int job, ModelKey model, std::vector<double> c,
                                    std::vector<double> b) {
  if (job != job_ || !searching_) return;
  ShowCoefficients(model, c, b);
}

void EstimateWindow::OnModelFinished(int job, ModelKey model, double aic, double sc,
                                     const ModelFit& fit) {
  if (job != job_ || !searching_) return;
  searchGauge_->setValue(0);
  const ModelRow& row = Row(model);
  ShowRowNumbers(row.lnLField, row.aicField, row.scField, fit, aic, sc);
  // The passes report c and b alone: the table takes the rest of the line (gamma, mu, nu) from
  // the stored fit.
  const int cAndB = model.Family == ModelFamily::ARCH ? model.Order + 1 : 2 * model.Order + 1;
  if (fit.Admissible && fit.Count() > cAndB && tableModel_ &&
      tableModel_->Family == model.Family && tableModel_->Order == model.Order) {
    ShowCoefficients(model, fit.Cs(), fit.Bs(), &fit);
  }
}

void EstimateWindow::ShowFitInRow(ModelKey model) {
  const ModelFit& fit = estimator_.Fit(model.Family, model.Order);
  if (!fit.Computed) return;
  const ModelRow& row = Row(model);
  ShowRowNumbers(row.lnLField, row.aicField, row.scField, fit,
                 estimator_.AIC(model.Family, model.Order),
                 estimator_.SC(model.Family, model.Order));
}

void EstimateWindow::closeEvent(QCloseEvent* event) {
  // Before the closing animation, which lets the window's queued calls run. Quitting the
  // program closes the window too.
  EndSearch();
  ChartWindow::closeEvent(event);
}

}  // namespace krv
