#include "chart/fitted_volatility_chart_data.h"

#include <cmath>
#include <cstddef>

namespace krv {

ExportFile BuildVolatilityFitExport(const ConditionalVolatility& fitted) {
  ExportFile file{"volatility_fit.prn", "t  abs_return  conditional_sd", {}};
  file.Rows.reserve(fitted.Returns.size());
  for (std::size_t i = 0; i < fitted.Returns.size(); ++i) {
    file.Rows.push_back({static_cast<double>(i + 1), std::fabs(fitted.Returns[i]),
                         fitted.StandardDeviations[i]});
  }
  return file;
}

ExportFile BuildVolatilityForecastExport(const VolatilityForecast& forecast) {
  ExportFile file{"volatility_forecast.prn", "k  forecast_sd", {}};
  file.Rows.reserve(forecast.StandardDeviations.size());
  for (std::size_t k = 0; k < forecast.StandardDeviations.size(); ++k) {
    file.Rows.push_back({static_cast<double>(k + 1), forecast.StandardDeviations[k]});
  }
  return file;
}

}  // namespace krv
