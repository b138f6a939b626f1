// The PCX writer: 256 colours, version 5, one plane of 8-bit palette indices,
// run-length encoded row by row, then the byte 12 and the 768-byte palette.
// The window is 0 to width − 1 by 0 to height − 1 and a line holds exactly
// the width: every 16-bit field holds any size up to 65535.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/Codec.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::codec::pcx {

inline constexpr std::size_t kTamCabeceraEscrita = 128;

// The header written for a picture of ancho × alto.
std::array<std::uint8_t, kTamCabeceraEscrita> CabeceraEscrita(std::int32_t ancho, std::int32_t alto);

// One row's runs: a run is at most 63 equal bytes and never crosses the end
// of the row; a single byte below 192 stands for itself. `salida` must hold
// 2 × n bytes. Returns the bytes written.
std::size_t CodificarFila(const std::uint8_t* fila, std::size_t n, std::uint8_t* salida);

// Writes a PCX file as a stream: the constructor creates the target and
// writes the header, the rows follow top first, Terminar writes the palette
// and puts the file in place. A writer destroyed before Terminar leaves
// nothing behind and an existing target untouched.
class Escritor {
 public:
  // Refuses a width or height of 0 (a PCX window cannot be empty) and sizes
  // beyond the limit, before anything is created.
  Escritor(const std::string& destino, std::int32_t ancho, std::int32_t alto, const Paleta& paleta);
  Escritor(const Escritor&) = delete;
  Escritor& operator=(const Escritor&) = delete;

  // One row of the width's bytes.
  void EscribirFila(const std::uint8_t* fila);
  void Terminar();

 private:
  Archivo archivo_;
  std::size_t ancho_;
  Paleta paleta_;
  std::vector<std::uint8_t> codificada_;
};

// A whole picture with its attached palette, `progreso` after each row.
void Escribir(const std::string& destino, const Bitmap& bitmap, const Progreso& progreso = {});

}  // namespace imagiro::codec::pcx
