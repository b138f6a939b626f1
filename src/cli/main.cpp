#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> argumentos(argv + 1, argv + argc);
  return imagiro::EjecutarCli(argumentos, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
