#pragma once

#include <span>
#include <vector>

#include "chart/chart_series.h"
#include "chart/export_file.h"
#include "core/data/calendar_date.h"
#include "core/models/inference/conditional_volatility.h"
#include "core/models/inference/volatility_forecast.h"

namespace krv {

// Everything the fitted volatility chart shows, in data units: the absolute returns |r_t| and
// the fitted conditional standard deviation sqrt(h_t) for t = 1 .. T, then the forecast for
// T + 1 .. T + K, drawn from the last fitted point on. A few steps would vanish beside a long
// sample, so the chart has two plots side by side on one y axis: the whole sample, x from 1 to
// T, and, with a forecast, the recent returns and the forecast, x from RecentStart =
// max(1, T - 4K + 1) to T + K. y runs from 0 to the largest value shown (0.1 when all are 0);
// the grid divides the sample's x range and the y range into tenths and the recent x range into
// about quarters of a whole number of steps, so its lines fall on whole steps; the y labels keep
// LabelDecimals(YMax) decimals. With the dates of the quotes, the x labels show the date of the
// quote a return ends at (yyyy-mm-dd) and the forecast's steps as "+k". A forecast with its
// Value-at-Risk adds, over its steps, the losses the return exceeds with probability 1 % and
// 5 % (minus the quantiles), on the same y axis as the volatility.
struct FittedVolatilityChart {
  double XMin = 1;
  double LastReturn = 2;   // T, the sample plot's right end, where the forecast begins
  double RecentStart = 1;  // the recent plot's left end
  double XMax = 2;         // T + K, the recent plot's right end
  double YMin = 0;
  double YMax = 0.1;
  double XGridStep = 0.1;
  double RecentGridStep = 0.25;
  double YGridStep = 0.01;
  int LabelDecimals = 0;
  std::vector<ChartPoint> AbsoluteReturns;     // (t, |r_t|)
  std::vector<ChartPoint> StandardDeviations;  // (t, sqrt(h_t))
  std::vector<ChartPoint> Forecast;            // (T, sqrt(h_T)), then (T + k, forecast k)
  std::vector<ChartPoint> ValueAtRisk1;        // (T + k, -Quantile1[k - 1]); or none
  std::vector<ChartPoint> ValueAtRisk5;        // (T + k, -Quantile5[k - 1]); or none
  std::vector<CalendarDate> Dates;             // the date of quote i, i = 0 .. T; or none
};

// The chart of a fit's volatility and its forecast (which may be empty); `dates`, the dates of
// the fitted quotes, label the x axis when there is one for every quote.
FittedVolatilityChart BuildFittedVolatilityChart(const ConditionalVolatility& fitted,
                                                 const VolatilityForecast& forecast,
                                                 std::span<const CalendarDate> dates = {});

// "volatility_fit.prn": the header "t  abs_return  conditional_sd", then one line per return
// t = 1 .. n-1 of the fit: t, |r_t|, sqrt(h_t).
ExportFile BuildVolatilityFitExport(const ConditionalVolatility& fitted);

// "volatility_forecast.prn": the header "k  forecast_sd", then one line per step k = 1 .. K
// after the last return: k, the forecast standard deviation.
ExportFile BuildVolatilityForecastExport(const VolatilityForecast& forecast);

}  // namespace krv
