/*
 * Passes the arguments after the program name to RunBatch, whose result becomes the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "batch/command_line.h"
#include "core/memory_reuse.h"

int main(int argc, char** argv) {
  krv::KeepFreedMemoryForReuse();
  const std::vector<std::string> args(argv + 1, argv + argc);
  return krv::batch::RunBatch(args, std::cout, std::cerr);
}
