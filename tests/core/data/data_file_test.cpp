#include "core/data/data_file.h"
#include "core/data/series_memory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace krv {
namespace {

// A title line, then `count` value lines "100", "101", ..., every line ended by `lineEnd`.
std::string ValueFile(int count, const std::string& lineEnd = "\n",
                      const std::string& title = "Test series") {
  // The default title with its line feed is 12 bytes, 13 with CR LF; tests that need a title of
  // their own cut it off with substr(12) or substr(13) and keep the value lines.
  std::string text = title + lineEnd;
  for (int i = 0; i < count; ++i) text += std::to_string(100 + i) + lineEnd;
  return text;
}

// 19 good value lines (so that one more value completes a valid file) around `line`.
std::string WithLine(const std::string& line) { return ValueFile(19) + line + "\n"; }

// A source that delivers `bytes`, which must outlive it, one byte per call.
ByteSource OneByteAtATime(std::string_view bytes) {
  return [bytes, offset = std::size_t{0}](std::span<char> buffer) mutable -> Result<std::size_t> {
    if (offset == bytes.size() || buffer.empty()) return std::size_t{0};
    buffer[0] = bytes[offset++];
    return std::size_t{1};
  };
}

TEST(ParseDataFile, RefusesFaultyInputWithItsMessage) {
  using namespace load_messages;
  // A refusal of a line names the line, the title being line 1; one of the whole file does not.
  const auto at = [](std::string_view message, int line) {
    return std::string(message) + " (line " + std::to_string(line) + ")";
  };
  struct Case { const char* name; std::string bytes; std::string message; };
  const Case cases[] = {
      {"empty input", "", std::string(kTooShort)},
      {"title only", "Title\n", std::string(kTooShort)},
      {"title without line feed", "Title", std::string(kTooShort)},
      {"19 values", ValueFile(19), std::string(kTooShort)},
      {"last line without line feed is not read", ValueFile(19) + "200", std::string(kTooShort)},
      {"byte 26 in the title ends the input", "Ti\x1Atle\n" + ValueFile(30), std::string(kTooShort)},
      {"byte 26 before the 20th value", ValueFile(19) + "\x1A" + "200\n", std::string(kTooShort)},
      {"line of three blanks", WithLine("   "), at(kZero, 21)},
      {"line of tabs", WithLine("\t\t"), at(kZero, 21)},
      {"zero written 0.000", WithLine("0.000"), at(kZero, 21)},
      {"negative zero", WithLine("-0"), at(kZero, 21)},
      {"lone minus", WithLine("-"), at(kZero, 21)},
      {"lone point", WithLine("."), at(kZero, 21)},
      {"lone E", WithLine("E"), at(kZero, 21)},
      {"exponent before digits", WithLine("e5"), at(kZero, 21)},
      {"negative value", WithLine("-3"), at(kNegative, 21)},
      {"just above 1e15", WithLine("1.0000001e15"), at(kTooLarge, 21)},
      {"beyond the double range", WithLine("1e400"), at(kTooLarge, 21)},
      {"plus sign", WithLine("+5"), at(kBadSymbol, 21)},
      {"comma", WithLine("5,3"), at(kBadSymbol, 21)},
      {"letter", WithLine("12a"), at(kBadSymbol, 21)},
      {"letter on a last line without line feed", ValueFile(25) + "x", at(kBadSymbol, 27)},
      {"NUL byte", WithLine(std::string("1\0", 2)), at(kBadSymbol, 21)},
      {"high byte", WithLine("1\xB5"), at(kBadSymbol, 21)},
      {"99 characters before the line feed", WithLine(std::string(99, '1')), at(kLineTooLong, 21)},
      {"99 blanks", WithLine(std::string(99, ' ')), at(kLineTooLong, 21)},
      {"100 characters without line feed", ValueFile(25) + std::string(100, '1'), at(kLineTooLong, 27)},
      {"the first fault wins", ValueFile(5) + "0\n12a\n" + ValueFile(20), at(kZero, 7)},
      {"empty lines are counted", ValueFile(19) + "\n\n" + "0\n", at(kZero, 23)},
      {"a bad byte in CR LF lines", ValueFile(19, "\r\n") + "12a\r\n", at(kBadSymbol, 21)},
      {"a bad byte in a long file", ValueFile(3000) + "1,5\n", at(kBadSymbol, 3002)},
      {"a bad byte after 200 000 values", ValueFile(200000) + "x\n", at(kBadSymbol, 200002)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DataSet> dataSet = ParseDataFile(c.bytes);
    ASSERT_FALSE(dataSet.ok());
    EXPECT_EQ(dataSet.error(), c.message);
  }
}

TEST(ParseDataFile, MessagesReadAsTheUserSeesThem) {
  using namespace load_messages;
  EXPECT_EQ(kTooShort, "Unsufficient lenght of data...");
  EXPECT_EQ(kBadSymbol, "Non mathematical symbol...");
  EXPECT_EQ(kLineTooLong, "Some lines longer than 100...");
  EXPECT_EQ(kTooLarge, "One of data is too large (>1e+15)...");
  EXPECT_EQ(kZero, "One of data is ZERO...");
  EXPECT_EQ(kNegative, "One of data is negative...");
}

TEST(ParseDataFile, AcceptsValidInput) {
  struct Case {
    const char* name;
    std::string bytes;
    int count;
    double lastValue;
  };
  const Case cases[] = {
      {"20 values", ValueFile(20), 20, 119},
      {"CR LF line ends", ValueFile(20, "\r\n"), 20, 119},
      {"byte 26 ends the input", ValueFile(25) + "\x1A" + "garbage+,\n300\n", 25, 124},
      {"blank lines skipped", ValueFile(19) + "\n\n150\n", 20, 150},
      {"7 8 reads as 7", WithLine("7 8"), 20, 7},
      {"7-8 reads as 7", WithLine("7-8"), 20, 7},
      {"leading blanks and tab", WithLine(" \t 42.5"), 20, 42.5},
      {"exponent forms", WithLine("2.5E-5"), 20, 2.5e-5},
      {"exponent without digits ignored", WithLine("3e-"), 20, 3},
      {"exactly 1e15", WithLine("1e15"), 20, 1e15},
      {"98 characters", WithLine("1." + std::string(96, '0')), 20, 1},
      {"98 characters before CR LF", ValueFile(19) + "1." + std::string(96, '5') + "\r\n", 20,
       1.5555555555555556},
      {"trailing bytes after the last line feed", ValueFile(20) + "12", 20, 119},
      {"49 999 values", ValueFile(49999), 49999, 100 + 49998},
      {"200 000 values", ValueFile(200000), 200000, 100 + 199999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DataSet> dataSet = ParseDataFile(c.bytes);
    ASSERT_TRUE(dataSet.ok()) << dataSet.error();
    EXPECT_EQ(dataSet->Count, c.count);
    ASSERT_EQ(dataSet->Values.size(), static_cast<std::size_t>(c.count));
    EXPECT_DOUBLE_EQ(dataSet->Values.back(), c.lastValue);
    EXPECT_EQ(dataSet->Values.front(), 100);
    EXPECT_TRUE(dataSet->FileName.empty());
  }
}

TEST(ParseDataFile, KeepsTheTitleLineUpTo99Characters) {
  struct Case { const char* name; std::string titleLine; std::string title; };
  const std::string any = std::string("1,2 abc\t\xFF\x01+", 11) + std::string(1, '\0') + "z";
  const Case cases[] = {
      {"empty", "", ""},
      {"digits, commas, letters and other bytes", any, any},
      {"carriage return of CR LF dropped", "DAX\r", "DAX"},
      {"99 characters", std::string(99, 'a'), std::string(99, 'a')},
      {"100 characters cut", std::string(99, 'a') + "b", std::string(99, 'a')},
      {"long line cut", std::string(500, 'q'), std::string(99, 'q')},
      {"longest line cut", std::string(MaxTitleLineBytes, 'q'), std::string(99, 'q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<DataSet> dataSet = ParseDataFile(c.titleLine + "\n" + ValueFile(20).substr(12));
    ASSERT_TRUE(dataSet.ok()) << dataSet.error();
    EXPECT_EQ(dataSet->Title, c.title);
    EXPECT_EQ(dataSet->Count, 20);
  }
}

TEST(ParseDataFile, RefusesATitleLineBeyondItsBound) {
  // A title line without end (the bytes of a device) is refused after MaxTitleLineBytes bytes.
  for (const std::string& input :
       {std::string(MaxTitleLineBytes + 1, 'q') + "\n" + ValueFile(20).substr(12),
        std::string(1 << 20, '\0')}) {
    // The first input is one byte over the bound and otherwise loadable; the second is 1 MiB of
    // NUL bytes without any line feed.
    EXPECT_EQ(ParseDataFile(input).error(), load_messages::kTitleTooLong);
  }
}

TEST(ParseDataFile, EndsALineAtLfCrOrCrLf) {
  // Each case's bytes follow a title line and 19 values "100".."118" ended by LF; `title` and
  // `tail` replace them where the case is about the title line or the file's end.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<double> values;  // the values read after the 19 leading ones
  };
  const Case cases[] = {
      {"lone CR between two values", "101.4840\r100.7861\n", {101.484, 100.7861}},
      {"lone CR inside digits", "1\r2\n", {1, 2}},
      {"CR LF is one line end", "1\r\n2\r\n", {1, 2}},
      {"CR then CR LF: a value and an empty line", "1\r\r\n2\n", {1, 2}},
      {"LF then CR: a value and an empty line", "1\n\r2\n", {1, 2}},
      {"LF LF: a value and an empty line", "1\n\n2\n", {1, 2}},
      {"lone CRs only", "1\r2\r3\r", {1, 2, 3}},
      {"a last line ended by CR is read", "1\n2\r", {1, 2}},
      {"a last line without line end is not read", "1\n2", {1}},
  };
  // Each case read whole and one byte at a time, so that a CR LF pair straddles two blocks.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = ValueFile(19) + c.bytes;
    for (const Result<DataSet>& dataSet :
         {ParseDataFile(bytes), ReadDataFile(OneByteAtATime(bytes), bytes.size())}) {
      ASSERT_TRUE(dataSet.ok()) << dataSet.error();
      ASSERT_EQ(dataSet->Values.size(), 19 + c.values.size());
      EXPECT_EQ(std::vector<double>(dataSet->Values.begin() + 19, dataSet->Values.end()), c.values);
      EXPECT_EQ(dataSet->Title, "Test series");
    }
  }
  // The title line ends at the same line ends; a file of lone CRs reads as the same file of LFs.
  const std::string lf = ValueFile(20, "\n", "Quotes");
  for (const std::string_view lineEnd : {"\r", "\r\n"}) {
    SCOPED_TRACE(lineEnd == "\r" ? "CR file" : "CR LF file");
    const std::string bytes = ValueFile(20, std::string(lineEnd), "Quotes");
    for (const Result<DataSet>& dataSet :
         {ParseDataFile(bytes), ReadDataFile(OneByteAtATime(bytes), bytes.size())}) {
      ASSERT_TRUE(dataSet.ok()) << dataSet.error();
      EXPECT_EQ(dataSet->Title, "Quotes");
      EXPECT_EQ(dataSet->Values, ParseDataFile(lf)->Values);
    }
  }
  // A lone CR counts as the line end of a value line's 100 bytes, as a line feed does.
  EXPECT_TRUE(ParseDataFile(ValueFile(19) + "1." + std::string(96, '0') + "\r").ok());
  EXPECT_EQ(ParseDataFile(ValueFile(19) + "1." + std::string(97, '0') + "\r").error(),
            std::string(load_messages::kLineTooLong) + " (line 21)");
  EXPECT_EQ(ParseDataFile("Ti\rtle\n" + ValueFile(20).substr(12)).error(),
            std::string(load_messages::kBadSymbol) + " (line 2)");
}

TEST(ParseDataFile, CrLfAndLfFilesGiveTheSameSeries) {
  const std::string lf = "T\n1.5\n2\n\n3e2\n" + ValueFile(20).substr(12);
  std::string crlf;
  // Each line feed becomes CR LF and every other byte is kept, so the two inputs differ in their
  // line ends alone. The series has 3 values of its own and 20 from ValueFile; the empty line adds
  // none.
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const Result<DataSet> a = ParseDataFile(lf);
  const Result<DataSet> b = ParseDataFile(crlf);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a->Title, b->Title);
  EXPECT_EQ(a->Values, b->Values);
  EXPECT_EQ(a->Count, 23);
}

// A file of its own under the system's temporary folder, removed with the object.
class TempFile {
 public:
  // The process id keeps test programs running at the same time from sharing a file. Only the path
  // is made here; the file appears with the first Write.
  explicit TempFile(const std::string& name)
      : path_((std::filesystem::temp_directory_path() /
               ("korvane-data-file-" + std::to_string(::getpid()) + "-" + name))
                  .string()) {}
  ~TempFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }
  void Write(const std::string& bytes) const {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on file
    // before a test loads them. Opening it truncates, so a second Write replaces the content.
    // Binary mode keeps line ends as given.
    std::ofstream(path_, std::ios::binary) << bytes;
  }

 private:
  std::string path_;
};

TEST(LoadDataFile, ReadsAFileAsParseDataFileReadsItsBytes) {
  const TempFile file("load.txt");
  const std::string bytes = "Series\r\n" + ValueFile(30, "\r\n").substr(13) + "\x1A" + "junk";
  file.Write(bytes);
  const Result<DataSet> loaded = LoadDataFile(file.path());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  const Result<DataSet> parsed = ParseDataFile(bytes);
  EXPECT_EQ(loaded->Title, "Series");
  EXPECT_EQ(loaded->Values, parsed->Values);
  EXPECT_EQ(loaded->Count, 30);
  EXPECT_EQ(loaded->FileName, file.path());

  file.Write(WithLine("-3"));
  EXPECT_EQ(LoadDataFile(file.path()).error(), std::string(load_messages::kNegative) + " (line 21)");
}

TEST(LoadDataFile, LinesAcrossReadBlocksReadAsInMemory) {
  // Over 200 kB of lines of many lengths and line ends, so that lines and CR LF pairs straddle
  // the blocks in which the file is read.
  std::string bytes = "Mixed\r\n";
  const char* endings[] = {"\n", "\r\n", "\r", "\r\r\n"};
  int count = 0;
  while (bytes.size() < 200000) {
    const std::string digits = std::to_string(count % 977 + 1);
    bytes += std::string(count % 23, ' ') + digits + "." + std::string(count % 61, '7') +
             endings[count % 4];
    if (count % 11 == 0) bytes += "\n";
    ++count;
  }
  const TempFile file("blocks.txt");
  file.Write(bytes);
  const Result<DataSet> loaded = LoadDataFile(file.path());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded->Count, count);
  EXPECT_EQ(loaded->Values, ParseDataFile(bytes)->Values);
  EXPECT_DOUBLE_EQ(loaded->Values[12], 13.777777777777);
}

