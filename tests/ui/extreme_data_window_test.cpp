// Every window the main window opens, on accepted data sets at the limits of the arithmetic,
// paints and shows finite numbers or a message: no crash, no hang, never NAN or INF in a field.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "batch/batch_runner.h"
#include "core/extreme_series.h"
#include "ui/chart_view.h"
#include "ui/chart_window.h"
#include "ui/estimate_window.h"
#include "ui/main_window.h"
#include "window_test_support.h"

namespace krv {
namespace {

using testing::NamedQuotes;

// Converts to std::string because the shared text check works on that type. Field texts and chart
// texts both pass through here, so they are judged by the same rule.
bool HasNonFinite(const QString& text) { return testing::HasNonFiniteText(text.toStdString()); }

// Every edit box, label and table cell of `window` that shows NAN or INF, one per line.
QString NonFiniteFields(const QWidget& window) {
  // Stays empty when nothing is wrong, so the caller tests for emptiness and prints the rest as
  // the failure text.
  QString found;
  const auto check = [&found](const QString& where, const QString& text) {
    if (HasNonFinite(text)) found += where + QStringLiteral(": ") + text + QLatin1Char('\n');
  };
  // findChildren searches the whole widget tree, so fields inside nested panels, and hidden ones,
  // are checked too.
  for (const QLineEdit* edit : window.findChildren<QLineEdit*>())
    check(edit->objectName() + QStringLiteral(" edit"), edit->text());
  for (const QLabel* label : window.findChildren<QLabel*>())
    check(label->objectName() + QStringLiteral(" label"), label->text());
  for (const QTableWidget* table : window.findChildren<QTableWidget*>()) {
    for (int row = 0; row < table->rowCount(); ++row) {
      for (int column = 0; column < table->columnCount(); ++column) {
        // item() returns null for a cell that was never filled; such a cell has no text to check.
        if (const QTableWidgetItem* item = table->item(row, column))
          check(QStringLiteral("cell %1,%2").arg(row).arg(column), item->text());
      }
    }
  }
  return found;
}

// The texts a chart window's chart draws, read from its SVG image, one per line.
QString ChartTexts(const QWidget& window, const std::string& folder) {
  const auto* chartWindow = qobject_cast<const ChartWindow*>(&window);
  // A window of another class gives an empty string, which passes the caller's checks, so the
  // caller need not know which windows have charts.
  if (!chartWindow) return {};
  const QString path = QString::fromStdString(folder + "/chart.svg");
  // EXPECT and not ASSERT, since a fatal gtest assertion can only be used in a function returning
  // void. Each chart window overwrites the same chart.svg.
  EXPECT_TRUE(chartWindow->ChartArea()->SaveImage(path).ok());
  const QString svg = QString::fromStdString(testing::ReadFileText(path.toStdString()));
  // Matches only text elements without nested tags, because the captured part may not contain "<".
  static const QRegularExpression kText(QStringLiteral("<text[^>]*>([^<]*)</text>"));
  QString texts;
  for (const QRegularExpressionMatch& match : kText.globalMatch(svg))
    texts += match.captured(1).trimmed() + QLatin1Char('\n');
  return texts;
}

// Fits ARCH(1) with the lowest search precision in the estimate window and waits for its end.
void EstimateOneModel(EstimateWindow& window) {
  auto* precision = testing::Control<QScrollBar>(window, "precisionScrollBar");
  precision->setValue(precision->minimum());
  // The spy must be connected before the click starts the search. wait() counts only signals that
  // arrive while it runs, so the search has to finish from the event loop and not inside the
  // click.
  QSignalSpy finished(&window, &EstimateWindow::SearchFinished);
  QTest::mouseClick(testing::Control<QToolButton>(window, "arch1CalculateButton"),
                    Qt::LeftButton);
  // A timeout after 60 seconds leaves only this helper; the caller still goes on to check the
  // window.
  ASSERT_TRUE(finished.wait(60000));
}

// Closes the window, letting its closing animation run, and makes sure it is gone.
void CloseWindow(QWidget* window) {
  // QPointer turns null when the window is destroyed, so the delete below does nothing for a
  // window already gone and removes one that outlived close().
  QPointer<QWidget> guard(window);
  window->close();
  // Deferred deletions are sent explicitly, as processEvents() alone does not carry them out here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  delete guard.data();
}

// Name labels the case in failure traces and in the printed log; Run starts the command through
// the main window's own control.
struct Command {
  const char* Name;
  std::function<void(MainWindow&)> Run;
};

void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

const Command kCommands[] = {
    {"Graph", [](MainWindow& main) { Click(testing::Control<QPushButton>(main, "dataSet1GraphButton")); }},
    {"Returns", [](MainWindow& main) { Click(testing::Control<QPushButton>(main, "dataSet1ReturnsButton")); }},
    {"1", [](MainWindow& main) { Click(testing::Control<QPushButton>(main, "dataSet1StatisticsButton")); }},
    {"RS analysis", [](MainWindow& main) { Click(testing::Control<QPushButton>(main, "rsAnalysisButton")); }},
    {"Variance plot", [](MainWindow& main) { Click(testing::Control<QPushButton>(main, "variancePlotButton")); }},
    {"Fine & coarse volatility", [](MainWindow& main) { Click(testing::Control<QPushButton>(main, "volatilityButton")); }},
    {"Partial correlation", [](MainWindow& main) { Click(testing::Control<QPushButton>(main, "partialCorrelationButton")); }},
    {"Variogram", [](MainWindow& main) { Click(testing::Control<QPushButton>(main, "variogramButton")); }},
    {"Frequency distribution", [](MainWindow& main) { Click(testing::Control<QPushButton>(main, "frequencyDistributionButton")); }},
    {"Estimate", [](MainWindow& main) { testing::Control<QAction>(main, "estimateAction")->trigger(); }},
};

TEST(ExtremeData, EveryWindowPaintsFiniteNumbersOrAMessage) {
  for (const NamedQuotes& dataSet : testing::ExtremeDataSets()) {
    SCOPED_TRACE(dataSet.name);
    testing::TempDir folder;
    const QString path =
        testing::WriteDataFile(folder.path().string(), "data.txt", dataSet.name, dataSet.quotes);
    MainWindow main;
    testing::ErrorLog errors;
    // Both slots get the same file. A failed load ends the whole test, not just this data set.
    ASSERT_TRUE(main.LoadDataSet(1, path));
    ASSERT_TRUE(main.LoadDataSet(2, path));
    // A set of exactly 10000 quotes is still fitted; from 10001 on, the estimate window is only
    // painted and read.
    const bool longSet = dataSet.quotes.size() > 10000;
    for (const Command& command : kCommands) {
      SCOPED_TRACE(command.Name);
      // Messages logged earlier, by loading or by previous commands, are not credited to this
      // command. With 3 before and 5 after, entries 3 and 4 are reported.
      const std::size_t messagesBefore = errors.Messages().size();
      // The main window is already in this list, so the loop below looks only at windows that the
      // command opened.
      const QWidgetList before = QApplication::topLevelWidgets();
      command.Run(main);
      QCoreApplication::processEvents();
      QString produced;
      // topLevelWidgets() returns a list of its own, so closing a window inside the loop does not
      // disturb the iteration.
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (before.contains(window) || !window->isVisible()) continue;
        // grab() renders the window into a pixmap, which runs its paint code at once.
        EXPECT_FALSE(window->grab().isNull());
        auto* estimate = qobject_cast<EstimateWindow*>(window);
        if (estimate && !longSet) {
          EstimateOneModel(*estimate);
          EXPECT_FALSE(window->grab().isNull());
          const auto field = [estimate](const char* name) {
            return testing::Control<QLineEdit>(*estimate, name)->text();
          };
          produced += QStringLiteral("ARCH(1) ln L %1 AIC %2 SC %3 ")
                          .arg(field("arch1LnLField"), field("arch1AicField"),
                               field("arch1ScField"));
        }
        // Read after the fit, so the estimated values are checked as well as the initial ones.
        const QString fields = NonFiniteFields(*window);
        EXPECT_TRUE(fields.isEmpty()) << fields.toStdString();
        const QString texts = ChartTexts(*window, folder.path().string());
        EXPECT_FALSE(HasNonFinite(texts)) << texts.toStdString();
        for (const QString& text : texts.split(QLatin1Char('\n'))) {
          // A chart text ending in "..." is logged as a message drawn in place of a plot.
          if (text.endsWith(QStringLiteral("..."))) produced += "chart \"" + text + "\" ";
        }
        // The class name makes the result non-empty for any window shown, so the final check fails
        // only when the command gave no window and no message.
        produced += QString::fromLatin1(window->metaObject()->className()) + QLatin1Char(' ');
        // A window left open would be in the next command's list of existing windows and would be
        // skipped there.
        CloseWindow(window);
      }
      for (std::size_t i = messagesBefore; i < errors.Messages().size(); ++i)
        produced += QString::fromStdString("message \"" + errors.Messages()[i] + "\" ");
      EXPECT_FALSE(produced.isEmpty()) << "neither a window nor a message";
      // What each case produced, for the reader of the test log.
      std::printf("[%s] %s: %s\n", dataSet.name.c_str(), command.Name,
                  produced.toStdString().c_str());
    }
  }
}

}  // namespace
}  // namespace krv
