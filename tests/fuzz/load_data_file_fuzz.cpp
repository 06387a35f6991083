// Feeds arbitrary bytes to the data file reader. Besides crashes, hangs and out-of-bounds reads
// (caught by the sanitizers) it checks what a caller relies on: a refused input comes with one of
// the loader's messages; an accepted one holds 20 to 49 999 values in (0, 1e15] and a title of at
// most 99 characters; reading the same bytes from a file gives the same result.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/data_file.h"
#include "core/number_format.h"

namespace {

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
  }
}

bool IsLoaderMessage(const std::string& message) {
  using namespace krv::load_messages;
  for (std::string_view known :
       {kTooShort, kBadSymbol, kLineTooLong, kTooLarge, kZero, kNegative, kTooLong})
    if (message == known) return true;
  return false;
}

const std::string& TempPath() {
  static const std::string path =
      "/tmp/korvane-fuzz-" + std::to_string(::getpid()) + ".txt";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const krv::Result<krv::TDataSlot> parsed = krv::ParseDataFile(bytes);
  if (parsed) {
    const krv::TDataSlot& slot = *parsed;
    Check(slot.Count >= krv::MinValues && slot.Count < krv::MaxValues, "count in range");
    Check(slot.Values.size() == static_cast<std::size_t>(slot.Count), "one value per count");
    for (double value : slot.Values) Check(value > 0 && value <= 1e15, "value in (0, 1e15]");
    Check(slot.Title.size() <= static_cast<std::size_t>(krv::MaxTitleLength), "title length");
  } else {
    Check(IsLoaderMessage(parsed.error()), "a loader message");
  }

  // The same bytes read from a file.
  if (std::FILE* file = std::fopen(TempPath().c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const krv::Result<krv::TDataSlot> loaded = krv::LoadDataFile(TempPath());
    Check(loaded.ok() == parsed.ok(), "file and bytes agree on success");
    if (loaded) {
      Check(loaded->Title == parsed->Title, "same title");
      Check(loaded->Values == parsed->Values, "same values");
    } else {
      Check(loaded.error() == parsed.error(), "same message");
    }
    std::remove(TempPath().c_str());
  }

  // The number reader on any text, and the writer's output read back.
  const double number = krv::ReadNumber(bytes.substr(0, 200));
  if (std::isfinite(number)) {
    const std::string text = krv::FormatGeneral(number);
    Check(krv::FormatGeneral(krv::ReadNumber(text)) == text, "formatted number reads back");
  }
  return 0;
}
