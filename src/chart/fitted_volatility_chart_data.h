#pragma once

#include "chart/chart_series.h"
#include "chart/export_file.h"
#include "core/conditional_volatility.h"
#include "core/volatility_forecast.h"

namespace krv {

// "volatility_fit.prn": the header "t  abs_return  conditional_sd", then one line per return
// t = 1 .. n-1 of the fit: t, |r_t|, sqrt(h_t).
ExportFile BuildVolatilityFitExport(const ConditionalVolatility& fitted);

// "volatility_forecast.prn": the header "k  forecast_sd", then one line per step k = 1 .. K
// after the last return: k, the forecast standard deviation.
ExportFile BuildVolatilityForecastExport(const VolatilityForecast& forecast);

}  // namespace krv
