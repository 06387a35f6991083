/*
 * Runs the simulate command for the garch, harch and tarch models, saves each series to a file and
 * loads it back to check title, count and quotes. The tests cover how typed coefficients are
 * cleaned up, which generations fail, and what happens to a target that already exists or is not a
 * regular file. Random numbers come from one stream shared by the whole program, so a test that
 * works out quotes itself must first set that stream's state. Exit code 1 means a failed
 * generation or save, 2 a refused command line.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "batch_runner.h"
#include "core/data/data_file.h"
#include "core/models/simulation/garch_model.h"
#include "core/number_format.h"
#include "core/random_stream.h"

namespace krv::testing {
namespace {

// Runs `simulate` with `words` after it and --save into `path`.
BatchRun Simulate(std::vector<std::string> words, const std::string& path) {
  // The caller's words begin with the model, which has to come right after the command name. They
  // are taken by value, so the caller's list stays unchanged.
  words.insert(words.begin(), "simulate");
  words.push_back("--save");
  words.push_back(path);
  return RunBatchWords(words);
}

TEST(SimulateCommand, DefaultGarchFileLoadsBackWithItsQuotes) {
  TempDir dir;
  const std::string path = dir.file("garch.txt");
  const BatchRun run = Simulate({"garch"}, path);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "title: GARCH(1,1)\ncount: 4000\n");

  const Result<DataSet> loaded = LoadDataFile(path);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded->Title, "GARCH(1,1)");
  ASSERT_EQ(loaded->Count, 4000);

  // The default GARCH(1,1) written out here: c0 = 0.0001, c1 = 0.4, b1 = 0.4, starting from
  // zero history, one innovation per step from the stream at state 1 where every command starts,
  // the quotes compounded from 100. The file holds 15 significant digits of each quote.
  ProgramRandomStream().SetState(1);
  long double variance = 0, z = 0, quote = 100;
  for (int t = 1; t <= 4000; ++t) {
    // The variance must be updated before z is overwritten, as it needs the z of the step before.
    // With a first innovation of 1.5: variance 0.0001, z = 0.01 * 1.5 = 0.015, quote 101.5. The
    // next variance is 0.0001 + 0.4 * 0.000225 + 0.4 * 0.0001 = 0.00023.
    variance = 0.0001L + 0.4L * z * z + 0.4L * variance;
    z = std::sqrt(variance) * NormalInnovation();
    quote = quote * (1 + z);
    // Values[0] is the quote after the first step, so the starting 100 is not in the file. The
    // tolerance grows with the quote; rounding to 15 digits accounts for at most 5e-15 of it.
    ASSERT_NEAR(loaded->Values[t - 1], static_cast<double>(quote), 1e-12 * quote) << t;
  }

  const std::string bytes = ReadFileText(path);
  EXPECT_EQ(bytes.rfind("GARCH(1,1)\r\n", 0), 0u);
  std::size_t lineEnds = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      ++lineEnds;
      ASSERT_EQ(bytes[i - 1], '\r');
    }
  }
  // One line end for the title and 4000 for the quotes, the last quote included.
  EXPECT_EQ(lineEnds, 4001u);
  EXPECT_EQ(bytes.back(), '\n');
}

TEST(SimulateCommand, SimulatesAMillionStepsOfEveryModel) {
  TempDir dir;
  const std::vector<std::string> models[] = {
      {"garch"},
      {"harch", "--ranges", "1:1:0.2,2:4:0.05"},
      // Without the constants of the mean, whose drift would carry a million steps beyond 1e15.
      {"tarch", "--a", "0,0.01,0.01", "--a2", "0,0.01,0.01", "--c", "0.0001,0.01,0.01"}};
  for (std::vector<std::string> words : models) {
    SCOPED_TRACE(words[0]);
    words.insert(words.end(), {"--length", "1000000"});
    const std::string path = dir.file(words[0] + ".txt");
    const BatchRun run = Simulate(words, path);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The titles differ by model, so only the text from the count on is compared. Should "count: "
    // be absent, substr throws, which also fails the test.
    EXPECT_EQ(run.out.substr(run.out.find("count: ")), "count: 1000000\n");
    const Result<DataSet> loaded = LoadDataFile(path);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->Count, 1000000);
  }
}

TEST(SimulateCommand, EveryRunStartsTheStreamAtStateOne) {
  TempDir dir;
  for (const char* model : {"garch", "harch", "tarch"}) {
    SCOPED_TRACE(model);
    ASSERT_EQ(Simulate({model, "--length", "300"}, dir.file("first.txt")).exitCode, 0);
    // Moves the shared stream away between the runs; a command that carried on from the current
    // state would write a different second file.
    ProgramRandomStream().SetState(424242);
    ASSERT_EQ(Simulate({model, "--length", "300"}, dir.file("second.txt")).exitCode, 0);
    EXPECT_EQ(ReadFileText(dir.file("first.txt")), ReadFileText(dir.file("second.txt")));
  }
}

TEST(SimulateCommand, TitlesNameTheModelAndItsOrders) {
  struct Case { std::vector<std::string> words; const char* title; };
  // The order of a HARCH title is the end of the last range, even if its coefficient is 0. A TARCH
  // title counts the numbers of each list without the leading constant, zeros included:
  // 0,0.1,0,0.1 counts as 3.
  const Case cases[] = {
      {{"garch", "--order", "2"}, "GARCH(2,2)"},
      {{"garch", "--type", "arch", "--order", "3"}, "ARCH(3)"},
      {{"harch"}, "HARCH(4)"},
      {{"harch", "--ranges", "1:10:0.01,11:20:0"}, "HARCH(20)"},
      {{"harch", "--ranges", "5:3:-0.1,0:0:0"}, "HARCH(4)"},
      {{"tarch"}, "TARCH(2,2,2)"},
      {{"tarch", "--a", "0,0.1,0.1", "--a2", "0,0.1,0,0.1", "--c", "0.0001,0.1"}, "TARCH(2,3,1)"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    std::vector<std::string> words = c.words;
    words.insert(words.end(), {"--length", "100"});
    const BatchRun run = Simulate(words, dir.file("out.txt"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Result<DataSet> loaded = LoadDataFile(dir.file("out.txt"));
    ASSERT_TRUE(loaded.ok());
    EXPECT_EQ(loaded->Title, c.title);
    EXPECT_EQ(loaded->Count, 100);
  }
}

// The coefficients are cleaned up as the windows clean up their edits, so these pairs write the
// same file.
TEST(SimulateCommand, CleansCoefficientsAsTheWindowsDo) {
  struct Case { const char* name; std::vector<std::string> typed, clean; };
  // Signs are dropped, so the first pair ends at the garch defaults. Ranges are made to join up
  // from lag 1: 5:3 becomes 1:3, and 0:0 becomes 4:4, because a range starts after the one before
  // it and cannot end before its start. The delay -2.7 becomes 2.7 and is then cut to 2.
  const Case cases[] = {
      {"negative GARCH coefficients", {"garch", "--c", "-0.0001,-0.4", "--b", "-0.4"}, {"garch"}},
      {"ARCH ignores b", {"garch", "--type", "arch", "--b", "0.3"},
       {"garch", "--type", "arch", "--b", "0"}},
      {"HARCH ranges repaired", {"harch", "--ranges", "5:3:-0.1,0:0:0", "--c0", "-0.0001"},
       {"harch", "--ranges", "1:3:0.1,4:4:0"}},
      {"TARCH delay from its absolute value", {"tarch", "--delay", "-2.7", "--threshold", "0.001"},
       {"tarch", "--delay", "2", "--threshold", "0.001"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> typed = c.typed, clean = c.clean;
    for (auto* words : {&typed, &clean}) words->insert(words->end(), {"--length", "200"});
    ASSERT_EQ(Simulate(typed, dir.file("typed.txt")).exitCode, 0);
    ASSERT_EQ(Simulate(clean, dir.file("clean.txt")).exitCode, 0);
    // Comparing whole files covers the title as well as every quote.
    EXPECT_EQ(ReadFileText(dir.file("typed.txt")), ReadFileText(dir.file("clean.txt")));
  }
}

TEST(SimulateCommand, FailedOrRefusedGenerationsLeaveTheTargetAlone) {
  struct Case { const char* name; std::vector<std::string> words; const char* message; };
  // With c1 and b1 at 5 the GARCH variance grows at least fivefold per step, so from 0.0001 it
  // passes 1e15 within 30 steps. A negative constant is repaired for garch but fails for tarch.
  // The lag limit holds even for a range with coefficient 0, and breaking it gives code 1, not 2.
  const Case cases[] = {
      {"explosive GARCH", {"garch", "--c", "0.0001,5", "--b", "5"},
       "Bad parameters... (try decrease)\n"},
      {"negative TARCH variance", {"tarch", "--c", "-0.001,0.01"},
       "Bad parameters... (try decrease)\n"},
      {"explosive HARCH", {"harch", "--ranges", "1:1:50,2:3:50", "--length", "500"},
       "Bad parameters... (try decrease)\n"},
      {"HARCH lag beyond 20000", {"harch", "--ranges", "1:1:0,2:20001:0"},
       "HARCH range ends may not exceed 20000 (the largest lag of the model)\n"},
  };
  TempDir dir;
  const std::string path = dir.file("kept.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written anew for each case, so that damage done by one case cannot show up in the next.
    std::ofstream(path, std::ios::binary) << "earlier content\r\n";
    const BatchRun run = Simulate(c.words, path);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(ReadFileText(path), "earlier content\r\n");
  }
  // Looks at the folder after all the cases, so a leftover from any of them is found.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename(), "kept.txt");  // no temporary file left behind
  }
}

TEST(SimulateCommand, SavesOnlyToAFileWritingThroughALink) {
  TempDir dir;
  // A FIFO is refused before anything is written (nothing waits for a reader) and stays a FIFO.
  const std::string pipe = dir.file("pipe");
  // Opening a FIFO for writing normally blocks until a reader opens it. The command therefore has
  // to look at the type of the target before opening it, or this test would hang.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
  BatchRun run = Simulate({"garch", "--length", "300"}, pipe);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Cannot write file " + pipe + ": it is a FIFO, not a regular file\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(std::filesystem::status(pipe).type(), std::filesystem::file_type::fifo);

  // A link is written through: the link stays, its target (mode 600) holds the series and
  // keeps its mode.
  std::filesystem::create_directory(dir.file("store"));
  std::ofstream(dir.file("store/series.txt")) << "earlier content\r\n";
  std::filesystem::permissions(dir.file("store/series.txt"),
                               std::filesystem::perms::owner_read |
                                   std::filesystem::perms::owner_write);
  // The relative target is resolved from the folder of the link, not from the working directory.
  std::filesystem::create_symlink("store/series.txt", dir.file("link.txt"));
  run = Simulate({"garch", "--length", "300"}, dir.file("link.txt"));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Renaming a finished file over the link's own name would replace the link, and read_symlink
  // would then throw.
  EXPECT_EQ(std::filesystem::read_symlink(dir.file("link.txt")), "store/series.txt");
  const Result<DataSet> loaded = LoadDataFile(dir.file("store/series.txt"));
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded->Count, 300);
  EXPECT_EQ(std::filesystem::status(dir.file("store/series.txt")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SimulateCommand, AcceptsTheLargestLag) {
  TempDir dir;
  // 20000 is the last lag accepted; 20001 is refused above. The 50 steps can fill only a small
  // part of that history, so the model has to cope with lags that reach back before the first
  // quote.
  const BatchRun run =
      Simulate({"harch", "--ranges", "1:19999:0,20000:20000:0.0001", "--length", "50"},
               dir.file("h.txt"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "title: HARCH(20000)\ncount: 50\n");
}

TEST(SimulateCommand, RejectsBadCommandLines) {
  // Each line breaks one rule: a missing part, an unknown model, an option of another model, a
  // list of the wrong size, or a number out of range. Length 49 is refused while 50 is accepted in
  // the test before. The target x.txt lies outside any temporary folder, which relies on refusal
  // coming before anything is saved.
  const std::vector<std::vector<std::string>> cases = {
      {"simulate", "garch"},
      {"simulate", "--save", "x.txt"},
      {"simulate", "egarch", "--save", "x.txt"},
      {"simulate", "garch", "harch", "--save", "x.txt"},
      {"simulate", "garch", "--ranges", "1:1:0,2:2:0", "--save", "x.txt"},
      {"simulate", "harch", "--b", "0.1", "--save", "x.txt"},
      {"simulate", "garch", "--order", "5", "--save", "x.txt"},
      {"simulate", "garch", "--type", "egarch", "--save", "x.txt"},
      {"simulate", "garch", "--c", "1,2,3,4,5,6", "--save", "x.txt"},
      {"simulate", "garch", "--b", "0.1,x", "--save", "x.txt"},
      {"simulate", "garch", "--length", "49", "--save", "x.txt"},
      {"simulate", "garch", "--length", "10000001", "--save", "x.txt"},
      {"simulate", "harch", "--ranges", "1:1:0", "--save", "x.txt"},
      {"simulate", "harch", "--ranges", "1:1,2:2:0", "--save", "x.txt"},
      {"simulate", "tarch", "--a", "0.1", "--save", "x.txt"},
      {"simulate", "tarch", "--delay", "two", "--save", "x.txt"},
      // from_chars reads these, but they are no numbers a window could hold
      {"simulate", "garch", "--c", "nan,0.4", "--save", "x.txt"},
      {"simulate", "harch", "--c0", "inf", "--save", "x.txt"},
      {"simulate", "harch", "--ranges", "1:1:0,2:infinity:0", "--save", "x.txt"},
      {"simulate", "tarch", "--threshold", "-inf", "--save", "x.txt"},
  };
  for (const std::vector<std::string>& words : cases) {
    const BatchRun run = RunBatchWords(words);
    // The first case has only two words, hence the size check before words[2].
    EXPECT_EQ(run.exitCode, 2) << words[1] << " " << (words.size() > 2 ? words[2] : "");
  }
}

}  // namespace
}  // namespace krv::testing
