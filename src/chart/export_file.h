#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace krv {

// The numbers behind a chart as its "Save chart to file" writes them: a fixed file name, one
// header line naming the columns, then one line per exported point. Rows may differ in length.
struct ExportFile {
  std::string Name;                       // e.g. "variogram.prn"
  std::string Header;                     // written as it is
  std::vector<std::vector<double>> Rows;  // each value in the general number format
};

// The file's text: the header, then each row's values joined by two blanks, every line ended by
// CR LF.
std::string RenderExport(const ExportFile& file);

// Writes RenderExport(file) atomically as `directory`/Name (an empty directory means the current
// one), replacing an earlier file of that name.
Status WriteExport(const std::string& directory, const ExportFile& file);

}  // namespace krv
