#include "ui/partial_correlation_window.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <memory>

#include "chart/chart_message.h"
#include "chart/correlation_painter.h"
#include "core/number_format.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/progress_dialog.h"
#include "ui/title_label.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

// Purple stands for data set 1 and teal for data set 2 throughout the window.
const QColor kDataSet1Colour(128, 0, 128);
const QColor kDataSet2Colour(0, 128, 128);

QColor DataSetColour(int dataSet) { return dataSet == 1 ? kDataSet1Colour : kDataSet2Colour; }

QWidget* Mark(QWidget* parent, QColor colour, int left, int top, int width, int height) {
  auto* mark = new QWidget(parent);
  mark->setAutoFillBackground(true);
  QPalette fill = mark->palette();
  fill.setColor(QPalette::Window, colour);
  mark->setPalette(fill);
  Place(mark, left, top, width, height);
  return mark;
}

// A bar of the lag chart: a coloured strip with a title written over it in silver.
TitleLabel* LagBar(QWidget* parent, int left, int top) {
  auto* bar = new TitleLabel(parent, QStringLiteral("Lag chart"));
  bar->setAutoFillBackground(true);
  bar->setIndent(4);
  Place(bar, left, top, 125, 15);
  return bar;
}

void ColourLagBar(QLabel* bar, int dataSet, const QString& title) {
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, DataSetColour(dataSet));
  palette.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
  bar->setPalette(palette);
  bar->setText(title);
}

// The progress dialogs of the correlation passes: one dialog per pass with its own message and
// end value (the pass's number of lags), replaced as the computation reaches the next pass.
class PassDialogs {
 public:
  explicit PassDialogs(const CorrelationAnalysis& analysis) : analysis_(analysis) {}

  Progress AsProgress() {
    return [this](std::int64_t done, std::int64_t total) {
      const int pass = static_cast<int>(done) + 1;
      if (done < total && pass != pass_) {
        dialog_.reset();
        pass_ = pass;
        dialog_ = std::make_unique<ProgressDialog>(
            QString::fromStdString(analysis_.PassMessage(pass)), PassEnd(pass), 0);
        dialog_->UpdateProgress(0);
      }
      return true;
    };
  }

 private:
  // The lags of a pass: N1/2, m/2, m/2, N2/2 (at least 1, so that the bar has a span).
  double PassEnd(int pass) const {
    const CorrelationChoice choices[] = {CorrelationChoice::OneToOne,
                                          CorrelationChoice::TwoToOne,
                                          CorrelationChoice::OneToTwo,
                                          CorrelationChoice::TwoToTwo};
    return std::max(1, analysis_.LagCount(choices[std::clamp(pass, 1, 4) - 1]));
  }

  const CorrelationAnalysis& analysis_;
  std::unique_ptr<ProgressDialog> dialog_;
  int pass_ = 0;
};

}  // namespace

