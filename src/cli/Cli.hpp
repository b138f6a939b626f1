// imagiro-cli: the format modules without a screen.
//   info FILE               the header listing, one line per line
//   render FILE OUT         what the viewer would show, as PPM or PNG
//   miniatura FILE OUT      the same, made small, as PNG
//   convert SRC DST ...     the conversion the GUI would run
//   convert SRC... -d DIR   many of them, side by side
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace imagiro {

inline constexpr int kSalidaBien = 0;
inline constexpr int kSalidaFallo = 1;
inline constexpr int kSalidaUso = 2;

// Runs one command line (without the program's name); returns the exit
// status. `terminal`: `errores` is a terminal, where a batch shows its
// progress.
int EjecutarCli(const std::vector<std::string>& argumentos, std::ostream& salida,
                std::ostream& errores, bool terminal = false);

}  // namespace imagiro
