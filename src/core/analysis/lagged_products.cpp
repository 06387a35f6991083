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
#include "core/parallel_parts.h"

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

// From this length on a transform is split into many short ones (SplitTransform): one
// transform of the whole length leaves the processor's caches at every stage.
constexpr std::size_t kShortestSplitTransform = std::size_t{1} << 20;
// The columns gathered together from a strided layout, a cache line of complex values or more.
constexpr std::size_t kGatheredColumns = 8;
// The step of the finer of the two twiddle tables of SplitTransform.
constexpr std::size_t kTwiddleStep = 4096;

// The roots of unity w^m = exp(-2 pi i m / n), m = 0 .. n-1, each the product of two table
// entries w^(m - m mod 4096) and w^(m mod 4096), each from one complex exponential, so that its
// error stays at a few units in the last place (a running product would drift).
class Twiddles {
 public:
  explicit Twiddles(std::size_t n) : fine_(kTwiddleStep), coarse_(n / kTwiddleStep + 1) {
    const double angle = -2 * std::acos(-1.0) / static_cast<double>(n);
    for (std::size_t i = 0; i < fine_.size(); ++i)
      fine_[i] = std::polar(1.0, angle * static_cast<double>(i));
    for (std::size_t i = 0; i < coarse_.size(); ++i)
      coarse_[i] = std::polar(1.0, angle * static_cast<double>(i * kTwiddleStep));
  }
  Complex operator()(std::size_t m) const {
    return coarse_[m / kTwiddleStep] * fine_[m % kTwiddleStep];
  }

 private:
  std::vector<Complex> fine_, coarse_;
};

// The divisor of n nearest to its square root from below.
std::size_t RootDivisor(std::size_t n) {
  std::size_t d = static_cast<std::size_t>(std::sqrt(static_cast<double>(n)));
  while (d > 1 && n % d != 0) --d;
  return d;
}

// The forward transform of data (n = n1 n2 points) by the four-step algorithm (D. H. Bailey,
// "FFTs in external or hierarchical memory", 1990): n2 transforms of length n1 over the columns
// x[n2 i + j], each multiplied by the twiddles w^(j k1), w = exp(-2 pi i / n), then n1
// transforms of length n2 over the rows, whose element k2 is X[k1 + n1 k2]. Every short
// transform stays in the cache, and the columns and rows are split over the cores. Leaves the
// transform in data; scratch (n points) is overwritten.
void SplitTransform(std::vector<Complex>& data, std::vector<Complex>& scratch) {
  const std::size_t n = data.size();
  const std::size_t n1 = RootDivisor(n), n2 = n / n1;
  const std::shared_ptr<const kissfft<double>> columnPlan = ForwardPlan(n1);
  const std::shared_ptr<const kissfft<double>> rowPlan = ForwardPlan(n2);
  const Twiddles twiddle(n);
  // About n log2(n) butterfly operations of a few elementary operations each.
  const double points = static_cast<double>(n);
  const int parts = PartsForWork(4 * points * std::log2(points), static_cast<std::int64_t>(n1));
  // Runs body(first, last) over [0, count) cut into one run per part.
  const auto split = [parts](std::size_t count, const auto& body) {
    RunParts(parts, [&](int part) {
      const auto p = static_cast<std::size_t>(part);
      const auto share = static_cast<std::size_t>(parts);
      body(count * p / share, count * (p + 1) / share);
    });
  };
  // Columns j: data[n2 i + j], i = 0 .. n1-1, into scratch[j n1 + k1] with their twiddles.
  split(n2, [&](std::size_t first, std::size_t last) {
    std::vector<Complex> gathered(n1 * kGatheredColumns), column(n1);
    for (std::size_t j0 = first; j0 < last; j0 += kGatheredColumns) {
      const std::size_t columns = std::min(kGatheredColumns, last - j0);
      for (std::size_t i = 0; i < n1; ++i)
        for (std::size_t c = 0; c < columns; ++c) gathered[c * n1 + i] = data[i * n2 + j0 + c];
      for (std::size_t c = 0; c < columns; ++c) {
        columnPlan->transform(&gathered[c * n1], column.data());
        const std::size_t j = j0 + c;
        Complex* out = &scratch[j * n1];
        std::size_t m = 0;  // j k1 mod n
        for (std::size_t k1 = 0; k1 < n1; ++k1) {
          out[k1] = column[k1] * twiddle(m);
          m += j;
          if (m >= n) m -= n;
        }
      }
    }
  });
  // Rows k1: scratch[j n1 + k1], j = 0 .. n2-1, into data[k1 + n1 k2].
  split(n1, [&](std::size_t first, std::size_t last) {
    std::vector<Complex> gathered(n2 * kGatheredColumns), row(n2);
    for (std::size_t k0 = first; k0 < last; k0 += kGatheredColumns) {
      const std::size_t rows = std::min(kGatheredColumns, last - k0);
      for (std::size_t j = 0; j < n2; ++j)
        for (std::size_t c = 0; c < rows; ++c) gathered[c * n2 + j] = scratch[j * n1 + k0 + c];
      for (std::size_t c = 0; c < rows; ++c) {
        rowPlan->transform(&gathered[c * n2], row.data());
        for (std::size_t k2 = 0; k2 < n2; ++k2) data[k0 + c + n1 * k2] = row[k2];
      }
    }
  });
}

