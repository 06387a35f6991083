// The graph, main statistical results and frequency distribution windows, and the dialogs they
// share.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QTextEdit>
#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QPointer>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <QApplication>
#include <clocale>
#include <filesystem>
#include <fstream>

#include "batch/batch_runner.h"
#include "chart/frequency_distribution_painter.h"
#include "core/analysis/interpretation.h"
#include "core/analysis/main_statistics.h"
#include "core/number_format.h"
#include "core/random_stream.h"
#include "chart/graph_chart_data.h"
#include "ui/about_box.h"
#include "ui/chart_view.h"
#include "ui/error_dialog.h"
#include "ui/export_folder.h"
#include "ui/frequency_distribution_window.h"
#include "ui/graph_window.h"
#include "ui/interpretation_group.h"
#include "ui/main_window.h"
#include "ui/progress_dialog.h"
#include "ui/statistics_window.h"
#include "window_test_support.h"

namespace krv {
namespace {

// Records the top of a window at every move.
class MoveRecorder : public QObject {
 public:
  // Tops are appended to the caller's vector, held by reference, so that vector must outlive the
  // recorder. Giving the watched window as parent lets the recorder die with it.
  MoveRecorder(QObject* parent, std::vector<int>& tops) : QObject(parent), tops_(tops) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Qt sends the move event after the position has changed, so y() is already the new top here.
    if (event->type() == QEvent::Move) tops_.push_back(static_cast<QWidget*>(watched)->y());
    // Returning false passes every event on, so watching does not alter how the window behaves.
    return false;
  }

