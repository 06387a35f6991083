/*
 * Drives the main window as a user would, by buttons, menu actions, keys, drops and closing, and
 * checks its fields, its loaded data sets and the windows it opens. A test that opens analysis or
 * graph windows takes a snapshot of the top-level widgets first, clicks, picks out the newcomers
 * with NewWindows and deletes them itself. ErrorLog, FileAnswer and QuestionLog take the place of
 * the user at message boxes and dialogs, so each has to exist before the click or call it is meant
 * for. PATH, the URL handler and the application's event filter belong to the whole process, and
 * the tests that change them put them back at their end.
 */
#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <fstream>
#include <QPushButton>
#include <QTest>

#include "batch/batch_runner.h"
#include "ui/application_setup.h"
#include "ui/estimate_window.h"
#include "ui/frequency_distribution_window.h"
#include "ui/graph_window.h"
#include "ui/long_memory_window.h"
#include "ui/variance_plot_window.h"
#include "ui/variogram_window.h"
#include "ui/splash_window.h"
#include "ui/statistics_window.h"
#include "window_test_support.h"

namespace krv {
namespace {

using testing::ExampleFile;
using testing::ErrorLog;
using testing::FileAnswer;
using testing::WriteDataFile;

// The windows opened since `before`, newest last.
template <class WindowType>
std::vector<WindowType*> NewWindows(const QWidgetList& before) {
  // Old and new widgets are told apart by address alone, so take the snapshot after creating the
  // main window and just before the action under test.
  std::vector<WindowType*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (before.contains(widget)) continue;
    // The cast drops new top-level widgets of other types; with QWidget as WindowType it lets each
    // new one through.
    if (auto* window = qobject_cast<WindowType*>(widget)) windows.push_back(window);
  }
  return windows;
}

// The enabled state of every command, in one string: buttons, then menu items.
std::string EnabledState(const MainWindow& window) {
  // Gives 17 digits for the buttons, a space, then 16 digits for the menu items, in the order of
  // the two lists. Expected strings depend on that order, so a command added to a list shifts the
  // digits after it.
  std::string state;
  for (const char* button :
       {"dataSet1StatisticsButton", "dataSet1LoadButton", "dataSet1EditButton",
        "dataSet1GraphButton", "dataSet1ReturnsButton", "dataSet2StatisticsButton",
        "dataSet2LoadButton", "dataSet2EditButton", "dataSet2GraphButton", "dataSet2ReturnsButton",
        "rsAnalysisButton", "variancePlotButton", "volatilityButton", "partialCorrelationButton",
        "variogramButton", "frequencyDistributionButton", "exitButton"}) {
    state += testing::Control<QPushButton>(window, button)->isEnabled() ? '1' : '0';
  }
  state += ' ';
  for (const char* item :
       {"loadDataSet1Action", "loadDataSet2Action", "exitAction", "graphAction", "returnsAction",
        "rsAnalysisAction", "partialCorrelationAction", "variancePlotAction", "volatilityAction",
        "variogramAction", "frequencyDistributionAction", "garchSimulationAction",
        "tarchSimulationAction", "harchSimulationAction", "estimateAction", "aboutAction"}) {
    state += testing::Control<QAction>(window, item)->isEnabled() ? '1' : '0';
  }
  return state;
}

TEST(MainWindow, EnablesTheCommandsOfEachLoadedDataSet) {
  // With nothing loaded, Statistics, Load and Edit of both rows are enabled, and so are Exit, the
  // three simulations and About; what needs quotes is off.
  MainWindow window;
  // Buttons: 1, Load, Edit, Graph, Returns | 2, Load, Edit, Graph, Returns | six analyses, Exit.
  EXPECT_EQ(EnabledState(window), "11100" "11100" "0000001 " "1110000000011101");
  // Data set 2 alone turns on just its own Graph and Returns buttons. The six analyses and the
  // menu string stay as they were, since they wait for data set 1.
  ASSERT_TRUE(window.LoadDataSet(2, ExampleFile("cac.txt")));
  EXPECT_EQ(EnabledState(window), "11100" "11111" "0000001 " "1110000000011101");
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("dax.txt")));
  EXPECT_EQ(EnabledState(window), "11111" "11111" "1111111 " "1111111111111111");
  EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1TitleField")->text(), "DAX daily close 1991-1998");
  EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1LengthField")->text(), "1 860");
  // The whole path is in the tooltip; the field elides it in the middle when it is long.
  EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1FileNameField")->toolTip(), QFileInfo(ExampleFile("dax.txt")).absoluteFilePath());
  // Each field shows the beginning of its text.
  for (const char* field : {"dataSet1TitleField", "dataSet1LengthField", "dataSet1FileNameField"}) {
    EXPECT_EQ(testing::Control<QLineEdit>(window, field)->cursorPosition(), 0) << field;
  }
}

