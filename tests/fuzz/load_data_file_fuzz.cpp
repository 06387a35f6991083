// Feeds arbitrary bytes to the data file reader. Besides crashes, hangs and out-of-bounds reads
// (caught by the sanitizers) it checks what a caller relies on: a refused input comes with one of
// the loader's messages; an accepted one holds at least 20 values in (0, 1e15] and a title of at
// most 99 characters; a plain byte-by-byte reading of the rules and reading the same bytes from
// a file give the same result; numbers read as the C library reads them.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/data/data_file.h"
#include "core/data/data_file_kind.h"
#include "core/number_format.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

// One of the loader's messages: those of the whole input bare, those of a line with " (line N)".
bool IsLoaderMessage(const std::string& message) {
  using namespace krv::load_messages;
  for (std::string_view known : {kTooShort, kTitleTooLong})
    if (message == known) return true;
  for (std::string_view known : {kBadSymbol, kLineTooLong, kTooLarge, kZero, kNegative}) {
    if (!message.starts_with(std::string(known) + " (line ") || !message.ends_with(")")) continue;
    const std::string number =
        message.substr(known.size() + 7, message.size() - known.size() - 8);
    if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos)
      return true;
  }
  return false;
}

// The loader's rules taken one byte at a time, as plainly as they can be written, to check the
// loader's faster line handling against.
krv::Result<krv::DataSet> ReferenceParse(std::string_view bytes) {
  using namespace krv::load_messages;
  krv::DataSet dataSet;
  int lineNumber = 2;  // the line being read, the title being line 1
  const auto at = [&](std::string_view message) {
    return krv::Error{std::string(message) + " (line " + std::to_string(lineNumber) + ")"};
  };
  std::size_t i = 0;
  // Every line end (LF, CR, or CR LF as one) written as LF.
  std::string input;
  for (std::size_t k = 0; k < bytes.size() && bytes[k] != 26; ++k) {
    if (bytes[k] != '\r') {
      input += bytes[k];
      continue;
    }
    input += '\n';
    if (k + 1 < bytes.size() && bytes[k + 1] == '\n') ++k;
  }
  for (; i < input.size() && input[i] != '\n'; ++i) {
    if (i == static_cast<std::size_t>(krv::MaxTitleLineBytes))
      return krv::Error{std::string(kTitleTooLong)};
    if (dataSet.Title.size() < 99) dataSet.Title += input[i];
  }
  if (i == input.size()) return krv::Error{std::string(kTooShort)};
  std::string line;
  for (++i; i < input.size(); ++i) {
    const char byte = input[i];
    if (std::string_view("0123456789.-Ee \t\n").find(byte) == std::string_view::npos)
      return at(kBadSymbol);
    line += byte;
    if (line.size() == 100) return at(kLineTooLong);
    if (byte != '\n') continue;
    line.pop_back();
    if (!line.empty()) {
      const double value = krv::ReadNumber(line);
      dataSet.Values.push_back(value);
      ++dataSet.Count;
      if (value > 1e15) return at(kTooLarge);
      if (value == 0) return at(kZero);
      if (value < 0) return at(kNegative);
    }
    line.clear();
    ++lineNumber;
  }
  if (dataSet.Count < krv::MinValues) return krv::Error{std::string(kTooShort)};
  return dataSet;
}

const std::string& TempPath() {
  static const std::string path =
      "/tmp/korvane-fuzz-" + std::to_string(::getpid()) + ".txt";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const krv::Result<krv::DataSet> parsed = krv::ParseDataFile(bytes);
  if (parsed) {
    const krv::DataSet& dataSet = *parsed;
    Check(dataSet.Count >= krv::MinValues, "count in range");
    Check(dataSet.Values.size() == static_cast<std::size_t>(dataSet.Count), "one value per count");
    for (double value : dataSet.Values) Check(value > 0 && value <= 1e15, "value in (0, 1e15]");
    Check(dataSet.Title.size() <= static_cast<std::size_t>(krv::MaxTitleLength), "title length");
  } else {
    Check(IsLoaderMessage(parsed.error()), "a loader message");
  }

  const krv::Result<krv::DataSet> reference = ReferenceParse(bytes);
  Check(reference.ok() == parsed.ok(), "reference and loader agree on success");
  if (reference) {
    Check(reference->Title == parsed->Title, "reference title");
    Check(reference->Values == parsed->Values, "reference values");
  } else {
    Check(reference.error() == parsed.error(), "reference message");
  }

  // The same bytes read from a file. A file that starts with a UTF-16 byte-order mark, or whose
  // first lines are a table under a header, is read as a delimited file whatever its name (the
  // delimited reader's fuzzer covers it), so only the others must read as their bytes do.
  const bool delimited =
      krv::IsDelimitedDataFile(TempPath(), bytes.substr(0, krv::kFileKindBytes));
  std::FILE* file = delimited ? nullptr : std::fopen(TempPath().c_str(), "wb");
  if (file) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const krv::Result<krv::DataSet> loaded = krv::LoadDataFile(TempPath());
    Check(loaded.ok() == parsed.ok(), "file and bytes agree on success");
    if (loaded) {
      Check(loaded->Title == parsed->Title, "same title");
      Check(loaded->Values == parsed->Values, "same values");
    } else {
      Check(loaded.error() == parsed.error(), "same message");
    }
    std::remove(TempPath().c_str());
  }

  // The number reader on any text against the C library's reader, which it stands in for, where
  // the two are meant to agree: text of the bytes a value line may hold (and a plus sign). Then
  // the writer's output read back.
  const std::string_view prefix = bytes.substr(0, 200);
  const double number = krv::ReadNumber(prefix);
  if (prefix.find_first_not_of(std::string_view("0123456789.-+Ee \t")) == std::string_view::npos) {
    const std::string text(prefix);
    Check(std::strtod(text.c_str(), nullptr) == number, "ReadNumber reads as strtod");
  }
  if (std::isfinite(number)) {
    const std::string text = krv::FormatGeneral(number);
    Check(krv::FormatGeneral(krv::ReadNumber(text)) == text, "formatted number reads back");
  }
  return 0;
}
