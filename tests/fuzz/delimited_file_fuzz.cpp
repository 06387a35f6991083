// Feeds arbitrary bytes to the delimited file reader. Besides crashes, hangs and out-of-bounds
// reads (caught by the sanitizers) it checks what a caller relies on: an accepted file holds at least
// 20 values in (0, 1e15], one date per value in time order when it has dates, and a title of at
// most 99 bytes that starts with the file's name; a refused one comes with a message; the preview
// agrees with the load about the default column; CR LF and lone CR line ends read as LF; ASCII
// text read from UTF-16 with a byte-order mark reads as itself; and reading the same bytes from a
// file gives the same result. The first bytes also go to the field readers: a
// number read with a decimal point and no separator is ReadNumber's number.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/ascii_text.h"
#include "core/data/delimited_fields.h"
#include "core/data/delimited_file.h"
#include "core/number_format.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

const std::string& TempPath() {
  static const std::string path = "/tmp/korvane-fuzz-" + std::to_string(::getpid()) + ".csv";
  return path;
}

bool SameResult(const krv::Result<krv::DataSet>& a, const krv::Result<krv::DataSet>& b) {
  if (a.ok() != b.ok()) return false;
  if (!a.ok()) return a.error() == b.error();
  return a->Values == b->Values && a->Dates == b->Dates && a->SkippedRows == b->SkippedRows &&
         a->Reversed == b->Reversed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const krv::Result<krv::DataSet> parsed = krv::ParseDelimitedFile(bytes, "fuzz.csv", "");
  if (parsed) {
    const krv::DataSet& dataSet = *parsed;
    Check(dataSet.Count >= krv::MinValues, "count in range");
    Check(dataSet.Values.size() == static_cast<std::size_t>(dataSet.Count), "one value per count");
    for (double value : dataSet.Values) Check(value > 0 && value <= 1e15, "value in (0, 1e15]");
    Check(dataSet.Dates.empty() || dataSet.Dates.size() == dataSet.Values.size(), "one date per value");
    Check(std::is_sorted(dataSet.Dates.begin(), dataSet.Dates.end()), "dates in time order");
    Check(dataSet.Title.size() <= static_cast<std::size_t>(krv::MaxTitleLength), "title length");
    Check(dataSet.Title.rfind("fuzz.csv: ", 0) == 0, "title starts with the file's name");
    Check(dataSet.SkippedRows >= 0, "skipped rows counted");
  } else {
    Check(!parsed.error().empty(), "a message");
  }

  const krv::Result<krv::DelimitedPreview> preview = krv::PreviewDelimitedFile(bytes, 5);
  if (parsed) {
    Check(preview.ok(), "a loadable file has a preview");
    Check(preview->DefaultColumn >= 0 &&
              preview->DefaultColumn < static_cast<int>(preview->ColumnNames.size()),
          "default column exists");
    Check(preview->Rows.size() <= 5, "at most the rows asked for");
    // Loading the default column by its position gives the same data set.
    const krv::Result<krv::DataSet> byPosition =
        krv::ParseDelimitedFile(bytes, "fuzz.csv", std::to_string(preview->DefaultColumn + 1));
    Check(SameResult(parsed, byPosition), "default column by position");
  }

  // LF line ends made CR LF read the same, for input that holds no carriage return. A UTF-16
  // byte-order mark makes every character two bytes, so one byte more would shift the rest.
  const bool utf16 = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
  if (!utf16 && bytes.find('\r') == std::string_view::npos) {
    std::string crlf;
    for (char c : bytes) {
      if (c == '\n') crlf += '\r';
      crlf += c;
    }
    Check(SameResult(parsed, krv::ParseDelimitedFile(crlf, "fuzz.csv", "")), "CR LF as LF");
    std::string cr(bytes);
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    Check(SameResult(parsed, krv::ParseDelimitedFile(cr, "fuzz.csv", "")), "lone CR as LF");
  }

  // ASCII text in UTF-16, little and big endian, with a byte-order mark.
  if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; })) {
    std::string little = "\xFF\xFE";
    std::string big = "\xFE\xFF";
    for (char c : bytes) {
      little += {c, '\0'};
      big += {'\0', c};
    }
    Check(SameResult(parsed, krv::ParseDelimitedFile(little, "fuzz.csv", "")), "UTF-16LE");
    Check(SameResult(parsed, krv::ParseDelimitedFile(big, "fuzz.csv", "")), "UTF-16BE");
  }

  // The same bytes read from a file named as a delimited one.
  if (std::FILE* file = std::fopen(TempPath().c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    Check(SameResult(parsed, krv::LoadDataFile(TempPath())), "file and bytes agree");
    std::remove(TempPath().c_str());
  }

  // A plain number (no currency, percent sign or grouping) reads as ReadNumber reads it.
  const std::string_view text = bytes.substr(0, 64);
  const std::optional<double> value = krv::ReadValue(text, '.');
  const std::string_view number = krv::TrimBlanks(text);
  if (value && number.find_first_not_of("0123456789+-.eE") == std::string_view::npos) {
    Check(*value == krv::ReadNumber(text), "ReadValue reads as ReadNumber");
  }
  return 0;
}
