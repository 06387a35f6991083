#pragma once

#include <string>

#include "batch/command_line.h"
#include "chart/canvas.h"

namespace krv::batch {

// The option through which every chart command writes its chart as a PNG image:
// "--png FILE". Add kPngOption to a command's ValueOptions and kPngUsage to its usage line.
inline constexpr const char* kPngOption = "png";
inline constexpr const char* kPngUsage = "[--png FILE]";

// When --png was given, draws the chart as its window would, on an image of the window's client
// size (width x height), offscreen, and writes it to that file. The drawing is done by the
// renderer module (png_module.h), looked for beside the running program and then in its
// library folder; a module that cannot be found or loaded, or a file that cannot be written,
// is printed and gives false. Returns true when written or not asked for.
bool WritePngOrReport(const CommandLine& line, int width, int height,
                      const ChartPainter& painter, BatchIo& io);

// Makes WritePngOrReport load the renderer module from `path` instead of the program's folders
// (an empty path restores the search); for programs that run the commands in their own process
// from elsewhere, such as the tests.
void SetPngModulePath(const std::string& path);

}  // namespace krv::batch
