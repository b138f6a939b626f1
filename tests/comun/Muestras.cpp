#include "comun/Muestras.hpp"

#include <spng.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "formats/FormatoQIM.hpp"

namespace imagiro::prueba {

namespace {

using Bytes = std::vector<std::uint8_t>;

void U16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

void U32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Repetir(Bytes& b, std::size_t n, std::uint8_t v) { b.insert(b.end(), n, v); }

ColorRGB ColorDeMuestra(int i) {
  return {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
          static_cast<std::uint8_t>(i * 7)};
}

Paleta PaletaDeMuestra() {
  Paleta p{};
  for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = ColorDeMuestra(i);
  return p;
}

// The pattern's indices, rows end to end.
Bytes Indices(std::int32_t ancho, std::int32_t alto) {
  Bytes b;
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) b.push_back(IndiceDeMuestra(x, y));
  }
  return b;
}

Bytes QIM(std::int32_t ancho, std::int32_t alto) {
  const auto cabecera = codec::qim::CabeceraYPaleta(ancho, alto, 8, PaletaDeMuestra());
  Bytes b(cabecera.begin(), cabecera.end());
  const Bytes indices = Indices(ancho, alto);
  b.insert(b.end(), indices.begin(), indices.end());
  return b;
}

Bytes PIC() {
  Bytes b(512, 0);  // header, not interpreted
  b[9] = 'P';       // letters at 9 to 11
  b[10] = 'I';
  b[11] = 'C';
  // Rows stored rotated: position k holds column (k - 75) mod 512.
  for (std::int32_t y = 0; y < 512; ++y) {
    for (std::int32_t k = 0; k < 512; ++k) b.push_back(IndiceDeMuestra((k + 437) % 512, y));
  }
  return b;
}

Bytes BMP(std::int32_t ancho, std::int32_t alto) {
  const auto paso = static_cast<std::uint32_t>((ancho + 3) / 4 * 4);
  const std::uint32_t inicio = 14 + 40 + 256 * 4;
  const std::uint32_t pixeles = paso * static_cast<std::uint32_t>(alto);
  Bytes b;
  b.push_back('B');  // bfType
  b.push_back('M');
  U32(b, inicio + pixeles);  // bfSize
  U16(b, 0);                 // bfReserved1
  U16(b, 0);                 // bfReserved2
  U32(b, inicio);            // bfOffBits
  U32(b, 40);                // biSize
  U32(b, static_cast<std::uint32_t>(ancho));  // biWidth
  U32(b, static_cast<std::uint32_t>(alto));   // biHeight, bottom row first
  U16(b, 1);                 // biPlanes
  U16(b, 8);                 // biBitCount
  U32(b, 0);                 // biCompression: none
  U32(b, pixeles);           // biSizeImage
  U32(b, 2835);              // biXPelsPerMeter
  U32(b, 2835);              // biYPelsPerMeter
  U32(b, 256);               // biClrUsed
  U32(b, 0);                 // biClrImportant
  for (int i = 0; i < 256; ++i) {  // colour table: blue, green, red, reserved
    const ColorRGB c = ColorDeMuestra(i);
    b.insert(b.end(), {c.b, c.g, c.r, 0});
  }
  for (std::int32_t r = 0; r < alto; ++r) {
    const std::int32_t y = alto - 1 - r;
    for (std::int32_t x = 0; x < ancho; ++x) b.push_back(IndiceDeMuestra(x, y));
    Repetir(b, paso - static_cast<std::uint32_t>(ancho), 0);  // row padding
  }
  return b;
}

