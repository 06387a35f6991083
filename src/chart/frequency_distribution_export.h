#pragma once

#include "chart/export_file.h"
#include "core/analysis/frequency_distribution.h"

namespace krv {

// "frequency_distribution.prn": the header "value  number_of_observations", then for each section
// j = 0 .. Sections its lower boundary as the x labels show it (SectionLabel at j) and Counts[j].
ExportFile BuildFrequencyDistributionExport(const FrequencyDistribution& histogram);

}  // namespace krv
