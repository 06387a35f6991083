#include "batch/png_output.h"

namespace krv::batch {

bool WritePngOrReport(const TCommandLine& line, int width, int height,
                      const TChartPainter& painter, TBatchIo& io) {
  const std::optional<std::string> path = line.Option(kPngOption);
  if (!path) return true;
  const Status status = RenderChartToPng(width, height, painter, *path);
  if (!status) {
    io.Err << status.error() << "\n";
    return false;
  }
  return true;
}

}  // namespace krv::batch
