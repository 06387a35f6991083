#include "ui/chart_image.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

#include "chart/chart_frame.h"
#include "core/data/text_file.h"
#include "ui/qpainter_canvas.h"

namespace krv {

void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 3;
  static char program[] = "korvane";
  static char platformOption[] = "-platform";
  static char platform[] = "offscreen";
  static char* argv[] = {program, platformOption, platform, nullptr};
  // The platform's start-up notes (a missing XDG_RUNTIME_DIR on a bare machine) say nothing
  // about the chart, so they are not passed on to a command-line user.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  // Kept for the life of the process: Qt's font machinery is torn down with it.
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  (void)application;
  qInstallMessageHandler(previous);
}

QImage RenderChartImage(int width, int height, const ChartPainter& painter) {
  EnsureGuiApplication();
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.fill(QColor(kWindowColour.Red, kWindowColour.Green, kWindowColour.Blue));
  QPainter qpainter(&image);
  {
    PainterCanvas canvas(qpainter);
    canvas.SetBrush(Brush{kWindowColour, BrushStyle::Solid});
    painter(canvas);
  }
  qpainter.end();
  return image;
}

Status RenderChartToPng(int width, int height, const ChartPainter& painter,
                        const std::string& path) {
  const QImage image = RenderChartImage(width, height, painter);
  // Encoded in memory, then written like every other file: atomically, with the system's
  // reason when it fails.
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    return Error{"Cannot write the image " + path + ": the PNG encoder failed"};
  }
  return WriteFileAtomically(path, std::string_view(png.constData(),
                                                    static_cast<std::size_t>(png.size())));
}

}  // namespace krv
