#pragma once

// The text of a delimited file as lines: its bytes decoded to UTF-8 and read line by line, block
// by block, and the look-ahead lines its layout is found in.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/data_file.h"
#include "core/result.h"

namespace krv::delimited {

inline constexpr int kMaxLineBytes = 4096;           // the longest line a file may hold
inline constexpr std::size_t kBlockBytes = 1 << 16;  // the bytes read at a time

// The text of a file whose bytes `raw` delivers, as UTF-8: a UTF-8 byte-order mark is dropped,
// UTF-16 (LE or BE, told by its byte-order mark) converted; other bytes pass as they are.
class DecodedSource {
 public:
  explicit DecodedSource(const ByteSource& raw) : raw_(raw) {}

  Result<std::size_t> Read(std::span<char> buffer) {
    if (!started_) {
      started_ = true;
      if (const Status begun = Begin(); !begun) return Error{begun.error()};
    }
    if (encoding_ == Encoding::kUtf8) {
      if (pendingOffset_ < pending_.size()) return TakePending(buffer);
      return raw_(buffer);
    }
    while (pendingOffset_ == pending_.size() && !ended_) {
      pending_.clear();
      pendingOffset_ = 0;
      std::string block(kBlockBytes, '\0');
      const Result<std::size_t> n = raw_(std::span<char>(block.data(), block.size()));
      if (!n) return Error{n.error()};
      if (*n == 0) {
        ended_ = true;
        if (oddByte_ || highSurrogate_) Append(0xFFFD);
      }
      block.resize(*n);
      Convert(block);
    }
    return TakePending(buffer);
  }

 private:
  enum class Encoding { kUtf8, kUtf16Le, kUtf16Be };

  // Reads the first bytes and tells the encoding by the byte-order mark.
  Status Begin() {
    std::string start(3, '\0');
    const Result<std::size_t> filled = FillFromSource(raw_, start);
    if (!filled) return Error{filled.error()};
    start.resize(*filled);
    if (start.rfind("\xEF\xBB\xBF", 0) == 0) {
      start.erase(0, 3);
    } else if (start.rfind("\xFF\xFE", 0) == 0 || start.rfind("\xFE\xFF", 0) == 0) {
      encoding_ = start[0] == '\xFF' ? Encoding::kUtf16Le : Encoding::kUtf16Be;
      start.erase(0, 2);
      pending_.clear();
      Convert(start);
      return Success();
    }
    pending_ = std::move(start);
    return Success();
  }

  std::size_t TakePending(std::span<char> buffer) {
    const std::size_t n = std::min(buffer.size(), pending_.size() - pendingOffset_);
    std::copy_n(pending_.data() + pendingOffset_, n, buffer.data());
    pendingOffset_ += n;
    return n;
  }

  void Convert(std::string_view bytes) {
    std::size_t i = 0;
    if (oddByte_ && !bytes.empty()) {
      TakeUnit(*oddByte_, bytes[0]);
      oddByte_.reset();
      i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) TakeUnit(bytes[i], bytes[i + 1]);
    if (i < bytes.size()) oddByte_ = bytes[i];
  }

  void TakeUnit(char a, char b) {
    const unsigned lo = static_cast<unsigned char>(encoding_ == Encoding::kUtf16Le ? a : b);
    const unsigned hi = static_cast<unsigned char>(encoding_ == Encoding::kUtf16Le ? b : a);
    const unsigned unit = hi << 8 | lo;
    if (highSurrogate_) {
      const unsigned high = highSurrogate_;
      highSurrogate_ = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        Append(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        return;
      }
      Append(0xFFFD);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      highSurrogate_ = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      Append(0xFFFD);
    } else {
      Append(unit);
    }
  }

