/*
 * Pairs each count with the SectionLabel that the chart's x axis also uses, so saved values and
 * labels agree; the last boundary has a row too.
 */
#include "chart/frequency_distribution_export.h"

#include "chart/frequency_distribution_axis.h"

namespace krv {

ExportFile BuildFrequencyDistributionExport(const FrequencyDistribution& histogram) {
  ExportFile file{"frequency_distribution.prn", "value  number_of_observations", {}};
  file.Rows.reserve(histogram.Counts.size());
  for (std::size_t j = 0; j < histogram.Counts.size(); ++j)
    file.Rows.push_back({SectionLabel(histogram, static_cast<double>(j)),
                         static_cast<double>(histogram.Counts[j])});
  return file;
}

}  // namespace krv
