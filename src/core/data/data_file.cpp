#include "core/data/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "core/data/data_file_kind.h"
#include "core/data/date_order.h"
#include "core/data/delimited_file.h"
#include "core/data/series_memory.h"
#include "core/number_format.h"
#include "core/data/text_file.h"

namespace krv {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfInput = 26;
constexpr int kLineBufferSize = 100;  // a value line, its line feed counted, must be shorter
// How many bytes LoadDataFile reads between two progress reports: a few hundred reports a second
// at disk speed.
constexpr std::int64_t kProgressStepBytes = 1 << 20;

// What a byte means inside a value line.
enum ByteClass : unsigned char { kValueByte, kLineFeedEnd, kCarriageReturnEnd, kInputEnd, kBadByte };

constexpr std::array<ByteClass, 256> ValueLineByteClasses() {
  std::array<ByteClass, 256> classes{};
  classes.fill(kBadByte);
  for (char c = '0'; c <= '9'; ++c) classes[static_cast<unsigned char>(c)] = kValueByte;
  for (char c : {'.', '-', 'E', 'e', ' ', '\t'}) classes[static_cast<unsigned char>(c)] = kValueByte;
  classes[static_cast<unsigned char>(kLineFeed)] = kLineFeedEnd;
  classes[static_cast<unsigned char>(kCarriageReturn)] = kCarriageReturnEnd;
  classes[static_cast<unsigned char>(kEndOfInput)] = kInputEnd;
  return classes;
}
constexpr std::array<ByteClass, 256> kByteClass = ValueLineByteClasses();

ByteClass ClassOf(char byte) { return kByteClass[static_cast<unsigned char>(byte)]; }

// Whether every byte of [begin, end) is an ordinary value byte: digit, ".", "-", "E", "e", blank or
// tab. Written as comparisons without a table or early exit, so that the compiler can test many
// bytes at once.
bool AllValueBytes(const char* begin, const char* end) {
  unsigned refused = 0;
  for (const char* q = begin; q < end; ++q) {
    const unsigned char c = static_cast<unsigned char>(*q);
    const bool digit = static_cast<unsigned char>(c - '0') < 10;
    const bool other = c == '.' || c == '-' || (c | 0x20) == 'e' || c == ' ' || c == '\t';
    refused |= !(digit || other);
  }
  return refused == 0;
}

// Reader of the input format, fed in blocks of any size (a line may straddle two blocks).
// A line that lies inside the block, short enough and with nothing but ordinary value bytes, is
// converted where it stands; any other line goes through runs of ordinary bytes and one special
// byte at a time (carriage return, line feed, byte 26, a refused byte), gathered in a buffer of
// 100 bytes when it has to be. A line ends at a line feed, at a carriage return, or at the pair
// CR LF, which ends one line; the pair may straddle two blocks. Feed returns false once the
// input has ended, successfully or with a fault.
class DataFileParser {
 public:
  // `sizeHint`: the expected number of input bytes, to size the value array once.
  explicit DataFileParser(std::size_t sizeHint) : sizeHint_(sizeHint) {}

  // Feeds a block of raw bytes; false when no further input is wanted.
  bool Feed(std::string_view bytes) {
    if (fault_ || ended_) return false;
    const bool first = bytesFed_ == 0;
    bytesFed_ += bytes.size();
    const bool more = FeedBlock(bytes);
    if (first && more) ReserveForInput();
    return more;
  }

  // Ends the input and hands over the result; called once.
  Result<DataSet> Finish() {
    if (!fault_ && count_ < MinValues) fault_ = std::string(load_messages::kTooShort);
    if (fault_) return Error{*fault_};
    if (outOfMemory_) {
      return Error{SeriesMemoryMessage(count_, static_cast<double>(count_) * sizeof(double))};
    }
    dataSet_.Count = static_cast<int>(count_);
    return std::move(dataSet_);
  }

