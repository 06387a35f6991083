#pragma once

#include <QImage>
#include <string>

#include "chart/canvas.h"
#include "core/result.h"

namespace krv {

// Makes sure a QGuiApplication exists, so that fonts can be measured and drawn. When the
// process has none (the command-line front), one is created on the offscreen platform, which
// needs no display, and kept to the end of the process.
void EnsureGuiApplication();

// The chart as the window shows it: an image of width x height pixels filled with the window's
// face colour, on which `painter` draws.
QImage RenderChartImage(int width, int height, const ChartPainter& painter);

// Renders the chart as RenderChartImage does and writes it as a PNG file to `path` atomically
// (WriteFileAtomically); a file that cannot be written gives an error naming it and the reason,
// and leaves whatever was at `path` untouched.
Status RenderChartToPng(int width, int height, const ChartPainter& painter,
                        const std::string& path);

}  // namespace krv