// Each case is a failed load over a good data set 2: the call returns false, one message appears,
// and title, length, count and enabled commands stay as they were. The exception is the data set's
// FileName, which moves to the failed file.
TEST(MainWindow, ShowsEveryLoadFaultAndKeepsTheDataSet) {
  testing::TempDir folder;
  const std::string dir = folder.path().string();
  // The temporary stream is closed at the end of its statement, so the bytes are on disk before
  // the path is returned and loaded. Binary mode keeps the line ends as written.
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return QString::fromStdString(dir + "/" + name);
  };
  std::string twenty;
  // Each line is 4 bytes, so twenty.substr(4) below leaves nineteen values, one too few, while
  // files with all twenty get past the length check and reach the fault they are made for.
  for (int i = 0; i < 20; ++i) twenty += "1.5\n";
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"title_only.txt", "title\n", "Unsufficient lenght of data..."},
      {"nineteen.txt", "t\n" + twenty.substr(4), "Unsufficient lenght of data..."},
      {"plus.txt", "t\n" + twenty + "+5\n", "Non mathematical symbol... (line 22)"},
      {"long_line.txt", "t\n" + std::string(99, '1') + "\n" + twenty,
       "Some lines longer than 100... (line 2)"},
      {"large.txt", "t\n" + twenty + "1.0000001e15\n",
       "One of data is too large (>1e+15)... (line 22)"},
      {"zero.txt", "t\n" + twenty + "   \n", "One of data is ZERO... (line 22)"},
      {"negative.txt", "t\n" + twenty + "-3\n", "One of data is negative... (line 22)"},
      {"missing.txt", "", "Cannot open %1: No such file or directory"},
  };
  MainWindow window;
  // One good load serves all cases: as no failure may disturb it, each case starts from the same
  // state as the first.
  ASSERT_TRUE(window.LoadDataSet(2, ExampleFile("cac.txt")));
  const std::string stateBefore = EnabledState(window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The missing file is never written; only its path is made up, so that opening it fails.
    const QString path = std::string(c.name) == "missing.txt"
                             ? QString::fromStdString(dir + "/missing.txt")
                             : write(c.name, c.bytes);
    // A log for each case, so the single message expected below can't come from an earlier one.
    ErrorLog errors;
    EXPECT_FALSE(window.LoadDataSet(2, path));
    // A missing file says why it cannot be opened, naming it.
    std::string message = c.message;
    // Only the message for the missing file has the placeholder; the others are compared as they
    // stand.
    if (const std::size_t at = message.find("%1"); at != std::string::npos)
      message.replace(at, 2, QFileInfo(path).absoluteFilePath().toStdString());
    EXPECT_EQ(errors.Messages(), std::vector<std::string>{message});
    EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet2TitleField")->text(), "CAC 40 daily close 1991-1998");
    EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet2LengthField")->text(), "1 860");
    // The file name field still names the good file, while FileName below already names the failed
    // one.
    EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet2FileNameField")->toolTip(), QFileInfo(ExampleFile("cac.txt")).absoluteFilePath());
    EXPECT_EQ(window.LoadedDataSet(2).Count, 1860);
    EXPECT_EQ(EnabledState(window), stateBefore);
    // The failed file is the row's file now: "Edit data" opens it for correction.
    EXPECT_EQ(window.LoadedDataSet(2).FileName, QFileInfo(path).absoluteFilePath().toStdString());
  }
  // A long file loads like any other.
  std::string longFile = "long\n";
  // The values run from 1 to 97 and start again, so none is zero, negative or too large.
  for (int i = 0; i < 200000; ++i) longFile += std::to_string(1 + i % 97) + "\n";
  ErrorLog errors;
  ASSERT_TRUE(window.LoadDataSet(2, write("long.txt", longFile)));
  EXPECT_TRUE(errors.Messages().empty());
  EXPECT_EQ(window.LoadedDataSet(2).Count, 200000);
  // The last index is 199999, and 199999 % 97 is 82, so the last value is 83. A load cut short
  // would end on another value or count.
  EXPECT_EQ(window.LoadedDataSet(2).Values.back(), 1 + 199999 % 97);
  QString shownLength = testing::Control<QLineEdit>(window, "dataSet2LengthField")->text();
  // Whatever separates the thousands is stripped, so this checks the digits alone; remove()
  // changes the string in place, which is why shownLength is a copy that is not const.
  EXPECT_EQ(shownLength.remove(QRegularExpression(QStringLiteral("\\D"))), "200000");
}

