/*
 * Builds a window that shows the autocorrelation of one data set, or the lagged correlation
 * between two, and turns clicks and scroll bar moves into the least work that brings the chart up
 * to date. SetupData feeds the analysis, ranges the scroll bars, applies the choice and ends in
 * ComputeCorrelations. From there RebuildChart derives the chart data from the analysis, the
 * control settings and the robust band, and the painter draws that data, or an error message in
 * its place, at the next paint. The order matters throughout: the analysis is changed first, then
 * the robust band, then the chart.
 */
#include "ui/partial_correlation_window.h"

#include <QCheckBox>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <memory>

#include "chart/chart_message.h"
#include "chart/correlation_painter.h"
#include "core/number_format.h"
#include "core/random_stream.h"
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

// A number other than 1 gives the colour of data set 2, the same rule as in SourceTitleLabel.
QColor DataSetColour(int dataSet) { return dataSet == 1 ? kDataSet1Colour : kDataSet2Colour; }

// Places a plain filled rectangle on `parent`, which owns it. A child widget does not paint its
// own background unless autoFillBackground is set, so the palette colour would not show without
// it.
void Mark(QWidget* parent, QColor colour, int left, int top, int width, int height) {
  auto* mark = new QWidget(parent);
  mark->setAutoFillBackground(true);
  QPalette fill = mark->palette();
  fill.setColor(QPalette::Window, colour);
  mark->setPalette(fill);
  Place(mark, left, top, width, height);
}

// A bar of the lag chart: a coloured strip with a title written over it in silver.
TitleLabel* LagBar(QWidget* parent, int left, int top) {
  // The title here stands until the first ShowChoice, which writes the data set's own title and
  // colour over it.
  auto* bar = new TitleLabel(parent, QStringLiteral("Lag chart"));
  bar->setAutoFillBackground(true);
  bar->setIndent(4);
  Place(bar, left, top, 125, 15);
  return bar;
}

// The palette is copied, changed and set back as a whole, since palette() gives a read-only
// reference. The silver text reads on both the purple and the teal strip.
void ColourLagBar(QLabel* bar, int dataSet, const QString& title) {
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, DataSetColour(dataSet));
  palette.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
  bar->setPalette(palette);
  bar->setText(title);
}

// The progress dialog of the correlation passes: each pass shows its own message and end value
// (the pass's number of lags) from the start of the bar, as the computation reaches it. Arrays
// the analysis keeps are not computed again, so no dialog is shown for them; the program's
// random stream still moves on by the one draw each pass's first report would take, so that
// what is drawn afterwards does not depend on the keeping.
class PassDialogs {
 public:
  // `analysis` is held by reference and must outlive this object. `shown` is settled once, before
  // the passes run.
  PassDialogs(const CorrelationAnalysis& analysis, bool shown)
      : analysis_(analysis), shown_(shown) {}

  // The callback holds `this`, so it must not be called after this object is gone. It takes `done`
  // as the number of finished passes: done = 0 announces pass 1, and done = total announces
  // nothing. Repeated reports within a pass are ignored through pass_, which starts at 0 so that
  // the first report counts as a new pass.
  Progress AsProgress() {
    return [this](std::int64_t done, std::int64_t total) {
      const int pass = static_cast<int>(done) + 1;
      if (done < total && pass != pass_) {
        pass_ = pass;
        if (!shown_) {
          ProgramRandomStream().Skip(1);
          return true;
        }
        const QString message = QString::fromStdString(analysis_.PassMessage(pass));
        // One dialog serves the whole run: the first pass creates it and later ones restart it in
        // place, which resets the bar and its span.
        if (dialog_) {
          dialog_->Restart(message, PassEnd(pass), 0);
        } else {
          dialog_ = std::make_unique<ProgressDialog>(message, PassEnd(pass), 0);
        }
        // Neither the constructor nor Restart draws from the random stream; this call takes the
        // one draw that Skip(1) stands for above. The two branches must stay equal in this, or
        // later random numbers would depend on whether the arrays were kept.
        dialog_->UpdateProgress(0);
      }
      return true;
    };
  }

