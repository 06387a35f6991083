// The graph window with a 49 999-point series: one repaint with the series drawn as one polyline
// per unbroken piece, against the same chart drawn segment by segment (one line call each); and
// the whole way from the main window's "Graph" to the new window's first complete paint.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <cmath>

#include "chart/chart_frame.h"
#include "chart/graph_chart_data.h"
#include "core/data/data_file.h"
#include "ui/application_setup.h"
#include "ui/chart_view.h"
#include "ui/dialogs.h"
#include "ui/graph_window.h"
#include "ui/main_window.h"
#include "ui/qpainter_canvas.h"
#include "ui/segment_canvas.h"

namespace krv {
namespace {

// Each benchmark calls this first, so any of them can run alone or in any order; the early return
// keeps a second QApplication from being created.
void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  // The platform plugin is chosen while QApplication is constructed, so the variable has to be set
  // before that.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // QApplication keeps references to argc and argv, so they are static and outlive this call.
  static int argc = 1;
  static char program[] = "graph_window_bench";
  static char* argv[] = {program, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
  SetUpApplication();
}

// The generator starts from a fixed state, so equal counts give equal quotes and a shorter walk is
// the beginning of a longer one.
std::vector<double> RandomWalk(int count) {
  std::vector<double> quotes;
  double level = 1000;
  unsigned state = 1;
  for (int i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    // The remainder 0..2000 becomes -1000..1000, so a step changes the level by at most 2 %: a
    // remainder of 1500 gives 500 * 2e-5, a factor of 1.01.
    level *= 1 + (static_cast<int>((state >> 16) % 2001) - 1000) * 2e-5;
    quotes.push_back(level);
  }
  return quotes;
}

using testing::SegmentCanvas;

void PaintOnImage(QImage& image, const GraphChart& chart, bool bySegments) {
  // The same image is painted again in each iteration; without the fill, pixels of the previous
  // pass would remain under the new ones.
  image.fill(Qt::white);
  QPainter painter(&image);
  const Rect shape = GraphPlotShape(kGraphOuterWidth, kGraphOuterHeight);
  if (bySegments) {
    SegmentCanvas canvas(painter);
    PaintGraph(canvas, chart, shape);
  } else {
    PainterCanvas canvas(painter);
    PaintGraph(canvas, chart, shape);
  }
}

void BM_GraphRepaint(benchmark::State& state) {
  EnsureApplication();
  const GraphChart chart = BuildQuotesGraph("walk", RandomWalk(49999));
  const bool bySegments = state.range(0) == 1;
  QImage image(kGraphClientWidth, kGraphClientHeight, QImage::Format_RGB32);
  QImage other(kGraphClientWidth, kGraphClientHeight, QImage::Format_RGB32);
  // Painted once the opposite way, outside the timed loop, as the picture that the timed result is
  // compared with.
  PaintOnImage(other, chart, !bySegments);
  for (auto _ : state) {
    PaintOnImage(image, chart, bySegments);
    benchmark::ClobberMemory();
  }
  if (image != other) state.SkipWithError("the two ways drew different pixels");
  state.SetLabel(bySegments ? "segment by segment" : "polylines");
}
BENCHMARK(BM_GraphRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One repaint of the graph of a random walk of state.range(0) quotes: above 49 999 points the
// series is drawn by its pixel columns' extremes.
void BM_GraphRepaintOfLength(benchmark::State& state) {
  EnsureApplication();
  // The chart is built before the loop, so the time covers painting alone.
  const GraphChart chart = BuildQuotesGraph("walk", RandomWalk(static_cast<int>(state.range(0))));
  QImage image(kGraphClientWidth, kGraphClientHeight, QImage::Format_RGB32);
  for (auto _ : state) {
    PaintOnImage(image, chart, false);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GraphRepaintOfLength)
    ->Arg(49999)
    ->Arg(1000000)
    ->Arg(10000000)
    ->Unit(benchmark::kMillisecond);

void BM_GraphCommandToFirstPaint(benchmark::State& state) {
  EnsureApplication();
  const std::vector<double> quotes = RandomWalk(49999);
  const std::string path = "/tmp/korvane_graph_window_bench.txt";
  if (!SaveDataFile(path, "walk", quotes)) state.SkipWithError("cannot write the data file");
  std::string failure;
  // The recorder holds a reference to the local `failure`, so it is replaced as soon as loading is
  // done.
  SetErrorRecorder([&](const std::string& message) { failure = message; });
  MainWindow main;
  main.LoadDataSet(1, QString::fromStdString(path));
  SetErrorRecorder({});
  // An error set before the loop does not return from the function; it makes the loop below run no
  // iterations.
  if (!failure.empty()) state.SkipWithError(failure.c_str());
  for (auto _ : state) {
    // Taken anew in each iteration, so that the window opened by the click can be told from those
    // already there.
    const QWidgetList before = QApplication::topLevelWidgets();
    main.findChild<QPushButton*>(QStringLiteral("dataSet1GraphButton"))->click();
    GraphWindow* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      // A new top-level widget of another type casts to null and the search goes on.
      if (!before.contains(widget)) window = qobject_cast<GraphWindow*>(widget);
      if (window != nullptr) break;
    }
    if (window == nullptr) {
      state.SkipWithError("no graph window opened");
      // SkipWithError does not leave a running loop by itself, and `window` is null here.
      break;
    }
    const QPixmap painted = window->grab();  // the first complete paint
    benchmark::DoNotOptimize(painted.cacheKey());
    // Destroying the window is kept out of the time, and no windows pile up over the iterations.
    state.PauseTiming();
    delete window;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GraphCommandToFirstPaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace krv
