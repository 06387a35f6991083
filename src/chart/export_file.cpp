/*
 * Turns an ExportFile into text in memory and hands it over in one piece for an atomic write.
 */
#include "chart/export_file.h"

#include "core/number_format.h"
#include "core/data/text_file.h"

namespace krv {

std::string RenderExport(const ExportFile& file) {
  std::string text = file.Header + "\r\n";
  for (const std::vector<double>& row : file.Rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += "  ";
      text += FormatGeneral(row[i]);
    }
    text += "\r\n";
  }
  return text;
}

Status WriteExport(const std::string& directory, const ExportFile& file) {
  std::string path = file.Name;
  // A slash is added only if missing, so "out" and "out/" lead to the same path.
  if (!directory.empty()) path = directory + (directory.back() == '/' ? "" : "/") + file.Name;
  return WriteFileAtomically(path, RenderExport(file));
}

}  // namespace krv