// Sets a memory limit for series for the life of the object.
class SeriesMemoryLimitFor {
 public:
  explicit SeriesMemoryLimitFor(std::size_t bytes) : before_(SeriesMemoryLimit()) {
    SetSeriesMemoryLimit(bytes);
  }
  ~SeriesMemoryLimitFor() { SetSeriesMemoryLimit(before_); }
  SeriesMemoryLimitFor(const SeriesMemoryLimitFor&) = delete;
  SeriesMemoryLimitFor& operator=(const SeriesMemoryLimitFor&) = delete;

 private:
  std::size_t before_;
};

TEST(LoadDataFile, RefusesASeriesMemoryCannotHoldNamingItsLength) {
  const TempFile text("memory.txt"), csv("memory.csv");
  text.Write(ValueFile(200000));
  std::string table = "Open;Close\n";
  for (int i = 0; i < 200000; ++i) table += "1;" + std::to_string(100 + i) + "\n";
  csv.Write(table);
  {
    // 200 000 values take 1.5 MiB.
    const SeriesMemoryLimitFor limit(1 << 20);
    const std::string refused = "Not enough memory for a series of 200 000 values (1.5 MiB)";
    EXPECT_EQ(LoadDataFile(text.path()).error(), refused);
    EXPECT_EQ(ParseDataFile(ValueFile(200000)).error(), refused);
    EXPECT_EQ(LoadDataFile(csv.path()).error(), refused);
    // The input is read to its end: a fault after the refusal is the one reported.
    EXPECT_EQ(ParseDataFile(ValueFile(200000) + "0\n").error(),
              std::string(load_messages::kZero) + " (line 200002)");
    // What fits loads, though the limit is near.
    const Result<DataSet> fits = ParseDataFile(ValueFile(120000));
    ASSERT_TRUE(fits.ok()) << fits.error();
    EXPECT_EQ(fits->Count, 120000);
  }
  for (const TempFile* file : {&text, &csv}) {
    const Result<DataSet> loaded = LoadDataFile(file->path());
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->Count, 200000);
    EXPECT_EQ(loaded->Values.back(), 100 + 199999);
  }
}

