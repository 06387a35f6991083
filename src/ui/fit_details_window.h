#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "chart/fitted_volatility_chart_data.h"
#include "core/data/calendar_date.h"
#include "core/models/inference/conditional_volatility.h"
#include "core/models/inference/fit_details.h"
#include "core/models/estimation/garch_estimator.h"
#include "core/models/inference/volatility_forecast.h"
#include "ui/chart_window.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace krv {

// The fit details window ("Fit details") of one fitted ARCH / GARCH / GJR model: a table of its
// parameters by name (c0 .. cp, b1 .. bp, gamma1 .. gammap, mu, nu) with their standard errors,
// robust standard errors, t-statistics and p-values, the tests of its standardised residuals,
// and a chart of the absolute returns with the fitted conditional standard deviation over the
// sample followed by its forecast and the Value-at-Risk at 1 % and 5 % (as losses). The model
// line names options other than the defaults. Standard errors
// exist only for a refined fit (the grid's best point is no maximum of the likelihood); for any
// other fit the window says so and leaves their columns empty. Every column of the tables is as
// wide as its numbers; copies of a table start with its header row. The caption names the model
// and the data set ("Fit details — GARCH(1,1), DAX"). "Save chart to file" writes
// "volatility_fit.prn" and "volatility_forecast.prn" and says where. Esc closes the window.
class FitDetailsWindow : public ChartWindow {
  Q_OBJECT

 public:
  FitDetailsWindow();

  // The title of the data set the fits belong to and the dates of its quotes (none when it has
  // no dates), for the caption and the chart's x labels of the fits shown after this call.
  void SetSource(const QString& title, std::vector<CalendarDate> dates);

  // Shows model `family`, `order` fitted as `fit` to `quotes` (copied), with a forecast of
  // DefaultForecastHorizon steps.
  void ShowFit(std::span<const double> quotes, ModelFamily family, int order, const ModelFit& fit);

 private:
  void ShowCoefficients();
  void ShowDiagnostics();
  void SaveChartToFile();

  QLabel* modelLabel_ = nullptr;              // the model's name and ln L
  QTableWidget* coefficientTable_ = nullptr;  // coefficient, estimate, standard errors, t, p
  QLabel* noteLabel_ = nullptr;               // why standard errors are missing, if they are
  QTableWidget* diagnosticsTable_ = nullptr;  // test, statistic, p
  QPushButton* exportButton_ = nullptr;       // "Save chart to file"
  QPushButton* closeButton_ = nullptr;        // "Close"

  QString sourceTitle_;
  std::vector<CalendarDate> dates_;
  std::vector<double> quotes_;
  ModelFamily family_ = ModelFamily::ARCH;
  int order_ = 1;
  ModelFit fit_;
  FitDetails details_;  // the one core step from the fit to its inference, volatility and tests
  // The fitted volatility and its forecast; none when the fit has no admissible coefficients.
  std::optional<ConditionalVolatility> fitted_;
  VolatilityForecast forecast_;
  FittedVolatilityChart chart_;
  std::string message_;  // drawn in place of the chart when set
};

}  // namespace krv
