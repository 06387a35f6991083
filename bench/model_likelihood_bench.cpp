// One evaluation of ln L (value, gradient, Hessian) on 49 999 quotes: the model's likelihood for
// the default GARCH(1,1) and for other densities and parts, beside the grid's scalar likelihood
// of the default GARCH(1,1) (GarchLogLikelihood, value alone).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/garch_test_series.h"
#include "core/analysis/interpretation.h"
#include "core/models/likelihood/garch_likelihood.h"
#include "core/models/likelihood/model_likelihood.h"

namespace {

using krv::DerivativeOrder;

const std::vector<double>& Quotes() {
  static const std::vector<double> quotes = krv::testing::GarchQuotes(49999, 3);
  return quotes;
}

void BM_GarchLogLikelihood(benchmark::State& state) {
  const std::vector<double> padded = krv::PadSquaredReturns(Quotes());
  std::vector<double> variances(padded.size());
  const std::vector<double> c{2e-5, 0.1}, b{0.8};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        krv::GarchLogLikelihood(padded, krv::ModelFamily::GARCH, 1, c, b, variances));
  }
}
BENCHMARK(BM_GarchLogLikelihood)->Unit(benchmark::kMicrosecond);

// range(0): derivative order; range(1): 0 GARCH(1,1) with the default options, 1 GJR(1,1) t with
// a constant mean and the sample start, 2 GJR(2,2) GED likewise.
void BM_ModelLogLikelihood(benchmark::State& state) {
  const std::vector<double> returns = krv::ComputeReturns(Quotes());
  const auto order = static_cast<DerivativeOrder>(state.range(0));
  krv::ModelSpec spec;
  std::vector<double> line;
  const krv::ModelOptions shaped{krv::InnovationDensity::StudentT, krv::MeanModel::Constant,
                                 krv::VarianceStart::Sample};
  switch (state.range(1)) {
    case 0:
      spec = {krv::ModelFamily::GARCH, 1, {}};
      line = {2e-5, 0.1, 0.8};
      break;
    case 1:
      spec = {krv::ModelFamily::GJR, 1, shaped};
      line = {2e-5, 0.05, 0.8, 0.1, 3e-4, 7};
      break;
    default:
      spec = {krv::ModelFamily::GJR, 2, shaped};
      spec.Options.Density = krv::InnovationDensity::GED;
      line = {2e-5, 0.05, 0.02, 0.5, 0.3, 0.05, 0.05, 3e-4, 1.4};
      break;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(krv::ModelLogLikelihood(returns, spec, line, order));
  }
}
BENCHMARK(BM_ModelLogLikelihood)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
