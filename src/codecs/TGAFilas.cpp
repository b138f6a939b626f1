/*
 * Decodes run-length packets into whole rows through a 1 MiB read buffer. Siguiente keeps the
 * state of the current packet in members, so a packet that crosses the end of a row resumes on the
 * next call. Asegurar must come before each use of buffered bytes, as it refills the buffer and
 * moves `pos_`.
 */
#include "codecs/TGAFilas.hpp"

#include <algorithm>
#include <cstring>

#include "runtime/Errores.hpp"

namespace imagiro::codec::tga {

namespace {
// Large enough that each refill goes from the file straight into it.
constexpr std::size_t kTamBuffer = 1u << 20;

template <std::size_t B>
void Repetir(std::uint8_t* d, const std::uint8_t* pixel, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i, d += B) std::memcpy(d, pixel, B);
}
}  // namespace

FilasRLE::FilasRLE(Archivo& fuente, std::size_t bytes_pixel, std::size_t ancho)
    : fuente_(fuente),
      bytes_pixel_(bytes_pixel),
      ancho_(ancho),
      bytes_fila_(ancho * bytes_pixel),
      // One byte to spare after the last row.
      fila_(std::make_unique<std::uint8_t[]>(bytes_fila_ + 1)),
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(kTamBuffer + 1)) {}

const std::uint8_t* FilasRLE::Siguiente() {
  std::uint8_t* destino = fila_.get();
  const std::size_t bpp = bytes_pixel_;
  std::size_t hechos = 0;
  while (hechos < ancho_) {
    if (quedan_ == 0) {
      // Even the shortest packet, run or raw, has a header and one pixel, so asking for both never
      // overruns a complete file.
      Asegurar(1 + bpp);
      const std::uint8_t cabecera = buffer_[pos_++];
      // 0x83 is a run of 4 pixels, 0x03 is 4 stored pixels.
      quedan_ = (cabecera & 0x7fu) + 1u;
      repite_ = (cabecera & 0x80u) != 0;
      if (repite_) {
        std::memcpy(pixel_, &buffer_[pos_], bpp);
        pos_ += bpp;
      }
    }
    const std::size_t n = std::min(quedan_, ancho_ - hechos);
    std::uint8_t* d = destino + hechos * bpp;
    if (!repite_) {
      Asegurar(n * bpp);
      std::memcpy(d, &buffer_[pos_], n * bpp);
      pos_ += n * bpp;
    } else {
      switch (bpp) {
        case 1: std::memset(d, pixel_[0], n); break;
        case 2: Repetir<2>(d, pixel_, n); break;
        case 3: Repetir<3>(d, pixel_, n); break;
        default: Repetir<4>(d, pixel_, n); break;
      }
    }
    hechos += n;
    quedan_ -= n;
  }
  return destino;
}

void FilasRLE::Asegurar(std::size_t n) {
  if (fin_ - pos_ >= n) return;
  // Requests stay within 512 bytes (128 pixels of 4), so n fits once the unread bytes are at the
  // front.
  std::memmove(buffer_.get(), &buffer_[pos_], fin_ - pos_);
  fin_ -= pos_;
  pos_ = 0;
  while (fin_ < n) {
    const std::size_t leidos = fuente_.LeerHasta(&buffer_[fin_], kTamBuffer - fin_);
    if (leidos == 0) break;
    fin_ += leidos;
  }
  if (fin_ < n) throw EInOutError(codigo_es::kLecturaTrasFin);
}

}  // namespace imagiro::codec::tga
