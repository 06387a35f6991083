/*
 * Draws one chart onto three kinds of surface: the widget at each paint, an off-screen image for
 * the clipboard or a PNG, and an SVG document. Each route fills its surface with the face colour
 * and then hands a QPainter to Draw, which wraps it for the painter set by SetPainter. SaveImage
 * encodes in memory and writes last.
 */
#include "ui/chart_view.h"

#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QSvgGenerator>

#include "chart/chart_frame.h"
#include "core/vector_state.h"
#include "core/data/text_file.h"
#include "ui/dialogs.h"
#include "ui/export_folder.h"
#include "ui/qpainter_canvas.h"
#include "ui/window_layout.h"

namespace krv {
namespace {

void Draw(QPainter& qpainter, const ChartPainter& painter) {
  // The chart's own arithmetic runs at full speed only with the wide registers cleared.
  ClearUpperVectorState();
  PainterCanvas canvas(qpainter);
  canvas.SetBrush(Brush{kWindowColour, BrushStyle::Solid});
  // Until SetPainter has been called there is no painter, and the view shows the bare face colour.
  if (painter) painter(canvas);
}

}  // namespace

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
  // Qt does not erase the background of an opaque widget, so paintEvent has to cover the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

void ChartView::SetPainter(ChartPainter painter) {
  painter_ = std::move(painter);
  update();
}

void ChartView::paintEvent(QPaintEvent*) {
  QPainter qpainter(this);
  qpainter.fillRect(rect(), WindowFaceColour());
  Draw(qpainter, painter_);
}

QImage ChartView::RenderImage(qreal devicePixelRatio) const {
  // A view of 400 x 300 at a ratio of 1.5 gives 600 x 450 pixels; the ratio set on the image lets
  // the painter go on drawing in 400 x 300 units.
  const QSize pixels = size() * devicePixelRatio;
  // An empty view still gets one pixel, since a QPainter cannot draw on a null image.
  QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(WindowFaceColour());
  QPainter qpainter(&image);
  Draw(qpainter, painter_);
  return image;
}

Status ChartView::SaveImage(const QString& path) const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size());
    generator.setViewBox(QRect(QPoint(0, 0), size()));
    generator.setTitle(windowTitle());
    // The generator completes the document when its painter ends, so the painter must go out of
    // scope before `bytes` is read below.
    QPainter qpainter(&generator);
    qpainter.fillRect(QRect(QPoint(0, 0), size()), WindowFaceColour());
    Draw(qpainter, painter_);
  } else if (!RenderImage(devicePixelRatioF()).save(&buffer, "PNG")) {
    return Error{"Cannot write file " + path.toStdString() + ": the image could not be encoded"};
  }
  return WriteFileAtomically(path.toStdString(), std::string(bytes.constData(), bytes.size()));
}

void ChartView::CopyImage() const {
  QGuiApplication::clipboard()->setImage(RenderImage(devicePixelRatioF()));
}

void ChartView::SaveImageAs() {
  const QString suggestion = QDir(ExportFolder()).filePath(QStringLiteral("chart.png"));
  const QString path =
      ChooseSaveFile(this, QStringLiteral("Save image as"), suggestion,
                     QStringLiteral("PNG image (*.png);;SVG drawing (*.svg)"));
  if (path.isEmpty()) return;
  const Status status = SaveImage(path);
  if (!status) ShowError(status.error());
}

void ChartView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(QStringLiteral("Copy image"), this, [this] { CopyImage(); });
  menu.addAction(QStringLiteral("Save image as..."), this, [this] { SaveImageAs(); });
  menu.exec(event->globalPos());
}

}  // namespace krv
