#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis_window_support.h"
#include "core/random_stream.h"
#include "ui/chart_view.h"
#include "ui/interpretation_group.h"
#include "ui/progress_dialog.h"
#include "ui/variance_plot_window.h"
#include "ui/variogram_window.h"

namespace krv::testing {
namespace {

// The message of every progress dialog shown while it lives.
class ProgressDialogLog : public QObject {
 public:
  ProgressDialogLog() { QApplication::instance()->installEventFilter(this); }
  ~ProgressDialogLog() override { QApplication::instance()->removeEventFilter(this); }

  // The messages in order, joined by "|".
  std::string Shown() const { return shown.join(QLatin1Char('|')).toStdString(); }

  QStringList shown;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<ProgressDialog*>(watched)) shown << dialog->Message();
    }
    return false;
  }
};

// The windows that keep their results per interpretation, with what the tests need of each.
struct VariancePlotKind {
  using Window = VariancePlotWindow;
  static constexpr const char* kButton = "variancePlotButton";
  static constexpr const char* kExport = "variance_plot.prn";
  static constexpr const char* kProgressMessage = "Variance plot is calculating...";
  static constexpr Interpretation kOpening = Interpretation::SquaredReturn;
};

struct VariogramKind {
  using Window = VariogramWindow;
  static constexpr const char* kButton = "variogramButton";
  static constexpr const char* kExport = "variogram.prn";
  static constexpr const char* kProgressMessage = "Variogram is calculating...";
  static constexpr Interpretation kOpening = Interpretation::AbsoluteReturn;
};

template <class Kind>
class KeptResultsTest : public ::testing::Test {
 protected:
  using Window = typename Kind::Window;

  // A new window on data set 1, opened from the main window's button.
  std::unique_ptr<Window> Open() {
    return std::unique_ptr<Window>(
        OpenWith<Window>(testing::Control<QPushButton>(session.main, Kind::kButton)));
  }

  static void Choose(Window& window, Interpretation interpretation) {
    ClickIndicator(
        Control<InterpretationGroup>(window, "interpretationGroup")->Item(interpretation));
  }

  // The window's chart export, as "Save chart to file" writes it.
  std::string Export(Window& window) {
    QTest::mouseClick(Control<QPushButton>(window, "saveChartButton"), Qt::LeftButton);
    return session.Exported(Kind::kExport);
  }

  std::vector<double> Quotes(int slot) const { return session.main.LoadedDataSet(slot).Values; }

  static constexpr std::uint64_t kStart = 20261216;

  ErrorLog errors;
  AnalysisSession session{"dax.txt"};
};

using WindowKinds = ::testing::Types<VariancePlotKind, VariogramKind>;
TYPED_TEST_SUITE(KeptResultsTest, WindowKinds);

// Back on an interpretation computed before, the window shows what a fresh window computes for
// it, without a progress dialog, and leaves the random stream where the computation would have.
TYPED_TEST(KeptResultsTest, SwitchingBackShowsTheKeptResultAndMovesTheStreamOn) {
  struct Case {
    const char* name;
    Interpretation first, other;
  };
  const Case cases[] = {{"an interpretation chosen before", Interpretation::Quote,
                         Interpretation::Return},
                        {"the interpretation the window opened with", TypeParam::kOpening,
                         Interpretation::Return}};
  RandomStream& stream = ProgramRandomStream();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = this->Open();
    auto fresh = this->Open();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(fresh, nullptr);

    // The stream's state after a first computation of c.first from kStart, under its dialog.
    ProgressDialogLog freshDialogs;
    stream.SetState(this->kStart);
    if (c.first == TypeParam::kOpening) {
      fresh->SetupData(this->Quotes(1));
    } else {
      this->Choose(*fresh, c.first);
    }
    const std::uint64_t recomputed = stream.State();
    ASSERT_NE(recomputed, this->kStart);
    EXPECT_EQ(freshDialogs.Shown(), TypeParam::kProgressMessage);

    this->Choose(*window, c.first);
    this->Choose(*window, c.other);
    const std::string otherExport = this->Export(*window);

    ProgressDialogLog dialogs;
    stream.SetState(this->kStart);
    this->Choose(*window, c.first);
    EXPECT_EQ(stream.State(), recomputed);
    EXPECT_EQ(dialogs.Shown(), "");
    EXPECT_TRUE(window->ChartArea()->RenderImage() == fresh->ChartArea()->RenderImage());
    const std::string keptExport = this->Export(*window);
    EXPECT_TRUE(keptExport != otherExport);
    EXPECT_TRUE(keptExport == this->Export(*fresh));
  }
  EXPECT_TRUE(this->errors.Messages().empty());
}

// New data makes the kept results stale, and a computation that failed is tried again.
TYPED_TEST(KeptResultsTest, NewDataAndFailuresAreComputedAgain) {
  auto window = this->Open();
  ASSERT_NE(window, nullptr);
  this->Choose(*window, Interpretation::Return);
  const std::string daxReturns = this->Export(*window);

  ASSERT_TRUE(this->session.Load(1, "cac.txt"));
  window->SetupData(this->Quotes(1));
  ProgressDialogLog dialogs;
  this->Choose(*window, Interpretation::Return);
  EXPECT_EQ(dialogs.Shown(), TypeParam::kProgressMessage);
  auto fresh = this->Open();
  ASSERT_NE(fresh, nullptr);
  this->Choose(*fresh, Interpretation::Return);
  const std::string cacReturns = this->Export(*fresh);
  EXPECT_TRUE(cacReturns != daxReturns);
  EXPECT_TRUE(this->Export(*window) == cacReturns);

  // One quote is too few for either analysis: each click computes again and fails again.
  window->SetupData(std::vector<double>{100.0});
  dialogs.shown.clear();
  this->Choose(*window, Interpretation::Return);
  this->Choose(*window, TypeParam::kOpening);
  this->Choose(*window, Interpretation::Return);
  EXPECT_EQ(dialogs.shown.size(), 3);
  EXPECT_TRUE(window->ChartArea()->RenderImage() == [&] {
    auto failed = this->Open();
    failed->SetupData(std::vector<double>{100.0});
    this->Choose(*failed, Interpretation::Return);
    return failed->ChartArea()->RenderImage();
  }());
}

}  // namespace
}  // namespace krv::testing
