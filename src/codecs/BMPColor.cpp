// 16, 24 and 32 bits: every pixel as 0xffRRGGBB. 16 and 32 bits take their
// channels from bit-field masks, the file's (compression 3) or the usual
// ones (5-5-5, 8-8-8); the top bits of a 32-bit pixel are not alpha here.
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codecs/BMPFilas.hpp"
#include "codecs/Pixeles24.hpp"
#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::bmp {

namespace {

// The masks sit right after the 40 bytes that every admitted information
// header starts with, inside the larger headers.
constexpr std::uint64_t kPosicionMascaras = 54;

// A 16-bit picture of more pixels than this takes its colours from a table
// of all 65536 values; a smaller one computes each pixel's.
constexpr std::int64_t kPixelesTabla16 = 65536;

// One colour channel: its bits in the pixel, scaled to 0..255.
class Canal {
 public:
  explicit Canal(std::uint32_t mascara) : mascara_(mascara) {
    if (mascara == 0) return;
    desplazamiento_ = std::countr_zero(mascara);
    maximo_ = mascara >> desplazamiento_;
    if ((maximo_ & (maximo_ + 1)) != 0) {
      throw EImagenNoValida("Máscara de color BMP no válida: sus bits no son contiguos");
    }
  }

  std::uint8_t Valor(std::uint32_t pixel) const {
    if (maximo_ == 0) return 0;
    const std::uint32_t v = (pixel & mascara_) >> desplazamiento_;
    if (maximo_ == 255) return static_cast<std::uint8_t>(v);
    return static_cast<std::uint8_t>((std::uint64_t{v} * 255 + maximo_ / 2) / maximo_);
  }
  bool Es8Bits(int desplazamiento) const { return maximo_ == 255 && desplazamiento_ == desplazamiento; }

 private:
  std::uint32_t mascara_ = 0;
  int desplazamiento_ = 0;
  std::uint32_t maximo_ = 0;
};

struct Mascaras {
  Canal rojo, verde, azul;

  std::uint32_t Color(std::uint32_t pixel) const {
    return ImagenColor::Rgb(rojo.Valor(pixel), verde.Valor(pixel), azul.Valor(pixel));
  }
  bool Usuales32() const { return rojo.Es8Bits(16) && verde.Es8Bits(8) && azul.Es8Bits(0); }
};

Mascaras LeerMascaras(Archivo& fuente, const Geometria& g) {
  if (g.compresion != kCamposDeBits) {
    if (g.bits == 16) return {Canal(0x7c00), Canal(0x03e0), Canal(0x001f)};
    return {Canal(0xff0000), Canal(0x00ff00), Canal(0x0000ff)};
  }
  std::uint8_t b[12];
  fuente.Posicionar(kPosicionMascaras);
  fuente.LeerBloque(b, sizeof b);
  // A 16-bit pixel has no bits above the 16th.
  const std::uint32_t util = g.bits == 16 ? 0xffffu : 0xffffffffu;
  return {Canal(LeerU32(b) & util), Canal(LeerU32(b + 4) & util), Canal(LeerU32(b + 8) & util)};
}

void Fila24(const std::uint8_t* datos, std::uint32_t* destino, std::int32_t ancho) {
  ExpandirBGR(datos, destino, static_cast<std::size_t>(ancho));
}

void Fila32(const std::uint8_t* datos, std::uint32_t* destino, std::int32_t ancho) {
  for (std::int32_t x = 0; x < ancho; ++x) {
    std::uint32_t v;
    std::memcpy(&v, datos + 4 * static_cast<std::size_t>(x), 4);
    destino[x] = v | 0xff000000u;
  }
}

}  // namespace

ImagenColor DecodificarColor(Archivo& fuente, const Geometria& g, const Progreso& progreso) {
  const Mascaras mascaras = LeerMascaras(fuente, g);
  ComprobarFilasCompletas(fuente, g);

  // Every pixel of every row is written, and the size was checked.
  ImagenColor imagen(g.ancho, g.alto, Contenido::SinIniciar);
  const std::int32_t ancho = g.ancho;
  if (g.bits == 24 || (g.bits == 32 && mascaras.Usuales32())) {
    auto fila = g.bits == 24 ? Fila24 : Fila32;
    RecorrerFilas(fuente, g, progreso, [&](const std::uint8_t* datos, std::int32_t y) {
      fila(datos, imagen.Fila(y), ancho);
    });
  } else if (g.bits == 16 && std::int64_t{g.ancho} * g.alto > kPixelesTabla16) {
    std::vector<std::uint32_t> tabla(65536);
    for (std::uint32_t v = 0; v < tabla.size(); ++v) tabla[v] = mascaras.Color(v);
    RecorrerFilas(fuente, g, progreso, [&](const std::uint8_t* datos, std::int32_t y) {
      std::uint32_t* destino = imagen.Fila(y);
      for (std::int32_t x = 0; x < ancho; ++x) destino[x] = tabla[LeerU16(datos + 2 * x)];
    });
  } else {
    const std::size_t bytes = g.bits == 16 ? 2 : 4;
    RecorrerFilas(fuente, g, progreso, [&](const std::uint8_t* datos, std::int32_t y) {
      std::uint32_t* destino = imagen.Fila(y);
      for (std::int32_t x = 0; x < ancho; ++x) {
        const std::uint8_t* p = datos + bytes * static_cast<std::size_t>(x);
        destino[x] = mascaras.Color(bytes == 2 ? LeerU16(p) : LeerU32(p));
      }
    });
  }
  return imagen;
}

}  // namespace imagiro::codec::bmp
