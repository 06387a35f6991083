// The --png renderer module of korvane-batch: the Qt chart image behind the module's entry.
#include "batch/png_module.h"

#include "ui/chart_image.h"

extern "C" __attribute__((visibility("default"))) krv::batch::PngWriter KorvaneBatchPngWriter() {
  return &krv::RenderChartToPng;
}
