#pragma once

#include <string>

#include "chart/canvas.h"
#include "core/result.h"

namespace krv::batch {

// The chart renderer behind --png draws with Qt. It lives in a module of its own, loaded only
// when a command is asked for an image, so that every other run of the batch program starts
// without the GUI libraries.
inline constexpr const char* kPngModuleFile = "korvane-batch-png.so";

// Draws `painter` on an image of width x height, as the chart window shows it, and writes it as a
// PNG file to `path`; a file that cannot be written gives an error naming it.
using PngWriter = Status (*)(int width, int height, const ChartPainter& painter,
                              const std::string& path);

// The module's one exported symbol: a C function that returns its PngWriter.
inline constexpr const char* kPngModuleEntry = "KorvaneBatchPngWriter";
using PngModuleEntry = PngWriter (*)();

}  // namespace krv::batch
