// The sync example: a command-line host application doing the library's main job end to end.
// Run with --help for its options.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "sync/sync.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return Sync::runSyncCommand(arguments, std::cout, std::cerr,
                              ::isatty(STDERR_FILENO) == 1 ? &std::cerr : nullptr);
}
