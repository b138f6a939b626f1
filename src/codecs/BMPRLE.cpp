// RLE8 and RLE4. A run or an absolute block is cut at the end of its row
// (nothing wraps to the next row); a delta or an end of line past the top
// row ends the picture. Pixels that no code reaches keep index 0. Data that
// ends before the end-of-bitmap code, with rows still to fill, is a read
// beyond the end of the file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/BMPFilas.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::bmp {

namespace {

constexpr std::size_t kTamLector = 64 * 1024;

// The compressed bytes, one at a time, from a buffer refilled in blocks.
class LectorBytes {
 public:
  explicit LectorBytes(Archivo& archivo) : archivo_(archivo), buffer_(kTamLector) {}

  std::uint8_t Byte() {
    if (indice_ == usados_) Rellenar();
    return buffer_[indice_++];
  }

 private:
  void Rellenar() {
    usados_ = archivo_.LeerHasta(buffer_.data(), buffer_.size());
    indice_ = 0;
    if (usados_ == 0) throw EInOutError(codigo_es::kLecturaTrasFin);
  }

  Archivo& archivo_;
  std::vector<std::uint8_t> buffer_;
  std::size_t usados_ = 0;
  std::size_t indice_ = 0;
};

}  // namespace

void DecodificarRLE(Archivo& f, const Geometria& g, Bitmap& bitmap, const Progreso& progreso) {
  f.Posicionar(g.inicio);
  LectorBytes lector(f);
  const bool rle4 = g.compresion == kRLE4;
  const std::int32_t ancho = g.ancho;
  std::int32_t x = 0;  // kept at most `ancho`: past it nothing is drawn
  std::int32_t y = 0;  // stored row, from the bottom
  auto subir = [&](std::int32_t filas) {
    const std::int32_t hasta = static_cast<std::int32_t>(std::min<std::int64_t>(g.alto, std::int64_t{y} + filas));
    while (y < hasta) Avisar(progreso, ++y);
  };
  auto avanzar = [&](std::int32_t n) { x = std::min(ancho, x + n); };

  while (y < g.alto) {
    std::uint8_t* fila = bitmap.Fila(FilaDestino(g, y));
    const std::uint8_t n = lector.Byte();
    const std::uint8_t v = lector.Byte();
    if (n > 0) {
      const std::int32_t cuenta = std::min<std::int32_t>(n, ancho - x);
      if (!rle4) {
        std::memset(fila + x, v, static_cast<std::size_t>(cuenta));
      } else {
        const auto alto4 = static_cast<std::uint8_t>(v >> 4);
        const auto bajo4 = static_cast<std::uint8_t>(v & 0x0f);
        for (std::int32_t i = 0; i < cuenta; ++i) fila[x + i] = (i & 1) != 0 ? bajo4 : alto4;
      }
      avanzar(n);
      continue;
    }
    switch (v) {
      case 0:  // end of line
        x = 0;
        subir(1);
        break;
      case 1:  // end of bitmap
        subir(g.alto);
        return;
      case 2: {  // delta: right, then up
        const std::uint8_t dx = lector.Byte();
        const std::uint8_t dy = lector.Byte();
        avanzar(dx);
        subir(dy);
        break;
      }
      default: {  // absolute: v pixels, padded to an even number of bytes
        const std::int32_t bytes = rle4 ? (v + 1) / 2 : v;
        for (std::int32_t i = 0; i < bytes; ++i) {
          const std::uint8_t b = lector.Byte();
          if (!rle4) {
            if (x + i < ancho) fila[x + i] = b;
          } else {
            const std::int32_t p = x + 2 * i;
            if (p < ancho) fila[p] = static_cast<std::uint8_t>(b >> 4);
            if (p + 1 < ancho && 2 * i + 1 < v) fila[p + 1] = static_cast<std::uint8_t>(b & 0x0f);
          }
        }
        if ((bytes & 1) != 0) lector.Byte();
        avanzar(v);
        break;
      }
    }
  }
}

}  // namespace imagiro::codec::bmp
