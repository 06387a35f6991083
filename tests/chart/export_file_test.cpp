/*
 * Renders a small table and compares the whole text: exponents with a capital E, an empty row as a
 * bare CR LF.
 */
#include "chart/export_file.h"

#include <gtest/gtest.h>

namespace krv {
namespace {

TEST(ExportFile, RendersHeaderAndRowsWithCrLfAndTwoBlanks) {
  const ExportFile file{"x.prn", "lag  value", {{0, 0.5}, {1, -2.5e-5, 1e15}, {}}};
  EXPECT_EQ(RenderExport(file), "lag  value\r\n0  0.5\r\n1  -2.5E-5  1E15\r\n\r\n");
}

}  // namespace
}  // namespace krv
