#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QFileInfo>
#include <fstream>
#include <QPushButton>
#include <QTest>

#include "batch/batch_runner.h"
#include "ui/frequency_distribution_window.h"
#include "ui/graph_window.h"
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
  std::vector<WindowType*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (before.contains(widget)) continue;
    if (auto* window = qobject_cast<WindowType*>(widget)) windows.push_back(window);
  }
  return windows;
}

std::vector<double> Repeated(double value, int count) {
  return std::vector<double>(static_cast<std::size_t>(count), value);
}

// The enabled state of every command, in one string: buttons, then menu items.
std::string EnabledState(const MainWindow& window) {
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
  MainWindow window;
  // Buttons: 1, Load, Edit, Graph, Returns | 2, Load, Edit, Graph, Returns | six analyses, Exit.
  EXPECT_EQ(EnabledState(window), "11100" "11100" "0000001 " "1110000000011101");
  ASSERT_TRUE(window.LoadDataSet(2, ExampleFile("cac.txt")));
  EXPECT_EQ(EnabledState(window), "11100" "11111" "0000001 " "1110000000011101");
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("dax.txt")));
  EXPECT_EQ(EnabledState(window), "11111" "11111" "1111111 " "1111111111111111");
  EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1TitleField")->text(), "DAX daily close 1991-1998");
  EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1LengthField")->text(), "1860");
  EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1FileNameField")->text(), QFileInfo(ExampleFile("dax.txt")).absoluteFilePath());
}

TEST(MainWindow, ShowsEveryLoadFaultAndKeepsTheDataSet) {
  testing::TempDir folder;
  const std::string dir = folder.path().string();
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
    return QString::fromStdString(dir + "/" + name);
  };
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "1.5\n";
  std::string tooLong = "title\n";
  for (int i = 0; i < 50000; ++i) tooLong += "2\n";
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"title_only.txt", "title\n", "Unsufficient lenght of data..."},
      {"nineteen.txt", "t\n" + twenty.substr(4), "Unsufficient lenght of data..."},
      {"plus.txt", "t\n" + twenty + "+5\n", "Non mathematical symbol..."},
      {"long_line.txt", "t\n" + std::string(99, '1') + "\n" + twenty,
       "Some lines longer than 100..."},
      {"large.txt", "t\n" + twenty + "1.0000001e15\n", "One of data is too large (>1e+15)..."},
      {"zero.txt", "t\n" + twenty + "   \n", "One of data is ZERO..."},
      {"negative.txt", "t\n" + twenty + "-3\n", "One of data is negative..."},
      {"too_long.txt", tooLong, "File is too long... (>50000)"},
      {"missing.txt", "", "Unsufficient lenght of data..."},
  };
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(2, ExampleFile("cac.txt")));
  const std::string stateBefore = EnabledState(window);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = std::string(c.name) == "missing.txt"
                             ? QString::fromStdString(dir + "/missing.txt")
                             : write(c.name, c.bytes);
    ErrorLog errors;
    EXPECT_FALSE(window.LoadDataSet(2, path));
    EXPECT_EQ(errors.Messages(), std::vector<std::string>{c.message});
    EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet2TitleField")->text(), "CAC 40 daily close 1991-1998");
    EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet2LengthField")->text(), "1860");
    EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet2FileNameField")->text(), QFileInfo(ExampleFile("cac.txt")).absoluteFilePath());
    EXPECT_EQ(window.LoadedDataSet(2).Count, 1860);
    EXPECT_EQ(EnabledState(window), stateBefore);
    // The failed file is the row's file now: "Edit data" opens it for correction.
    EXPECT_EQ(window.LoadedDataSet(2).FileName, QFileInfo(path).absoluteFilePath().toStdString());
  }
}

TEST(MainWindow, LoadsThroughTheOpenDialogAndCancelsQuietly) {
  MainWindow window;
  {
    FileAnswer cancel{QString()};
    QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1LoadButton"), Qt::LeftButton);
    EXPECT_EQ(cancel.Asked(), 1);
    EXPECT_FALSE(testing::Control<QPushButton>(window, "dataSet1GraphButton")->isEnabled());
    EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1TitleField")->text(), " ");
  }
  FileAnswer answer(ExampleFile("dax.txt"));
  testing::Control<QAction>(window, "loadDataSet1Action")->trigger();
  EXPECT_EQ(answer.Asked(), 1);
  EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1LengthField")->text(), "1860");
  EXPECT_EQ(QDir::currentPath(), QFileInfo(ExampleFile("dax.txt")).absolutePath());
}