 private:
  bool FeedBlock(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (inTitle_ && !FeedTitle(p, end)) return false;
    while (p < end) {
      // The line feed of a CR LF pair whose carriage return ended the line before.
      if (afterCarriageReturn_) {
        afterCarriageReturn_ = false;
        if (*p == kLineFeed) {
          ++p;
          continue;
        }
      }
      // Fast path for the common line: it starts here, its line feed lies within the allowed
      // length and within the block, and every byte before it is an ordinary value byte, but
      // for a carriage return just before the line feed. A line holding a lone carriage return
      // fails the byte check and takes the general path, which ends the line there.
      if (lineLength_ == 0) {
        const std::size_t window = std::min<std::size_t>(static_cast<std::size_t>(end - p),
                                                         kLineBufferSize - 1);
        if (const void* found = std::memchr(p, kLineFeed, window)) {
          const char* lineFeed = static_cast<const char*>(found);
          // A carriage return right before the line feed (CR LF line ends) is dropped.
          const char* lineEnd =
              (lineFeed > p && lineFeed[-1] == kCarriageReturn) ? lineFeed - 1 : lineFeed;
          if (AllValueBytes(p, lineEnd)) {
            const std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
            p = lineFeed + 1;
            if (!EndLine(line)) return false;
            continue;
          }
        }
      }
      // General path: a run of ordinary bytes, then one special byte.
      const char* run = p;
      while (p < end && ClassOf(*p) == kValueByte) ++p;
      if (p != run) {
        const std::ptrdiff_t runLength = p - run;
        if (lineLength_ + runLength >= kLineBufferSize) return Fail(load_messages::kLineTooLong);
        if (lineLength_ == 0 && p < end && *p == kLineFeed) {
          // The whole line is in the block: convert it where it stands.
          if (runLength + 1 >= kLineBufferSize) return Fail(load_messages::kLineTooLong);
          ++p;
          if (!EndLine(std::string_view(run, static_cast<std::size_t>(runLength)))) return false;
          continue;
        }
        std::copy(run, p, line_.data() + lineLength_);
        lineLength_ += static_cast<int>(runLength);
      }
      if (p == end) break;
      switch (ClassOf(*p++)) {
        case kCarriageReturnEnd:
          afterCarriageReturn_ = true;
          [[fallthrough]];
        case kLineFeedEnd: {
          if (lineLength_ + 1 >= kLineBufferSize) return Fail(load_messages::kLineTooLong);
          const std::string_view line(line_.data(), static_cast<std::size_t>(lineLength_));
          lineLength_ = 0;
          if (!EndLine(line)) return false;
          break;
        }
        case kInputEnd: ended_ = true; return false;
        default: return Fail(load_messages::kBadSymbol);
      }
    }
    return true;
  }

  // Once the first block is read: room for the values the whole input holds at the density of
  // that block, and a sixteenth more, so that a file of even lines fills one array, allocated
  // once (at most one copy of the values in memory while loading). Too large a guess is dropped;
  // Store then grows the array as it fills.
  void ReserveForInput() {
    if (count_ == 0 || sizeHint_ <= bytesFed_) return;
    const double expected = static_cast<double>(count_) * static_cast<double>(sizeHint_) /
                            static_cast<double>(bytesFed_);
    // No value line is shorter than 2 bytes, a digit and its line end.
    const double room =
        std::min(expected * 17 / 16 + 1024, static_cast<double>(sizeHint_) / 2 + 16);
    (void)ReserveSeries(dataSet_.Values, static_cast<std::size_t>(room));
  }

  // Stores a value (AppendToSeries). When memory refuses it, the rest of the input is only counted and checked, so that the refusal names the whole length.
  void Store(double value) {
    ++count_;
    // A count is an int throughout the program: a longer series is refused as one too large.
    if (count_ > std::numeric_limits<int>::max()) outOfMemory_ = true;
    if (outOfMemory_) {
      dataSet_.Values = std::vector<double>();
      return;
    }
    if (!AppendToSeries(dataSet_.Values, value)) {
      outOfMemory_ = true;
      dataSet_.Values = std::vector<double>();
    }
  }

  // The first line, up to its line end (line feed, carriage return or CR LF): any other bytes,
  // at most MaxTitleLength kept, at most MaxTitleLineBytes read. False when the input ends
  // inside it.
  bool FeedTitle(const char*& p, const char* end) {
    for (; p < end; ++p) {
      const char byte = *p;
      if (byte == kLineFeed || byte == kCarriageReturn) {
        inTitle_ = false;
        afterCarriageReturn_ = byte == kCarriageReturn;
        ++p;
        return true;
      }
      if (byte == kEndOfInput) {
        ended_ = true;
        return false;
      }
      if (++titleBytes_ > MaxTitleLineBytes) return FailFile(load_messages::kTitleTooLong);
      if (dataSet_.Title.size() < static_cast<std::size_t>(MaxTitleLength)) dataSet_.Title += byte;
    }
    return true;
  }