  void Append(unsigned code) {
    if (code < 0x80) {
      pending_ += static_cast<char>(code);
    } else if (code < 0x800) {
      pending_ += static_cast<char>(0xC0 | code >> 6);
      pending_ += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      pending_ += static_cast<char>(0xE0 | code >> 12);
      pending_ += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      pending_ += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      pending_ += static_cast<char>(0xF0 | code >> 18);
      pending_ += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      pending_ += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      pending_ += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  const ByteSource& raw_;
  Encoding encoding_ = Encoding::kUtf8;
  bool started_ = false;
  bool ended_ = false;
  std::string pending_;  // text converted or read ahead, not yet delivered
  std::size_t pendingOffset_ = 0;
  std::optional<char> oddByte_;
  unsigned highSurrogate_ = 0;
};

// The lines of a text, read block by block: each line without its end, empty lines included,
// numbered from 1. Lines end as the first line end of the text does: in LF or CR LF (a carriage
// return before the line feed is dropped), or in a lone CR (a line feed right after one is
// passed over). The buffer never holds much more than a block and a line; a line longer than
// kMaxLineBytes is not read further.
class LineReader {
 public:
  explicit LineReader(DecodedSource& source) : source_(source) {}

  enum class Step { kLine, kEnd, kTooLong, kReadError };

  Step Next(std::string_view& line) {
    for (;;) {
      const char* start = buffer_.data() + position_;
      std::size_t available = filled_ - position_;
      if (skipLineFeed_ && available > 0) {
        skipLineFeed_ = false;
        if (*start == '\n') {
          ++start, ++position_, --available;
        }
      }
      if (available == 0 && ended_) return Step::kEnd;
      // Only a window of the longest line and its end is looked at.
      const std::size_t window = std::min(available, static_cast<std::size_t>(kMaxLineBytes) + 2);
      if (ends_ == Ends::kUnknown && !FindLineEnds(start, window)) {
        if (!ended_ && available <= static_cast<std::size_t>(kMaxLineBytes) + 1) {
          if (!Refill()) return Step::kReadError;
          continue;
        }
      }
      const char endByte = ends_ == Ends::kCarriageReturn ? '\r' : '\n';
      const char* found = static_cast<const char*>(std::memchr(start, endByte, window));
      std::size_t length = 0;
      std::size_t next = 0;
      if (found) {
        length = static_cast<std::size_t>(found - start);
        next = length + 1;
        if (ends_ == Ends::kCarriageReturn) {
          skipLineFeed_ = true;
        } else if (length > 0 && found[-1] == '\r') {
          --length;
        }
      } else if (!ended_ && available <= static_cast<std::size_t>(kMaxLineBytes) + 1) {
        // A line whose end has not been read yet, and that may still turn out short enough.
        if (!Refill()) return Step::kReadError;
        continue;
      } else {
        length = available;
        next = available;
      }
      ++number_;
      if (length > static_cast<std::size_t>(kMaxLineBytes)) return Step::kTooLong;
      position_ += next;
      line = std::string_view(start, length);
      return Step::kLine;
    }
  }

  std::int64_t number() const { return number_; }
  const std::string& readError() const { return readError_; }

 private:
  // Drops the lines read and appends the next block; false on a read error.
  bool Refill() {
    std::copy(buffer_.data() + position_, buffer_.data() + filled_, buffer_.data());
    filled_ -= position_;
    position_ = 0;
    if (buffer_.size() < filled_ + kBlockBytes) buffer_.resize(filled_ + kBlockBytes);
    const Result<std::size_t> n =
        source_.Read(std::span<char>(buffer_.data() + filled_, kBlockBytes));
    if (!n) {
      readError_ = n.error();
      return false;
    }
    filled_ += *n;
    ended_ = *n == 0;
    return true;
  }

  // Tells the line ends by the first one in [start, start + window): false when there is none
  // (yet). A CR that is the window's last byte waits for the byte after it.
  bool FindLineEnds(const char* start, std::size_t window) {
    const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', window));
    const std::size_t searched = lineFeed ? static_cast<std::size_t>(lineFeed - start) : window;
    const char* carriageReturn = static_cast<const char*>(std::memchr(start, '\r', searched));
    if (carriageReturn && carriageReturn + 1 == start + window && !lineFeed && !ended_) return false;
    if (carriageReturn && carriageReturn + 1 != lineFeed) {
      ends_ = Ends::kCarriageReturn;
      return true;
    }
    if (lineFeed) {
      ends_ = Ends::kLineFeed;
      return true;
    }
    return false;
  }

  enum class Ends { kUnknown, kLineFeed, kCarriageReturn };

  DecodedSource& source_;
  std::string buffer_;
  std::size_t filled_ = 0;  // the bytes of buffer_ read
  std::size_t position_ = 0;
  std::int64_t number_ = 0;
  bool ended_ = false;
  Ends ends_ = Ends::kUnknown;
  bool skipLineFeed_ = false;  // a lone CR ended the last line: a line feed after it is no line
  std::string readError_;
};

// A line of the look-ahead, kept while the rest of the file streams.
struct HeadLine {
  std::string text;
  std::int64_t number = 0;
};

// The first lines of a file, at most kLookAheadLines that are not empty and about
// kLookAheadBytes; a line too long or a read error ends the file's reading with its message.
Status ReadHead(LineReader& reader, std::vector<HeadLine>& head, bool& ended);

// The refusal of a line longer than kMaxLineBytes, the `line`th of its file.
std::string LineTooLong(std::int64_t line);

// `text` as UTF-8: itself when it is valid UTF-8, else read as Latin-1.
std::string ShownText(std::string_view text);

}  // namespace krv::delimited
