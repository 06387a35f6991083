#pragma once

#include <QImage>
#include <string>

#include "chart/canvas.h"

namespace krv::testing {

// The PNG file a command wrote (a null image when there is none).
inline QImage ReadPng(const std::string& path) { return QImage(QString::fromStdString(path)); }

// How many pixels of the image have exactly the colour.
inline int CountPixels(const QImage& image, RgbColour colour) {
  const QRgb wanted = qRgb(colour.Red, colour.Green, colour.Blue) & 0xFFFFFF;
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == wanted;
  }
  return count;
}

}  // namespace krv::testing
