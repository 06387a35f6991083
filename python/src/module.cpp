// The extension module korvane._korvane; the package korvane re-exports it.
#include "binding_support.h"

PYBIND11_MODULE(_korvane, module) {
  namespace kp = krv::python;
  module.doc() = "Korvane's analyses, simulations and fits of financial time series.";
  kp::RegisterExceptions(module);
  kp::BindDataFiles(module);
  kp::BindAnalyses(module);
  kp::BindDependence(module);
  kp::BindSimulations(module);
  kp::BindEstimation(module);
  kp::BindLongMemory(module);
}
