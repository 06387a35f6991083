// --png draws through the renderer module; a module that is missing or broken is a clear failure
// that writes no image, and the commands without --png never need it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "batch/png_output.h"
#include "batch_runner.h"

namespace krv::testing {
namespace {

// Points the commands at another module for the life of the object.
class ModuleOverride {
 public:
  explicit ModuleOverride(const std::string& path) { batch::SetPngModulePath(path); }
  ~ModuleOverride() { batch::SetPngModulePath(KORVANE_BATCH_PNG_MODULE); }
};

TEST(PngModule, AMissingOrBrokenModuleIsReportedAndWritesNoImage) {
  TempDir dir;
  const std::string notAModule = dir.file("not-a-module.so");
  std::ofstream(notAModule) << "text\n";
  struct Case {
    std::string module;
    std::string reason;
  };
  const Case cases[] = {{dir.file("missing/korvane-batch-png.so"),
                         "the PNG renderer korvane-batch-png.so is not installed (looked for " +
                             dir.file("missing/korvane-batch-png.so") + ")"},
                        {notAModule, "the PNG renderer could not be loaded: " + notAModule}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    const ModuleOverride module(c.module);
    const BatchRun run =
        RunBatchWords({"graph", ExampleFile("dax.txt"), "--png", dir.file("g.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("Cannot write the image " + dir.file("g.png") + ": " + c.reason, 0), 0u)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("g.png")));
    EXPECT_EQ(RunBatchWords({"graph", ExampleFile("dax.txt")}).exitCode, 0);
  }
}

}  // namespace
}  // namespace krv::testing