// The message names the path and the system's reason, and is the same whether the file is parsed
// or only its bytes are read.
TEST(LoadDataFile, AFileThatCannotBeOpenedSaysWhy) {
  EXPECT_EQ(LoadDataFile("/nonexistent/korvane/none.txt").error(),
            "Cannot open /nonexistent/korvane/none.txt: No such file or directory");
  EXPECT_EQ(ReadDataFileBytes("/nonexistent/korvane/none.txt").error(),
            "Cannot open /nonexistent/korvane/none.txt: No such file or directory");
}

// LoadDataFile(path) on another thread; fails the test instead of waiting without end when the
// load does not return. `unblock` is run when it takes too long, to let a blocked load go.
Result<DataSet> LoadWithin(const std::string& path, const std::function<void()>& unblock) {
  std::future<Result<DataSet>> load = std::async(std::launch::async, [path] { return LoadDataFile(path); });
  if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "loading " << path << " did not return";
    if (unblock) unblock();
    // The destructor of a future from std::async waits for its thread, so returning with a stuck
    // load would hang the test after all. Ending the process at once is the only way out.
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) std::_Exit(1);
  }
  return load.get();
}

TEST(LoadDataFile, RefusesEverythingButRegularFilesAtOnce) {
  const std::string fifo = (std::filesystem::temp_directory_path() /
                            ("korvane-fifo-" + std::to_string(::getpid())))
                               .string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = std::filesystem::temp_directory_path().string();
  struct Case { std::string path, kind; std::function<void()> unblock; };
  // An endless device would never reach its end, and opening a FIFO for reading waits for a
  // writer, so these must be refused by their kind before any read. The unblocking open uses
  // O_NONBLOCK so that it fails instead of waiting itself when no reader is there.
  const Case cases[] = {
      {folder, "a directory", nullptr},
      {"/dev/zero", "a character device", nullptr},
      {"/dev/null", "a character device", nullptr},
      // A writer that opens and closes the FIFO releases a load waiting for one.
      {fifo, "a FIFO", [&] { ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Result<DataSet> loaded = LoadWithin(c.path, c.unblock);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), "Cannot load " + c.path + ": " + c.kind + " is not a data file");
  }
  std::filesystem::remove(fifo);
}

