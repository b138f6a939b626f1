// The stored rows of a run-length encoded Targa image, one after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/Archivo.hpp"

namespace imagiro::codec::tga {

class FilasRLE {
 public:
  // `fuente` is positioned at the first pixel.
  FilasRLE(Archivo& fuente, std::size_t bytes_pixel, std::size_t ancho);

  // The next stored row, ancho × bytes_pixel bytes, valid until the next
  // call; one more byte after them may be read. A run or raw packet may go
  // on into the next row; what is left of a packet after the last row is
  // never read.
  const std::uint8_t* Siguiente();

 private:
  // At least n unread bytes in the buffer; fewer left in the file is a read
  // beyond its end.
  void Asegurar(std::size_t n);

  Archivo& fuente_;
  std::size_t bytes_pixel_;
  std::size_t ancho_;
  std::size_t bytes_fila_;
  std::unique_ptr<std::uint8_t[]> fila_;  // the row decoded
  // Run-length state: the pixels left in the current packet, whether it is
  // a run, and the pixel it repeats.
  std::size_t quedan_ = 0;
  bool repite_ = false;
  std::uint8_t pixel_[4] = {};
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t fin_ = 0;
};

}  // namespace imagiro::codec::tga
