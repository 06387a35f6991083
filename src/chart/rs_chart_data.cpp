/*
 * Turns the results of an R/S analysis into the numbers of two charts and the rows of two export
 * files. ReferenceValue and MainValue supply both the upper chart and its export, so the two agree
 * in every mode. The builders walk the lengths from the first candidate to half the analysed
 * length and return early, before reading any per-length array, when nothing has been calculated.
 */
#include "chart/rs_chart_data.h"

#include <algorithm>
#include <cmath>

#include "chart/chart_series.h"

namespace krv {

namespace {

// log10 |v|, or 0 for v = 0: how the R/S charts take logarithms of table values.
double Lg(double value) { return value != 0 ? std::log10(std::fabs(value)) : 0.0; }

// LogRatio takes the logarithm branch too; its callers then hide or omit the result.
double ReferenceValue(const RsResults& r, int n, RsChartMode mode) {
  if (mode == RsChartMode::VAnalysis)
    return r.ExpectedRescaledRanges[n] / std::sqrt(static_cast<double>(n));
  return Lg(r.ExpectedRescaledRanges[n]);
}

// Lg drops the sign, so a negative entry still yields a finite number (-1 gives 0); callers need
// IsValid to tell such lengths apart.
double MainValue(const RsResults& r, int n, RsChartMode mode) {
  switch (mode) {
    case RsChartMode::LogRatio: return Lg(r.RatiosToExpected[n]);
    case RsChartMode::VAnalysis: return std::fabs(r.V[n]);
    default: return Lg(r.RescaledRanges[n]);
  }
}

// The lengths both charts and both exports run over: c_0 .. floor(N/2).
int FirstLength(const RsResults& r) { return r.Candidates.front(); }
int LastLength(const RsResults& r) { return r.AnalysedLength / 2; }
bool IsValid(const RsResults& r, int n) { return r.RescaledRanges[n] >= 0; }

// Halves in floating point, unlike LastLength: for N = 1001 the axis ends at log10 500.5, just
// past the last point at log10 500.
double XMaximum(const RsResults& r) { return std::log10(r.AnalysedLength * 0.5); }

}  // namespace

RsGridScrollBar RsGridScrollBarFor(int analysedLength) {
  RsGridScrollBar bar;
  bar.Maximum = LogGridMaximum(analysedLength, bar.Minimum);
  // std::clamp needs Minimum <= Maximum, which is why the minimum is passed to LogGridMaximum. For
  // N = 4 both are 30, so position 46 becomes 30.
  bar.Position = std::clamp(bar.Position, bar.Minimum, bar.Maximum);
  return bar;
}

RsLogPlotData BuildRsLogPlot(const RsResults& r, RsChartMode mode) {
  RsLogPlotData chart;
  chart.Mode = mode;
  chart.DrawReference = mode != RsChartMode::LogRatio;
  chart.YTitle = mode == RsChartMode::LogRs      ? "log(R/S)"
                 : mode == RsChartMode::LogRatio ? "log(R/S / E(R/S))"
                                                  : "V";
  // Must precede FirstLength, since front() on an empty candidate list is undefined.
  if (!r.Calculated) return chart;

  const int first = FirstLength(r);
  chart.XMin = std::log10(static_cast<double>(first));
  chart.XMax = XMaximum(r);
  chart.YMin = chart.YMax = MainValue(r, first, mode);
  for (int n = first; n <= LastLength(r); ++n) {
    const RsLengthPoint point{n, std::log10(static_cast<double>(n)), ReferenceValue(r, n, mode),
                               MainValue(r, n, mode), IsValid(r, n)};
    chart.Lengths.push_back(point);
    // The reference counts at every length, valid or not, because its polyline passes through them
    // all.
    if (chart.DrawReference) {
      chart.YMin = std::min(chart.YMin, point.A);
      chart.YMax = std::max(chart.YMax, point.A);
    }
    // B of an invalid length is stored but must not stretch the axis; the first length already
    // seeded the range.
    if (point.Valid && n > first) {
      chart.YMin = std::min(chart.YMin, point.B);
      chart.YMax = std::max(chart.YMax, point.B);
    }
  }
  if (chart.YMin == chart.YMax) {
    chart.YMin = -0.1;
    chart.YMax = 0.1;
  }
  for (int length : r.Boundaries)
    chart.Boundaries.push_back(
        {std::log10(static_cast<double>(length)), MainValue(r, length, mode)});
  return chart;
}

RsHPlotData BuildRsHPlot(const RsResults& r) {
  RsHPlotData chart;
  chart.Band = r.SqrtInverseLength();
  chart.YMin = -2 * chart.Band;
  chart.YMax = 2 * chart.Band;
  if (chart.YMin == chart.YMax) {
    chart.YMin = -0.01;
    chart.YMax = 0.01;
  }
  if (!r.Calculated) return chart;
  const int first = FirstLength(r);
  chart.XMin = std::log10(static_cast<double>(first));
  chart.XMax = XMaximum(r);
  chart.ZeroLineXEnd = chart.XMax;
  // The first length is kept even when invalid, so the step line has a starting corner.
  for (int n = first; n <= LastLength(r); ++n)
    if (n == first || IsValid(r, n))
      chart.Steps.push_back({std::log10(static_cast<double>(n)), r.HDifferences[n]});
  return chart;
}

ExportFile BuildRsExport(const RsResults& r, RsChartMode mode) {
  ExportFile file;
  file.Name = "rs.prn";
  switch (mode) {
    case RsChartMode::LogRs: file.Header = "log10(n)  log10(E(R/S))  log10(R/S)"; break;
    case RsChartMode::LogRatio: file.Header = "log10(n)  log10(R/S)-log10(E(R/S))"; break;
    case RsChartMode::VAnalysis: file.Header = "log10(n)  E(R/S)/sqrt(n) V"; break;
  }
  if (!r.Calculated) return file;
  for (int n = FirstLength(r); n <= LastLength(r); ++n) {
    std::vector<double> row{std::log10(static_cast<double>(n))};
    if (mode != RsChartMode::LogRatio) row.push_back(ReferenceValue(r, n, mode));
    const double main = MainValue(r, n, mode);
    // Rows may therefore be one field shorter than the header.
    if (main != 0) row.push_back(main);
    file.Rows.push_back(std::move(row));
  }
  return file;
}

ExportFile BuildHPlotExport(const RsResults& r) {
  ExportFile file{"h_plot.prn", "log10(n)  h_plot  lower_ci  upper_ci", {}};
  if (!r.Calculated) return file;
  const double band = r.SqrtInverseLength();
  const int first = FirstLength(r);
  double h = 0;
  for (int n = first; n <= LastLength(r); ++n) {
    // h outlives the iteration so skipped lengths repeat it. With N = 10000 the band is 0.01, and
    // a difference of 0.035 is written as 0.02.
    if (n == first || IsValid(r, n)) h = std::clamp(r.HDifferences[n], -2 * band, 2 * band);
    file.Rows.push_back({std::log10(static_cast<double>(n)), h, -band, band});
  }
  return file;
}

}  // namespace krv
