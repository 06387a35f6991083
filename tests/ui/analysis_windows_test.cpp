#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QToolTip>
#include <functional>
#include <memory>

#include "analysis_window_support.h"
#include "ui/analysis_controls.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/partial_correlation_window.h"
#include "ui/rs_analysis_window.h"
#include "ui/frequency_distribution_window.h"
#include "ui/statistics_window.h"
#include "ui/title_label.h"
#include "ui/variance_plot_window.h"
#include "ui/variogram_window.h"
#include "ui/volatility_window.h"

namespace krv::testing {
namespace {

// The number of distinct colours in an image: a drawn chart has many, an empty frame few.
int ColourCount(const QImage& image) {
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  return static_cast<int>(colours.size());
}

// Every visible read-only field of `window` shows its text from the first character: the field
// scrolls to keep its cursor in view, so the cursor must rest before the first character, at the
// left edge. Returns how many of the fields hold a text too wide to be seen whole (beside the
// 2-pixel margins and the cursor), which a field resting at the end would show cut at its left.
int ExpectFieldsShowTheirBeginning(QWidget& window) {
  int overflowing = 0;
  for (QLineEdit* field : window.findChildren<QLineEdit*>()) {
    // The raised "2" of the interpretation group is drawn with a field but is no field.
    if (!field->isReadOnly() || !field->isVisible() || field->text().isEmpty() ||
        field->testAttribute(Qt::WA_TransparentForMouseEvents)) {
      continue;
    }
    SCOPED_TRACE(field->text().toStdString());
    field->repaint();  // the field scrolls its text as it paints
    const QRect inside = field->contentsRect();
    EXPECT_EQ(field->cursorPosition(), 0);
    const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_LE(cursor.center().x(), inside.left() + 8);
    overflowing += field->fontMetrics().horizontalAdvance(field->text()) + 6 > inside.width();
  }
  return overflowing;
}

TEST(AnalysisWindows, ReadOnlyNumberFieldsShowTheirBeginning) {
  ErrorLog errors;
  AnalysisSession session("dax.txt", "cac.txt");
  auto button = [&](const char* name) { return Control<QPushButton>(session.main, name); };

  // "2 -> 1" shows a lag-0 correlation with fifteen decimals.
  std::unique_ptr<PartialCorrelationWindow> correlation(
      OpenWith<PartialCorrelationWindow>(button("partialCorrelationButton")));
  ASSERT_NE(correlation, nullptr);
  ClickIndicator(Control<RadioGroup>(*correlation, "choiceGroup")->Item(1));
  EXPECT_TRUE(Control<QLineEdit>(*correlation, "correlationField")->text().startsWith("0."));
  EXPECT_GE(ExpectFieldsShowTheirBeginning(*correlation), 1);

  // A slowly falling series: returns near -0.0001 written with twenty digits.
  std::vector<double> falling;
  for (int i = 0; i < 200; ++i) falling.push_back(100 - 0.01 * i);
  ASSERT_TRUE(session.main.LoadDataSet(
      2, WriteDataFile(session.folder.path().string(), "falling.txt", "falling", falling)));
  std::unique_ptr<StatisticsWindow> statistics(
      OpenWith<StatisticsWindow>(button("dataSet2StatisticsButton")));
  ASSERT_NE(statistics, nullptr);
  ClickIndicator(Control<InterpretationGroup>(*statistics, "interpretationGroup")->Item(Interpretation::Return));
  EXPECT_TRUE(Control<QLineEdit>(*statistics, "minimumField")->text().startsWith("-0.000"));
  EXPECT_GE(ExpectFieldsShowTheirBeginning(*statistics), 1);

  // Thirty thousand values, as a user tried: sqrt(1/N) is "0.00" and fifteen more digits.
  std::vector<double> walk{1000};
  std::uint32_t state = 12345;
  for (int i = 0; i < 30000; ++i) {
    state = state * 1664525u + 1013904223u;
    walk.push_back(walk.back() * (1 + ((state >> 8) / double(1 << 24) - 0.5) * 0.02));
  }
  ASSERT_TRUE(session.main.LoadDataSet(
      1, WriteDataFile(session.folder.path().string(), "walk.txt", "walk", walk)));
  std::unique_ptr<RsAnalysisWindow> rs(OpenWith<RsAnalysisWindow>(button("rsAnalysisButton")));
  ASSERT_NE(rs, nullptr);
  QTest::mouseClick(Control<QPushButton>(*rs, "calculateButton"), Qt::LeftButton);
  EXPECT_TRUE(Control<QLineEdit>(*rs, "sqrtInverseLengthField")->text().startsWith("0.00"));
  EXPECT_GE(ExpectFieldsShowTheirBeginning(*rs), 1);
  EXPECT_TRUE(errors.Messages().empty());
}

// The tooltip `widget` shows when the mouse rests on it (empty when none).
QString ToolTipOf(QWidget* widget) {
  const QPoint inside(2, 2);
  QHelpEvent event(QEvent::ToolTip, inside, widget->mapToGlobal(inside));
  QApplication::sendEvent(widget, &event);
  const QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
  QToolTip::hideText();
  return shown;
}

TEST(AnalysisWindows, TitlesThatDoNotFitAreCutAndShownWholeInTheirTooltip) {
  ErrorLog errors;
  AnalysisSession session("dax.txt", "cac.txt");
  const std::string dax = session.main.LoadedDataSet(1).Title;
  // 99 characters: no source-data box has room for it.
  const std::string longTitle =
      "Deutscher Aktienindex, daily closing quotes from 2 January 1991 to 30 December 1998, in "
      "Frankfurt/M";
  ASSERT_EQ(longTitle.size(), 99u);
  auto open = [&](const char* button) {
    QWidget* window = OpenWith<QWidget>(Control<QPushButton>(session.main, button));
    EXPECT_NE(window, nullptr) << button;
    return std::unique_ptr<QWidget>(window);
  };
  const char* buttons[] = {"dataSet1StatisticsButton", "rsAnalysisButton",
                           "variancePlotButton",       "variogramButton",
                           "volatilityButton",         "partialCorrelationButton",
                           "frequencyDistributionButton"};

  // One word longer than a line: broken inside the word, not run out of the label.
  const std::string oneWord = "DAX_daily_close_1991-1998_Frankfurt";
  for (const std::string& title : {dax, longTitle, oneWord}) {
    SCOPED_TRACE(title);
    const std::vector<double> quotes = session.main.LoadedDataSet(1).Values;
    ASSERT_TRUE(session.main.LoadDataSet(
        1, WriteDataFile(session.folder.path().string(), "titled.txt", title, quotes)));
    for (const char* button : buttons) {
      SCOPED_TRACE(button);
      std::unique_ptr<QWidget> window = open(button);
      if (!window) continue;
      const QList<TitleLabel*> labels = window->findChildren<TitleLabel*>();
      EXPECT_FALSE(labels.isEmpty());
      for (TitleLabel* label : labels) {
        if (label->text().toStdString() != title) continue;  // data set 2's title
        // Whole or cut, every line shown lies inside the label.
        const QStringList lines = label->ShownText().split('\n');
        const QFontMetrics metrics = label->fontMetrics();
        EXPECT_LE(int(lines.size()) * metrics.lineSpacing(), label->contentsRect().height());
        for (const QString& line : lines)
          EXPECT_LE(metrics.horizontalAdvance(line), label->contentsRect().width());
        if (label->Elided()) {
          EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
          EXPECT_EQ(ToolTipOf(label).toStdString(), title);
        } else {
          EXPECT_EQ(lines.join("").remove(' '), QString::fromStdString(title).remove(' '));
          EXPECT_TRUE(ToolTipOf(label).startsWith("Input data"));  // the hint
        }
        // The lag bars of the partial correlation are one line of 125 pixels, too short even
        // for the short title; the statistics window has no room for the long one.
        const bool lagBar = !label->wordWrap();
        if (lagBar || (title == longTitle && button == buttons[0])) {
          EXPECT_TRUE(label->Elided());
        } else if (title == dax) {
          EXPECT_FALSE(label->Elided());
        }
      }
    }
  }
  EXPECT_TRUE(errors.Messages().empty());
}

TEST(AnalysisWindows, EveryChartCopiesAndSavesItsImageAndTheWindowCloses) {
  ErrorLog errors;
  AnalysisSession session("dax.txt", "cac.txt");
  struct Case {
    const char* name;
    std::function<ChartWindow*()> open;
  };
  const Case cases[] = {
      {"rs",
       [&]() -> ChartWindow* {
         RsAnalysisWindow* window = OpenWith<RsAnalysisWindow>(testing::Control<QPushButton>(session.main, "rsAnalysisButton"));
         if (window) Control<QPushButton>(*window, "calculateButton")->click();
         return window;
       }},
      {"variance", [&]() -> ChartWindow* { return OpenWith<VariancePlotWindow>(testing::Control<QPushButton>(session.main, "variancePlotButton")); }},
      {"variogram", [&]() -> ChartWindow* { return OpenWith<VariogramWindow>(testing::Control<QPushButton>(session.main, "variogramButton")); }},
      {"correlation", [&]() -> ChartWindow* { return OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")); }},
      {"volatility", [&]() -> ChartWindow* { return OpenWith<VolatilityWindow>(testing::Control<QPushButton>(session.main, "volatilityButton")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPointer<ChartWindow> window = c.open();
    ASSERT_FALSE(window.isNull());
    window->ChartArea()->CopyImage();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), window->size());
    EXPECT_GT(ColourCount(copied), 4);

    const std::string path = session.Path((std::string(c.name) + ".png").c_str());
    FileAnswer answer(QString::fromStdString(path));
    window->ChartArea()->SaveImageAs();
    EXPECT_EQ(answer.Asked(), 1);
    const QImage saved(QString::fromStdString(path));
    EXPECT_EQ(saved.size(), window->size());

    QTest::mouseClick(Control<QPushButton>(*window, "closeButton"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
  }
  EXPECT_TRUE(errors.Messages().empty());
}

TEST(AnalysisWindows, TheShortestDataSetOpensEveryWindowButTheRsAnalysis) {
  ErrorLog errors;
  AnalysisSession session("dax.txt");
  std::vector<double> quotes;
  for (int i = 0; i < 20; ++i) quotes.push_back(50 + (i * 5) % 7);
  ASSERT_TRUE(session.main.LoadDataSet(
      1, WriteDataFile(session.folder.path().string(), "twenty.txt", "twenty", quotes)));

  std::unique_ptr<VariancePlotWindow> variance(OpenWith<VariancePlotWindow>(testing::Control<QPushButton>(session.main, "variancePlotButton")));
  ASSERT_NE(variance, nullptr);
  EXPECT_EQ(variance->Range(), 10);  // 10 .. floor(Q/2) = 10
  Control<QPushButton>(*variance, "saveChartButton")->click();
  EXPECT_EQ(session.Exported("variance_plot.prn"), [&] {
    session.Batch({"variance", session.Path("twenty.txt")});
    return session.BatchExported("variance_plot.prn");
  }());

  std::unique_ptr<VariogramWindow> variogram(OpenWith<VariogramWindow>(testing::Control<QPushButton>(session.main, "variogramButton")));
  ASSERT_NE(variogram, nullptr);
  EXPECT_EQ(variogram->Settings().Range, 1);  // 1 .. 2, starting near 0.05 Q
  Control<QPushButton>(*variogram, "saveChartButton")->click();
  EXPECT_EQ(session.Exported("variogram.prn"), [&] {
    session.Batch({"variogram", session.Path("twenty.txt")});
    return session.BatchExported("variogram.prn");
  }());

  // Only lags 0 .. 9 exist, and the range is fixed at 10.
  std::unique_ptr<PartialCorrelationWindow> correlation(OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")));
  ASSERT_NE(correlation, nullptr);
  EXPECT_EQ(correlation->Settings().Range, 10);
  EXPECT_EQ(correlation->Chart().Points.size(), 10u);

  std::unique_ptr<VolatilityWindow> volatility(OpenWith<VolatilityWindow>(testing::Control<QPushButton>(session.main, "volatilityButton")));
  ASSERT_NE(volatility, nullptr);
  EXPECT_EQ(volatility->Analysis().BlockCount(), 4);

  EXPECT_EQ(OpenWith<RsAnalysisWindow>(testing::Control<QPushButton>(session.main, "rsAnalysisButton")), nullptr);
  ASSERT_EQ(errors.Messages().size(), 1u);
  EXPECT_EQ(errors.Messages()[0], rs_messages::kTooShort);
}

}  // namespace
}  // namespace krv::testing