Bytes TGA(std::int32_t ancho, std::int32_t alto) {
  Bytes b;
  b.push_back(0);   // identification field length
  b.push_back(1);   // colour map type: present
  b.push_back(1);   // image type: colour-mapped, uncompressed
  U16(b, 0);        // first colour map entry
  U16(b, 256);      // colour map length
  b.push_back(24);  // colour map entry size
  U16(b, 0);        // x origin
  U16(b, 0);        // y origin
  U16(b, static_cast<std::uint16_t>(ancho));  // width
  U16(b, static_cast<std::uint16_t>(alto));   // height
  b.push_back(8);   // pixel depth
  b.push_back(0x20);  // image descriptor: first stored row on top
  for (int i = 0; i < 256; ++i) {  // colour map: blue, green, red
    const ColorRGB c = ColorDeMuestra(i);
    b.insert(b.end(), {c.b, c.g, c.r});
  }
  const Bytes indices = Indices(ancho, alto);  // first stored row drawn at the top
  b.insert(b.end(), indices.begin(), indices.end());
  return b;
}

Bytes PCX(std::int32_t ancho, std::int32_t alto) {
  Bytes b;
  b.push_back(10);  // manufacturer
  b.push_back(5);   // version: palette at the end
  b.push_back(1);   // encoding: run-length
  b.push_back(8);   // bits per pixel
  U16(b, 0);        // Xmin
  U16(b, 0);        // Ymin
  U16(b, static_cast<std::uint16_t>(ancho - 1));  // Xmax
  U16(b, static_cast<std::uint16_t>(alto - 1));   // Ymax
  U16(b, 300);      // horizontal resolution
  U16(b, 300);      // vertical resolution
  Repetir(b, 48, 0);  // 16-colour palette
  b.push_back(0);   // reserved
  b.push_back(1);   // planes
  U16(b, static_cast<std::uint16_t>(ancho));  // bytes per line
  U16(b, 1);        // palette information
  U16(b, 0);        // horizontal screen size
  U16(b, 0);        // vertical screen size
  Repetir(b, 54, 0);  // filler
  // Each line on its own: runs of up to 63 equal bytes, a lone byte below
  // 192 as itself.
  for (std::int32_t y = 0; y < alto; ++y) {
    std::int32_t x = 0;
    while (x < ancho) {
      const std::uint8_t v = IndiceDeMuestra(x, y);
      std::int32_t n = 1;
      while (x + n < ancho && n < 63 && IndiceDeMuestra(x + n, y) == v) ++n;
      if (n > 1 || v >= 192) b.push_back(static_cast<std::uint8_t>(0xC0 | n));
      b.push_back(v);
      x += n;
    }
  }
  b.push_back(12);  // palette marker, then 256 red, green, blue
  for (int i = 0; i < 256; ++i) {
    const ColorRGB c = ColorDeMuestra(i);
    b.insert(b.end(), {c.r, c.g, c.b});
  }
  return b;
}

// LZW codes of 9 bits, least significant bit first: every pixel as its own
// literal code, with a clear code often enough that the width never grows.
Bytes CodigosGIF(std::int32_t ancho, std::int32_t alto) {
  constexpr std::uint32_t kLimpiar = 256, kFin = 257;
  Bytes salida;
  std::uint32_t acumulado = 0;
  int bits = 0;
  auto emitir = [&](std::uint32_t codigo) {
    acumulado |= codigo << bits;
    bits += 9;
    while (bits >= 8) {
      salida.push_back(static_cast<std::uint8_t>(acumulado));
      acumulado >>= 8;
      bits -= 8;
    }
  };
  int desde_limpiar = 0;
  emitir(kLimpiar);
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) {
      if (desde_limpiar == 250) {
        emitir(kLimpiar);
        desde_limpiar = 0;
      }
      emitir(IndiceDeMuestra(x, y));
      ++desde_limpiar;
    }
  }
  emitir(kFin);
  if (bits > 0) salida.push_back(static_cast<std::uint8_t>(acumulado));
  return salida;
}