 private:
  // The lags of a pass: N1/2, m/2, m/2, N2/2 (at least 1, so that the bar has a span).
  double PassEnd(int pass) const {
    // The order is that of the passes: pass 1 reads entry 0 and pass 4 entry 3.
    const CorrelationChoice choices[] = {CorrelationChoice::OneToOne,
                                          CorrelationChoice::TwoToOne,
                                          CorrelationChoice::OneToTwo,
                                          CorrelationChoice::TwoToTwo};
    // With a lag count of 0 the end would equal the start value 0, and the dialog divides by their
    // difference.
    return std::max(1, analysis_.LagCount(choices[std::clamp(pass, 1, 4) - 1]));
  }

  const CorrelationAnalysis& analysis_;
  const bool shown_;
  std::unique_ptr<ProgressDialog> dialog_;
  int pass_ = 0;
};

}  // namespace

PartialCorrelationWindow::PartialCorrelationWindow()
    : ChartWindow(QStringLiteral("Partial correlation"), kCorrelationClientWidth,
                   kCorrelationClientHeight) {
  auto* sourceData = new QGroupBox(QStringLiteral(" Source data  "), this);
  Place(sourceData, 16, 8, 169, 92);
  // The tops are relative to the group box. Each colour mark sits 11 pixels below its row's top,
  // so the marks start at 29 and 65.
  const struct {
    const char* prefix;
    const char* hint;
    QColor colour;
    int top;
  } rows[] = {{"1 :", "Input data 1", kDataSet1Colour, 18},
              {"2 :", "Input data 2", kDataSet2Colour, 54}};
  for (int i = 0; i < 2; ++i) {
    MakeLabel(sourceData, QString::fromLatin1(rows[i].prefix), 6, rows[i].top + 8);
    sourceTitles_[i] = MakeTitleLabel(sourceData, QString::fromLatin1(rows[i].hint));
    Place(sourceTitles_[i], 22, rows[i].top, 126, 32);
    Mark(sourceData, rows[i].colour, 152, rows[i].top + 11, 9, 9);
  }

  interpretationGroup_ =
      new InterpretationGroup(this, 16, 106, 76, 154, Interpretation::SquaredReturn);
  Place(interpretationGroup_, 16, 106, 169, 97);
  // ChooseCorrelation casts the item index to CorrelationChoice, so the order of these items must
  // follow the values of that enumeration.
  choiceGroup_ = new RadioGroup(this, QStringLiteral("Between..."),
                                {QStringLiteral("1 -> 1"), QStringLiteral("2 -> 1"),
                                 QStringLiteral("1 -> 2"), QStringLiteral("2 -> 2")},
                                2, 16, 210, 169, 53, 0);
  // Settings casts this index to GraphKind, so the order of the items matters here as well.
  graphTypeGroup_ = new RadioGroup(this, QStringLiteral(" Graph type  "),
                                   {QStringLiteral("Scatterplot"), QStringLiteral("Line"),
                                    QStringLiteral("Scatterplot && line")},
                                   1, 16, 268, 169, 69, 1);
  dotsGroup_ = new RadioGroup(this, QStringLiteral(" Dots "),
                              {QStringLiteral("Small"), QStringLiteral("Big")}, 2, 16, 342, 169,
                              37, 0);
  MakeLabel(this, QStringLiteral("exact"), 72, 384);
  MakeLabel(this, QStringLiteral("smooth"), 149, 384);
  MakeLabel(this, QStringLiteral("Line fitting"), 16, 401);
  smoothingScrollBar_ = MakeScrollBar(this, 72, 400, 113, 17, {0, 70, 0});

  MakeLabel(this, QStringLiteral("< lag >"), 16, 425);
  upperLagBar_ = LagBar(this, 60, 424);
  lowerLagBar_ = LagBar(this, 30, 440);

  auto* legend = new LegendBox(this, QStringLiteral(" Legend  "), 16, 458, 169, 48);
  legend->AddBar(8, 22, 33, 5, QColor(128, 64, 0), QStringLiteral("Partial correlation"), 48);
  legend->AddBar(8, 36, 33, 5, QColor(0, 0, 255), QStringLiteral("Confidence interval"), 48);
  MakeLabel(this, QStringLiteral("correlation = "), 16, 514);
  correlationField_ = MakeReadOnlyField(this, {}, 88, 510, 97);

  chartTitleLabel_ = new QLabel(this);
  chartTitleLabel_->setAlignment(Qt::AlignCenter);
  QFont titleFont = chartTitleLabel_->font();
  titleFont.setBold(true);
  chartTitleLabel_->setFont(titleFont);
  Place(chartTitleLabel_, kCorrelationBevel.Left, 5,
        kCorrelationBevel.Right - kCorrelationBevel.Left, 16);

  // The pairing of the two data sets, on the line between the chart frame's top and the plot.
  pairingLabel_ = new QLabel(this);
  pairingLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Place(pairingLabel_, kCorrelationBevel.Left + 8, kCorrelationBevel.Top + 2,
        kCorrelationBevel.Right - kCorrelationBevel.Left - 16, 13);

  MakeLabel(this, QStringLiteral("Grid x"), 189, 489);
  // The numbers for the grid and range bars hold until SetupData replaces them with limits that
  // suit the data.
  gridScrollBar_ = MakeScrollBar(this, 224, 488, 414, 17, {2, 100, 100});
  MakeLabel(this, QStringLiteral("Range"), 184, 513);
  rangeScrollBar_ = MakeScrollBar(this, 224, 512, 414, 17, {10, 10, 10});
  robustBandCheckBox_ = new QCheckBox(QStringLiteral("robust band"), this);
  // The box is aligned by its right edge, so it needs its final width before it is moved.
  robustBandCheckBox_->adjustSize();
  robustBandCheckBox_->move(kCorrelationBevel.Right - robustBandCheckBox_->width(), 3);
  robustBandCheckBox_->setToolTip(QStringLiteral(
      "95 % band robust to heteroskedasticity: 1.96 sqrt(sum d_t^2 e_(t-k)^2) / sqrt(S_d S_e) "
      "at lag k (Taylor 1984)"));
  saveChartButton_ = MakeExportButton(646, 496, [this] { SaveChart(); });
  saveChartButton_->resize(24, 25);
  closeButton_ = MakeButton(this, QStringLiteral("Close"), 676, 496, 75, 25);

  NameControls({{sourceTitles_[0], "dataSet1TitleLabel"},
                {sourceTitles_[1], "dataSet2TitleLabel"},
                {interpretationGroup_, "interpretationGroup"},
                {choiceGroup_, "choiceGroup"},
                {graphTypeGroup_, "graphTypeGroup"},
                {dotsGroup_, "dotsGroup"},
                {smoothingScrollBar_, "smoothingScrollBar"},
                {upperLagBar_, "upperLagBar"},
                {lowerLagBar_, "lowerLagBar"},
                {correlationField_, "correlationField"},
                {chartTitleLabel_, "chartTitleLabel"},
                {pairingLabel_, "pairingLabel"},
                {gridScrollBar_, "gridScrollBar"},
                {rangeScrollBar_, "rangeScrollBar"},
                {robustBandCheckBox_, "robustBandCheckBox"},
                {saveChartButton_, "saveChartButton"},
                {closeButton_, "closeButton"}});

  // The signals are connected after the controls have their starting values, so building the
  // window triggers no recomputation.
  connect(interpretationGroup_, &InterpretationGroup::Clicked, this,
          [this] { ChangeInterpretation(); });
  connect(choiceGroup_, &RadioGroup::Clicked, this,
          [this](int index) { ChooseCorrelation(index); });
  // Dots, graph type and line fitting are read by Settings at paint time, so a repaint is enough.
  // Grid and range go into the chart data itself and need RebuildChart.
  connect(dotsGroup_, &RadioGroup::Clicked, this, [this] { ChartArea()->update(); });
  connect(graphTypeGroup_, &RadioGroup::Clicked, this, [this] { ChartArea()->update(); });
  connect(gridScrollBar_, &QScrollBar::valueChanged, this, [this] { RebuildChart(); });
  connect(rangeScrollBar_, &QScrollBar::valueChanged, this, [this] { RebuildChart(); });
  connect(smoothingScrollBar_, &QScrollBar::valueChanged, this, [this] { ChartArea()->update(); });
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);
  connect(robustBandCheckBox_, &QCheckBox::toggled, this, [this] {
    // The band is renewed first because RebuildChart reads it.
    UpdateRobustBand();
    RebuildChart();
  });

  // Runs at each paint of the chart area and reads the controls afresh. A message takes the place
  // of the chart until ComputeCorrelations succeeds and clears it.
  ChartArea()->SetPainter([this](Canvas& canvas) {
    if (message_.empty()) {
      PaintCorrelationChart(canvas, chart_, Settings());
    } else {
      PaintChartMessage(canvas, kCorrelationBevel, message_);
    }
  });
}

