#include "ui/statistics_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

#include "core/analysis/interpretation.h"
#include "core/number_format.h"
#include "ui/chart_view.h"
#include "ui/dialogs.h"
#include "ui/interpretation_group.h"
#include "ui/kept_results.h"
#include "ui/qpainter_canvas.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

// One row of the results frame: caption, the field's object name and top, and the statistic's
// formula as drawn beside it (N elements s_i, mean m, SS the sum of squared deviations).
struct ResultRow {
  const char* Caption;
  const char* Name;
  // Top of the result field in window coordinates; the caption stands 18 pixels above it and the
  // formula level with it.
  int Top;
  const char* Formula;
};

// The number of rows must match the size of resultFields_, since the constructor indexes that
// array with the row number.
const ResultRow kRows[] = {
    {"Sum", "sumField", 47, "S = \u03A3 s\u1D62"},
    {"Square sum", "squareSumField", 112, "Q = \u03A3 s\u1D62\u00B2"},
    {"Mean", "meanField", 179, "m = S / N"},
    {"Standard deviation (unbiased)", "sdUnbiasedField", 245, "\u221A( SS / (N \u2212 1) )"},
    {"Standard deviation (biased)", "sdBiasedField", 311, "\u221A( SS / N )"},
    {"Variance (unbiased)", "varianceUnbiasedField", 374, "SS / (N \u2212 1)"},
    {"Variance (biased)", "varianceBiasedField", 438, "SS / N"},
};

// Click focus keeps the field out of the Tab order, while its text can still be selected with the
// mouse and copied.
QLineEdit* ResultEdit(QWidget* parent, int left, int top, int width) {
  QLineEdit* edit = MakeReadOnlyField(parent, QStringLiteral("0"), left, top, width);
  edit->setFocusPolicy(Qt::ClickFocus);
  return edit;
}

// The grey frame with curved corners around the rows, with each row's formula.
class ResultsFrame : public QWidget {
 public:
  explicit ResultsFrame(QWidget* parent) : QWidget(parent) {
    // The frame covers the area of the result fields, so it lets mouse events through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    // The pen is 2 pixels wide and reaches 1 pixel to either side of the outline, so the rectangle
    // is inset by 1 to keep the whole stroke inside the widget.
    painter.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 12, 12);
    QFont formulaFont(InstalledFace("Arial"));
    formulaFont.setPixelSize(14);
    formulaFont.setItalic(true);
    painter.setFont(formulaFont);
    painter.setPen(QColor(0x00, 0x00, 0x66));
    for (const ResultRow& row : kRows) {
      // Row positions are in window coordinates, so the frame's own position is subtracted: with
      // the frame at (216, 20), the formula of "Sum" is drawn at (216, 27) inside it.
      painter.drawText(QRect(432 - x(), row.Top - y(), 140, 21), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromUtf8(row.Formula));
    }
  }
};

}  // namespace

StatisticsWindow::StatisticsWindow()
    : ChartWindow(QStringLiteral("Main statistical results"), 586, 498) {
  sourceDataBox_ = new SourceDataBox(this, 16, 16, 161, 77);
  interpretationGroup_ = new InterpretationGroup(this, 16, 104, 76, 155, Interpretation::Quote);
  MakeLabel(this, QStringLiteral("min  ="), 20, 252);
  minimumField_ = ResultEdit(this, 56, 250, 121);
  MakeLabel(this, QStringLiteral("max ="), 20, 276);
  maximumField_ = ResultEdit(this, 56, 273, 121);
  closeButton_ = MakeButton(this, QStringLiteral("Close"), 100, 461, 75, 25);
  // Created before the row controls, so that they are stacked above the frame.
  Place(new ResultsFrame(this), 216, 20, 361, 465);

  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    MakeLabel(this, QString::fromUtf8(kRows[i].Caption), 228, kRows[i].Top - 18);
    resultFields_[i] = ResultEdit(this, 300, kRows[i].Top, 129);
    resultFields_[i]->setObjectName(QLatin1String(kRows[i].Name));
  }
  NameControls({{sourceDataBox_, "sourceDataBox"},
                {interpretationGroup_, "interpretationGroup"},
                {minimumField_, "minimumField"},
                {maximumField_, "maximumField"},
                {closeButton_, "closeButton"}});

  connect(interpretationGroup_, &InterpretationGroup::Clicked, this, [this] { Recompute(); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  // A window of results only, closed with Esc like a dialog.
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);
}

QLabel* StatisticsWindow::SourceTitleLabel() const { return sourceDataBox_->Label(); }

void StatisticsWindow::SetupData(SharedQuotes quotes) {
  quotes_ = std::move(quotes);
  interpretationGroup_->SetInterpretation(Interpretation::Quote);
  Recompute();
}

void StatisticsWindow::Recompute() {
  const Interpretation interpretation = interpretationGroup_->DataInterpretation();
  const auto compute = [this, interpretation]() -> Result<MainStatistics> {
    // The one derived array lives only while the statistics are computed.
    const std::vector<double> series = DeriveSeries(quotes_.Values(), interpretation);
    return ComputeMainStatistics(series);
  };
  const Result<MainStatistics> statistics = ComputeForSeries<MainStatistics>(
      quotes_.size(), QStringLiteral("calculating statistics..."), compute);
  if (statistics.cancelled()) return;  // the fields stay as they were
  if (!statistics) {
    ShowError(statistics.error());
    return;
  }
  const std::pair<QLineEdit*, double> fields[] = {
      {resultFields_[0], statistics->Sum},
      {resultFields_[1], statistics->SquareSum},
      {resultFields_[2], statistics->Mean},
      {resultFields_[3], statistics->SdUnbiased},
      {resultFields_[4], statistics->SdBiased},
      {resultFields_[5], statistics->VarianceUnbiased},
      {resultFields_[6], statistics->VarianceBiased},
      {minimumField_, statistics->Minimum},
      {maximumField_, statistics->Maximum}};
  for (const auto& [field, value] : fields) {
    field->setText(QString::fromStdString(FormatGeneral(value)));
  }
}

}  // namespace krv
