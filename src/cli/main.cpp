#include <unistd.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.hpp"

int main(int argc, char** argv) {
  // A write past the file-size limit fails as on a full disk instead of
  // killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string> argumentos(argv + 1, argv + argc);
  return imagiro::EjecutarCli(argumentos, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