QLabel* PartialCorrelationWindow::SourceTitleLabel(int dataSet) const {
  return sourceTitles_[dataSet == 1 ? 0 : 1];
}

CorrelationSettings PartialCorrelationWindow::Settings() const {
  CorrelationSettings settings;
  settings.GridStep = gridScrollBar_->value();
  settings.Range = ReversedValue(ScrollRangeOf(*rangeScrollBar_), rangeScrollBar_->value());
  settings.GraphType = static_cast<GraphKind>(graphTypeGroup_->ItemIndex());
  // "Small" is item 0 and gives radius 1; "Big" is item 1 and gives radius 2.
  settings.DotRadius = dotsGroup_->ItemIndex() + 1;
  settings.SmoothingPosition = smoothingScrollBar_->value();
  return settings;
}

void PartialCorrelationWindow::SetupData(std::span<const double> quotes1,
                                         std::span<const double> quotes2,
                                         QuoteCalendar calendar1, QuoteCalendar calendar2) {
  analysis_.Interpret(interpretationGroup_->DataInterpretation());
  const Status status = analysis_.SetupData(quotes1, quotes2, calendar1, calendar2);
  if (!status) {
    // On failure the scroll bars and the pairing note stay as they were, and the error is painted
    // instead of the chart.
    message_ = status.error();
    ChartArea()->update();
    return;
  }
  // Without data set 2 the text is empty, which also removes a note left from earlier data.
  const QString pairing = analysis_.HasSecond()
                              ? QString::fromStdString(analysis_.Pairing().Description)
                              : QString();
  pairingLabel_->setText(pairing);
  pairingLabel_->setToolTip(pairing);  // the whole note where a long one is cut by the frame
  const CorrelationScrollBars bars = CorrelationScrollBarsFor(analysis_);
  // Changing a bar's range or value can emit valueChanged and so run RebuildChart at once; the
  // analysis must therefore hold the new data by now. The range is set before the position because
  // a scroll bar clamps its value to its current range.
  gridScrollBar_->setRange(bars.Grid.Min, bars.Grid.Max);
  // A page is a tenth of the range in whole steps: 2 to 100 gives 98 / 10 = 9, while a span below
  // 10 would give 0 and is raised to 1.
  gridScrollBar_->setPageStep(std::max(1, (bars.Grid.Max - bars.Grid.Min) / 10));
  gridScrollBar_->setValue(bars.Grid.Position);
  rangeScrollBar_->setRange(bars.Range.Min, bars.Range.Max);
  rangeScrollBar_->setValue(bars.Range.Position);
  // The choice is applied again because the new data may lack data set 2. It comes before the
  // computation, whose closing RebuildChart then draws the right pair with the right band.
  ChooseCorrelation(choiceGroup_->ItemIndex());
  ComputeCorrelations();
}

