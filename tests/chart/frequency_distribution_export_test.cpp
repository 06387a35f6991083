/*
 * Runs small series through the histogram computation and checks the resulting export, either as
 * rendered text or as the shape of its rows.
 */
#include "chart/frequency_distribution_export.h"

#include <gtest/gtest.h>

#include <cmath>

namespace krv {
namespace {

TEST(FrequencyDistributionExport, WritesLowerBoundariesAndCountsPerSection) {
  // Width 0.125, label precision 1000: every boundary is exact.
  const FrequencyDistribution histogram =
      ComputeFrequencyDistribution(std::vector<double>{-0.5, -0.4, 0, 0.1, 0.5}, 8).value();
  const ExportFile file = BuildFrequencyDistributionExport(histogram);
  EXPECT_EQ(file.Name, "frequency_distribution.prn");
  // Eight sections give nine rows, as the maximum has one of its own: (0.5 + 0.5) / 0.125 = 8. The
  // value -0.4 lies 0.1 / 0.125 = 0.8 sections up, so it counts in row 0 with the minimum.
  EXPECT_EQ(RenderExport(file),
            "value  number_of_observations\r\n"
            "-0.5  2\r\n-0.375  0\r\n-0.25  0\r\n-0.125  0\r\n0  2\r\n"
            "0.125  0\r\n0.25  0\r\n0.375  0\r\n0.5  1\r\n");
}

TEST(FrequencyDistributionExport, HasOneLinePerSectionAfterTheHeader) {
  std::vector<double> series;
  for (int i = 0; i < 400; ++i) series.push_back(0.03 * std::sin(i * 0.37) - 0.001 * (i % 7));
  for (int sections : {5, 13, 175}) {
    const ExportFile file =
        BuildFrequencyDistributionExport(ComputeFrequencyDistribution(series, sections).value());
    // The extra row is the one that starts at the series maximum.
    EXPECT_EQ(file.Rows.size(), static_cast<std::size_t>(sections) + 1);
    for (const std::vector<double>& row : file.Rows) EXPECT_EQ(row.size(), 2u);
  }
}

TEST(FrequencyDistributionExport, ConstantSeriesWritesFiniteBoundaries) {
  const FrequencyDistribution histogram =
      ComputeFrequencyDistribution(std::vector<double>(19, 0.0), 5).value();
  // With zero spread the width is 0, so all six boundaries repeat the value and the first row
  // takes all 19 observations.
  EXPECT_EQ(RenderExport(BuildFrequencyDistributionExport(histogram)),
            "value  number_of_observations\r\n0  19\r\n0  0\r\n0  0\r\n0  0\r\n0  0\r\n0  0\r\n");
}

}  // namespace
}  // namespace krv
