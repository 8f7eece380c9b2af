/*
 * Passes the arguments after the program name to run and returns its exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "kavtool/tool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return kav::tool::run(args, std::cout, std::cerr);
}
