#include <iostream>
#include <string>
#include <vector>

#include "batch/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return krv::batch::RunBatch(args, std::cout, std::cerr);
}