Bytes GIF(std::int32_t ancho, std::int32_t alto) {
  Bytes b{'G', 'I', 'F', '8', '7', 'a'};  // signature and version
  U16(b, static_cast<std::uint16_t>(ancho));  // logical screen width
  U16(b, static_cast<std::uint16_t>(alto));   // logical screen height
  b.push_back(0xF7);  // global table of 2^(7+1) entries
  b.push_back(0);     // background colour index
  b.push_back(0);     // pixel aspect ratio
  for (int i = 0; i < 256; ++i) {  // global colour table: red, green, blue
    const ColorRGB c = ColorDeMuestra(i);
    b.insert(b.end(), {c.r, c.g, c.b});
  }
  b.push_back(0x2C);  // image separator
  U16(b, 0);          // left
  U16(b, 0);          // top
  U16(b, static_cast<std::uint16_t>(ancho));  // image width
  U16(b, static_cast<std::uint16_t>(alto));   // image height
  b.push_back(0);     // no local table, not interlaced
  b.push_back(8);     // LZW minimum code size
  const Bytes codigos = CodigosGIF(ancho, alto);
  for (std::size_t i = 0; i < codigos.size(); i += 255) {  // data sub-blocks
    const std::size_t n = std::min<std::size_t>(255, codigos.size() - i);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), codigos.begin() + static_cast<std::ptrdiff_t>(i),
             codigos.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  b.push_back(0);     // block terminator
  b.push_back(0x3B);  // trailer
  return b;
}

// 8-bit palette PNG written by libspng.
Bytes PNG(std::int32_t ancho, std::int32_t alto) {
  spng_ctx* c = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(c, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{static_cast<std::uint32_t>(ancho), static_cast<std::uint32_t>(alto), 8, SPNG_COLOR_TYPE_INDEXED, 0, 0, 0};
  spng_set_ihdr(c, &ihdr);
  spng_plte plte{};
  plte.n_entries = 256;
  const Paleta p = PaletaDeMuestra();
  for (std::size_t i = 0; i < 256; ++i) plte.entries[i] = {p[i].r, p[i].g, p[i].b, 0};
  spng_set_plte(c, &plte);
  Bytes pixeles = Indices(ancho, alto);
  const int r = spng_encode_image(c, pixeles.data(), pixeles.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::size_t n = 0;
  int error = 0;
  auto* datos = static_cast<std::uint8_t*>(spng_get_png_buffer(c, &n, &error));
  spng_ctx_free(c);
  if (r != 0 || datos == nullptr) throw std::runtime_error("spng no pudo escribir la muestra");
  Bytes b(datos, datos + n);
  std::free(datos);
  return b;
}

// Grey JPEG at quality 100 written by TurboJPEG: the pattern as grey levels,
// within the rounding of the compression.
Bytes JPEG(std::int32_t ancho, std::int32_t alto) {
  tjhandle h = tjInitCompress();
  Bytes pixeles = Indices(ancho, alto);
  unsigned char* datos = nullptr;
  unsigned long n = 0;
  const int r = tjCompress2(h, pixeles.data(), ancho, 0, alto, TJPF_GRAY, &datos, &n, TJSAMP_GRAY, 100, 0);
  tjDestroy(h);
  if (r != 0) throw std::runtime_error("TurboJPEG no pudo escribir la muestra");
  Bytes b(datos, datos + n);
  tjFree(datos);
  return b;
}

}  // namespace

std::uint8_t IndiceDeMuestra(std::int32_t x, std::int32_t y) {
  return static_cast<std::uint8_t>(x * 7 + y * 13);
}

Bytes Muestra(Formato f, std::int32_t ancho, std::int32_t alto) {
  switch (f) {
    case Formato::QIM: return QIM(ancho, alto);
    case Formato::PIC: return PIC();
    case Formato::BMP: return BMP(ancho, alto);
    case Formato::TGA: return TGA(ancho, alto);
    case Formato::PCX: return PCX(ancho, alto);
    case Formato::GIF: return GIF(ancho, alto);
    case Formato::PNG: return PNG(ancho, alto);
    case Formato::JPEG: return JPEG(ancho, alto);
  }
  return {};
}

const char* ExtensionDe(Formato f) {
  switch (f) {
    case Formato::QIM: return "qim";
    case Formato::PIC: return "pic";
    case Formato::BMP: return "bmp";
    case Formato::TGA: return "tga";
    case Formato::PCX: return "pcx";
    case Formato::GIF: return "gif";
    case Formato::PNG: return "png";
    case Formato::JPEG: return "jpg";
  }
  return "";
}

}  // namespace imagiro::prueba
