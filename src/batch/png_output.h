#pragma once

#include <string>

#include "batch/command_line.h"
#include "ui/chart_image.h"

namespace krv::batch {

// The option through which every chart command writes its chart as a PNG image:
// "--png FILE". Add kPngOption to a command's ValueOptions and kPngUsage to its usage line.
inline constexpr const char* kPngOption = "png";
inline constexpr const char* kPngUsage = "[--png FILE]";

// When --png was given, draws the chart as its window would, on an image of the window's client
// size (width x height), offscreen, and writes it to that file. Prints the failure and returns
// false when the file cannot be written; returns true when written or not asked for.
bool WritePngOrReport(const TCommandLine& line, int width, int height,
                      const TChartPainter& painter, TBatchIo& io);

}  // namespace krv::batch