PartialCorrelationWindow::PartialCorrelationWindow()
    : ChartWindow(QStringLiteral("Partial correlation"), kCorrelationClientWidth,
                   kCorrelationClientHeight) {
  GroupBox1 = new QGroupBox(QStringLiteral(" Source data  "), this);
  Place(GroupBox1, 16, 8, 169, 92);
  const struct {
    const char* prefix;
    TitleLabel** title;
    const char* hint;
    QWidget** mark;
    QColor colour;
    int top;
  } rows[] = {{"1 :", &Label4, "Input data 1", &Shape6, kDataSet1Colour, 18},
              {"2 :", &Label9, "Input data 2", &Shape5, kDataSet2Colour, 54}};
  for (const auto& row : rows) {
    MakeLabel(GroupBox1, QString::fromLatin1(row.prefix), 6, row.top + 8);
    TitleLabel* title = MakeTitleLabel(GroupBox1, QString::fromLatin1(row.hint));
    Place(title, 22, row.top, 126, 32);
    *row.title = title;
    *row.mark = Mark(GroupBox1, row.colour, 152, row.top + 11, 9, 9);
  }

  RadioGroup1 = new InterpretationGroup(this, 16, 106, 76, 154, Interpretation::SquaredReturn);
  Place(RadioGroup1, 16, 106, 169, 97);
  RadioGroup2 = new RadioGroup(this, QStringLiteral("Between..."),
                                {QStringLiteral("1 -> 1"), QStringLiteral("2 -> 1"),
                                 QStringLiteral("1 -> 2"), QStringLiteral("2 -> 2")},
                                2, 16, 210, 169, 53, 0);
  RadioGroup4 = new RadioGroup(this, QStringLiteral(" Graph type  "),
                                {QStringLiteral("Scatterplot"), QStringLiteral("Line"),
                                 QStringLiteral("Scatterplot && line")},
                                1, 16, 268, 169, 69, 1);
  RadioGroup3 = new RadioGroup(this, QStringLiteral(" Dots "),
                                {QStringLiteral("Small"), QStringLiteral("Big")}, 2, 16, 342,
                                169, 37, 0);
  Label11 = MakeLabel(this, QStringLiteral("exact"), 72, 384);
  Label12 = MakeLabel(this, QStringLiteral("smooth"), 149, 384);
  Label10 = MakeLabel(this, QStringLiteral("Line fitting"), 16, 401);
  ScrollBar3 = MakeScrollBar(this, 72, 400, 113, 17, {0, 70, 0});

  Label15 = MakeLabel(this, QStringLiteral("< lag >"), 16, 425);
  Shape4 = LagBar(this, 60, 424);
  Shape3 = LagBar(this, 30, 440);

  GroupBox2 = new LegendBox(this, QStringLiteral(" Legend  "), 16, 458, 169, 48);
  GroupBox2->AddBar(8, 22, 33, 5, QColor(128, 64, 0), QStringLiteral("Partial correlation"), 48);
  GroupBox2->AddBar(8, 36, 33, 5, QColor(0, 0, 255), QStringLiteral("Confidence interval"), 48);
  Label5 = MakeLabel(this, QStringLiteral("correlation = "), 16, 514);
  Edit1 = MakeReadOnlyField(this, {}, 88, 510, 97);

  Label1 = new QLabel(this);
  Label1->setAlignment(Qt::AlignCenter);
  QFont titleFont = Label1->font();
  titleFont.setBold(true);
  Label1->setFont(titleFont);
  Place(Label1, kCorrelationBevel.Left, 5, kCorrelationBevel.Right - kCorrelationBevel.Left, 16);

  Label2 = MakeLabel(this, QStringLiteral("Grid x"), 189, 489);
  ScrollBar1 = MakeScrollBar(this, 224, 488, 414, 17, {2, 100, 100});
  Label3 = MakeLabel(this, QStringLiteral("Range"), 184, 513);
  ScrollBar2 = MakeScrollBar(this, 224, 512, 414, 17, {10, 10, 10});
  BitBtn2 = MakeExportButton(646, 496, [this] { BitBtn2Click(); });
  BitBtn2->resize(24, 25);
  Button1 = MakeButton(this, QStringLiteral("Close"), 676, 496, 75, 25);

  connect(RadioGroup1, &InterpretationGroup::Clicked, this, [this] { RadioGroup1Click(); });
  connect(RadioGroup2, &RadioGroup::Clicked, this,
          [this](int index) { RadioGroup2Click(index); });
  connect(RadioGroup3, &RadioGroup::Clicked, this, [this] { ChartArea()->update(); });
  connect(RadioGroup4, &RadioGroup::Clicked, this, [this] { ChartArea()->update(); });
  connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { RebuildChart(); });
  connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { RebuildChart(); });
  connect(ScrollBar3, &QScrollBar::valueChanged, this, [this] { ChartArea()->update(); });
  connect(Button1, &QPushButton::clicked, this, &QWidget::close);

  ChartArea()->SetPainter([this](Canvas& canvas) {
    if (message_.empty()) {
      PaintCorrelationChart(canvas, chart_, Settings());
    } else {
      PaintChartMessage(canvas, kCorrelationBevel, message_);
    }
  });
}