void PartialCorrelationWindow::ChangeInterpretation() {
  // Nothing is lost by returning without data, as SetupData reads the interpretation from the
  // group itself.
  if (analysis_.N1() == 0) return;
  analysis_.Interpret(interpretationGroup_->DataInterpretation());
  UpdateRobustBand();
  ComputeCorrelations();
}

void PartialCorrelationWindow::ComputeCorrelations() {
  // The lambda limits the life of the dialogs: the progress dialog is destroyed when it returns,
  // before the chart is rebuilt.
  Status status = [&] {
    // Keeps is asked before the computation starts, while its answer still tells whether these
    // arrays exist from an earlier run.
    PassDialogs dialogs(analysis_, !analysis_.Keeps(analysis_.DataInterpretation()));
    return analysis_.ComputeCorrelations(dialogs.AsProgress());
  }();
  message_ = status ? std::string() : status.error();
  RebuildChart();
}

void PartialCorrelationWindow::ChooseCorrelation(int index) {
  if (analysis_.N1() == 0) return;
  analysis_.SetChoice(static_cast<CorrelationChoice>(index));
  // Without data set 2 the choices that need it fall back to "1 -> 1".
  choiceGroup_->SetItemIndex(static_cast<int>(analysis_.Choice()));
  // The limits are asked for after SetChoice, as the number of lags differs between the choices.
  // The grid bar is left alone, so the user's grid step survives a change of choice.
  const CorrelationScrollBars bars = CorrelationScrollBarsFor(analysis_);
  // The position is held within the new range.
  rangeScrollBar_->setRange(bars.Range.Min, bars.Range.Max);
  rangeScrollBar_->setPageStep(std::max(1, (bars.Range.Max - bars.Range.Min) / 10));
  UpdateRobustBand();
  RebuildChart();
}