TEST(MainWindow, LoadsThroughTheOpenDialogAndCancelsQuietly) {
  MainWindow window;
  {
    // A null file name is the answer of a cancelled dialog. The block ends this answer before the
    // next one is set up.
    FileAnswer cancel{QString()};
    QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1LoadButton"), Qt::LeftButton);
    EXPECT_EQ(cancel.Asked(), 1);
    EXPECT_FALSE(testing::Control<QPushButton>(window, "dataSet1GraphButton")->isEnabled());
    // A single space, not an empty text, is what the title field shows while its data set is
    // empty.
    EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1TitleField")->text(), " ");
  }
  FileAnswer answer(ExampleFile("dax.txt"));
  // The menu item takes the same way through the dialog as the button did.
  testing::Control<QAction>(window, "loadDataSet1Action")->trigger();
  EXPECT_EQ(answer.Asked(), 1);
  EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1LengthField")->text(), "1 860");
  // A load through the dialog makes the file's folder the current one for the whole process.
  EXPECT_EQ(QDir::currentPath(), QFileInfo(ExampleFile("dax.txt")).absolutePath());
}

TEST(MainWindow, StatisticsButtonsDoNothingForAnEmptyDataSet) {
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(2, ExampleFile("cac.txt")));
  const QWidgetList before = QApplication::topLevelWidgets();
  // The Statistics button is enabled even without data, so the click does reach its handler, which
  // has to open nothing.
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1StatisticsButton"), Qt::LeftButton);
  EXPECT_TRUE(NewWindows<StatisticsWindow>(before).empty());
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet2StatisticsButton"), Qt::LeftButton);
  const std::vector<StatisticsWindow*> opened = NewWindows<StatisticsWindow>(before);
  // The snapshot is older than both clicks, so exactly one window also shows that the first click
  // opened none.
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->SourceTitleLabel()->text(), "CAC 40 daily close 1991-1998");
  for (StatisticsWindow* w : opened) delete w;
}

TEST(MainWindow, EachGraphPressOpensAWindowThatKeepsItsData) {
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("dax.txt")));
  const QWidgetList before = QApplication::topLevelWidgets();
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1GraphButton"), Qt::LeftButton);
  // A second press must not bring the first window to the front or reuse it; both clicks count.
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1GraphButton"), Qt::LeftButton);
  std::vector<GraphWindow*> graphs = NewWindows<GraphWindow>(before);
  ASSERT_EQ(graphs.size(), 2u);
  EXPECT_NE(graphs[0], graphs[1]);
  // Replaces data set 1 while both graphs are open, to show that they don't read the main window's
  // current data.
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("cac.txt")));
  for (GraphWindow* graph : graphs) {
    EXPECT_EQ(graph->Chart().Title, "DAX daily close 1991-1998");
    // The expected values are read from the file again, because the main window holds the other
    // series by now.
    EXPECT_EQ(graph->Chart().Series[0], LoadDataFile(ExampleFile("dax.txt").toStdString())->Values);
    delete graph;
  }
}

