#include "core/analysis/lagged_products.h"

#include <kissfft.hh>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <complex>
#include <memory>
#include <mutex>
#include <utility>

#include "core/analysis/power_of_two_scale.h"

namespace krv {
namespace {

using Complex = std::complex<double>;

// The plan (twiddle factors) of a forward transform of `length` points. Building one costs a
// complex exponential per point, so the last few are kept for the next transform of the same
// length, and both halves of a correlation run use one plan. Lengths from FastTransformLength
// have no prime factor above 5, so a transform uses no scratch space of the plan and threads may
// share it.
std::shared_ptr<const kissfft<double>> ForwardPlan(std::size_t length) {
  constexpr std::size_t kKeptPlans = 4;
  static std::mutex lock;
  static std::vector<std::pair<std::size_t, std::shared_ptr<const kissfft<double>>>> kept;
  const std::lock_guard<std::mutex> guard(lock);
  for (const auto& [keptLength, plan] : kept) {
    if (keptLength == length) return plan;
  }
  auto plan = std::make_shared<const kissfft<double>>(length, false);
  if (kept.size() == kKeptPlans) kept.erase(kept.begin());
  kept.emplace_back(length, plan);
  return plan;
}

// The exponent e for which the 2-norm of v times 2^-e lies in [0.5, 1); 0 for zeros.
int NormExponent(std::span<const double> v) {
  long double squares = 0;
  for (double x : v) squares += static_cast<long double>(x) * x;
  if (squares == 0) return 0;
  int exponent = 0;
  std::frexp(std::sqrt(squares), &exponent);
  return exponent;
}

// The series a 2^-ea + i b 2^-eb, zero-padded to `length`. Both parts enter with norms near 1:
// the rounding of one part leaks into the other at about 1e-16 of the larger norm, which would
// swamp a part much smaller than the other.
std::vector<Complex> Pack(std::span<const double> a, int ea, std::span<const double> b, int eb,
                          std::size_t length) {
  std::vector<Complex> packed(length);
  const PowerOfTwoScale scaleA(-ea), scaleB(-eb);
  for (std::size_t t = 0; t < a.size(); ++t) packed[t].real(scaleA(a[t]));
  for (std::size_t t = 0; t < b.size(); ++t) packed[t].imag(scaleB(b[t]));
  return packed;
}

// The inverse transform without the 1/n factor, through the forward plan: conj(F(conj(x))).
void InverseTransform(const kissfft<double>& forward, std::vector<Complex>& data,
                      std::vector<Complex>& scratch) {
  for (Complex& c : data) c = std::conj(c);
  forward.transform(data.data(), scratch.data());
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = std::conj(scratch[i]);
}

// With Z the transform of a + i b, the transforms of a and b at frequency f are
// A = (Z[f] + conj(Z[-f])) / 2 and B = (Z[f] - conj(Z[-f])) / 2i.
struct SplitSpectra {
  Complex a, b;
};
SplitSpectra Split(const std::vector<Complex>& z, std::size_t f) {
  const std::size_t n = z.size();
  const Complex mirrored = std::conj(z[(n - f) % n]);
  return {(z[f] + mirrored) * 0.5, (z[f] - mirrored) * Complex(0, -0.5)};
}

// Two real series scaled by their norm exponents, packed as one complex series of `length` and
// transformed forward with the shared plan: both products start here.
struct PairTransform {
  PairTransform(std::span<const double> a, std::span<const double> b, std::size_t length)
      : plan(ForwardPlan(length)),
        ea(NormExponent(a)),
        eb(NormExponent(b)),
        z(Pack(a, ea, b, eb, length)),
        spectrum(length) {
    plan->transform(z.data(), spectrum.data());
  }
  std::shared_ptr<const kissfft<double>> plan;
  int ea, eb;
  std::vector<Complex> z;         // the packed series; free for the caller afterwards
  std::vector<Complex> spectrum;  // its transform
};

}  // namespace

std::size_t FastTransformLength(std::size_t n) {
  std::size_t best = 1;
  while (best < n) best *= 2;
  for (std::size_t p5 = 1; p5 < best; p5 *= 5)
    for (std::size_t p35 = p5; p35 < best; p35 *= 3) {
      std::size_t candidate = p35;
      while (candidate < n) candidate *= 2;
      best = std::min(best, candidate);
    }
  return best;
}

CrossLagProducts ComputeCrossLagProducts(std::span<const double> a, std::span<const double> b,
                                   int lags) {
  assert(a.size() == b.size() && lags >= 0 && static_cast<std::size_t>(lags) <= a.size());
  CrossLagProducts products;
  if (lags <= 0) return products;
  // A circular lag of up to lags - 1 in either direction must not wrap onto data.
  const std::size_t length = FastTransformLength(a.size() + static_cast<std::size_t>(lags));
  PairTransform pair(a, b, length);
  const kissfft<double>& fft = *pair.plan;
  const int ea = pair.ea, eb = pair.eb;
  std::vector<Complex>& z = pair.z;
  std::vector<Complex>& spectrum = pair.spectrum;

  // A * conj(B) is the transform of the circular correlation c[k] = sum_t a[t] b[t-k]; c is real.
  for (std::size_t f = 0; f < length; ++f) {
    const SplitSpectra s = Split(spectrum, f);
    z[f] = s.a * std::conj(s.b);
  }
  InverseTransform(fft, z, spectrum);

  const double norm = 1.0 / static_cast<double>(length);
  products.Forward.resize(static_cast<std::size_t>(lags));
  products.Backward.resize(static_cast<std::size_t>(lags));
  const PowerOfTwoScale unscale(ea + eb);
  for (std::size_t k = 0; k < static_cast<std::size_t>(lags); ++k) {
    products.Forward[k] = unscale(z[k].real() * norm);
    products.Backward[k] = unscale(z[(length - k) % length].real() * norm);
  }
  return products;
}

AutoLagProducts ComputeAutoLagProducts(std::span<const double> a, int lagsFirst,
                                 std::span<const double> b, int lagsSecond) {
  assert(lagsFirst >= 0 && static_cast<std::size_t>(lagsFirst) <= a.size());
  assert(lagsSecond >= 0 && static_cast<std::size_t>(lagsSecond) <= b.size());
  AutoLagProducts products;
  const std::size_t longest =
      std::max(a.size() + static_cast<std::size_t>(lagsFirst),
               b.size() + static_cast<std::size_t>(lagsSecond));
  if (lagsFirst <= 0 && lagsSecond <= 0) return products;
  const std::size_t length = FastTransformLength(longest);
  PairTransform pair(a, b, length);
  const kissfft<double>& fft = *pair.plan;
  const int ea = pair.ea, eb = pair.eb;
  std::vector<Complex>& z = pair.z;
  std::vector<Complex>& spectrum = pair.spectrum;

  // |A|^2 + i |B|^2 transforms back into (autocorrelation of a) + i (autocorrelation of b).
  for (std::size_t f = 0; f < length; ++f) {
    const SplitSpectra s = Split(spectrum, f);
    z[f] = Complex(std::norm(s.a), std::norm(s.b));
  }
  InverseTransform(fft, z, spectrum);

  const double norm = 1.0 / static_cast<double>(length);
  products.First.resize(static_cast<std::size_t>(std::max(lagsFirst, 0)));
  products.Second.resize(static_cast<std::size_t>(std::max(lagsSecond, 0)));
  const PowerOfTwoScale unscaleA(2 * ea), unscaleB(2 * eb);
  for (std::size_t k = 0; k < products.First.size(); ++k)
    products.First[k] = unscaleA(z[k].real() * norm);
  for (std::size_t k = 0; k < products.Second.size(); ++k)
    products.Second[k] = unscaleB(z[k].imag() * norm);
  return products;
}

}  // namespace krv
