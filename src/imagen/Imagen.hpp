// Pictures in memory and the project's size limit.
//
// Bitmap: one palette index per pixel with its palette attached; rows top
// first, each starting at a multiple of 4 bytes (the layout Qt shows as is).
// ImagenColor: 32 bits per pixel, 0xffRRGGBB, for the full-colour paths.
// Both start all zero (index 0, black), unless made with Contenido::SinIniciar.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "imagiro/tipos.hpp"

namespace imagiro {

// Refuses, with a clear message, dimensions that are negative, above
// kMaxLado, or whose product is above kMaxPixeles.
void ComprobarDimensiones(std::int64_t ancho, std::int64_t alto);
// The message of that refusal, for a format's own narrower rules.
std::string MensajeDimensiones(std::int64_t ancho, std::int64_t alto);

namespace prueba {
// Lowers this thread's pixel limit to n (0 restores kMaxPixeles). The fuzz
// harnesses bound the work of one input with it.
void LimitarPixeles(std::int64_t n);
}  // namespace prueba

// Bytes of a row of `ancho` items of `bits` bits, padded to a multiple of
// `alineacion` bytes; the caller has checked the dimensions.
std::size_t BytesPorFila(std::int64_t ancho, int bits, std::size_t alineacion);

// What a new picture's memory holds. SinIniciar is for a decoder that
// writes every byte of it, row padding included, and lets the picture go
// when a read fails half-way: it is not zeroed first.
enum class Contenido { Ceros, SinIniciar };

namespace detalle {
struct Liberar {
  std::size_t bytes = 0;  // length of a mapping; 0 for the heap
  bool guardar = true;    // whether a mapping is kept for the next picture
  void operator()(std::uint8_t* p) const;
};
using Bloque = std::unique_ptr<std::uint8_t[], Liberar>;
// Throws std::bad_alloc.
Bloque Reservar(std::size_t bytes, Contenido contenido);
}  // namespace detalle

// Working memory for large tables, all zero, got as pictures get theirs:
// from 4 MiB up a mapping of its own in huge pages, which a few faults fill
// where small pages would take one each. It goes back to the system when
// freed. Throws std::bad_alloc.
detalle::Bloque ReservarTabla(std::size_t bytes);

// Makes the pages of fresh zeroed memory [datos, datos + bytes) now, on this
// thread, writing a zero to each: threads that meet them side by side later
// would each wait for the same page.
void TocarPaginas(void* datos, std::size_t bytes);

class Bitmap {
 public:
  Bitmap() = default;
  // Checks the dimensions, then allocates.
  Bitmap(std::int32_t ancho, std::int32_t alto, Contenido contenido = Contenido::Ceros);

  std::int32_t Ancho() const { return ancho_; }
  std::int32_t Alto() const { return alto_; }
  std::size_t Paso() const { return paso_; }  // bytes from one row to the next
  bool Vacio() const { return ancho_ == 0 || alto_ == 0; }

  std::uint8_t* Fila(std::int32_t y) { return datos_.get() + static_cast<std::size_t>(y) * paso_; }
  const std::uint8_t* Fila(std::int32_t y) const {
    return datos_.get() + static_cast<std::size_t>(y) * paso_;
  }
  std::uint8_t* Datos() { return datos_.get(); }
  const std::uint8_t* Datos() const { return datos_.get(); }

  void PonerPixel(std::int32_t x, std::int32_t y, std::uint8_t indice) { Fila(y)[x] = indice; }
  std::uint8_t Pixel(std::int32_t x, std::int32_t y) const { return Fila(y)[x]; }

  Paleta& PaletaAdjunta() { return paleta_; }
  const Paleta& PaletaAdjunta() const { return paleta_; }

 private:
  std::int32_t ancho_ = 0;
  std::int32_t alto_ = 0;
  std::size_t paso_ = 0;
  detalle::Bloque datos_;
  Paleta paleta_{};
};

class ImagenColor {
 public:
  ImagenColor() = default;
  ImagenColor(std::int32_t ancho, std::int32_t alto, Contenido contenido = Contenido::Ceros);

  static constexpr std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return 0xff000000u | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
  }

  std::int32_t Ancho() const { return ancho_; }
  std::int32_t Alto() const { return alto_; }
  std::size_t Paso() const { return static_cast<std::size_t>(ancho_) * 4; }

  std::uint32_t* Fila(std::int32_t y) { return datos_ + static_cast<std::size_t>(y) * ancho_; }
  const std::uint32_t* Fila(std::int32_t y) const {
    return datos_ + static_cast<std::size_t>(y) * ancho_;
  }
  void PonerPixel(std::int32_t x, std::int32_t y, std::uint32_t rgb) { Fila(y)[x] = rgb; }
  std::uint32_t Pixel(std::int32_t x, std::int32_t y) const { return Fila(y)[x]; }

 private:
  std::int32_t ancho_ = 0;
  std::int32_t alto_ = 0;
  detalle::Bloque bloque_;
  std::uint32_t* datos_ = nullptr;
};

}  // namespace imagiro
