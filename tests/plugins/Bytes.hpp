// QIM and PIC files from byte tables, for the plugin tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace prueba_plugins {

// A QIM of ancho × alto with pixel (x, y) = (x + 3y) mod 256 and palette
// entry i = (i, 255 - i, 7).
inline std::vector<std::uint8_t> QIM(std::int32_t ancho, std::int32_t alto) {
  std::vector<std::uint8_t> b(1280 + static_cast<std::size_t>(ancho) * alto, 0);
  b[0] = 'Q';
  b[1] = 'I';
  auto i32 = [&](std::size_t en, std::int32_t v) {
    for (int k = 0; k < 4; ++k) b[en + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  i32(2, 1280);
  i32(6, ancho);
  i32(10, alto);
  b[14] = 8;
  for (int i = 0; i < 256; ++i) {
    b[512 + 3 * i] = static_cast<std::uint8_t>(i);
    b[512 + 3 * i + 1] = static_cast<std::uint8_t>(255 - i);
    b[512 + 3 * i + 2] = 7;
  }
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) {
      b[1280 + static_cast<std::size_t>(y) * ancho + x] = static_cast<std::uint8_t>(x + 3 * y);
    }
  }
  return b;
}

// A PIC whose image pixel (x, y) is (x + y) mod 256; each row is stored
// turned by 75 columns.
inline std::vector<std::uint8_t> PIC() {
  std::vector<std::uint8_t> b(512 + 512 * 512, 0);
  b[9] = 'P';
  b[10] = 'I';
  b[11] = 'C';
  for (int y = 0; y < 512; ++y) {
    for (int k = 0; k < 512; ++k) {
      const int x = (k - 75 + 512) % 512;
      b[512 + static_cast<std::size_t>(y) * 512 + k] = static_cast<std::uint8_t>(x + y);
    }
  }
  return b;
}

}  // namespace prueba_plugins