 private:
  std::vector<int>& tops_;
};

using testing::ExampleFile;
using testing::ErrorLog;

// The load result is dereferenced unchecked, so a name that does not load as a data file must not
// be passed here.
std::vector<double> Quotes(const char* name) {
  return LoadDataFile(ExampleFile(name).toStdString())->Values;
}

// Fields() fills this by position. All members are strings, so a changed order here without the
// same change there would still compile and mix the values up.
struct StatisticsFields {
  std::string Sum, SquareSum, Mean, SdUnbiased, SdBiased, VarUnbiased, VarBiased, Min, Max;
};

// The " Data interpretation  " group of a window.
InterpretationGroup* Interpretations(const QWidget& window) {
  return testing::Control<InterpretationGroup>(window, "interpretationGroup");
}

// Takes the texts as the window shows them, not numbers, so comparisons cover the formatting as
// well as the value.
StatisticsFields Fields(const StatisticsWindow& window) {
  auto text = [&](const char* name) {
    return testing::Control<QLineEdit>(window, name)->text().toStdString();
  };
  return {text("sumField"),         text("squareSumField"),         text("meanField"),
          text("sdUnbiasedField"),  text("sdBiasedField"),          text("varianceUnbiasedField"),
          text("varianceBiasedField"), text("minimumField"),        text("maximumField")};
}

TEST(StatisticsWindow, ShowsTheStatisticsOfEachInterpretation) {
  // The 100 sits only at index 0. If it were counted, the sum would be 119 and the maximum 100;
  // leaving it out gives 19 ones, with sum and square sum 19.
  std::vector<double> hundredThenOnes(20, 1.0);
  hundredThenOnes[0] = 100;
  std::vector<double> doubling;
  // Powers of two are exact doubles, so each quote over the one before, less 1, is exactly 1. The
  // 19 returns then sum to exactly 19, with no rounding digits in the text.
  for (int i = 0; i < 20; ++i) doubling.push_back(std::ldexp(1.0, i));
  const std::vector<double> constant(20, 7.0);
  struct Case {
    const char* name;
    std::vector<double> quotes;
    Interpretation interpretation;
    std::string sum, squareSum, mean, min, max;
  };
  const Case cases[] = {
      // The first quote is no element, even under the quote interpretation.
      {"hundred then ones", hundredThenOnes, Interpretation::Quote, "19", "19", "1", "1", "1"},
      {"doubling returns", doubling, Interpretation::Return, "19", "19", "1", "1", "1"},
      {"constant returns", constant, Interpretation::Return, "0", "0", "0", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatisticsWindow window;
    window.SetupData(c.quotes);
    window.show();
    // The click comes after the data is set, so the fields have to be recomputed for the new
    // interpretation and not just filled once.
    testing::ClickIndicator(Interpretations(window)->Item(c.interpretation));
    const StatisticsFields fields = Fields(window);
    EXPECT_EQ(fields.Sum, c.sum);
    EXPECT_EQ(fields.SquareSum, c.squareSum);
    EXPECT_EQ(fields.Mean, c.mean);
    EXPECT_EQ(fields.Min, c.min);
    EXPECT_EQ(fields.Max, c.max);
  }
}

TEST(StatisticsWindow, AgreesWithTheBatchProgramAndSwitchesBackToTheSameNumbers) {
  StatisticsWindow window;
  window.SetupData(Quotes("dax.txt"));
  window.show();
  // Read before any indicator is clicked. The comparison at the end therefore also needs the
  // window to start under the quote interpretation.
  const StatisticsFields quotes = Fields(window);
  testing::ClickIndicator(Interpretations(window)->Item(Interpretation::SquaredReturn));
  const testing::BatchRun batch = testing::RunBatchWords(
      {"stats", ExampleFile("dax.txt").toStdString(), "--interp", "squared"});
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  // Each field's exact text is searched for in the batch output, so both programs must agree on
  // the value and on every digit they print.
  for (const std::string& field : {Fields(window).Sum, Fields(window).VarUnbiased,
                                   Fields(window).SdBiased, Fields(window).Max}) {
    EXPECT_NE(batch.out.find(field), std::string::npos) << field << " not in\n" << batch.out;
  }
  // Going back must recompute from the quotes themselves; numbers derived from the squared returns
  // would show up as a different sum or variance.
  testing::ClickIndicator(Interpretations(window)->Item(Interpretation::Quote));
  EXPECT_EQ(Fields(window).Sum, quotes.Sum);
  EXPECT_EQ(Fields(window).VarBiased, quotes.VarBiased);
}

TEST(StatisticsWindow, EscapeClosesItWhereverTheFocusIs) {
  std::unique_ptr<StatisticsWindow> window = testing::OpenActiveWindow<StatisticsWindow>();
  window->SetupData(Quotes("dax.txt"));
  QWidget* const focused[] = {testing::Control<QPushButton>(*window, "closeButton"),
                              testing::Control<QLineEdit>(*window, "meanField"),
                              Interpretations(*window)->Item(Interpretation::Return)};
  // One window serves all three rounds: Escape has to hide it without deleting it, since the
  // unique_ptr still owns it and the next round shows it again.
  for (QWidget* widget : focused) {
    SCOPED_TRACE(widget->metaObject()->className());
    window->show();
    window->activateWindow();
    // A widget reports keyboard focus only while its window is active, so the focus check below
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    widget->setFocus();
    ASSERT_TRUE(widget->hasFocus());
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
  }
}

TEST(FrequencyDistributionWindow, StartsWithSectionsFromTheLength) {
  struct Case {
    int count;
    int sections;
  };
  for (const Case c : {Case{20, 5}, Case{1860, 43}, Case{49999, 175}}) {
    std::vector<double> quotes;
    // 7919 mod 101 is 41 and 101 is prime, so the quotes step through all the values 100 to 200 in
    // mixed order: 100, 141, 182, 122 and so on. The largest product, 49998 * 7919, is about 396
    // million and still fits an int.
    for (int i = 0; i < c.count; ++i) quotes.push_back(100.0 + (i * 7919 % 101));
    FrequencyDistributionWindow window;
    window.SetupData(quotes);
    // The scroll bar, the text field and the computed histogram each hold the section count, and
    // all three must agree from the start, before the window is even shown.
    EXPECT_EQ(testing::Control<QScrollBar>(window, "resolutionScrollBar")->value(), c.sections);
    EXPECT_EQ(testing::Control<QLineEdit>(window, "sectionsField")->text(),
              QString::number(c.sections));
    ASSERT_TRUE(window.Histogram().has_value());
    EXPECT_EQ(window.Histogram()->Sections, c.sections);
    int total = 0;
    for (int count : window.Histogram()->Counts) total += count;
    // Every element lands in exactly one section. The first quote is no element, so 20 quotes give
    // a total of 19.
    EXPECT_EQ(total, c.count - 1);
  }
}

TEST(FrequencyDistributionWindow, ExportsWhatTheBatchProgramExports) {
  testing::TempDir folder;
  // Both programs write a file of the same name, so the batch gets a subfolder of its own;
  // otherwise one export would overwrite the other and the comparison would prove nothing.
  const std::string batchFolder = folder.file("batch");
  std::filesystem::create_directories(batchFolder);
  // Only the folder of this path matters to the export. The test never creates data.txt itself.
  NoteDataFileChosen(QString::fromStdString(folder.file("data.txt")));
  FrequencyDistributionWindow window;
  window.SetupData(Quotes("cac.txt"));
  window.show();
  testing::ClickIndicator(Interpretations(window)->Item(Interpretation::AbsoluteReturn));
  // Setting the scroll bar must carry through to the histogram that is exported; the batch run
  // gets the same 30 as its --sections option.
  testing::Control<QScrollBar>(window, "resolutionScrollBar")->setValue(30);
  ErrorLog errors;
  QTest::mouseClick(testing::Control<QPushButton>(window, "saveChartButton"), Qt::LeftButton);
  EXPECT_TRUE(errors.Messages().empty());
  const testing::BatchRun batch = testing::RunBatchWords(
      {"histogram", ExampleFile("cac.txt").toStdString(), "--interp", "absolute", "--sections",
       "30", "--out", batchFolder});
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  const std::string exported = testing::ReadFileText(folder.file("frequency_distribution.prn"));
  EXPECT_EQ(exported, testing::ReadFileText(batchFolder + "/frequency_distribution.prn"));
  // 30 sections make 32 lines: one for each section and two more.
  EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 32);
}

TEST(FrequencyDistributionWindow, ExportsAndImagesOverALinkWriteThroughIt) {
  namespace fs = std::filesystem;
  testing::TempDir folder;
  const std::string batchFolder = folder.file("batch");
  fs::create_directories(batchFolder);
  fs::create_directories(folder.file("store"));
  // The export's name is a link to an earlier export of mode 600; the image's name a link to a
  // file not yet made.
  std::ofstream(folder.file("store/histogram.prn")) << "earlier export";
  fs::permissions(folder.file("store/histogram.prn"),
                  fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("store/histogram.prn", folder.file("frequency_distribution.prn"));
  fs::create_symlink("store/chart.svg", folder.file("chart.svg"));
  NoteDataFileChosen(QString::fromStdString(folder.file("data.txt")));
  FrequencyDistributionWindow window;
  window.SetupData(Quotes("dax.txt"));
  window.show();
  ErrorLog errors;
  QTest::mouseClick(testing::Control<QPushButton>(window, "saveChartButton"), Qt::LeftButton);
  testing::FileAnswer answer(QString::fromStdString(folder.file("chart.svg")));
  window.ChartArea()->SaveImageAs();
  EXPECT_TRUE(errors.Messages().empty());

  EXPECT_EQ(fs::read_symlink(folder.file("frequency_distribution.prn")), "store/histogram.prn");
  ASSERT_EQ(testing::RunBatchWords({"histogram", ExampleFile("dax.txt").toStdString(), "--out",
                                    batchFolder})
                .exitCode,
            0);
  EXPECT_EQ(testing::ReadFileText(folder.file("store/histogram.prn")),
            testing::ReadFileText(batchFolder + "/frequency_distribution.prn"));
  EXPECT_EQ(fs::status(folder.file("store/histogram.prn")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::read_symlink(folder.file("chart.svg")), "store/chart.svg");
  EXPECT_EQ(testing::ReadFileText(folder.file("store/chart.svg")).rfind("<?xml", 0), 0u);
}

TEST(FrequencyDistributionWindow, ReportsAnExportThatCannotBeWrittenAndStaysUsable) {
  testing::TempDir folder;
  // A folder in the file's place cannot be replaced by the export, whoever runs the test.
  std::filesystem::create_directories(folder.file("frequency_distribution.prn") + "/kept");
  NoteDataFileChosen(QString::fromStdString(folder.file("data.txt")));
  FrequencyDistributionWindow window;
  window.SetupData(Quotes("dax.txt"));
  ErrorLog errors;
  QTest::mouseClick(testing::Control<QPushButton>(window, "saveChartButton"), Qt::LeftButton);
  ASSERT_EQ(errors.Messages().size(), 1u);
  EXPECT_NE(errors.Messages()[0].find("frequency_distribution.prn"), std::string::npos);
  // The failed export must leave what stood in its place untouched, down to the folder's contents.
  EXPECT_TRUE(std::filesystem::exists(folder.file("frequency_distribution.prn") + "/kept"));
  // Moving the scroll bar after the failure shows that the window still recomputes its histogram.
  testing::Control<QScrollBar>(window, "resolutionScrollBar")->setValue(12);
  EXPECT_EQ(window.Histogram()->Sections, 12);
  // A folder that takes no new files from anyone, the superuser included.
  const QString current = QDir::currentPath();
  NoteDataFileChosen(QStringLiteral("/proc/self/data.txt"));
  QTest::mouseClick(testing::Control<QPushButton>(window, "saveChartButton"), Qt::LeftButton);
  // Choosing a data file can move the process's working folder, so it is put back before the
  // assertions; an assertion that returned early would otherwise leave later tests in /proc/self.
  QDir::setCurrent(current);
  ASSERT_EQ(errors.Messages().size(), 2u);
  // rfind with position 0 matches only at the start of the message, so this checks the prefix and
  // leaves the reason after the colon open.
  EXPECT_EQ(errors.Messages()[1].rfind("Cannot write file /proc/self/frequency_distribution.prn: ",
                                       0),
            0u);
}

TEST(GraphWindow, KeepsItsPlotAreaWithinTheResizeRules) {
  GraphWindow window;
  GraphChart chart;
  chart.Title = "t";
  chart.Series.push_back(std::vector<double>(20, 5.0));
  window.SetupGraph(chart);
  // The rectangle is left, top, right, bottom. Left and top stay at 88 and 28 at every size below;
  // only the right and bottom edges follow the window.
  EXPECT_EQ(window.PlotArea(), (Rect{88, 28, 88 + 475, 28 + 106}));
  window.resize(290, 150);
  // At 900 by 500 the plot area is 802 by 431, which is 98 and 69 less than the window. The same
  // margins would leave 192 by 81 here, so the minimum of 200 by 100 applies instead.
  EXPECT_EQ(window.PlotArea(), (Rect{88, 28, 88 + 200, 28 + 100}));
  window.resize(900, 500);
  EXPECT_EQ(window.PlotArea(), (Rect{88, 28, 88 + 802, 28 + 431}));
  window.close();
}

// The window cannot be made smaller than the size at which its plot area is 200 by 100 pixels,
// where the labels fit; a title too wide for it shows whole in the chart's tooltip.
TEST(GraphWindow, StopsShrinkingWhereItsLabelsFitAndShowsACutTitleInItsTooltip) {
  GraphWindow window;
  GraphChart chart;
  chart.Title = std::string(99, 'w');
  chart.Series.push_back(std::vector<double>(20, 5.0));
  window.SetupGraph(chart);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // Far below the minimum in both directions, so the width and the height must each be stopped.
  window.resize(100, 60);
  EXPECT_EQ(GraphWindow::OuterSize(window.size()),
            QSize(kGraphMinimumOuterWidth, kGraphMinimumOuterHeight));
  EXPECT_EQ(window.PlotArea(), (Rect{88, 28, 88 + 200, 28 + 100}));
  // The picture is rendered explicitly before each look at the tooltip, so that the tooltip
  // belongs to the size just set.
  window.ChartArea()->RenderImage();
  EXPECT_EQ(window.ChartArea()->toolTip().toStdString(), chart.Title);
  // Less the 98 pixels beside the plot area this leaves 2902, about 29 for each of the 99 letters,
  // so the title fits. The tooltip set for the narrow window must then be cleared, not kept.
  window.resize(3000, 400);
  window.ChartArea()->RenderImage();
  EXPECT_EQ(window.ChartArea()->toolTip(), "");
  window.close();
}

TEST(GraphWindow, DrawsWhatTheBatchProgramDraws) {
  testing::TempDir folder;
  const testing::BatchRun batch = testing::RunBatchWords(
      {"graph", ExampleFile("dax.txt").toStdString(), "--returns", "--png", folder.file("g.png")});
  ASSERT_EQ(batch.exitCode, 0) << batch.err;
  GraphWindow window;
  // The images are compared pixel by pixel, so this title must be the very one that the batch
  // program puts on the chart for this file.
  window.SetupGraph(BuildReturnsGraph("DAX daily close 1991-1998", Quotes("dax.txt")));
  // QImage's comparison also takes the pixel format into account, and a loaded PNG may have
  // another one than a rendered image. Converting both to RGB32 leaves only size and colours to
  // differ.
  const QImage shown = window.ChartArea()->RenderImage().convertToFormat(QImage::Format_RGB32);
  const QImage drawn = QImage(QString::fromStdString(folder.file("g.png")))
                           .convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(shown, drawn);
  window.close();
}

// The first stream state from 1 on whose next draw passes the progress dialog's gate (draw mod
// 32768 mod 100 <= 4), or whose next draw fails it.
std::uint64_t GateState(bool pass) {
  // A stream of its own does the searching, so the program's stream is not advanced. Each
  // candidate state is set afresh, which makes its next draw exactly the one that UpdateProgress
  // would take.
  RandomStream probe;
  for (std::uint64_t state = 1;; ++state) {
    probe.SetState(state);
    if ((probe.NextDraw() % 32768 % 100 <= 4) == pass) return state;
  }
}

TEST(ProgressDialog, DrawsOnlyWhenTheRandomGatePasses) {
  RandomStream& stream = ProgramRandomStream();
  // The stream is shared by the whole program, so the tests that set it keep its state and put it
  // back at the end.
  const std::uint64_t saved = stream.State();
  // The end of the range comes first, then its start: 200 and 100 make position 100 0 %, 150 50 %
  // and 200 100 %.
  ProgressDialog dialog(QStringLiteral("loading data..."), 200, 100);
  EXPECT_TRUE(dialog.isVisible());
  stream.SetState(GateState(false));
  // An update that fails the gate still answers true, which means carry on. The percentage stays
  // at -1, its value before anything has been drawn.
  EXPECT_TRUE(dialog.UpdateProgress(150));
  EXPECT_EQ(dialog.Percentage(), -1);
  stream.SetState(GateState(true));
  EXPECT_TRUE(dialog.UpdateProgress(100));
  EXPECT_EQ(dialog.Percentage(), 0);
  stream.SetState(GateState(true));
  EXPECT_TRUE(dialog.UpdateProgress(150));
  EXPECT_EQ(dialog.Percentage(), 50);
  const QImage half = dialog.grab().toImage();
  // At 50 % the bar ends at the middle of its width. Looking two pixels to either side leaves room
  // for the exact edge: blue on the left, not blue on the right.
  const int middle = ProgressDialog::kBarLeft + ProgressDialog::kBarWidth / 2;
  const int row = ProgressDialog::kBarTop + 10;
  EXPECT_EQ(half.pixelColor(middle - 2, row), QColor(Qt::blue));
  EXPECT_NE(half.pixelColor(middle + 2, row), QColor(Qt::blue));
  stream.SetState(GateState(true));
  EXPECT_TRUE(dialog.UpdateProgress(200));
  // Reaching the end of the range hides the dialog without anyone closing it.
  EXPECT_FALSE(dialog.isVisible());
  // Esc stops it: every update that passes the gate says so.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_TRUE(dialog.Stopped());
  stream.SetState(GateState(false));
  // Even a stopped dialog answers true while the gate fails. A computation therefore learns of the
  // stop only at its next update that passes, and must go on calling until then.
  EXPECT_TRUE(dialog.UpdateProgress(120));
  stream.SetState(GateState(true));
  EXPECT_FALSE(dialog.UpdateProgress(120));
  stream.SetState(saved);
}

// The position of a computation on another thread is drawn at once, with no draw from the
// program's stream, as an update that passes the gate draws it; "Stop" marks it stopped as Esc.
TEST(ProgressDialog, ShowsAWorkersPositionWithoutTheGateAndStopsFromItsButton) {
  RandomStream& stream = ProgramRandomStream();
  const std::uint64_t saved = stream.State();
  ProgressDialog shown(QStringLiteral("loading data..."), 100, 0);
  ProgressDialog gated(QStringLiteral("loading data..."), 100, 0);
  const std::uint64_t before = stream.State();
  shown.ShowPosition(37);
  EXPECT_EQ(stream.State(), before);
  EXPECT_EQ(shown.Percentage(), 37);
  stream.SetState(GateState(true));
  gated.UpdateProgress(37);
  EXPECT_EQ(shown.grab().toImage(), gated.grab().toImage());
  QPushButton* stop = shown.OfferStop();
  EXPECT_EQ(shown.OfferStop(), stop);
  EXPECT_EQ(stop->text(), "Stop");
  EXPECT_EQ(shown.size(), QSize(237, 94));
  EXPECT_FALSE(shown.Stopped());
  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_TRUE(shown.Stopped());
  stream.SetState(saved);
}

// A dialog restarted for the next pass of a computation, after being stopped half-way, looks and
// answers as one created for that pass.
TEST(ProgressDialog, RestartsAsANewDialog) {
  RandomStream& stream = ProgramRandomStream();
  const std::uint64_t saved = stream.State();
  const std::uint64_t passing = GateState(true);
  ProgressDialog restarted(QStringLiteral("Pass 1/4..."), 200, 100);
  stream.SetState(passing);
  // Half a bar and a pressed Esc give Restart something to clear: a percentage of 50, a drawn bar
  // and the stop flag.
  restarted.UpdateProgress(150);
  QTest::keyClick(&restarted, Qt::Key_Escape);
  restarted.Restart(QStringLiteral("Pass 2/4..."), 50, 0);
  ProgressDialog fresh(QStringLiteral("Pass 2/4..."), 50, 0);
  EXPECT_EQ(restarted.Message(), fresh.Message());
  EXPECT_FALSE(restarted.Stopped());
  EXPECT_EQ(restarted.Percentage(), -1);
  EXPECT_TRUE(restarted.isVisible());
  // Comparing the pictures catches a leftover of the first pass, such as its bar or message, that
  // the getters above would not reveal.
  EXPECT_EQ(restarted.grab().toImage(), fresh.grab().toImage());
  for (ProgressDialog* dialog : {&restarted, &fresh}) {
    // The state is set again for each dialog, because the first dialog's update uses up a draw and
    // the second might otherwise fail the gate.
    stream.SetState(passing);
    EXPECT_TRUE(dialog->UpdateProgress(10));
    // The new range counts, from 0 to 50: position 10 is 20 %. Against the old range of 100 to 200
    // it would lie before the start.
    EXPECT_EQ(dialog->Percentage(), 20);
  }
  EXPECT_EQ(restarted.grab().toImage(), fresh.grab().toImage());
  stream.SetState(saved);
}

// An update that moves neither the bar's end nor the percentage leaves the picture as it is and
// is not drawn again; one that moves either is drawn.
TEST(ProgressDialog, DrawsAgainOnlyWhenThePictureChanges) {
  RandomStream& stream = ProgramRandomStream();
  const std::uint64_t saved = stream.State();
  const std::uint64_t passing = GateState(true);
  // Declared before the dialog it watches, so it is destroyed after it and no event can reach a
  // dead filter. It returns false, so the paints it counts still take place.
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  ProgressDialog dialog(QStringLiteral("Variance plot is calculating..."), 200, 100);
  dialog.installEventFilter(&counter);
  // Each step: the position, and whether it changes what the dialog shows.
  const std::pair<double, bool> steps[] = {
      {100, true},     // shown at the start
      {150, true},     // 50 %, bar to pixel 118
      {150.1, false},  // still 50 % and pixel 118
      {150.2, false},
      {150.4, true},   // bar to pixel 119
      {150.5, false},
      {151, true},     // 51 %, pixel 120
  };
  for (const auto& [position, drawn] : steps) {
    SCOPED_TRACE(position);
    // The event loop does not run between this and the second reading of the count, so an update
    // that draws has to paint before it returns.
    const int before = counter.paints;
    stream.SetState(passing);
    EXPECT_TRUE(dialog.UpdateProgress(position));
    // The position is kept even when nothing is drawn, so a skipped paint loses no progress.
    EXPECT_EQ(dialog.Position(), position);
    EXPECT_EQ(counter.paints > before, drawn);
  }
  const QImage kept = dialog.grab().toImage();
  ProgressDialog fresh(QStringLiteral("Variance plot is calculating..."), 200, 100);
  stream.SetState(passing);
  fresh.UpdateProgress(151);
  // A dialog taken straight to 151 must look the same as one that went there in steps, some of
  // them not drawn: skipping leaves nothing outdated in the picture.
  EXPECT_EQ(fresh.grab().toImage(), kept);
  stream.SetState(saved);
}

// The whole message shows, a long path wrapped where it must be: the dialog grows downwards for a
// long message and keeps its size for a short one. The message can be selected and copied.
TEST(ErrorDialog, ShowsTheWholeOfALongMessageAndLetsItBeCopied) {
  // Each message, and whether the dialog grows for it.
  const std::pair<QString, bool> cases[] = {
      {QStringLiteral("One of data is ZERO..."), false},
      {QStringLiteral("Cannot write file /home/analyst/Documents/quotes/2024/exports/"
                      "frequency_distribution.prn: Permission denied"),
       true},
      {QStringLiteral("Cannot read file ") + QString(300, 'x') + ": Is a folder", true},
  };
  for (const auto& [message, grows] : cases) {
    SCOPED_TRACE(message.toStdString());
    ErrorDialog dialog(message);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Error...");
    EXPECT_EQ(dialog.width(), 275);
    // The width is fixed and 92 is the height for a short message, so only the height tells
    // whether the dialog has grown.
    EXPECT_EQ(dialog.height() > 92, grows);
    auto* field = testing::Control<QTextEdit>(dialog, "messageField");
    EXPECT_EQ(field->toPlainText(), message);
    // No line is wider than the field and the message's end (the reason) lies inside it.
    EXPECT_LE(field->document()->idealWidth(), field->viewport()->width());
    QTextCursor end(field->document());
    end.movePosition(QTextCursor::End);
    EXPECT_TRUE(field->viewport()->rect().contains(field->cursorRect(end)));
    EXPECT_TRUE(dialog.rect().contains(field->geometry()));
    // A dialog grown for its message is sized to it: less than a line of the field stays empty.
    if (grows) {
      EXPECT_LT(field->height() - field->document()->size().height(),
                QFontMetrics(field->font()).lineSpacing());
    }
    auto* close = testing::Control<QPushButton>(dialog, "closeButton");
    EXPECT_GT(close->y(), field->geometry().bottom());
    EXPECT_TRUE(dialog.rect().contains(close->geometry()));

    // Emptied in each round, so that a copy that does nothing cannot pass on what the clipboard
    // held before.
    QApplication::clipboard()->clear();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    // The copied text is the message itself: the line breaks made by wrapping are only shown and
    // must not get into it.
    EXPECT_EQ(QApplication::clipboard()->text(), message);
  }
}

// Ctrl+W closes every window; Esc closes the dialogs too.
TEST(Windows, CloseWithCtrlWAndDialogsWithEsc) {
  struct Case {
    const char* name;
    // A function and not a window, so each case creates its own just before its key is pressed,
    // and no window of another case is open to take the focus.
    std::function<QWidget*()> open;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  auto graph = [] {
    auto* window = new GraphWindow();
    window->SetupGraph(BuildQuotesGraph("t", std::vector<double>(20, 5.0)));
    return static_cast<QWidget*>(window);
  };
  auto error = [] { return static_cast<QWidget*>(new ErrorDialog(QStringLiteral("m"))); };
  auto about = [] { return static_cast<QWidget*>(new AboutBox()); };
  auto main = [] { return static_cast<QWidget*>(new MainWindow()); };
  const Case cases[] = {
      {"graph window, Ctrl+W", graph, Qt::Key_W, Qt::ControlModifier},
      {"main window, Ctrl+W", main, Qt::Key_W, Qt::ControlModifier},
      {"error dialog, Ctrl+W", error, Qt::Key_W, Qt::ControlModifier},
      {"error dialog, Esc", error, Qt::Key_Escape, Qt::NoModifier},
      {"about box, Ctrl+W", about, Qt::Key_W, Qt::ControlModifier},
      {"about box, Esc", about, Qt::Key_Escape, Qt::NoModifier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Closing may hide a window or also delete it. The QPointer turns null in the second case, so
    // the checks below never touch a deleted window.
    QPointer<QWidget> window = c.open();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The key goes where a user's would, to the widget with the focus, and has to find its way
    // from there to the window. The window itself gets it when nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.data(),
                    c.key, c.modifiers);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    // Frees a window that was only hidden; for one already deleted the pointer is null and delete
    // does nothing.
    delete window.data();
  }
}

// With a decimal comma in the C library's locale (as a German desktop sets it), loading, the
// fields and the exports still use "." exactly as the batch program does.
TEST(Locale, DecimalCommaLocaleChangesNoNumber) {
  // Copied into a string because setlocale returns a pointer to storage that its next call may
  // overwrite.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "de_DE.UTF-8 is not installed (test.sh generates it)";
  }
  testing::TempDir folder;
  NoteDataFileChosen(QString::fromStdString(folder.file("data.txt")));
  StatisticsWindow statistics;
  // Loading is under test as well: number parsing that follows the locale would stop at the "."
  // and lose the decimals.
  statistics.SetupData(Quotes("dax.txt"));
  FrequencyDistributionWindow histogram;
  histogram.SetupData(Quotes("dax.txt"));
  QTest::mouseClick(testing::Control<QPushButton>(histogram, "saveChartButton"), Qt::LeftButton);
  const std::string mean = testing::Control<QLineEdit>(statistics, "meanField")->text().toStdString();
  const std::string exported = testing::ReadFileText(folder.file("frequency_distribution.prn"));
  // Put back before the first expectation and before the batch run, so the batch program writes
  // its reference file under the usual locale.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(mean, "2531.1420387305");
  testing::TempDir batchFolder;
  testing::RunBatchWords({"histogram", ExampleFile("dax.txt").toStdString(), "--out",
                          batchFolder.path().string()});
  EXPECT_EQ(exported, testing::ReadFileText(batchFolder.file("frequency_distribution.prn")));
  // Checked apart from the comparison, so a comma written by both programs would be noticed too.
  EXPECT_EQ(exported.find(','), std::string::npos);
}

}  // namespace
}  // namespace krv

namespace krv {
namespace {

// Closing a chart window takes one draw of the program's stream for the direction, slides the
// window off the screen in 30-pixel steps and releases it; the graph's plot area stays put.
TEST(ChartWindow, ClosingSlidesTheWindowAwayWithOneDraw) {
  RandomStream& stream = ProgramRandomStream();
  for (const std::uint64_t state : {std::uint64_t{1}, std::uint64_t{2}, std::uint64_t{3}}) {
    stream.SetState(state);
    // Foretells the direction by taking the draw that closing will take: below 50 the window goes
    // up, from 50 on down. The state is then set back so that the window meets the same draw.
    const bool down = stream.NextDraw() % 100 >= 50;
    stream.SetState(state);
    auto* window = new GraphWindow();
    window->SetupGraph(BuildQuotesGraph("t", std::vector<double>(20, 5.0)));
    const Rect shape = window->PlotArea();
    std::vector<int> tops;
    // The window owns the recorder and deletes it along with itself, while the vector lives on in
    // this scope for the checks.
    window->installEventFilter(new MoveRecorder(window, tops));
    QPointer<GraphWindow> alive(window);
    window->close();
    // Deferred deletions wait for an event loop, and none runs here, so they are carried out by
    // hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SCOPED_TRACE(state);
    // One step of the generator multiplies by 22695477 and adds 1, so state 1 becomes 22695478. A
    // second draw, or none, would leave another state. The three start states are small enough for
    // the product to stay below 2^32.
    EXPECT_EQ(stream.State(), (state * 22695477 + 1));
    EXPECT_TRUE(alive.isNull());
    ASSERT_GE(tops.size(), 2u);
    // Two recorded tops are needed for one step. Screen coordinates grow downwards, so +30 is a
    // move down and -30 a move up.
    EXPECT_EQ(tops[1] - tops[0], down ? 30 : -30);
    EXPECT_EQ(shape, (Rect{88, 28, 88 + 475, 28 + 106}));
  }
}

// The message of every progress dialog that offers "Stop" while it lives (its Stop button shown).
class StopOfferRecorder : public QObject {
 public:
  StopOfferRecorder() { QCoreApplication::instance()->installEventFilter(this); }
  ~StopOfferRecorder() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && qobject_cast<QPushButton*>(watched) != nullptr) {
      if (auto* dialog = qobject_cast<ProgressDialog*>(watched->parent()))
        messages.append(dialog->Message());
    }
    return false;
  }
  QStringList messages;
};

// The statistics and the frequency distribution of a series longer than a window computes at
// once run on a worker thread under the progress dialog with Stop (the variogram's tests press
// it); the statistics are the core's of the series.
TEST(StatisticsWindowWork, ComputeALongSeriesUnderTheDialog) {
  std::vector<double> quotes;
  for (std::size_t i = 0; i < 300000; ++i) quotes.push_back(100 + std::sin(i * 0.001) + i * 1e-6);
  StatisticsWindow window;
  StopOfferRecorder offers;
  window.SetupData(quotes);
  EXPECT_EQ(offers.messages, QStringList{"calculating statistics..."});
  const std::vector<double> series =
      DeriveSeries(quotes, ComputeReturns(quotes), Interpretation::Quote);
  const MainStatistics expected = ComputeMainStatistics(series).value();
  auto* mean = window.findChild<QLineEdit*>(QStringLiteral("meanField"));
  ASSERT_NE(mean, nullptr);
  EXPECT_EQ(mean->text().toStdString(), FormatGeneral(expected.Mean));

  FrequencyDistributionWindow histogram;
  offers.messages.clear();
  histogram.SetupData(quotes);
  EXPECT_EQ(offers.messages, QStringList{"calculating frequency distribution..."});
}

}  // namespace
}  // namespace krv
