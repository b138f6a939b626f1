// The peer libraries, each reading (or writing) a file the way a program
// using it would. A peer that was not found at build time is absent.
#pragma once

#include <string>

namespace imagiro::bench {

enum class Par { Qt, Stb, Magick, Giflib };
inline constexpr Par kPares[] = {Par::Qt, Par::Stb, Par::Magick, Par::Giflib};

// Before any peer starts: settings they read at start-up.
void PrepararPares();

const char* NombreDePar(Par p);
// False when the library is not part of this build.
bool Disponible(Par p);

// Decodes the file to pixels in memory; throws std::runtime_error when the
// library cannot.
void Leer(Par p, const std::string& ruta);

// Magick++: the picture of `origen`, kept decoded, written to `destino`
// each time in the format of its extension.
void PrepararEscritura(const std::string& origen);
void EscribirMagick(const std::string& destino);

}  // namespace imagiro::bench