TEST(MainWindow, StatisticsButtonsDoNothingForAnEmptyDataSet) {
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(2, ExampleFile("cac.txt")));
  const QWidgetList before = QApplication::topLevelWidgets();
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1StatisticsButton"), Qt::LeftButton);
  EXPECT_TRUE(NewWindows<StatisticsWindow>(before).empty());
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet2StatisticsButton"), Qt::LeftButton);
  const std::vector<StatisticsWindow*> opened = NewWindows<StatisticsWindow>(before);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->Label1()->text(), "CAC 40 daily close 1991-1998");
  for (StatisticsWindow* w : opened) delete w;
}

TEST(MainWindow, EachGraphPressOpensAWindowThatKeepsItsData) {
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("dax.txt")));
  const QWidgetList before = QApplication::topLevelWidgets();
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1GraphButton"), Qt::LeftButton);
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1GraphButton"), Qt::LeftButton);
  std::vector<GraphWindow*> graphs = NewWindows<GraphWindow>(before);
  ASSERT_EQ(graphs.size(), 2u);
  EXPECT_NE(graphs[0], graphs[1]);
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("cac.txt")));
  for (GraphWindow* graph : graphs) {
    EXPECT_EQ(graph->Chart().Title, "DAX daily close 1991-1998");
    EXPECT_EQ(graph->Chart().Series[0], LoadDataFile(ExampleFile("dax.txt").toStdString())->Values);
    delete graph;
  }
}

TEST(MainWindow, BothReturnsCommandsShowLogarithmicReturnsAfterALeadingZero) {
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(1, ExampleFile("dax.txt")));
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
    ASSERT_EQ(points.size(), quotes.size());
    EXPECT_EQ(points[0], 0.0);
    EXPECT_DOUBLE_EQ(points[1], std::log(quotes[1] / quotes[0]));
    EXPECT_DOUBLE_EQ(points.back(), std::log(quotes.back() / quotes[quotes.size() - 2]));
    delete graph;
  }
}

TEST(MainWindow, ShowsATitleWithMarkupAsPlainText) {
  testing::TempDir folder;
  const std::string title = "<b>x</b> <img src=y.png>";
  const QString path = WriteDataFile(folder.path().string(), "markup.txt", title,
                                     Repeated(2.0, 25));
  MainWindow window;
  ASSERT_TRUE(window.LoadDataSet(1, path));
  EXPECT_EQ(testing::Control<QLineEdit>(window, "dataSet1TitleField")->text().toStdString(), title);
  const QWidgetList before = QApplication::topLevelWidgets();
  QTest::mouseClick(testing::Control<QPushButton>(window, "frequencyDistributionButton"), Qt::LeftButton);
  std::vector<FrequencyDistributionWindow*> opened = NewWindows<FrequencyDistributionWindow>(before);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]->Label1()->textFormat(), Qt::PlainText);
  EXPECT_EQ(opened[0]->Label1()->text().toStdString(), title);
  delete opened[0];
}

TEST(MainWindow, EditDataStartsTheEditorOnTheFileWithoutAShell) {
  std::vector<std::pair<QString, QStringList>> started;
  MainWindow::SetEditorStarter([&](const QString& program, const QStringList& arguments) {
    started.emplace_back(program, arguments);
  });
  qputenv("VISUAL", "my editor; rm -rf");
  MainWindow window;
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet1EditButton"), Qt::LeftButton);
  ASSERT_TRUE(window.LoadDataSet(2, ExampleFile("cac.txt")));
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet2EditButton"), Qt::LeftButton);
  qunsetenv("VISUAL");
  qputenv("EDITOR", "nano");
  QTest::mouseClick(testing::Control<QPushButton>(window, "dataSet2EditButton"), Qt::LeftButton);
  qunsetenv("EDITOR");
  EXPECT_EQ(MainWindow::EditorProgram(), "xdg-open");
  MainWindow::SetEditorStarter({});
  ASSERT_EQ(started.size(), 3u);
  // Before any file was chosen the editor gets one empty argument.
  EXPECT_EQ(started[0].first, "my editor; rm -rf");
  EXPECT_EQ(started[0].second, QStringList{QString()});
  EXPECT_EQ(started[1].second, QStringList{QFileInfo(ExampleFile("cac.txt")).absoluteFilePath()});
  EXPECT_EQ(started[2].first, "nano");
}

}  // namespace
}  // namespace krv

namespace krv {
namespace {

// The splash goes on the main window's first activation only.
TEST(MainWindow, AnnouncesOnlyItsFirstActivation) {
  MainWindow window;
  int announced = 0;
  QObject::connect(&window, &MainWindow::FirstActivation, [&announced] { ++announced; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(announced, 1);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(announced, 1);
}

}  // namespace
}  // namespace krv
