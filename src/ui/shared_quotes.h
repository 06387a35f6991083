#pragma once

#include <memory>
#include <span>
#include <vector>

namespace krv {

// A data set's quotes as the main window holds them and every window opened on them reads them:
// one copy in memory, read-only, kept alive by whoever still holds it. A window keeps its
// SharedQuotes, so loading another file into the main window later leaves an open window's data
// as it was (the main window replaces its pointer, never the values behind it).
class SharedQuotes {
 public:
  SharedQuotes() = default;
  // Shares `quotes` (none is the empty series).
  SharedQuotes(std::shared_ptr<const std::vector<double>> quotes) : quotes_(std::move(quotes)) {}
  // Quotes held elsewhere, copied once into a series of their own.
  SharedQuotes(std::span<const double> quotes)
      : quotes_(std::make_shared<const std::vector<double>>(quotes.begin(), quotes.end())) {}
  SharedQuotes(const std::vector<double>& quotes) : SharedQuotes(std::span<const double>(quotes)) {}

  std::span<const double> Values() const {
    return quotes_ ? std::span<const double>(*quotes_) : std::span<const double>();
  }
  std::size_t size() const { return Values().size(); }
  bool empty() const { return Values().empty(); }
  // The shared series itself, for a caller that hands it on or checks what it shares.
  const std::shared_ptr<const std::vector<double>>& Pointer() const { return quotes_; }

 private:
  std::shared_ptr<const std::vector<double>> quotes_;
};

}  // namespace krv
