// The peer readers the tests compare with: ImageMagick, Pillow and netpbm,
// each run as a command that decodes a PCX file into a PPM. A tool that is
// not installed is reported as such, for the test to skip its part.
#pragma once

#include <ostream>
#include <string>

namespace imagiro::prueba {

// Pillow comes with the system's Python, which may not be the first on PATH.
inline constexpr const char* kPython = "/usr/bin/python3";

int Ejecutar(const std::string& orden);
// The text between a shell's single quotes.
std::string Entre(const std::string& s);

// ImageMagick's convert, or empty when it is absent.
std::string ImageMagick();
bool HayPillow();
bool HayNetpbm();

struct Lector {
  std::string nombre;
  bool (*Disponible)();
  // The command that decodes the file into SALIDA.ppm (Pillow also writes
  // SALIDA.modo, SALIDA.idx with the pixel values and, for palette images,
  // SALIDA.pal).
  std::string (*Orden)(const std::string& archivo, const std::string& salida);
};
// Test names show the peer's name.
inline void PrintTo(const Lector& lector, std::ostream* os) { *os << lector.nombre; }

// ImageMagick, Pillow, netpbm (for PCX).
extern const Lector kLectoresPCX[3];

// Runs a peer's command; the stem of its output files, or empty (and the
// peer's complaint in `queja`) when it refused the file.
std::string DecodificarCon(const Lector& lector, const std::string& archivo, const std::string& salida,
                           std::string* queja = nullptr);

}  // namespace imagiro::prueba