// The windows opened on data set 1 read the main window's one copy of its quotes; loading
// another file replaces the main window's copy and leaves theirs as it was.
TEST(MainWindow, AnalysisWindowsShareOneCopyOfTheQuotesAndKeepItAfterAnotherLoad) {
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("dax.txt")));
  // A real copy of the values, since the next load replaces the ones in the main window.
  const std::vector<double> dax = window.LoadedDataSet(1).Values;
  // Kept as an address to compare with: equal data pointers mean one shared buffer, where equal
  // contents could also come from copies.
  const double* const shared = window.LoadedDataSet(1).Values.data();
  const QWidgetList before = QApplication::topLevelWidgets();
  for (const char* button : {"dataSet1StatisticsButton", "variancePlotButton", "variogramButton",
                             "frequencyDistributionButton"}) {
    QTest::mouseClick(testing::Control<QPushButton>(window, button), Qt::LeftButton);
  }
  testing::Control<QAction>(window, "longMemoryAction")->trigger();
  testing::Control<QAction>(window, "estimateAction")->trigger();
  std::vector<const SharedQuotes*> held;
  std::vector<QWidget*> opened;
  // Generic because each call passes a vector of another window type. The ASSERT inside leaves
  // only the lambda, not the test, so the check for six entries further down is what stops the
  // test if one window is absent.
  const auto take = [&](auto windows) {
    ASSERT_EQ(windows.size(), 1u);
    // Points into the window itself, so the windows must stay alive until the last check on held.
    held.push_back(&windows[0]->Quotes());
    opened.push_back(windows[0]);
  };
  take(NewWindows<StatisticsWindow>(before));
  take(NewWindows<VariancePlotWindow>(before));
  take(NewWindows<VariogramWindow>(before));
  take(NewWindows<FrequencyDistributionWindow>(before));
  take(NewWindows<LongMemoryWindow>(before));
  take(NewWindows<EstimateWindow>(before));
  ASSERT_EQ(held.size(), 6u);
  for (const SharedQuotes* quotes : held) EXPECT_EQ(quotes->Values().data(), shared);

  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("cac.txt")));
  EXPECT_NE(window.LoadedDataSet(1).Values, dax);
  for (const SharedQuotes* quotes : held) {
    EXPECT_EQ(quotes->Values().data(), shared);
    // Same address and same contents: the shared buffer was neither freed nor overwritten by the
    // second load.
    EXPECT_TRUE(std::ranges::equal(quotes->Values(), dax));
    // Held by the six windows (and by a background job while one runs), not the main window.
    EXPECT_GE(quotes->Pointer().use_count(), 6);
  }
  // The six windows still hold the old buffer, so the new quotes can't have landed at the same
  // address by reuse of freed memory.
  EXPECT_NE(window.LoadedQuotes(1).Values().data(), shared);
  for (QWidget* opened_window : opened) delete opened_window;
}

// The length field groups the count's thousands with a space, as every count the program prints.
TEST(MainWindow, LengthFieldSeparatesThousands) {
  testing::TempDir folder;
  MainWindow window;
  struct Case {
    std::size_t count;
    const char* shown;
  };
  // 999 is the last count without a separator and 1000 the first with one.
  for (const Case c : {Case{999, "999"}, Case{1000, "1 000"}, Case{49999, "49 999"}}) {
    SCOPED_TRACE(c.shown);
    std::vector<double> values(c.count);
    // Values from 100 to 116, so the loader has no reason to refuse any of them.
    for (std::size_t i = 0; i < c.count; ++i) values[i] = 100 + (i % 17);
    ASSERT_TRUE(window.LoadDataSet(
        2, WriteDataFile(folder.path().string(), "series.txt", "series", values)));
    const auto* field = testing::Control<QLineEdit>(window, "dataSet2LengthField");
    EXPECT_EQ(field->text(), c.shown);
    // The tooltip carries the grouped text too, not the bare number.
    EXPECT_EQ(field->toolTip(), c.shown);
  }
}

// Each graph window's caption names what it shows and of which data set.
TEST(MainWindow, GraphCaptionsNameTheirDataSet) {
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("dax.txt")));
  const QWidgetList before = QApplication::topLevelWidgets();
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1GraphButton"), Qt::LeftButton);
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1ReturnsButton"), Qt::LeftButton);
  const std::vector<GraphWindow*> graphs = NewWindows<GraphWindow>(before);
  ASSERT_EQ(graphs.size(), 2u);
  QStringList captions;
  for (GraphWindow* graph : graphs) captions.push_back(graph->windowTitle());
  // Sorted, so that the check does not depend on the order in which Qt lists the windows.
  captions.sort();
  EXPECT_EQ(captions, (QStringList{"Graph \u2014 DAX daily close 1991-1998",
                                   "Returns \u2014 DAX daily close 1991-1998"}));
  for (GraphWindow* graph : graphs) delete graph;
}