// `bytes` delivered in blocks of 7 bytes; after `failAfter` blocks (never when negative) the
// next read fails.
ByteSource SmallBlocks(const std::string& bytes, int failAfter) {
  struct State { std::size_t offset = 0; int blocks = 0; };
  // Shared state lets copies of the returned function go on from the same offset, and lets the
  // lambda change it without being mutable.
  auto state = std::make_shared<State>();
  return [bytes, failAfter, state](std::span<char> buffer) -> Result<std::size_t> {
    // The count is compared before it is raised: 0 fails the first read, 18 the nineteenth, and -1
    // never matches.
    if (state->blocks++ == failAfter) return Error{"Cannot read file x: Input/output error"};
    // Once all bytes are delivered this is 0, which the reader takes as the end of the data.
    const std::size_t n = std::min<std::size_t>({7, buffer.size(), bytes.size() - state->offset});
    std::copy_n(bytes.data() + state->offset, n, buffer.data());
    state->offset += n;
    return n;
  };
}

TEST(ReadDataFile, AReadErrorPartWayIsAFailureNotTheEnd) {
  const std::string bytes = ValueFile(30);
  // The file takes 19 blocks; after 18 of them 28 values are complete, a loadable series.
  for (int failAfter : {0, 10, 18}) {
    SCOPED_TRACE(failAfter);
    const Result<DataSet> loaded = ReadDataFile(SmallBlocks(bytes, failAfter), bytes.size());
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error(), "Cannot read file x: Input/output error");
  }
  // The size passed along is not a limit: with 0 all 30 values are still read.
  const Result<DataSet> whole = ReadDataFile(SmallBlocks(bytes, -1), 0);
  ASSERT_TRUE(whole.ok()) << whole.error();
  EXPECT_EQ(whole->Count, 30);
}

