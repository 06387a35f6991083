/*
 * Collects a file's first non-empty lines through the caller's LineReader, which is left just past
 * the last line taken so that reading can go on from there, and re-encodes text for display.
 */
#include "core/data/delimited_lines.h"

#include "core/data/delimited_file.h"

namespace krv::delimited {

std::string LineTooLong(std::int64_t line) {
  return "Line longer than " + std::to_string(kMaxLineBytes) + " bytes... (line " +
         std::to_string(line) + ")";
}

Status ReadHead(LineReader& reader, std::vector<HeadLine>& head, bool& ended) {
  std::size_t bytes = 0;
  int lines = 0;
  ended = false;
  std::string_view line;
  // Both limits are tested before a line is read, so the last line may carry the total past
  // kLookAheadBytes; stopping at a limit leaves `ended` false.
  while (lines < kLookAheadLines && bytes < kLookAheadBytes) {
    const LineReader::Step step = reader.Next(line);
    if (step == LineReader::Step::kEnd) {
      ended = true;
      break;
    }
    if (step == LineReader::Step::kReadError) return Error{reader.readError()};
    if (step == LineReader::Step::kTooLong) return Error{LineTooLong(reader.number())};
    // Empty lines use up neither limit, but the reader has numbered them, so HeadLine numbers
    // still match the file.
    if (line.empty()) continue;
    // Copied because `line` points into the reader's buffer, which a later Next may shift or
    // reallocate.
    head.push_back({std::string(line), reader.number()});
    bytes += line.size() + 1;
    ++lines;
  }
  return Success();
}

std::string ShownText(std::string_view text) {
  bool valid = true;
  for (std::size_t i = 0; i < text.size() && valid;) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // Length 0 marks a byte that cannot start a character; one bad sequence sends the whole text
    // to Latin-1.
    if (length == 0 || i + length > text.size()) {
      valid = false;
      break;
    }
    for (int k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) valid = false;
    i += static_cast<std::size_t>(length);
  }
  if (valid) return std::string(text);
  std::string shown;
  for (char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      shown += byte;
    } else {
      // Latin-1 0xE9 becomes 0xC3 0xA9.
      shown += static_cast<char>(0xC0 | c >> 6);
      shown += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return shown;
}

}  // namespace krv::delimited
