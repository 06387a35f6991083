/*
 * Checks that reading through a ByteSource gives the same result as parsing the whole text in
 * memory, wherever the block borders fall. Blocks plays the source: it hands out a text in pieces
 * of a chosen size and can fail at a chosen read, which must surface as an error and not pass for
 * the end of the data.
 */
#include "core/data/delimited_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/data/delimited_test_files.h"

namespace krv {
namespace {

// `bytes` delivered in blocks of `blockSize` bytes; after `failAfter` blocks (never when
// negative) the next read fails.
ByteSource Blocks(const std::string& bytes, std::size_t blockSize, int failAfter = -1) {
  struct State {
    std::size_t offset = 0;
    int blocks = 0;
  };
  // Held by a shared pointer so that copies of the returned function go on from the same offset,
  // and so that the function can change it although its captures are constant.
  auto state = std::make_shared<State>();
  return [bytes, blockSize, failAfter, state](std::span<char> buffer) -> Result<std::size_t> {
    // Compares the count before raising it: 0 fails the first read, and -1 matches no count.
    if (state->blocks++ == failAfter) return Error{"Cannot read file x: Input/output error"};
    // Becomes 0 once the text is used up, which tells the reader that the data has ended.
    const std::size_t n = std::min({blockSize, buffer.size(), bytes.size() - state->offset});
    std::copy_n(bytes.data() + state->offset, n, buffer.data());
    state->offset += n;
    return n;
  };
}

TEST(ReadDelimitedFile, ReadsInBlocksAsInMemory) {
  // Lines straddling blocks of every size, a first data row far behind blank lines, and lines
  // at and beyond the longest allowed.
  const std::string longNote(4079, 'x');  // makes a row of 4096 bytes
  // The order matters, as the checks after the loop pick files by index.
  std::vector<std::string> files = {
      Bytes(DataFile("provider.csv")),
      Bytes(DataFile("european.csv")),
      Bytes(DataFile("quoted.tsv")),
      Bytes(DataFile("newest_first.csv")),
      std::string(70000, '\n') + Csv(30),
      std::string(3, '\n') + std::string(5000, ',') + "\n",
      Csv(
          25,
          [&](int i, std::string row) { return row + "," + (i == 20 ? longNote + "y" : longNote); },
          "Date,Close,Note"),
      Csv(
          25, [&](int, std::string row) { return row + "," + longNote + "\r"; }, "Date,Close,Note"),
      Csv(2000),
      Bytes(DataFile("mac_latin1.csv")),
      Bytes(DataFile("unicode_text.utf16.txt")),
      Bytes(DataFile("metadata_lines.csv"))};
  for (std::size_t f = 0; f < files.size(); ++f) {
    const Result<DataSet> whole = ParseDelimitedFile(files[f], "f.csv", "");
    // Blocks of 1 byte split every line, CR LF pair and UTF-16 character; 65536 holds most of
    // these files in one block.
    for (std::size_t blockSize : {1, 7, 4096, 65536}) {
      SCOPED_TRACE("file " + std::to_string(f) + ", blocks of " + std::to_string(blockSize));
      const Result<DataSet> read = ReadDelimitedFile(Blocks(files[f], blockSize), 0, "f.csv", "");
      ASSERT_EQ(read.ok(), whole.ok()) << (read.ok() ? whole.error() : read.error());
      if (!read.ok()) {
        // A refused file must be refused with the same message, line number included.
        EXPECT_EQ(read.error(), whole.error());
        continue;
      }
      EXPECT_EQ(read->Values, whole->Values);
      EXPECT_EQ(read->Dates, whole->Dates);
      EXPECT_EQ(read->SkippedRows, whole->SkippedRows);
    }
  }
  EXPECT_EQ(ParseDelimitedFile(files[4], "f.csv", "")->Count, 30);
  EXPECT_EQ(ParseDelimitedFile(files[6], "f.csv", "").error(),
            "Line longer than 4096 bytes... (line 22)");
  // These lines have 4096 bytes before their CR, so the CR does not count towards the limit.
  EXPECT_TRUE(ParseDelimitedFile(files[7], "f.csv", "").ok());
}

TEST(ReadDelimitedFile, AReadErrorPartWayIsAFailureNotTheEnd) {
  const std::string bytes = Csv(300);
  // Each count must fall before the end of the data: 40 blocks of 100 bytes are 4000 bytes, so the
  // file has to be longer than that.
  for (int failAfter : {0, 1, 20, 40}) {
    SCOPED_TRACE(failAfter);
    const Result<DataSet> read = ReadDelimitedFile(Blocks(bytes, 100, failAfter), 0, "f.csv", "");
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "Cannot read file x: Input/output error");
  }
}

}  // namespace
}  // namespace krv
