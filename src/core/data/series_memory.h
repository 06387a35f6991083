#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/result.h"

namespace krv {

// A series holds as many values as memory allows. Every array whose length follows a series'
// length (the values of a data set, the arrays of a simulation) is sized through ReserveSeries,
// which refuses a length the memory cannot hold with a message naming it, instead of letting
// the allocation fail somewhere else.

// The most bytes one such array may take. No limit (SIZE_MAX) at start; a test sets a small one
// to see the refusal without filling the memory. Not for use while another thread sizes arrays.
void SetSeriesMemoryLimit(std::size_t bytes);
std::size_t SeriesMemoryLimit();

// "Not enough memory for a series of 200 000 values (1.5 MiB)": the length with spaced
// thousands, the memory in MiB to one decimal.
std::string SeriesMemoryMessage(std::int64_t count, double bytes);

// Makes room for `count` elements in `values` (std::vector::reserve); an error with
// SeriesMemoryMessage(count, count * sizeof(T)) when that is more than SeriesMemoryLimit() or
// the system refuses the memory. `values` is unchanged on an error.
template <class T>
Status ReserveSeries(std::vector<T>& values, std::size_t count) {
  const double bytes = static_cast<double>(count) * sizeof(T);
  if (count > values.max_size() || bytes > static_cast<double>(SeriesMemoryLimit()))
    return Error{SeriesMemoryMessage(static_cast<std::int64_t>(count), bytes)};
  try {
    values.reserve(count);
  } catch (const std::bad_alloc&) {
    return Error{SeriesMemoryMessage(static_cast<std::int64_t>(count), bytes)};
  } catch (const std::length_error&) {
    return Error{SeriesMemoryMessage(static_cast<std::int64_t>(count), bytes)};
  }
  return Success();
}

// Appends `value` to `values`, which grows by half when it is full (to the exact size when
// memory refuses half); false, with `values` unchanged, when memory refuses even that.
template <class T>
bool AppendToSeries(std::vector<T>& values, const T& value) {
  if (values.size() == values.capacity()) {
    const std::size_t size = values.size();
    if (!ReserveSeries(values, size + std::max<std::size_t>(size / 2, 1024)) &&
        !ReserveSeries(values, size + 1))
      return false;
  }
  values.push_back(value);
  return true;
}

// Resizes `values` to `count` elements under the rules of ReserveSeries.
template <class T>
Status ResizeSeries(std::vector<T>& values, std::size_t count) {
  if (Status room = ReserveSeries(values, count); !room) return room;
  values.resize(count);
  return Success();
}

}  // namespace krv