// A loadable file of over 3 MiB in either format: the values of ValueFile(count) in the input
// format or as "date,close" rows, then a run of empty lines, which both readers pass over.
std::string LargeFile(bool delimited, int count) {
  std::string text = delimited ? "Date,Close\n" : ValueFile(count);
  for (int i = 0; delimited && i < count; ++i) {
    text += "2020-01-" + std::to_string(10 + i % 20) + "," + std::to_string(100 + i) + "\n";
  }
  text.append(std::size_t{3} << 20, '\n');
  return text;
}

TEST(LoadDataFile, ReportsTheBytesReadAndStopsWhenAsked) {
  struct Case { const char* name; bool delimited; int stopAt; };
  // stopAt: the call of the callback that asks to stop, from 1; 0 never stops.
  const Case cases[] = {{"plain.txt", false, 0}, {"plain.txt", false, 1}, {"plain.txt", false, 3},
                        {"rows.csv", true, 0},   {"rows.csv", true, 1},   {"rows.csv", true, 3},
                        // A name that is not UTF-8 is the system's bytes, read as they are.
                        {"Schlu\xdf.txt", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " stopping at " + std::to_string(c.stopAt));
    const TempFile file(c.name);
    const std::string bytes = LargeFile(c.delimited, 20);
    file.Write(bytes);
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    const Result<DataSet> loaded =
        LoadDataFile(file.path(), {}, [&](std::int64_t done, std::int64_t total) {
          calls.emplace_back(done, total);
          return static_cast<int>(calls.size()) != c.stopAt;
        });
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), std::make_pair(std::int64_t{0}, std::int64_t(bytes.size())));
    for (std::size_t i = 1; i < calls.size(); ++i) {
      EXPECT_GT(calls[i].first, calls[i - 1].first);
      EXPECT_LE(calls[i].first, calls[i].second);
    }
    if (c.stopAt == 0) {
      ASSERT_TRUE(loaded.ok()) << loaded.error();
      EXPECT_EQ(loaded->Count, 20);
      EXPECT_EQ(loaded->FileName, file.path());
      // One report at the start and one per MiB read, not one per block or byte.
      EXPECT_GE(calls.size(), 2u);
      EXPECT_LE(calls.size(), 1 + bytes.size() / (1 << 20));
    } else {
      EXPECT_TRUE(loaded.cancelled());
      EXPECT_EQ(loaded.error(), kStoppedMessage);
      EXPECT_EQ(static_cast<int>(calls.size()), c.stopAt);
    }
  }
}

