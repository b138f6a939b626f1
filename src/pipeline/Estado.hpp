// State shared by the format modules: which format is loaded, the current
// palette, and the check of the pending I/O result with its messages.
#pragma once

#include <array>
#include <optional>
#include <initializer_list>
#include <string>

#include "imagen/Imagen.hpp"
#include "imagen/Ruta.hpp"

namespace imagiro {

// One flag per format, in the order BMP, PIC, TGA, PCX, GIF, QIM, PNG, JPEG;
// at most one is set, and only by the load dispatch.
struct TFormatoCargado {
  std::array<bool, 8> bandera{};

  bool& operator[](Formato f) { return bandera[static_cast<std::size_t>(f)]; }
  bool operator[](Formato f) const { return bandera[static_cast<std::size_t>(f)]; }
  void Limpiar() { bandera.fill(false); }
  // The first of `orden` whose flag is set.
  std::optional<Formato> Primero(std::initializer_list<Formato> orden) const;
};
extern TFormatoCargado FormatoCargado;

// The colour table (256 red, green, blue triples) and the display palette
// that RealizarPaleta builds from it, which readers attach to their bitmaps.
struct TPaletaActual {
  Paleta tabla{};
  Paleta visual{};
};
extern TPaletaActual PaletaActual;

void RealizarPaleta();

// Takes the pending I/O result; when there was an error, hands its message
// (code 1 open, 2 close, 3 read, other general I/O) naming `nombre_fuente` to
// InformarES. True when an error was reported.
bool ComprobarES(int codigo, const std::string& nombre_fuente);

// Shows an I/O message as a warning; the command decides what follows.
void InformarES(const std::string& mensaje);

// Back to the start-up state (flags clear, palettes black, gauge at 0).
void ReiniciarEstadoCompartido();

}  // namespace imagiro
