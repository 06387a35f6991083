#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <functional>
#include <memory>

#include "analysis_window_support.h"
#include "ui/chart_view.h"
#include "ui/partial_correlation_window.h"
#include "ui/rs_analysis_window.h"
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

TEST(AnalysisWindows, EveryChartCopiesAndSavesItsImageAndTheWindowCloses) {
  ErrorLog errors;
  AnalysisSession session("dax.txt", "cac.txt");
  struct Case {
    const char* name;
    std::function<ChartWindow*()> open;
    QPushButton* (*close)(ChartWindow*);
  };
  const Case cases[] = {
      {"rs",
       [&]() -> ChartWindow* {
         RsAnalysisWindow* window = OpenWith<RsAnalysisWindow>(testing::Control<QPushButton>(session.main, "rsAnalysisButton"));
         if (window) window->BitBtn1->click();
         return window;
       },
       [](ChartWindow* w) { return static_cast<RsAnalysisWindow*>(w)->Button1; }},
      {"variance", [&]() -> ChartWindow* { return OpenWith<VariancePlotWindow>(testing::Control<QPushButton>(session.main, "variancePlotButton")); },
       [](ChartWindow* w) { return static_cast<VariancePlotWindow*>(w)->Button1; }},
      {"variogram", [&]() -> ChartWindow* { return OpenWith<VariogramWindow>(testing::Control<QPushButton>(session.main, "variogramButton")); },
       [](ChartWindow* w) { return static_cast<VariogramWindow*>(w)->Button1; }},
      {"correlation", [&]() -> ChartWindow* { return OpenWith<PartialCorrelationWindow>(testing::Control<QPushButton>(session.main, "partialCorrelationButton")); },
       [](ChartWindow* w) { return static_cast<PartialCorrelationWindow*>(w)->Button1; }},
      {"volatility", [&]() -> ChartWindow* { return OpenWith<VolatilityWindow>(testing::Control<QPushButton>(session.main, "volatilityButton")); },
       [](ChartWindow* w) { return static_cast<VolatilityWindow*>(w)->Button1; }},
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

    QTest::mouseClick(c.close(window), Qt::LeftButton);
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
  variance->BitBtn2->click();
  EXPECT_EQ(session.Exported("variance_plot.prn"), [&] {
    session.Batch({"variance", session.Path("twenty.txt")});
    return session.BatchExported("variance_plot.prn");
  }());

  std::unique_ptr<VariogramWindow> variogram(OpenWith<VariogramWindow>(testing::Control<QPushButton>(session.main, "variogramButton")));
  ASSERT_NE(variogram, nullptr);
  EXPECT_EQ(variogram->Settings().Range, 1);  // 1 .. 2, starting near 0.05 Q
  variogram->BitBtn1->click();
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
