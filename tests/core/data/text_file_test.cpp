/*
 * Writes small files with WriteFileAtomically and inspects what is then on disk: content, other
 * entries in the folder, permission bits and error text. The fixture gives each test an empty
 * folder and deletes it afterwards, so nothing one test writes reaches the next.
 */
#include "core/data/text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace krv {
namespace {

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class WriteFileAtomicallyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() /
           ("korvane-text-file-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(WriteFileAtomicallyTest, ReplacesTheTargetAndLeavesNoTemporaryFile) {
  const std::filesystem::path target = dir_ / "out.txt";
  ASSERT_TRUE(WriteFileAtomically(target.string(), "first\r\n").ok());
  ASSERT_TRUE(WriteFileAtomically(target.string(), "second").ok());
  EXPECT_EQ(ReadAll(target), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(WriteFileAtomicallyTest, GivesTheFileTheUsualPermissions) {
  // The umask belongs to the whole process, so it is put back before an assertion can leave the
  // test. With 022, a mode of 0666 becomes 0644.
  const mode_t previous = ::umask(022);
  const std::filesystem::path target = dir_ / "data.txt";
  const Status status = WriteFileAtomically(target.string(), "x");
  ::umask(previous);
  ASSERT_TRUE(status.ok());
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(WriteFileAtomicallyTest, FailsWithTheTargetNamedWhenTheFolderIsMissing) {
  const std::string target = (dir_ / "missing" / "out.txt").string();
  const Status status = WriteFileAtomically(target, "x");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().find(target), std::string::npos);
}

}  // namespace
}  // namespace krv