  // A value line without its line feed: an empty one is skipped; otherwise its number is stored
  // and checked.
  bool EndLine(std::string_view line) {
    if (!line.empty()) {
      const double value = ReadNumber(line);
      Store(value);
      if (const auto fault = QuoteFault(value)) return Fail(*fault);
    }
    ++linesEnded_;
    return true;
  }

  // A fault of the line being read: its message names the line, counted from 1 with the title.
  bool Fail(std::string_view message) {
    fault_ = std::string(message) + " (line " + std::to_string(linesEnded_ + 2) + ")";
    return false;
  }

  // A fault of the file as a whole.
  bool FailFile(std::string_view message) {
    fault_ = std::string(message);
    return false;
  }

  DataSet dataSet_;
  std::int64_t count_ = 0;     // values read; dataSet_.Values holds them unless memory refused
  bool outOfMemory_ = false;
  std::size_t sizeHint_ = 0;
  std::size_t bytesFed_ = 0;
  std::array<char, kLineBufferSize> line_{};
  int lineLength_ = 0;
  int titleBytes_ = 0;
  std::int64_t linesEnded_ = 0;  // value lines read to their line feed, empty ones included
  bool inTitle_ = true;
  bool afterCarriageReturn_ = false;  // the last byte fed was a carriage return ending a line
  bool ended_ = false;
  std::optional<std::string> fault_;
};

// Closes a file descriptor on every way out.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// An open regular file, or why a data file is refused before any byte is read.
struct OpenedDataFile {
  std::unique_ptr<OpenFile> file;
  std::size_t size = 0;
};

Result<OpenedDataFile> OpenDataFile(const std::string& fileName) {
  // Opened without waiting, so that a FIFO without a writer cannot hold the caller before it is
  // refused below.
  auto file =
      std::make_unique<OpenFile>(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file->get() < 0) return Error{"Cannot open " + fileName + ": " + std::strerror(errno)};
  struct stat status {};
  if (::fstat(file->get(), &status) != 0) {
    return Error{"Cannot read file " + fileName + ": " + std::strerror(errno)};
  }
  if (!S_ISREG(status.st_mode)) {
    return Error{"Cannot load " + fileName + ": " + NonRegularFileKind(status.st_mode) +
                 " is not a data file"};
  }
  return OpenedDataFile{std::move(file), static_cast<std::size_t>(status.st_size)};
}

// The blocks of an open data file.
ByteSource FileSource(const std::string& fileName, const OpenFile& file) {
  return [&fileName, &file](std::span<char> buffer) -> Result<std::size_t> {
    for (;;) {
      const ssize_t n = ::read(file.get(), buffer.data(), buffer.size());
      if (n >= 0) return static_cast<std::size_t>(n);
      if (errno != EINTR) {
        return Error{"Cannot read file " + fileName + ": " + std::strerror(errno)};
      }
    }
  };
}

}  // namespace

Result<DataSet> ParseDataFile(std::string_view bytes) {
  DataFileParser parser(bytes.size());
  parser.Feed(bytes);
  return parser.Finish();
}

Result<DataSet> ReadDataFile(const ByteSource& source, std::size_t sizeHint) {
  DataFileParser parser(sizeHint);
  std::vector<char> block(1 << 16);
  for (;;) {
    const Result<std::size_t> n = source(block);
    if (!n) return Error{n.error()};
    if (*n == 0 || !parser.Feed(std::string_view(block.data(), *n))) break;
  }
  return parser.Finish();
}