// A path too long for the file name field keeps its start and the file's name, with the whole
// path in the tooltip; a short one is shown as it is.
TEST(MainWindow, FileNameFieldKeepsTheFileNameOfALongPath) {
  testing::TempDir folder;
  // Nested deep enough for the path to be wider than the field; the check that text and path
  // differ would fail if it fitted.
  const std::string deep = folder.file("market-data/exchange-frankfurt/indices/daily-closing");
  std::filesystem::create_directories(deep);
  const QString path = QString::fromStdString(deep + "/dax_close.txt");
  QFile::copy(ExampleFile("dax.txt"), path);
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(1, path));
  ASSERT_TRUE(window.LoadDataSet(2, ExampleFile("cac.txt")));
  const auto* field = testing::Control<QLineEdit>(window, "dataSet1FileNameField");
  // The tooltip must equal the path built here, character for character.
  EXPECT_EQ(field->toolTip(), path);
  EXPECT_NE(field->text(), path);
  EXPECT_TRUE(field->text().startsWith(path.left(4)));
  EXPECT_TRUE(field->text().endsWith("/dax_close.txt"));
  // U+2026 is the single ellipsis character that takes the place of the middle of the path.
  EXPECT_TRUE(field->text().contains(QChar(0x2026)));
  // Measured with the field's own font, so the shortened text has to fit in pixels, whatever its
  // number of characters.
  EXPECT_LE(field->fontMetrics().horizontalAdvance(field->text()), field->width());
  const auto* short2 = testing::Control<QLineEdit>(window, "dataSet2FileNameField");
  EXPECT_EQ(short2->toolTip(), QFileInfo(ExampleFile("cac.txt")).absoluteFilePath());
}

// Closing the main window ends the program and every window: with others open it asks first, and
// a "Cancel" keeps everything open. Ctrl+Q closes it from any window.
TEST(MainWindow, AsksBeforeClosingWithOtherWindowsOpen) {
  // Windows left visible by other tests would count as open ones, and the first close below would
  // then ask a question.
  for (QWidget* widget : QApplication::topLevelWidgets()) widget->hide();
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("dax.txt")));
  window.show();
  {
    // Alone, it closes without a question.
    testing::QuestionLog questions(false);
    window.close();
    EXPECT_TRUE(questions.Questions().empty());
    EXPECT_FALSE(window.isVisible());
  }
  // Closing only hid the window, which lives on the stack, so it can be shown again for the second
  // part.
  window.show();
  // Taken once the main window exists, so that the loop at the end does not delete this stack
  // object along with the windows opened from it.
  const QWidgetList before = QApplication::topLevelWidgets();
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1GraphButton"), Qt::LeftButton);
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1ReturnsButton"), Qt::LeftButton);
  QTest::mouseClick(testing::Control<QPushButton>(window, "variancePlotButton"), Qt::LeftButton);
  const std::vector<GraphWindow*> graphs = NewWindows<GraphWindow>(before);
  ASSERT_EQ(graphs.size(), 2u);
  {
    testing::QuestionLog questions(false);
    window.activateWindow();
    // Shortcuts go to the active window, so the key must wait for the activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_W, Qt::ControlModifier);
    ASSERT_EQ(questions.Questions().size(), 1u);
    // The three are the graph, the returns graph and the variance plot; the main window is not
    // counted.
    EXPECT_EQ(questions.Questions()[0], "Close Korvane and its 3 windows?");
    EXPECT_TRUE(window.isVisible());
    // Ctrl+Q in another window asks the same.
    graphs[0]->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(graphs[0]));
    QTest::keyClick(graphs[0], Qt::Key_Q, Qt::ControlModifier);
    // The log goes on collecting within this block, so the question from the graph window is the
    // second entry.
    ASSERT_EQ(questions.Questions().size(), 2u);
    EXPECT_EQ(questions.Questions()[1], "Close Korvane and its 3 windows?");
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(graphs[0]->isVisible());
  }
  {
    testing::QuestionLog questions(true);
    QTest::mouseClick(testing::Control<QPushButton>(window, "exitButton"), Qt::LeftButton);
    // Agreeing once is enough: no further question comes for the individual windows.
    EXPECT_EQ(questions.Questions().size(), 1u);
    EXPECT_FALSE(window.isVisible());
  }
  // Frees whichever of the opened windows still exist, hidden or not.
  for (QWidget* widget : NewWindows<QWidget>(before)) delete widget;
}

