/*
 * Opens the partial correlation window from the main window, works its controls and, after the
 * changes, compares its correlation, pairing note and exported file with a batch run. The options
 * passed to that comparison have to describe the state of the controls at that moment, so a
 * changed click needs a changed option. The fixture gives each test a session with dax.txt as data
 * set 1 and a log of error messages. Further tests cover what the window keeps: its data after
 * another load, and interpretations already computed, including how far they move the random
 * stream.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "analysis_window_support.h"
#include "core/data/data_file.h"
#include "core/random_stream.h"
#include "ui/progress_dialog.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/column_dialog.h"
#include "ui/interpretation_group.h"
#include "ui/partial_correlation_window.h"

namespace krv::testing {
namespace {

// Loads a copy of the delimited test file `name`, made in the session's folder (where the windows
// export), into data set `slot`, taking the column its dialog offers (OK) as a user would.
bool LoadDelimited(AnalysisSession& session, int slot, const char* name) {
  const QString path = QString::fromStdString(session.Path(name));
  // QFile::copy refuses to overwrite, so a copy left from before has to go first.
  QFile::remove(path);
  if (!QFile::copy(QStringLiteral(KORVANE_TEST_DATA_DIR "/delimited/") + QLatin1String(name), path))
    return false;
  // The column dialog is modal and keeps LoadDataSet from returning. The timer fires in the
  // dialog's own event loop and presses OK, so it has to be running before the load starts.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [] {
    // Ticks that come before the dialog is up find no such modal widget and do nothing; the next
    // tick tries again.
    if (auto* dialog = qobject_cast<ColumnDialog*>(QApplication::activeModalWidget()))
      QTest::mouseClick(Control<QPushButton>(*dialog, "okButton"), Qt::LeftButton);
  });
  answer.start(10);
  return session.main.LoadDataSet(slot, path);
}

// The "Between..." group.
RadioGroup* Choice(const PartialCorrelationWindow& window) {
  // Items 0 to 3 stand for 1-1, 2-1, 1-2 and 2-2, the values that the batch command takes after
  // --between.
  return Control<RadioGroup>(window, "choiceGroup");
}

class PartialCorrelationWindowTest : public ::testing::Test {
 protected:
  // The window's "lagged_correlation.prn" equals korvane-batch correlation's on data set 1 with
  // `options`.
  // `options`, and the pairing it prints with --with is the window's pairing note.
  void ExpectExportMatchesBatch(PartialCorrelationWindow& window, std::vector<std::string> options,
                                const std::string& file1 = {}) {
    // Without file1 the batch run reads dax.txt, the fixture's data set 1, whatever the main
    // window holds by now.
    std::vector<std::string> words{"correlation", file1.empty() ? session.Path("dax.txt") : file1};
    words.insert(words.end(), options.begin(), options.end());
    const BatchRun run = session.Batch(words);
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string note = Control<QLabel>(window, "pairingLabel")->text().toStdString();
    // The note is empty exactly when there is no second data set, and then the batch run must
    // print no pairing line either.
    EXPECT_EQ(note.empty(), !window.Analysis().HasSecond());
    // For two sets of 1860 quotes without dates the whole output is "pairing: 1 860 quotes in each
    // set, paired by position", a line end, "correlation = 1" and a line end.
    EXPECT_EQ(run.out, (note.empty() ? "" : "pairing: " + note + "\n") + "correlation = " +
                           Control<QLineEdit>(window, "correlationField")->text().toStdString() +
                           "\n");
    QTest::mouseClick(Control<QPushButton>(window, "saveChartButton"), Qt::LeftButton);
    const std::string exported = session.Exported("lagged_correlation.prn");
    // Two empty results would compare equal below, so the export must have content first.
    EXPECT_FALSE(exported.empty());
    EXPECT_EQ(exported, session.BatchExported("lagged_correlation.prn"));
  }

  // Declared before the session, so it is already logging while the session is set up and is still
  // there while the session is torn down.
  ErrorLog errors;
  AnalysisSession session{"dax.txt"};
};

TEST_F(PartialCorrelationWindowTest, OpensWithBothDataSetsAndFollowsTheChoice) {
  ASSERT_TRUE(session.Load(2, "cac.txt"));
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), "Partial correlation");
  EXPECT_EQ(window->SourceTitleLabel(1)->text(), testing::Control<QLineEdit>(session.main, "dataSet1TitleField")->text());
  EXPECT_EQ(window->SourceTitleLabel(2)->text(), testing::Control<QLineEdit>(session.main, "dataSet2TitleField")->text());
  // Squared returns and the choice 1-1 are the starting state, which is why the first batch
  // comparison passes neither --interp nor --between.
  EXPECT_EQ(window->Analysis().DataInterpretation(), Interpretation::SquaredReturn);
  EXPECT_TRUE(window->Analysis().Computed());
  EXPECT_EQ(Choice(*window)->ItemIndex(), 0);
  EXPECT_EQ(Control<QLabel>(*window, "chartTitleLabel")->text(), "Autocorrelation");
  EXPECT_EQ(Control<QLineEdit>(*window, "correlationField")->text(), "1");
  EXPECT_EQ(Control<QLabel>(*window, "pairingLabel")->text(),
            "1 860 quotes in each set, paired by position");
  // Grid x 2 .. m at 100; Range 10 .. N1/2 at 10, so every lag is shown.
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->minimum(), 2);
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->maximum(), 1860);
  EXPECT_EQ(Control<QScrollBar>(*window, "gridScrollBar")->value(), 100);
  EXPECT_EQ(Control<QScrollBar>(*window, "rangeScrollBar")->maximum(), 930);
  EXPECT_EQ(window->Settings().Range, 930);
  // The autocorrelation of set 1 does not depend on set 2, yet --with is needed here for the
  // pairing line.
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt")});

  ClickIndicator(Choice(*window)->Item(1));
  EXPECT_EQ(window->Analysis().Choice(), CorrelationChoice::TwoToOne);
  EXPECT_EQ(Control<QLabel>(*window, "chartTitleLabel")->text(), "Lagged Correlation");
  // For 2-1 the lower lag bar carries the title of data set 1 and the upper one that of data set
  // 2.
  EXPECT_EQ(Control<TitleLabel>(*window, "lowerLagBar")->text(), window->SourceTitleLabel(1)->text());
  EXPECT_EQ(Control<TitleLabel>(*window, "upperLagBar")->text(), window->SourceTitleLabel(2)->text());
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "2-1"});

  ClickIndicator(Control<InterpretationGroup>(*window, "interpretationGroup")->Item(Interpretation::Return));
  // The bar works backwards: at its start, 10, the window shows all 930 lags, and at 500 it shows
  // 930 + 10 - 500 = 440.
  Control<QScrollBar>(*window, "rangeScrollBar")->setValue(500);
  EXPECT_EQ(window->Settings().Range, 440);
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "2-1",
                                     "--interp", "return", "--range", "440"});

  // 2-2 is an autocorrelation again, now of data set 2, so the title changes back and the
  // correlation field shows 1.
  ClickIndicator(Choice(*window)->Item(3));
  EXPECT_EQ(Control<QLabel>(*window, "chartTitleLabel")->text(), "Autocorrelation");
  EXPECT_EQ(Control<QLineEdit>(*window, "correlationField")->text(), "1");
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "2-2",
                                     "--interp", "return", "--range", "440"});

  // Display controls change only the drawing.
  ClickIndicator(Control<RadioGroup>(*window, "graphTypeGroup")->Item(2));
  ClickIndicator(Control<RadioGroup>(*window, "dotsGroup")->Item(1));
  Control<QScrollBar>(*window, "smoothingScrollBar")->setValue(70);
  Control<QScrollBar>(*window, "gridScrollBar")->setValue(50);
  const CorrelationSettings settings = window->Settings();
  EXPECT_EQ(settings.GraphType, GraphKind::PointsAndLine);
  EXPECT_EQ(settings.DotRadius, 2);
  EXPECT_EQ(settings.SmoothingPosition, 70);
  EXPECT_EQ(window->Chart().XGridStep, 50);
  // The options are those from before the four display changes, so the export must not have moved
  // with them.
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "2-2",
                                     "--interp", "return", "--range", "440"});
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(PartialCorrelationWindowTest, TheRobustBandFollowsTheChoiceAndExportsAsTheBatchCommand) {
  ASSERT_TRUE(session.Load(2, "cac.txt"));
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(
      Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(window, nullptr);
  QCheckBox* robust = Control<QCheckBox>(*window, "robustBandCheckBox");
  EXPECT_FALSE(robust->isChecked());
  EXPECT_TRUE(window->Chart().BandByLag.empty());
  // The picture with the default band, kept to show that the check box changes the drawing and not
  // just the data behind it.
  const QImage iidImage = window->ChartArea()->RenderImage();

  QTest::mouseClick(robust, Qt::LeftButton);
  ASSERT_TRUE(robust->isChecked());
  // One half-width for each of the 930 lags shown, instead of the single value used for the i.i.d.
  // band.
  ASSERT_EQ(window->Chart().BandByLag.size(), 930u);
  EXPECT_NE(window->ChartArea()->RenderImage(), iidImage);
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--band", "robust"});

  // Another choice and interpretation take their own band.
  ClickIndicator(Choice(*window)->Item(2));
  ClickIndicator(
      Control<InterpretationGroup>(*window, "interpretationGroup")->Item(Interpretation::Return));
  // Item 2 is 1-2, so a band left over from the earlier choice would differ from the one asked for
  // here.
  EXPECT_EQ(window->RobustBand(),
            window->Analysis().RobustBandHalfWidths(CorrelationChoice::OneToTwo));
  EXPECT_EQ(window->Chart().BandByLag.size(), static_cast<std::size_t>(window->Settings().Range));
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "1-2",
                                     "--interp", "return", "--band", "robust"});

  // Unchecked, the i.i.d. band and its export are back.
  QTest::mouseClick(robust, Qt::LeftButton);
  // An empty band is the sign that the robust one is off, in the window as in its chart.
  EXPECT_TRUE(window->RobustBand().empty());
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "1-2",
                                     "--interp", "return"});
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(PartialCorrelationWindowTest, WithoutDataSet2OnlyOneToOneCanBeChosen) {
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(testing::Control<QAction>(session.main, "partialCorrelationAction")));
  ASSERT_NE(window, nullptr);
  // The title of an empty data set is a single space.
  EXPECT_EQ(window->SourceTitleLabel(2)->text(), " ");
  EXPECT_FALSE(window->Analysis().HasSecond());
  // The three choices that need data set 2 are clicked in turn, and each click must leave both the
  // radio group and the analysis on 1-1.
  for (int choice : {1, 2, 3}) {
    ClickIndicator(Choice(*window)->Item(choice));
    EXPECT_EQ(Choice(*window)->ItemIndex(), 0);
    EXPECT_EQ(window->Analysis().Choice(), CorrelationChoice::OneToOne);
    EXPECT_EQ(Control<QLabel>(*window, "chartTitleLabel")->text(), "Autocorrelation");
  }
  // No options at all: the batch run then has no second file, and the window shows no pairing
  // note.
  ExpectExportMatchesBatch(*window, {});
}

TEST_F(PartialCorrelationWindowTest, CrossPassesUseTheFirstN1ValuesOfALongerDataSet2) {
  ASSERT_TRUE(session.Load(2, "cac.txt"));
  // The reference: both data sets have 1860 quotes here, and this window keeps them when data set
  // 2 is replaced below.
  std::unique_ptr<PartialCorrelationWindow> common(OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(common, nullptr);
  // Data set 2 with 100 more quotes after the same 1860.
  std::vector<double> longer = session.main.LoadedDataSet(2).Values;
  // The extra quotes, between 2000 and 2081, would change the sums if the cross passes took them
  // in.
  for (int i = 0; i < 100; ++i) longer.push_back(2000 + (i % 7) * 13.5);
  ASSERT_TRUE(session.main.LoadDataSet(
      2, WriteDataFile(session.folder.path().string(), "longer.txt", "longer", longer)));
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(window, nullptr);
  // The analysis knows the full length of set 2, 1860 + 100, but pairs only as many quotes as set
  // 1 has.
  EXPECT_EQ(window->Analysis().N2(), 1960);
  EXPECT_EQ(window->Analysis().CommonLength(), 1860);
  EXPECT_EQ(Control<QLabel>(*window, "pairingLabel")->text(),
            "set 1 has 1 860 quotes, set 2 1 960: the first 1 860 of each are paired, by position");
  for (int choice : {1, 2}) {
    ClickIndicator(Choice(*common)->Item(choice));
    ClickIndicator(Choice(*window)->Item(choice));
    EXPECT_EQ(window->Chart().Band, common->Chart().Band);
    QTest::mouseClick(Control<QPushButton>(*common, "saveChartButton"), Qt::LeftButton);
    // Read before the other window saves, because both windows export under the same file name.
    const std::string expected = session.Exported("lagged_correlation.prn");
    QTest::mouseClick(Control<QPushButton>(*window, "saveChartButton"), Qt::LeftButton);
    EXPECT_EQ(session.Exported("lagged_correlation.prn"), expected);
  }
  // The loop ended on item 2, hence 1-2.
  ExpectExportMatchesBatch(*window, {"--with", session.Path("longer.txt"), "--between", "1-2"});
}

// Two markets with different holidays, and a null close in the second: paired by date, and the
// note says how, as korvane-batch prints it.
TEST_F(PartialCorrelationWindowTest, PairsTwoDatedDataSetsByDateAndShowsThePairing) {
  ASSERT_TRUE(LoadDelimited(session, 1, "frankfurt_closes.csv"));
  ASSERT_TRUE(LoadDelimited(session, 2, "new_york_closes.csv"));
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(
      testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(window, nullptr);
  auto* note = Control<QLabel>(*window, "pairingLabel");
  // The counts add up to the lengths: set 1 has 31 + 2 = 33 quotes, and set 2 has 31 + 1 = 32 that
  // count.
  EXPECT_EQ(note->text(), "31 common dates; 2 only in set 1, 1 only in set 2");
  EXPECT_TRUE(note->isVisible());
  // The tooltip repeats the note in full.
  EXPECT_EQ(note->toolTip(), note->text());
  // 31 common dates, the first of both without a return: 30 pairs, m = 31.
  EXPECT_EQ(window->Analysis().CommonLength(), 31);
  ClickIndicator(Control<InterpretationGroup>(*window, "interpretationGroup")->Item(Interpretation::Return));
  ClickIndicator(Choice(*window)->Item(1));
  EXPECT_GT(window->Chart().LagZeroValue, 0.9);
  const std::string frankfurt = session.Path("frankfurt_closes.csv");
  const std::string newYork = session.Path("new_york_closes.csv");
  // The files are given by path, since data set 1 is not dax.txt in this test.
  ExpectExportMatchesBatch(*window, {"--with", newYork, "--interp", "return", "--between", "2-1"},
                           frankfurt);
  // The note stays as the choice changes; it belongs to the data sets.
  ClickIndicator(Choice(*window)->Item(0));
  EXPECT_EQ(note->text(), "31 common dates; 2 only in set 1, 1 only in set 2");
  ExpectExportMatchesBatch(*window, {"--with", newYork, "--interp", "return"}, frankfurt);

  // Data set 2 without dates: by position, and why.
  ASSERT_TRUE(session.Load(2, "cac.txt"));
  std::unique_ptr<PartialCorrelationWindow> undated(OpenWith<PartialCorrelationWindow>(
      testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(undated, nullptr);
  // One set without dates is enough to pair by position, and the shorter set, with 33 quotes, sets
  // the length.
  EXPECT_EQ(Control<QLabel>(*undated, "pairingLabel")->text(),
            "set 2 has no dates: set 1 has 33 quotes, set 2 1 860: the first 33 of each are "
            "paired, by position");
  EXPECT_TRUE(errors.Messages().empty());
}

TEST_F(PartialCorrelationWindowTest, KeepsItsDataWhenDataSet1IsReloaded) {
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(session.Load(1, "cac.txt"));
  ClickIndicator(Control<InterpretationGroup>(*window, "interpretationGroup")->Item(Interpretation::AbsoluteReturn));
  // The main window holds cac.txt by now, but the comparison still runs on dax.txt, so it passes
  // only if the window kept its first data through the new computation.
  ExpectExportMatchesBatch(*window, {"--interp", "absolute"});
}

// Counts the progress dialogs shown while it lives.
class ShownDialogs : public QObject {
 public:
  ShownDialogs() { QCoreApplication::instance()->installEventFilter(this); }
  ~ShownDialogs() override { QCoreApplication::instance()->removeEventFilter(this); }
  int Count() const { return count_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Counts Show events, so a dialog that is created but never shown does not count, and one
    // shown twice counts twice.
    if (event->type() == QEvent::Show && qobject_cast<ProgressDialog*>(watched)) ++count_;
    // The event is only observed and goes on to its widget.
    return false;
  }

 private:
  int count_ = 0;
};

TEST_F(PartialCorrelationWindowTest, AnInterpretationComputedBeforeComesBackWithoutADialog) {
  ASSERT_TRUE(session.Load(2, "cac.txt"));
  std::unique_ptr<PartialCorrelationWindow> window(OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(window, nullptr);
  auto* interpretations = Control<InterpretationGroup>(*window, "interpretationGroup");
  ClickIndicator(interpretations->Item(Interpretation::Return));
  ClickIndicator(Choice(*window)->Item(2));
  // The export after the first computation of returns, kept to compare with the one made from the
  // stored arrays.
  QTest::mouseClick(Control<QPushButton>(*window, "saveChartButton"), Qt::LeftButton);
  const std::string returns = session.Exported("lagged_correlation.prn");

  // Back to squared returns and to returns: the arrays kept, no dialog shown, the exports those
  // of the first computation.
  const std::uint64_t start = ProgramRandomStream().State();
  {
    ShownDialogs dialogs;
    // Squared returns were computed when the window opened and returns by the click above, so both
    // are at hand here.
    ClickIndicator(interpretations->Item(Interpretation::SquaredReturn));
    ClickIndicator(interpretations->Item(Interpretation::Return));
    EXPECT_EQ(dialogs.Count(), 0);
  }
  // Read before the exports and batch runs that follow, so it reflects the two switches alone.
  const std::uint64_t afterKept = ProgramRandomStream().State();
  QTest::mouseClick(Control<QPushButton>(*window, "saveChartButton"), Qt::LeftButton);
  EXPECT_EQ(session.Exported("lagged_correlation.prn"), returns);
  ExpectExportMatchesBatch(*window, {"--with", session.Path("cac.txt"), "--between", "1-2",
                                     "--interp", "return"});

  // The random stream moved on as far as two computations with their dialogs move it.
  PartialCorrelationWindow computing;
  // Back to the state before the two switches, so both ways start from the same point of the
  // stream.
  ProgramRandomStream().SetState(start);
  {
    ShownDialogs dialogs;
    // Setting up the data computes squared returns, and the click below computes returns: the same
    // two interpretations, in the same order, as the switches above.
    computing.SetupData(session.main.LoadedDataSet(1).Values, session.main.LoadedDataSet(2).Values);
    ClickIndicator(Control<InterpretationGroup>(computing, "interpretationGroup")->Item(Interpretation::Return));
    // Shows that this window really took the way with dialogs; otherwise the comparison of states
    // would prove nothing.
    EXPECT_GT(dialogs.Count(), 0);
  }
  // Rules out that the states agree merely because neither way moved the stream.
  EXPECT_NE(ProgramRandomStream().State(), start);
  EXPECT_EQ(ProgramRandomStream().State(), afterKept);
}

}  // namespace
}  // namespace krv::testing