CorrelationSettings PartialCorrelationWindow::Settings() const {
  CorrelationSettings settings;
  settings.GridStep = ScrollBar1->value();
  settings.Range = ReversedValue(ScrollRangeOf(*ScrollBar2), ScrollBar2->value());
  settings.GraphType = static_cast<GraphKind>(RadioGroup4->ItemIndex());
  settings.DotRadius = RadioGroup3->ItemIndex() + 1;
  settings.SmoothingPosition = ScrollBar3->value();
  return settings;
}

void PartialCorrelationWindow::SetupData(std::span<const double> quotes1, std::span<const double> quotes2) {
  analysis_.Interpret(RadioGroup1->DataInterpretation());
  const Status status = analysis_.SetupData(quotes1, quotes2);
  if (!status) {
    message_ = status.error();
    ChartArea()->update();
    return;
  }
  const CorrelationScrollBars bars = CorrelationScrollBarsFor(analysis_);
  ScrollBar1->setRange(bars.Grid.Min, bars.Grid.Max);
  ScrollBar1->setPageStep(std::max(1, (bars.Grid.Max - bars.Grid.Min) / 10));
  ScrollBar1->setValue(bars.Grid.Position);
  ScrollBar2->setRange(bars.Range.Min, bars.Range.Max);
  ScrollBar2->setValue(bars.Range.Position);
  RadioGroup2Click(RadioGroup2->ItemIndex());
  ComputeCorrelations();
}

void PartialCorrelationWindow::RadioGroup1Click() {
  if (analysis_.N1() == 0) return;
  analysis_.Interpret(RadioGroup1->DataInterpretation());
  ComputeCorrelations();
}

void PartialCorrelationWindow::ComputeCorrelations() {
  Status status = [&] {
    PassDialogs dialogs(analysis_);
    return analysis_.ComputeCorrelations(dialogs.AsProgress());
  }();
  message_ = status ? std::string() : status.error();
  RebuildChart();
}

void PartialCorrelationWindow::RadioGroup2Click(int index) {
  if (analysis_.N1() == 0) return;
  analysis_.SetChoice(static_cast<CorrelationChoice>(index));
  // Without data set 2 the choices that need it fall back to "1 -> 1".
  RadioGroup2->SetItemIndex(static_cast<int>(analysis_.Choice()));
  const CorrelationScrollBars bars = CorrelationScrollBarsFor(analysis_);
  // The position is held within the new range.
  ScrollBar2->setRange(bars.Range.Min, bars.Range.Max);
  ScrollBar2->setPageStep(std::max(1, (bars.Range.Max - bars.Range.Min) / 10));
  RebuildChart();
}

void PartialCorrelationWindow::RebuildChart() {
  if (analysis_.N1() > 0) {
    const CorrelationSettings settings = Settings();
    chart_ = BuildCorrelationChart(analysis_, settings.Range, settings.GridStep);
    ShowChoice();
  }
  ChartArea()->update();
}

void PartialCorrelationWindow::ShowChoice() {
  Label1->setText(QString::fromStdString(chart_.Title));
  auto title = [this](int dataSet) { return (dataSet == 1 ? Label4 : Label9)->text(); };
  ColourLagBar(Shape3, chart_.LowerBarDataSet, title(chart_.LowerBarDataSet));
  ColourLagBar(Shape4, chart_.UpperBarDataSet, title(chart_.UpperBarDataSet));
  Edit1->setText(analysis_.Computed()
                     ? QString::fromStdString(FormatGeneral(chart_.LagZeroValue))
                     : QString());
}

void PartialCorrelationWindow::BitBtn2Click() {
  ChartArea()->repaint();
  if (analysis_.Computed()) WriteChartExport(BuildCorrelationExport(analysis_, Settings().Range));
}

}  // namespace krv
