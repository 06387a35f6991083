/*
 * Tells a delimited file from one of the input format, trying the name and the byte-order mark
 * before it parses any content.
 */
#include "core/data/data_file_kind.h"

#include "core/data/data_file.h"
#include "core/data/delimited_file.h"

namespace krv {

namespace {

// Whether the lines of `start` (up to its last line feed) break a rule of the input format.
bool BreaksInputFormat(std::string_view start) {
  const std::size_t lastLineFeed = start.rfind('\n');
  if (lastLineFeed == std::string_view::npos) return false;
  // The text after the last line feed may be a line cut in two, so it is left out: "1\n2\n3" is
  // parsed as "1\n2\n".
  const Result<DataSet> parsed = ParseDataFile(start.substr(0, lastLineFeed + 1));
  // Too few values breaks no rule here, since `start` may be only the beginning of a longer file.
  return !parsed && parsed.error() != load_messages::kTooShort;
}

bool IsTableWithHeader(std::string_view start) {
  constexpr int kRowsLookedAt = 3;
  const Result<DelimitedPreview> preview = PreviewDelimitedFile(start, kRowsLookedAt);
  if (!preview || !preview->HasHeader || preview->ColumnNames.size() < 2) return false;
  if (preview->Rows.size() < 2) return false;
  for (const auto& row : preview->Rows)
    if (row.size() != preview->ColumnNames.size()) return false;
  return true;
}

}  // namespace

bool IsDelimitedDataFile(std::string_view fileName, std::string_view start) {
  if (HasDelimitedFileName(fileName)) return true;
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) return true;
  return BreaksInputFormat(start) && IsTableWithHeader(start);
}

}  // namespace krv
