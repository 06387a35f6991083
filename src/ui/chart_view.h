#pragma once

#include <QImage>
#include <QWidget>

#include "ui/chart_image.h"

namespace krv {

// The one chart view of every chart window: it covers the window's client area and draws the
// window's chart through its painter at every paint, on the window's face colour, through the
// canvas adapter (no antialiasing; at a device pixel ratio above 1 Qt scales every pixel, so
// lines stay crisp). The window's controls lie on top of it. Its context menu offers
// "Copy image" and "Save image as..." (PNG or SVG), drawn by the same painter at the view's size.
class ChartView : public QWidget {
  Q_OBJECT

 public:
  explicit ChartView(QWidget* parent);

  // The painter that draws the chart; the view repaints.
  void SetPainter(ChartPainter painter);

  // The chart as the view shows it, at `devicePixelRatio`.
  QImage RenderImage(qreal devicePixelRatio = 1) const;
  // Writes the chart to `path`: SVG when the name ends in ".svg", otherwise PNG. Written
  // atomically; a failure gives a message naming the file and the reason.
  Status SaveImage(const QString& path) const;

  void CopyImage() const;
  void SaveImageAs();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  ChartPainter painter_;
};

}  // namespace krv