Result<DataSet> LoadDataFile(const std::string& fileName, const LoadOptions& options,
                             const Progress& progress) {
  Result<OpenedDataFile> opened = OpenDataFile(fileName);
  if (!opened) return Error{opened.error()};
  std::optional<unsigned> dateOrder;
  if (options.DateFormat) {
    const Result<unsigned> parsed = ParseDateFormat(*options.DateFormat);
    if (!parsed) return Error{parsed.error()};
    dateOrder = *parsed;
  }
  const auto total = static_cast<std::int64_t>(opened->size);
  if (!ReportProgress(progress, 0, total)) return Stopped();
  // The readers pass a source's error on by its message alone, so a stop is remembered here and
  // the reader's result replaced by Stopped().
  bool stopped = false;
  std::int64_t done = 0;
  std::int64_t reported = 0;
  const ByteSource readFile = FileSource(fileName, *opened->file);
  const ByteSource fileSource = [&](std::span<char> buffer) -> Result<std::size_t> {
    Result<std::size_t> n = readFile(buffer);
    if (!n) return n;
    done += static_cast<std::int64_t>(*n);
    if (done - reported >= kProgressStepBytes) {
      reported = done;
      if (!ReportProgress(progress, done, total)) {
        stopped = true;
        return Stopped();
      }
    }
    return n;
  };
  // The first bytes are read ahead to tell which reader reads the file (IsDelimitedDataFile),
  // and then delivered again.
  std::string start(std::min(kFileKindBytes, opened->size + 1), '\0');
  const Result<std::size_t> startRead = FillFromSource(fileSource, start);
  if (stopped) return Stopped();
  if (!startRead) return Error{startRead.error()};
  const std::size_t startFilled = *startRead;
  start.resize(startFilled);
  std::size_t startDelivered = 0;
  const ByteSource source = [&](std::span<char> buffer) -> Result<std::size_t> {
    if (startDelivered < startFilled) {
      const std::size_t n = std::min(buffer.size(), startFilled - startDelivered);
      std::copy_n(start.data() + startDelivered, n, buffer.data());
      startDelivered += n;
      return n;
    }
    return fileSource(buffer);
  };
  const bool delimited = options.Column || options.DecimalMark || options.DateFormat ||
                         IsDelimitedDataFile(fileName, start);
  Result<DataSet> result =
      delimited ? ReadDelimitedFile(source, opened->size, fileName, options.Column.value_or(""),
                                    options.DecimalMark, dateOrder)
                : ReadDataFile(source, opened->size);
  if (stopped) return Stopped();
  if (!result) return result;
  DataSet dataSet = std::move(result).value();
  dataSet.FileName = fileName;
  return dataSet;
}

Result<std::size_t> FillFromSource(const ByteSource& source, std::span<char> buffer) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const Result<std::size_t> n = source(buffer.subspan(filled));
    if (!n) return Error{n.error()};
    if (*n == 0) break;
    filled += *n;
  }
  return filled;
}

ByteSource SourceOfBytes(std::string_view bytes) {
  return [bytes, offset = std::size_t{0}](std::span<char> buffer) mutable -> Result<std::size_t> {
    const std::size_t n = std::min(buffer.size(), bytes.size() - offset);
    std::copy_n(bytes.data() + offset, n, buffer.data());
    offset += n;
    return n;
  };
}

Result<std::string> ReadDataFileStart(const std::string& fileName, std::size_t limit) {
  Result<OpenedDataFile> opened = OpenDataFile(fileName);
  if (!opened) return Error{opened.error()};
  const ByteSource source = FileSource(fileName, *opened->file);
  std::string bytes(std::min(limit, opened->size + 1), '\0');
  const Result<std::size_t> filled = FillFromSource(source, bytes);
  if (!filled) return Error{filled.error()};
  bytes.resize(*filled);
  return bytes;
}

Result<std::string> ReadDataFileBytes(const std::string& fileName) {
  Result<OpenedDataFile> opened = OpenDataFile(fileName);
  if (!opened) return Error{opened.error()};
  const ByteSource source = FileSource(fileName, *opened->file);
  // Read straight into the text, one byte more than the file's size so that its end is seen
  // without a second pass; a file that grows meanwhile is read on.
  std::string bytes(opened->size + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
    const Result<std::size_t> n =
        source(std::span<char>(bytes.data() + filled, bytes.size() - filled));
    if (!n) return Error{n.error()};
    if (*n == 0) break;
    filled += *n;
  }
  bytes.resize(filled);
  return bytes;
}

std::string FormatDataFile(std::string_view title, std::span<const double> values) {
  const std::size_t titleEnd = std::min<std::size_t>(
      {title.find_first_of(std::string_view("\n\r\x1A", 3)), title.size(), MaxTitleLength});
  std::string text(title.substr(0, titleEnd));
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