TEST(MainWindow, BothReturnsCommandsShowLogarithmicReturnsAfterALeadingZero) {
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("dax.txt")));
  // The same file in both rows, so one set of expected values serves for the windows of both
  // buttons.
  ASSERT_TRUE(window.LoadDataSet(2, ExampleFile("dax.txt")));
  const QWidgetList before = QApplication::topLevelWidgets();
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1ReturnsButton"), Qt::LeftButton);
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet2ReturnsButton"), Qt::LeftButton);
  std::vector<GraphWindow*> graphs = NewWindows<GraphWindow>(before);
  ASSERT_EQ(graphs.size(), 2u);
  const std::vector<double>& quotes = window.LoadedDataSet(1).Values;
  for (GraphWindow* graph : graphs) {
    const std::vector<double>& points = graph->Chart().Series[0];
    EXPECT_EQ(graph->Chart().Title, "Returns of DAX daily close 1991-1998");
    // The leading zero stands for the first quote, which has no predecessor, and keeps the series
    // as long as the quotes: point i is the logarithm of quote i over quote i - 1.
    ASSERT_EQ(points.size(), quotes.size());
    EXPECT_EQ(points[0], 0.0);
    EXPECT_DOUBLE_EQ(points[1], std::log(quotes[1] / quotes[0]));
    EXPECT_DOUBLE_EQ(points.back(), std::log(quotes.back() / quotes[quotes.size() - 2]));
    delete graph;
  }
}

// Receives the file URLs the desktop would open with its default application.
class DesktopOpener : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

// "Edit data" really starts the editor: stand-ins on the search path record the words they were
// started with.
TEST(MainWindow, EditDataStartsTheEditorTheEnvironmentNames) {
  testing::TempDir folder;
  const QString dir = QString::fromStdString(folder.path().string());
  const QString record = dir + "/started";
  // Each script writes its own name and its arguments, one to a line, to a .part file and then
  // renames it. The record therefore appears complete, and the wait below can't read half of it.
  for (const char* program : {"my editor", "gvim", "x-terminal-emulator"}) {
    const QString script = dir + "/" + program;
    std::ofstream(script.toStdString())
        << "#!/bin/sh\n"
        << "for word in \"$(basename \"$0\")\" \"$@\"; do printf '%s\\n' \"$word\"; done > '"
        << record.toStdString() << ".part'\n"
        << "mv '" << record.toStdString() << ".part' '" << record.toStdString() << "'\n";
    // Without the owner's execute permission the scripts could not be started as programs.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QByteArray savedPath = qgetenv("PATH");
  // The folder goes in front, so the scripts win over installed programs of the same name. The old
  // path stays behind it because the scripts themselves need basename and mv.
  qputenv("PATH", dir.toLocal8Bit() + ":" + savedPath);
  const QString cac = QFileInfo(ExampleFile("cac.txt")).absoluteFilePath();

  // A null visual or editor means that the variable is unset for the case; an empty error means
  // that the start succeeds.
  struct Case {
    const char* name;
    const char* visual;
    const char* editor;
    const char* button;
    QStringList started;  // the program's name, then its arguments
    std::string error;
  };
  // The variable's text is split into words with quotes respected, and the data file is added
  // last: "my editor" --wait gives my editor, --wait and the path. With no file chosen the last
  // word is empty.
  const Case cases[] = {
      {"graphical editor with a quoted name and an option", "\"my editor\" --wait", nullptr,
       "dataSet2EditButton", {"my editor", "--wait", cac}, ""},
      {"terminal editor inside the desktop's terminal", nullptr, "nano -w", "dataSet2EditButton",
       {"x-terminal-emulator", "-e", "nano", "-w", cac}, ""},
      {"the graphical editor before the terminal one", "gvim -f", "nano", "dataSet2EditButton",
       {"gvim", "-f", cac}, ""},
      {"no file chosen yet", "gvim", nullptr, "dataSet1EditButton", {"gvim", ""}, ""},
      {"an editor that is not installed", "no-such-editor-korvane", nullptr, "dataSet2EditButton",
       {}, "Cannot start no-such-editor-korvane: "},
  };
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(2, cac));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A record left by the previous case would end the wait at once and be read as this one's.
    QFile::remove(record);
    c.visual ? qputenv("VISUAL", c.visual) : qunsetenv("VISUAL");
    c.editor ? qputenv("EDITOR", c.editor) : qunsetenv("EDITOR");
    ErrorLog errors;
    QTest::mouseClick(testing::Control<QPushButton>(window, c.button), Qt::LeftButton);
    if (c.error.empty()) {
      EXPECT_EQ(errors.Messages(), std::vector<std::string>{});
      // The editor runs as a process of its own, and the click returns before the script is done.
      ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record); }, 10000));
      QFile started(record);
      ASSERT_TRUE(started.open(QIODevice::ReadOnly));
      QStringList words = QString::fromLocal8Bit(started.readAll()).split('\n');
      // Two lines "gvim" and "" are stored as "gvim\n\n", which splits into three parts; dropping
      // the last leaves the empty argument in place.
      words.removeLast();  // after the last line's end
      EXPECT_EQ(words, c.started);
    } else {
      ASSERT_EQ(errors.Messages().size(), 1u);
      // rfind from position 0 matches only at the start, so the reason after the colon may be
      // worded in any way.
      EXPECT_EQ(errors.Messages()[0].rfind(c.error, 0), 0u) << errors.Messages()[0];
    }
  }
  // Neither variable set: the desktop's default application opens the file.
  qunsetenv("VISUAL");
  qunsetenv("EDITOR");
  DesktopOpener desktop;
  // From here Qt hands file URLs to the slot instead of starting a program.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "Open");
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet2EditButton"), Qt::LeftButton);
  // Removed before desktop goes out of scope, since the handler refers to that object.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  qputenv("PATH", savedPath);
  EXPECT_EQ(desktop.opened, std::vector<QUrl>{QUrl::fromLocalFile(cac)});
}