TEST(LoadDataFile, ReadsTheExampleFiles) {
  for (const char* name : {"dax.txt", "cac.txt"}) {
    SCOPED_TRACE(name);
    const Result<DataSet> dataSet = LoadDataFile(std::string(KORVANE_EXAMPLES_DIR) + "/" + name);
    ASSERT_TRUE(dataSet.ok()) << dataSet.error();
    EXPECT_EQ(dataSet->Count, 1860);
  }
}

// Exponents are written with a capital E and without a plus sign or padding, a form the parser
// accepts; a plus sign would be refused as a bad symbol.
TEST(FormatDataFile, WritesTitleAndOneValuePerLineWithCrLf) {
  const std::vector<double> values = {100, 2.5e-5, 1628.75, 1e15};
  EXPECT_EQ(FormatDataFile("GARCH(1,1)", values),
            "GARCH(1,1)\r\n100\r\n2.5E-5\r\n1628.75\r\n1E15\r\n");
}

TEST(FormatDataFile, TitleIsKeptToOneLoadableLine) {
  EXPECT_EQ(FormatDataFile("a\r\nb", {}), "a\r\n");
  // The literal is split because "\x1Ab" would be read as one longer hex escape.
  EXPECT_EQ(FormatDataFile("a\x1A" "b", {}), "a\r\n");
  EXPECT_EQ(FormatDataFile(std::string(120, 't'), {}), std::string(99, 't') + "\r\n");
}

TEST(SaveDataFile, RoundTripsThroughLoadDataFile) {
  std::vector<double> values;
  double quote = 100;
  for (int i = 0; i < 200; ++i) {
    quote *= 1 + 0.01 * ((i * 7919) % 13 - 6) / 6.0;
    values.push_back(quote);
  }
  values.push_back(1e15);
  values.push_back(3.5e-7);
  const TempFile file("saved.txt");
  ASSERT_TRUE(SaveDataFile(file.path(), "ARCH(1) simulation", values).ok());
  const Result<DataSet> dataSet = LoadDataFile(file.path());
  ASSERT_TRUE(dataSet.ok()) << dataSet.error();
  EXPECT_EQ(dataSet->Title, "ARCH(1) simulation");
  ASSERT_EQ(dataSet->Count, static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_NEAR(dataSet->Values[i], values[i], values[i] * 1e-14) << i;
}

}  // namespace
}  // namespace krv
