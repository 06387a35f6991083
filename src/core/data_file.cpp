/*
 * Reads and writes the plain data format: a title line, then one number per line. Parsing from
 * memory and loading from disk run through one DataFileParser, which keeps its state between
 * blocks, so a line may be split across two of them. The first fault stops the input, and Finish
 * turns it into the error or hands over the filled slot. Saving formats the complete text in
 * memory before WriteFileAtomically receives it.
 */
#include "core/data_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>

#include "core/number_format.h"
#include "core/text_file.h"

namespace krv {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfInput = 26;
constexpr int kLineBufferSize = 100;

constexpr std::array<bool, 256> AllowedValueBytes() {
  std::array<bool, 256> allowed{};
  for (char c = '0'; c <= '9'; ++c) allowed[static_cast<unsigned char>(c)] = true;
  // A comma is not in the set, so "1,5" is refused as a bad symbol instead of being read as 1.
  for (char c : {'.', '-', 'E', 'e', ' ', '\t', '\n'}) allowed[static_cast<unsigned char>(c)] = true;
  return allowed;
}
constexpr std::array<bool, 256> kAllowed = AllowedValueBytes();

// Byte-at-a-time reader of the input format; Feed returns false once the input has ended,
// successfully or with a fault.
class DataFileParser {
 public:
  DataFileParser() { slot_.Values.reserve(1024); }

  // Feeds a block of raw bytes; false when no further input is wanted.
  bool Feed(std::string_view bytes) {
    for (char byte : bytes) {
      // Carriage returns are dropped everywhere, the title included, so CR LF and LF files parse
      // alike.
      if (byte == kCarriageReturn) continue;
      if (byte == kEndOfInput) {
        ended_ = true;
        return false;
      }
      if (!FeedByte(byte)) return false;
    }
    return true;
  }

  // Ends the input and hands over the result; called once.
  Result<TDataSlot> Finish() {
    // A fault found earlier keeps its message; the count is judged only when the input had no
    // other fault.
    if (!fault_ && slot_.Count < MinValues) fault_ = load_messages::kTooShort;
    if (fault_) return Error{std::string(*fault_)};
    return std::move(slot_);
  }

 private:
  bool FeedByte(char byte) {
    if (fault_ || ended_) return false;
    if (inTitle_) {
      if (byte == kLineFeed)
        inTitle_ = false;
      else if (slot_.Title.size() < static_cast<std::size_t>(MaxTitleLength))
        slot_.Title += byte;
      return true;
    }
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    if (!kAllowed[static_cast<unsigned char>(byte)]) return Fail(load_messages::kBadSymbol);
    line_[lineLength_++] = byte;
    // Tested before the line feed is looked at, so the line feed counts too: 98 characters and a
    // line feed pass, 99 and a line feed are refused.
    if (lineLength_ == kLineBufferSize) return Fail(load_messages::kLineTooLong);
    if (byte != kLineFeed) return true;

    const int textLength = lineLength_ - 1;
    lineLength_ = 0;
    if (textLength > 0) {
      const double value = ReadNumber(std::string_view(line_.data(), textLength));
      // Stored before the range checks; a refused value does no harm, because Finish then returns
      // the error and not the slot.
      slot_.Values.push_back(value);
      ++slot_.Count;
      if (value > 1e15) return Fail(load_messages::kTooLarge);
      // Text without a number, such as a line of blanks, reads as 0 and is refused here as well.
      if (value == 0) return Fail(load_messages::kZero);
      if (value < 0) return Fail(load_messages::kNegative);
    }
    // Reaching MaxValues is already a fault, so a loaded slot holds at most MaxValues - 1 values.
    if (slot_.Count == MaxValues) return Fail(load_messages::kTooLong);
    return true;
  }

  bool Fail(std::string_view message) {
    fault_ = message;
    return false;
  }

  TDataSlot slot_;
  std::array<char, kLineBufferSize> line_{};
  int lineLength_ = 0;
  bool inTitle_ = true;
  bool ended_ = false;
  // A view, not a copy: the message must outlive the parser.
  std::optional<std::string_view> fault_;
};

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

Result<TDataSlot> ParseDataFile(std::string_view bytes) {
  DataFileParser parser;
  parser.Feed(bytes);
  return parser.Finish();
}

Result<TDataSlot> LoadDataFile(const std::string& fileName) {
  DataFileParser parser;
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName.c_str(), "rb"));
  if (file) {
    std::array<char, 1 << 16> block;
    for (;;) {
      const std::size_t n = std::fread(block.data(), 1, block.size(), file.get());
      if (n == 0 || !parser.Feed(std::string_view(block.data(), n))) break;
    }
  }
  Result<TDataSlot> result = parser.Finish();
  if (!result) return result;
  TDataSlot slot = std::move(result).value();
  slot.FileName = fileName;
  return slot;
}

std::string FormatDataFile(std::string_view title, std::span<const double> values) {
  // The title ends at the first byte that would break its line or end the input when read back.
  // find_first_of gives npos, the largest size, when there is none, so the minimum then falls to
  // the other two limits.
  const std::size_t titleEnd = std::min<std::size_t>(
      {title.find_first_of(std::string_view("\n\r\x1A", 3)), title.size(), MaxTitleLength});
  std::string text(title.substr(0, titleEnd));
  // Twelve bytes a value is only an estimate that saves reallocations; longer numbers still fit.
  text.reserve(titleEnd + 2 + values.size() * 12);
  text += "\r\n";
  for (double value : values) {
    text += FormatGeneral(value);
    text += "\r\n";
  }
  return text;
}

Status SaveDataFile(const std::string& fileName, std::string_view title,
                    std::span<const double> values) {
  return WriteFileAtomically(fileName, FormatDataFile(title, values));
}

}  // namespace krv
