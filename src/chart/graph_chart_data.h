#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "chart/graph_painter.h"

namespace krv {

// The graph of a data set's quotes as the main window opens it: the title, x caption "n", an empty
// y caption, one series of the quotes, x step 1 from 0, grid requests -10 and -10, no logarithms;
// the quotes' dates, when the data set has them, label the x axis, with their times of day
// (seconds after midnight) when given.
GraphChart BuildQuotesGraph(const std::string& title, std::span<const double> quotes,
                            std::span<const CalendarDate> dates = {},
                            std::span<const std::int32_t> times = {});

// The graph of a data set's returns: the title "Returns of " + title and one series of as many
// points as quotes, LogReturnSeries: 0, then the natural logarithm of each quote over the one
// before; each return has its quote's date and time.
GraphChart BuildReturnsGraph(const std::string& title, std::span<const double> quotes,
                             std::span<const CalendarDate> dates = {},
                             std::span<const std::int32_t> times = {});

}  // namespace krv
