#include "core/analysis/correlation_analysis.h"

#include <algorithm>
#include <cmath>

#include "core/data/data_file.h"
#include "core/analysis/lagged_products.h"
#include "core/analysis/robust_correlation_band.h"
#include "core/parallel_parts.h"
#include "core/analysis/scaled_series.h"

namespace krv {
namespace {

constexpr double kBandQuantile = 1.96;  // two-sided 95 % normal quantile
// The cost of a pass per value of the longer series and per binary digit of its length, in
// elementary operations (see parallel_parts.h), measured on one thread.
constexpr double kOperationsPerTransformedValue = 3;
// Up to this many quotes in each data set the autocorrelations and the lagged correlations are
// transformed apart, on two threads; longer data sets of equal length share one transform
// (ComputeAllLagProducts, the same bits), whose pieces are split over the cores instead.
constexpr int kLongestPassesApart = 49999;

// Sum of a[t] * b[t] in extended precision: the lag-0 numerator, summed directly so that an
// autocorrelation at lag 0 is exactly 1 and the printed lag-0 value is as exact as a plain sum.
double ProductSum(std::span<const double> a, std::span<const double> b) {
  long double sum = 0;
  // The loop follows the length of a, so b must be at least as long.
  for (std::size_t t = 0; t < a.size(); ++t) sum += static_cast<long double>(a[t]) * b[t];
  return static_cast<double>(sum);
}

// numerators[k] / sqrt(sa * sb) for every lag; all 0 when either series has no variance.
std::vector<double> Normalise(std::vector<double> numerators, double sa, double sb) {
  // A numerator of 3 with sums of squares 4 and 9 gives 3 / sqrt(36) = 0.5. One zero sum makes the
  // whole product zero, so this single test covers both series and avoids 0 / 0, which would put
  // NaN into the array.
  const double denominator = std::sqrt(sa * sb);
  for (double& v : numerators) v = denominator == 0 ? 0.0 : v / denominator;
  return numerators;
}

// 400 quotes give 1.96 / 20 = 0.098.
double Band(int count) { return count > 0 ? kBandQuantile / std::sqrt(double(count)) : 0.0; }

}  // namespace

std::optional<CorrelationChoice> ParseCorrelationChoice(std::string_view name) {
  if (name == "1-1") return CorrelationChoice::OneToOne;
  if (name == "2-1") return CorrelationChoice::TwoToOne;
  if (name == "1-2") return CorrelationChoice::OneToTwo;
  if (name == "2-2") return CorrelationChoice::TwoToTwo;
  return std::nullopt;
}

Status CorrelationAnalysis::SetupData(std::span<const double> quotes1,
                                       std::span<const double> quotes2, QuoteCalendar calendar1,
                                       QuoteCalendar calendar2) {
  if (quotes1.size() < 2 || quotes2.size() == 1)
    return Error{std::string(load_messages::kTooShort)};
  if (Status valid = CheckQuotes(quotes1); !valid) return valid;
  if (Status valid = CheckQuotes(quotes2); !valid) return valid;
  SeriesPairing pairing;
  std::vector<int> elements1, elements2;
  if (!quotes2.empty()) {
    pairing = PairSeries(quotes1.size(), calendar1, quotes2.size(), calendar2);
    // Row 0 of a series has no element (no return), so a pair including it is left out.
    for (std::size_t p = 0; p < pairing.Rows1.size(); ++p) {
      if (pairing.Rows1[p] == 0 || pairing.Rows2[p] == 0) continue;
      elements1.push_back(pairing.Rows1[p] - 1);
      elements2.push_back(pairing.Rows2[p] - 1);
    }
    if (elements1.empty())
      return Error{"Too few common dates to pair the data sets: " + pairing.Description};
  }
  quotes1_.assign(quotes1.begin(), quotes1.end());
  quotes2_.assign(quotes2.begin(), quotes2.end());
  pairing_ = std::move(pairing);
  pairedElements1_ = std::move(elements1);
  pairedElements2_ = std::move(elements2);
  kept_.clear();
  Interpret(interpretation_);
  SetChoice(choice_);
  return Success();
}

void CorrelationAnalysis::Interpret(Interpretation interpretation) {
  interpretation_ = interpretation;
  x_ = DeriveScaledSeries(quotes1_, interpretation);
  y_ = DeriveScaledSeries(quotes2_, interpretation);
  pairedX_.clear();
  pairedY_.clear();
  for (std::size_t p = 0; p < pairedElements1_.size(); ++p) {
    pairedX_.push_back(x_[static_cast<std::size_t>(pairedElements1_[p])]);
    pairedY_.push_back(y_[static_cast<std::size_t>(pairedElements2_[p])]);
  }
  computed_ = false;
}

int CorrelationAnalysis::CommonLength() const {
  return HasSecond() ? static_cast<int>(pairedElements1_.size()) + 1 : N1();
}

// The comparison comes after the fallback, so asking for "2 -> 2" with one data set while "1 -> 1"
// is shown returns false.
bool CorrelationAnalysis::SetChoice(CorrelationChoice choice) {
  if (!HasSecond()) choice = CorrelationChoice::OneToOne;
  const bool changed = choice != choice_;
  choice_ = choice;
  return changed;
}

// Half the quotes, rounded down: 5 quotes give 2 lags, 0 and 1. Two quotes, the least that setup
// accepts, still give one lag, so a loaded series has a lag 0.
int CorrelationAnalysis::LagCount(CorrelationChoice choice) const {
  switch (choice) {
    case CorrelationChoice::OneToOne: return N1() / 2;
    case CorrelationChoice::TwoToOne:
    case CorrelationChoice::OneToTwo: return HasSecond() ? CommonLength() / 2 : 0;
    case CorrelationChoice::TwoToTwo: return N2() / 2;
  }
  return 0;
}

double CorrelationAnalysis::BandHalfWidth(CorrelationChoice choice) const {
  switch (choice) {
    case CorrelationChoice::OneToOne: return Band(N1());
    case CorrelationChoice::TwoToOne:
    case CorrelationChoice::OneToTwo: return HasSecond() ? Band(CommonLength()) : 0.0;
    case CorrelationChoice::TwoToTwo: return Band(N2());
  }
  return 0;
}

std::vector<double> CorrelationAnalysis::RobustBandHalfWidths(CorrelationChoice choice) const {
  const int lags = LagCount(choice);
  switch (choice) {
    case CorrelationChoice::OneToOne: return ComputeRobustCorrelationBand(x_, x_, lags);
    case CorrelationChoice::TwoToTwo: return ComputeRobustCorrelationBand(y_, y_, lags);
    case CorrelationChoice::TwoToOne:
      return HasSecond() ? ComputeRobustCorrelationBand(pairedX_, pairedY_, lags)
                         : std::vector<double>();
    case CorrelationChoice::OneToTwo:
      return HasSecond() ? ComputeRobustCorrelationBand(pairedY_, pairedX_, lags)
                         : std::vector<double>();
  }
  return {};
}

// The span views a member array that the next successful computation replaces, so callers must
// fetch it again afterwards.
std::span<const double> CorrelationAnalysis::Correlations(CorrelationChoice choice) const {
  switch (choice) {
    case CorrelationChoice::OneToOne: return rho11_;
    case CorrelationChoice::TwoToOne: return rho21_;
    case CorrelationChoice::OneToTwo: return rho12_;
    case CorrelationChoice::TwoToTwo: return rho22_;
  }
  return {};
}

std::string CorrelationAnalysis::PassMessage(int pass) const {
  if (!HasSecond()) return "Autocorrelation is calculating...";
  return "Pass " + std::to_string(pass) + "/4...";
}

Status CorrelationAnalysis::ComputeCorrelations(const Progress& progress) {
  if (quotes1_.empty()) return Error{std::string(load_messages::kTooShort)};
  const int passes = PassCount();
  const Error stopped = Stopped();
  // The passes start together: the autocorrelations (passes 1 and 4) on the calling thread and
  // the lagged correlations (passes 2 and 3) on a second one when data set 2 is loaded.
  if (!ReportProgress(progress, 0, passes)) return stopped;
  if (HasSecond() && !ReportProgress(progress, 1, passes)) return stopped;

  // An interpretation computed before is kept with its arrays and not computed again.
  const auto kept = kept_.find(interpretation_);
  CorrelationArrays computed = kept != kept_.end() ? kept->second : CorrelationArrays{};
  if (kept == kept_.end() && HasSecond() && N1() == N2() && N1() > kLongestPassesApart) {
    ComputeAllCorrelations(computed);
  } else if (kept == kept_.end()) {
    // Each pass transforms both series, padded to a few times their length.
    const double length = static_cast<double>(std::max(x_.size(), y_.size()));
    const double passWork = kOperationsPerTransformedValue * length * std::log2(length + 2);
    const int parts = HasSecond() ? PartsForWork(2 * passWork, 2) : 1;
    RunParts(parts, [&](int part) {
      if (part == 0) ComputeAutocorrelations(computed);
      if (HasSecond() && (part == 1 || parts == 1)) ComputeLaggedCorrelations(computed);
    });
  }
  if (HasSecond() && (!ReportProgress(progress, 2, passes) || !ReportProgress(progress, 3, passes)))
    return stopped;
  if (!ReportProgress(progress, passes, passes)) return stopped;

  kept_.insert_or_assign(interpretation_, computed);
  rho11_ = std::move(computed.rho11);
  rho21_ = std::move(computed.rho21);
  rho12_ = std::move(computed.rho12);
  rho22_ = std::move(computed.rho22);
  computed_ = true;
  return Success();
}

void CorrelationAnalysis::ComputeAutocorrelations(CorrelationArrays& out) const {
  const CentredSeries centred1 = CentreSeries(x_);
  const CentredSeries centred2 = CentreSeries(y_);
  AutoLagProducts autoProducts = ComputeAutoLagProducts(
      centred1.Deviations, LagCount(CorrelationChoice::OneToOne), centred2.Deviations,
      LagCount(CorrelationChoice::TwoToTwo));
  // Element 0 exists because setup demands two quotes. The second array has no lags without data
  // set 2, hence the condition. Using the denominator's own sum of squares keeps the transform's
  // rounding error out of lag 0.
  autoProducts.First[0] = centred1.SumOfSquares;
  if (HasSecond()) autoProducts.Second[0] = centred2.SumOfSquares;
  out.rho11 =
      Normalise(std::move(autoProducts.First), centred1.SumOfSquares, centred1.SumOfSquares);
  out.rho22 =
      Normalise(std::move(autoProducts.Second), centred2.SumOfSquares, centred2.SumOfSquares);
}

void CorrelationAnalysis::ComputeAllCorrelations(CorrelationArrays& out) const {
  // Equal lengths: the autocorrelations' and the lagged correlations' series are the same
  // deviations, transformed once.
  const CentredSeries x = CentreSeries(x_);
  const CentredSeries y = CentreSeries(y_);
  AllLagProducts products =
      ComputeAllLagProducts(x.Deviations, y.Deviations, LagCount(CorrelationChoice::OneToOne));
  products.Auto.First[0] = x.SumOfSquares;
  products.Auto.Second[0] = y.SumOfSquares;
  products.Cross.Forward[0] = products.Cross.Backward[0] = ProductSum(x.Deviations, y.Deviations);
  out.rho11 = Normalise(std::move(products.Auto.First), x.SumOfSquares, x.SumOfSquares);
  out.rho22 = Normalise(std::move(products.Auto.Second), y.SumOfSquares, y.SumOfSquares);
  out.rho21 = Normalise(std::move(products.Cross.Forward), x.SumOfSquares, y.SumOfSquares);
  out.rho12 = Normalise(std::move(products.Cross.Backward), y.SumOfSquares, x.SumOfSquares);
}

void CorrelationAnalysis::ComputeLaggedCorrelations(CorrelationArrays& out) const {
  const CentredSeries x = CentreSeries(pairedX_);
  const CentredSeries y = CentreSeries(pairedY_);
  CrossLagProducts cross = ComputeCrossLagProducts(x.Deviations, y.Deviations,
                                                   LagCount(CorrelationChoice::TwoToOne));
  const double lag0 = ProductSum(x.Deviations, y.Deviations);
  cross.Forward[0] = cross.Backward[0] = lag0;
  out.rho21 = Normalise(std::move(cross.Forward), x.SumOfSquares, y.SumOfSquares);
  out.rho12 = Normalise(std::move(cross.Backward), y.SumOfSquares, x.SumOfSquares);
}

}  // namespace krv