void PartialCorrelationWindow::UpdateRobustBand() {
  // Cleared first so that both ways out below leave it empty, which stands for the i.i.d. band.
  robustBand_.clear();
  if (!robustBandCheckBox_->isChecked() || analysis_.N1() == 0) return;
  // The result belongs to one interpretation and one choice, so a change of either must come
  // through here again; grid and range do not affect it.
  robustBand_ = analysis_.RobustBandHalfWidths(analysis_.Choice());
}

void PartialCorrelationWindow::RebuildChart() {
  if (analysis_.N1() > 0) {
    const CorrelationSettings settings = Settings();
    chart_ = BuildCorrelationChart(analysis_, settings.Range, settings.GridStep, robustBand_);
    // ShowChoice reads the titles, bar colours and lag-zero value from chart_, so it has to follow
    // the build.
    ShowChoice();
  }
  ChartArea()->update();
}

void PartialCorrelationWindow::ShowChoice() {
  chartTitleLabel_->setText(QString::fromStdString(chart_.Title));
  // The bar titles are copied from the source labels at this moment; a label changed later shows
  // in the bars after the next rebuild.
  auto title = [this](int dataSet) { return SourceTitleLabel(dataSet)->text(); };
  ColourLagBar(lowerLagBar_, chart_.LowerBarDataSet, title(chart_.LowerBarDataSet));
  ColourLagBar(upperLagBar_, chart_.UpperBarDataSet, title(chart_.UpperBarDataSet));
  // The field stays blank until correlations exist, rather than showing a value that was not
  // computed.
  correlationField_->setText(analysis_.Computed()
                                 ? QString::fromStdString(FormatGeneral(chart_.LagZeroValue))
                                 : QString());
}

void PartialCorrelationWindow::SaveChart() {
  // repaint() draws at once, whereas update() would wait for the event loop, so the screen is
  // current before the export starts.
  ChartArea()->repaint();
  // The export takes the range and the band but not the grid step, which is a matter of display.
  // Nothing is written before the correlations are computed.
  if (analysis_.Computed()) WriteChartExport(BuildCorrelationExport(analysis_, Settings().Range, robustBand_));
}

}  // namespace krv