// A restart puts the main window exactly where it was closed, unless that place is on no screen:
// then it comes back onto one.
TEST(MainWindow, ComesBackWhereItWasClosedOnAScreen) {
  // Forgets a place stored earlier, so that the first window starts without one.
  QSettings().remove(QStringLiteral("MainWindow"));
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  struct Case {
    const char* name;
    QPoint closedAt;
    bool offScreen;
  };
  const Case cases[] = {{"on the screen", {11, 77}, false},
                        {"beyond the bottom left", {-4000, 3000}, true},
                        {"beyond the top right", {5000, -900}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The inner block destroys the first window, so the second can know the place only from what
      // was stored.
      MainWindow window;
      window.show();
      // The window is moved only after it is really on screen.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      window.move(c.closedAt);
      window.close();
    }
    MainWindow restarted;
    restarted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restarted));
    if (c.offScreen) {
      // The whole window has to lie within the available area, not just a corner of it.
      EXPECT_TRUE(screen.contains(restarted.geometry()))
          << restarted.pos().x() << ", " << restarted.pos().y();
    } else {
      EXPECT_EQ(restarted.pos(), c.closedAt);
    }
  }
}

// A drop offers and takes a copy only, of a local file only, and loads it once the drop has
// returned; a drop the window cannot load is refused, never reported as taken.
TEST(MainWindow, TakesADroppedDataFileAsACopyAfterTheDrop) {
  testing::TempDir folder;
  // Three values are too few for a data set, so this file exists and can be dropped but fails to
  // load.
  const QString bad = WriteDataFile(folder.path().string(), "short.txt", "short", {1, 2, 3});
  const QString dax = ExampleFile("dax.txt");
  MainWindow window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The events are sent straight to the main window, so a point inside a row's field has to be
  // given in the window's coordinates.
  auto rowPoint = [&](const char* field) {
    QWidget* target = testing::Control<QLineEdit>(window, field);
    return QPointF(target->mapTo(&window, QPoint(5, 5)));
  };
  struct Case {
    const char* name;
    QUrl url;
    Qt::DropActions offered;
    const char* row;
    bool taken;
    int count1, count2;  // the data sets' counts once the event loop has run
    std::vector<std::string> errors;
  };
  // The cases build on each other: the first fills data set 2, the second data set 1, and the
  // later ones must leave both at 1860. The file that fails to load is still taken, because the
  // drop is answered before the file is read.
  const Case cases[] = {
      {"a data file on row 2, Shift held", QUrl::fromLocalFile(dax),
       Qt::CopyAction | Qt::MoveAction, "dataSet2TitleField", true, 0, 1860, {}},
      {"a data file on row 1", QUrl::fromLocalFile(dax), Qt::CopyAction | Qt::MoveAction,
       "dataSet1TitleField", true, 1860, 1860, {}},
      {"a file that fails to load", QUrl::fromLocalFile(bad), Qt::CopyAction,
       "dataSet1TitleField", true, 1860, 1860, {"Unsufficient lenght of data..."}},
      {"a file that cannot be copied", QUrl::fromLocalFile(dax), Qt::MoveAction,
       "dataSet1TitleField", false, 1860, 1860, {}},
      {"a remote file", QUrl(QStringLiteral("https://example.org/dax.txt")),
       Qt::CopyAction | Qt::MoveAction, "dataSet1TitleField", false, 1860, 1860, {}},
      {"a folder", QUrl::fromLocalFile(QString::fromStdString(folder.path().string())),
       Qt::CopyAction, "dataSet1TitleField", false, 1860, 1860, {}},
      {"a missing file", QUrl::fromLocalFile(QString::fromStdString(folder.file("none.txt"))),
       Qt::CopyAction, "dataSet1TitleField", false, 1860, 1860, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int countsBefore[] = {window.LoadedDataSet(1).Count, window.LoadedDataSet(2).Count};
    ErrorLog errors;
    QMimeData data;
    data.setUrls({c.url});
    const QPointF at = rowPoint(c.row);
    // Shift commonly asks for a move, and some cases offer one; the window must choose the copy
    // all the same, or the source might delete its file.
    QDragEnterEvent enter(at.toPoint(), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&window, &enter);
    QDragMoveEvent move(at.toPoint(), c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&window, &move);
    QDropEvent drop(at, c.offered, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&window, &drop);
    // Enter, move and drop must agree, so a refused file is refused from the first event on.
    for (QDropEvent* event : {static_cast<QDropEvent*>(&enter), static_cast<QDropEvent*>(&move),
                              &drop}) {
      EXPECT_EQ(event->isAccepted(), c.taken);
      if (c.taken) {
        EXPECT_EQ(event->dropAction(), Qt::CopyAction);
      }
    }
    // Nothing is loaded and nothing shown while the drag source waits for the drop to return.
    EXPECT_EQ(window.LoadedDataSet(1).Count, countsBefore[0]);
    EXPECT_EQ(window.LoadedDataSet(2).Count, countsBefore[1]);
    EXPECT_TRUE(errors.Messages().empty());
    // Runs the load that the drop left for the event loop; its messages appear here too.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.LoadedDataSet(1).Count, c.count1);
    EXPECT_EQ(window.LoadedDataSet(2).Count, c.count2);
    EXPECT_EQ(errors.Messages(), c.errors);
  }
}

// Without any activation of the main window, as on a desktop without a window manager, the splash
// still leaves once the main window is shown and the files named on the command line are loaded.
TEST(StartUp, TheSplashLeavesOnceTheFilesNamedOnTheCommandLineAreLoaded) {
  // Returning true from the filter swallows the activation events of a MainWindow before it sees
  // them, while other objects get theirs. It overrides only a virtual function, so it needs no
  // Q_OBJECT, which a local class could not have.
  class NoActivation : public QObject {
   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      const bool activation = event->type() == QEvent::ActivationChange ||
                              event->type() == QEvent::WindowActivate;
      return activation && qobject_cast<MainWindow*>(watched) != nullptr;
    }
  } noActivation;
  // Installed on the application object, where the filter sees the events of all its widgets,
  // including windows created later.
  qApp->installEventFilter(&noActivation);
  auto visibleSplashes = [] {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // A splash that is hidden but not yet deleted does not count.
      if (qobject_cast<SplashWindow*>(widget) && widget->isVisible()) ++count;
    }
    return count;
  };
  struct Case {
    const char* name;
    QStringList files;
    int count1, count2;
  };
  const Case cases[] = {
      {"two files", {ExampleFile("dax.txt"), ExampleFile("cac.txt")}, 1860, 1860},
      {"one file", {ExampleFile("cac.txt")}, 1860, 0},
      {"no file", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<MainWindow> window = StartUp(c.files);
    // The splash is still up when StartUp returns; it leaves only once the event loop runs in the
    // wait below.
    EXPECT_EQ(visibleSplashes(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return visibleSplashes() == 0; }, 5000));
    EXPECT_TRUE(window->isVisible());
    // Checked right after the splash has gone, with no further wait, so the files must be loaded
    // by then.
    EXPECT_EQ(window->LoadedDataSet(1).Count, c.count1);
    EXPECT_EQ(window->LoadedDataSet(2).Count, c.count2);
  }
  // The filter is a local object and must be taken off before it is destroyed.
  qApp->removeEventFilter(&noActivation);
}

}  // namespace
}  // namespace krv

#include "main_window_test.moc"