// The forward transform of data, left in data; scratch (as long as data) is overwritten. Lengths
// below kShortestSplitTransform take one KissFFT transform (its plan kept for the next one).
void Transform(std::vector<Complex>& data, std::vector<Complex>& scratch) {
  if (data.size() >= kShortestSplitTransform && RootDivisor(data.size()) > 1) {
    SplitTransform(data, scratch);
    return;
  }
  ForwardPlan(data.size())->transform(data.data(), scratch.data());
  data.swap(scratch);
}

// The inverse transform without the 1/n factor, through the forward one: conj(F(conj(x))).
void InverseTransform(std::vector<Complex>& data, std::vector<Complex>& scratch) {
  for (Complex& c : data) c = std::conj(c);
  Transform(data, scratch);
  for (Complex& c : data) c = std::conj(c);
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
// transformed forward: both products start here.
struct PairTransform {
  PairTransform(std::span<const double> a, std::span<const double> b, std::size_t length)
      : ea(NormExponent(a)), eb(NormExponent(b)), z(Pack(a, ea, b, eb, length)), spectrum(length) {
    Transform(z, spectrum);
    z.swap(spectrum);
  }
  int ea, eb;
  std::vector<Complex> z;         // the packed series; free for the caller afterwards
  std::vector<Complex> spectrum;  // its transform
};

// sum over t = k .. n-1 of x[t] x[t-k] for k = 0 .. lags - 1 of one real series x, scaled by
// 2^-e (its norm exponent), through transforms of half the padded length L (even): the series
// packed as z_t = x_2t + i x_2t+1, its transform Z split into those of the even and the odd
// samples, E_k = (Z_k + conj Z_{L/2-k}) / 2 and O_k = (Z_k - conj Z_{L/2-k}) / 2i, so that
// X_k = E_k + w^k O_k (w = exp(-2 pi i / L)); the power P_k = |X_k|^2 goes back the same way,
// Y_k = (P_k + P_{L/2-k}) + i conj(w^k) (P_k - P_{L/2-k}), whose inverse transform holds
// L (r_2t + i r_2t+1). Half the work of the complex transform of x alone.
std::vector<double> RealAutoLagProducts(std::span<const double> x, int lags, std::size_t length) {
  const std::size_t half = length / 2;
  const int e = NormExponent(x);
  const PowerOfTwoScale scale(-e);
  std::vector<Complex> z(half), scratch(half);
  for (std::size_t t = 0; t < x.size(); ++t) {
    if (t % 2 == 0) {
      z[t / 2].real(scale(x[t]));
    } else {
      z[t / 2].imag(scale(x[t]));
    }
  }
  Transform(z, scratch);
  const Twiddles twiddle(length);
  std::vector<double> power(half + 1);
  for (std::size_t k = 0; k <= half; ++k) {
    const Complex zk = z[k % half];
    const Complex mirrored = std::conj(z[(half - k % half) % half]);
    const Complex even = (zk + mirrored) * 0.5;
    const Complex odd = (zk - mirrored) * Complex(0, -0.5);
    power[k] = std::norm(even + twiddle(k) * odd);
  }
  for (std::size_t k = 0; k < half; ++k) {
    const double sum = power[k] + power[half - k];
    const double difference = power[k] - power[half - k];
    z[k] = Complex(sum, 0) + Complex(0, 1) * std::conj(twiddle(k)) * difference;
  }
  InverseTransform(z, scratch);
  const double norm = 1.0 / static_cast<double>(length);
  const PowerOfTwoScale unscale(2 * e);
  std::vector<double> products(static_cast<std::size_t>(lags));
  for (std::size_t k = 0; k < products.size(); ++k) {
    const Complex pair = z[k / 2];
    products[k] = unscale((k % 2 == 0 ? pair.real() : pair.imag()) * norm);
  }
  return products;
}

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
  const int ea = pair.ea, eb = pair.eb;
  std::vector<Complex>& z = pair.z;
  std::vector<Complex>& spectrum = pair.spectrum;

  // A * conj(B) is the transform of the circular correlation c[k] = sum_t a[t] b[t-k]; c is real.
  for (std::size_t f = 0; f < length; ++f) {
    const SplitSpectra s = Split(spectrum, f);
    z[f] = s.a * std::conj(s.b);
  }
  InverseTransform(z, spectrum);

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
  // One long series alone: transforms of half the length.
  if (lagsSecond <= 0 && length >= kShortestSplitTransform && length % 2 == 0) {
    products.First = RealAutoLagProducts(a, lagsFirst, length);
    return products;
  }
  PairTransform pair(a, b, length);
  const int ea = pair.ea, eb = pair.eb;
  std::vector<Complex>& z = pair.z;
  std::vector<Complex>& spectrum = pair.spectrum;

  // |A|^2 + i |B|^2 transforms back into (autocorrelation of a) + i (autocorrelation of b).
  for (std::size_t f = 0; f < length; ++f) {
    const SplitSpectra s = Split(spectrum, f);
    z[f] = Complex(std::norm(s.a), std::norm(s.b));
  }
  InverseTransform(z, spectrum);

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

AllLagProducts ComputeAllLagProducts(std::span<const double> a, std::span<const double> b,
                                     int lags) {
  assert(a.size() == b.size() && lags >= 0 && static_cast<std::size_t>(lags) <= a.size());
  AllLagProducts products;
  if (lags <= 0) return products;
  const std::size_t length = FastTransformLength(a.size() + static_cast<std::size_t>(lags));
  PairTransform pair(a, b, length);
  const int ea = pair.ea, eb = pair.eb;
  std::vector<Complex>& spectrum = pair.spectrum;
  std::vector<Complex>& cross = pair.z;
  std::vector<Complex> scratch(length);

  // A * conj(B) as ComputeCrossLagProducts forms it, then |A|^2 + i |B|^2 as
  // ComputeAutoLagProducts does, in place of the spectrum: each frequency pair f, -f is read
  // before either is written.
  for (std::size_t f = 0; f < length; ++f) {
    const SplitSpectra s = Split(spectrum, f);
    cross[f] = s.a * std::conj(s.b);
  }
  InverseTransform(cross, scratch);
  for (std::size_t f = 0; f <= length / 2; ++f) {
    const std::size_t mirror = (length - f) % length;
    const SplitSpectra s = Split(spectrum, f);
    const SplitSpectra m = Split(spectrum, mirror);
    spectrum[f] = Complex(std::norm(s.a), std::norm(s.b));
    spectrum[mirror] = Complex(std::norm(m.a), std::norm(m.b));
  }
  InverseTransform(spectrum, scratch);

  const double norm = 1.0 / static_cast<double>(length);
  const auto count = static_cast<std::size_t>(lags);
  products.Cross.Forward.resize(count);
  products.Cross.Backward.resize(count);
  products.Auto.First.resize(count);
  products.Auto.Second.resize(count);
  const PowerOfTwoScale unscaleCross(ea + eb), unscaleA(2 * ea), unscaleB(2 * eb);
  for (std::size_t k = 0; k < count; ++k) {
    products.Cross.Forward[k] = unscaleCross(cross[k].real() * norm);
    products.Cross.Backward[k] = unscaleCross(cross[(length - k) % length].real() * norm);
    products.Auto.First[k] = unscaleA(spectrum[k].real() * norm);
    products.Auto.Second[k] = unscaleB(spectrum[k].imag() * norm);
  }
  return products;
}

}  // namespace krv
