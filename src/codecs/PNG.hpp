// PNG through libspng: every colour type and bit depth, interlaced or not.
// Palette pictures come as a Bitmap with their palette, grey ones as a
// Bitmap with the grey ramp, the rest as true colour. 16-bit samples keep
// their high byte; alpha is ignored (the stored colour is shown).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "codecs/Codec.hpp"
#include "runtime/Archivo.hpp"

struct spng_ctx;

namespace imagiro::codec::png {

// Colour types of the header.
inline constexpr std::uint8_t kGris = 0;
inline constexpr std::uint8_t kColor = 2;
inline constexpr std::uint8_t kPaleta = 3;
inline constexpr std::uint8_t kGrisAlfa = 4;
inline constexpr std::uint8_t kColorAlfa = 6;

struct CabeceraPNG {
  std::uint32_t ancho = 0;
  std::uint32_t alto = 0;
  std::uint8_t bits = 0;  // per sample
  std::uint8_t tipo_color = 0;
  bool entrelazada = false;  // Adam7
  std::uint32_t entradas_paleta = 0;
};

// A file read into memory with its header checked, the size limit included;
// its picture is decoded once.
class Origen {
 public:
  explicit Origen(Archivo& fuente);
  ~Origen();
  Origen(const Origen&) = delete;
  Origen& operator=(const Origen&) = delete;

  const CabeceraPNG& Cabecera() const { return cabecera_; }
  std::int32_t Ancho() const { return static_cast<std::int32_t>(cabecera_.ancho); }
  std::int32_t Alto() const { return static_cast<std::int32_t>(cabecera_.alto); }
  Picture Decodificar(const Progreso& progreso);

 private:
  struct Liberar {
    void operator()(spng_ctx* c) const;
  };
  std::vector<std::uint8_t> bytes_;
  std::unique_ptr<spng_ctx, Liberar> ctx_;
  Paleta paleta_{};
  CabeceraPNG cabecera_;
};

Listado ListadoDe(const CabeceraPNG& c);

Leido Leer(Archivo& fuente, const Progreso& progreso);
Listado Listar(Archivo& fuente);

}  // namespace imagiro::codec::png
