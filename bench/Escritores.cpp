#include "Escritores.hpp"

#include <algorithm>
#include <cstring>

#include "formats/FormatoPIC.hpp"
#include "formats/GIFPrueba.hpp"
#include "formats/FormatoQIM.hpp"
#include "runtime/Bytes.hpp"

namespace imagiro::bench {

namespace {

std::size_t Lado(const Entrada& e) { return static_cast<std::size_t>(e.lado); }

void Poner16(Octetos& b, std::size_t en, std::size_t v) { PonerU16(&b[en], static_cast<std::uint16_t>(v)); }
void Poner32(Octetos& b, std::size_t en, std::size_t v) { PonerU32(&b[en], static_cast<std::uint32_t>(v)); }

// Length of the run of equal bytes at p, up to `maximo`.
std::size_t Run(const std::uint8_t* p, std::size_t maximo) {
  std::size_t n = 1;
  while (n < maximo && p[n] == p[0]) ++n;
  return n;
}

// File header and BITMAPINFOHEADER for a bottom-up picture.
Octetos CabeceraBMP(const Entrada& e, int bits, std::uint32_t compresion, std::size_t tabla) {
  Octetos b(54 + tabla);
  b[0] = 'B';
  b[1] = 'M';
  Poner32(b, 10, b.size());
  Poner32(b, 14, 40);
  Poner32(b, 18, Lado(e));
  Poner32(b, 22, Lado(e));
  Poner16(b, 26, 1);
  Poner16(b, 28, static_cast<std::size_t>(bits));
  Poner32(b, 30, compresion);
  Poner32(b, 38, 2835);  // 72 dots per inch
  Poner32(b, 42, 2835);
  if (tabla > 0) Poner32(b, 46, 256);
  for (std::size_t i = 0; i < tabla / 4; ++i) {
    b[54 + 4 * i] = e.paleta[i].b;
    b[55 + 4 * i] = e.paleta[i].g;
    b[56 + 4 * i] = e.paleta[i].r;
  }
  return b;
}

// The sizes a writer fills in once the pixels are there.
Octetos TerminarBMP(Octetos b) {
  Poner32(b, 2, b.size());
  Poner32(b, 34, b.size() - LeerU32(&b[10]));
  return b;
}

// One image over the whole screen, with the first `colores` entries of the
// picture's palette as the global table. Codes start at 2 bits or more, as
// writers do for 2 colours too.
Octetos GIF(const Entrada& e, const Octetos& pixeles, int colores_tabla, bool entrelazada) {
  namespace gif = prueba::gif;
  const auto l = static_cast<std::uint16_t>(e.lado);
  const unsigned minimo = std::max(2u, gif::BitsDeTabla(static_cast<std::size_t>(colores_tabla)) + 1);
  const std::vector<ColorRGB> colores(e.paleta.begin(), e.paleta.begin() + colores_tabla);
  Octetos b = gif::Cabecera(l, l, colores);
  gif::Anadir(b, gif::Descriptor({l, l, 0, 0, entrelazada, {}}));
  const gif::Bytes orden = entrelazada ? gif::FilasEntrelazadas(pixeles, l, l) : pixeles;
  gif::Anadir(b, gif::Datos(static_cast<std::uint8_t>(minimo), gif::CodificarLZW(orden, minimo)));
  b.push_back(0x3B);
  return b;
}

// Header of a Targa picture stored bottom row first.
Octetos CabeceraTGA(const Entrada& e, std::uint8_t tipo, std::uint8_t bits, bool con_mapa) {
  Octetos b(18);
  b[1] = con_mapa ? 1 : 0;
  b[2] = tipo;
  if (con_mapa) {
    Poner16(b, 5, 256);
    b[7] = 24;
  }
  Poner16(b, 12, Lado(e));
  Poner16(b, 14, Lado(e));
  b[16] = bits;
  if (con_mapa) {
    for (const ColorRGB& c : e.paleta) b.insert(b.end(), {c.b, c.g, c.r});
  }
  return b;
}

// The TGA 2.0 footer without extension or developer area, as GIMP writes it.
Octetos TerminarTGA(Octetos b) {
  static const char kFirma[] = "TRUEVISION-XFILE.";
  b.insert(b.end(), 8, 0);
  b.insert(b.end(), kFirma, kFirma + sizeof kFirma);
  return b;
}

}  // namespace

Octetos EscribirQIM(const Entrada& e) {
  const auto inicio = codec::qim::CabeceraYPaleta(e.lado, e.lado, 8, e.paleta);
  Octetos b(inicio.size() + e.indices.size());
  std::memcpy(b.data(), inicio.data(), inicio.size());
  std::memcpy(b.data() + inicio.size(), e.indices.data(), e.indices.size());
  return b;
}

Octetos EscribirPIC(const Entrada& e) {
  Octetos b(codec::pic::kTamCabecera + Lado(e) * codec::pic::kFila);
  std::memcpy(&b[9], "PIC", 3);
  for (std::size_t y = 0; y < Lado(e); ++y) {
    codec::pic::AplicarGiro(&e.indices[y * Lado(e)], &b[codec::pic::kTamCabecera + y * codec::pic::kFila]);
  }
  return b;
}

Octetos EscribirPCX8(const Entrada& e) {
  const std::size_t l = Lado(e);
  Octetos b(128);
  b[0] = 10;
  b[1] = 5;
  b[2] = 1;
  b[3] = 8;
  Poner16(b, 8, l - 1);
  Poner16(b, 10, l - 1);
  Poner16(b, 12, 300);
  Poner16(b, 14, 300);
  b[65] = 1;
  Poner16(b, 66, l);
  Poner16(b, 68, 1);
  for (std::size_t y = 0; y < l; ++y) {
    const std::uint8_t* f = &e.indices[y * l];
    for (std::size_t x = 0; x < l;) {
      const std::size_t n = Run(f + x, std::min<std::size_t>(63, l - x));
      if (n > 1 || f[x] >= 0xC0) b.push_back(static_cast<std::uint8_t>(0xC0 | n));
      b.push_back(f[x]);
      x += n;
    }
  }
  b.push_back(12);
  for (const ColorRGB& c : e.paleta) b.insert(b.end(), {c.r, c.g, c.b});
  return b;
}

Octetos EscribirBMP8(const Entrada& e) {
  const std::size_t l = Lado(e), paso = (l + 3) & ~std::size_t{3};
  Octetos b = CabeceraBMP(e, 8, 0, 1024);
  for (std::size_t y = l; y-- > 0;) {
    b.insert(b.end(), &e.indices[y * l], &e.indices[y * l] + l);
    b.insert(b.end(), paso - l, 0);
  }
  return TerminarBMP(std::move(b));
}

Octetos EscribirBMP24(const Entrada& e) {
  const std::size_t l = Lado(e), paso = (3 * l + 3) & ~std::size_t{3};
  Octetos b = CabeceraBMP(e, 24, 0, 0);
  for (std::size_t y = l; y-- > 0;) {
    const std::uint8_t* p = &e.rgb[3 * y * l];
    for (std::size_t x = 0; x < l; ++x, p += 3) b.insert(b.end(), {p[2], p[1], p[0]});
    b.insert(b.end(), paso - 3 * l, 0);
  }
  return TerminarBMP(std::move(b));
}

// Runs of two or more are encoded; stretches of three or more other bytes go
// in absolute mode, padded to a word; each row ends with an end of line.
Octetos EscribirBMPRLE8(const Entrada& e) {
  const std::size_t l = Lado(e);
  Octetos b = CabeceraBMP(e, 8, 1, 1024);
  for (std::size_t y = l; y-- > 0;) {
    const std::uint8_t* f = &e.indices[y * l];
    std::size_t x = 0;
    while (x < l) {
      std::size_t n = Run(f + x, std::min<std::size_t>(255, l - x));
      if (n >= 2) {
        b.insert(b.end(), {static_cast<std::uint8_t>(n), f[x]});
        x += n;
        continue;
      }
      std::size_t fin = x + 1;  // the stretch ends before the next run
      while (fin < l && fin - x < 255 && !(fin + 1 < l && f[fin] == f[fin + 1])) ++fin;
      n = fin - x;
      if (n < 3) {
        for (std::size_t k = x; k < fin; ++k) b.insert(b.end(), {1, f[k]});
      } else {
        b.insert(b.end(), {0, static_cast<std::uint8_t>(n)});
        b.insert(b.end(), f + x, f + fin);
        if (n % 2 != 0) b.push_back(0);
      }
      x = fin;
    }
    b.insert(b.end(), {0, 0});
  }
  b.back() = 1;  // the last end of line becomes the end of the picture
  return TerminarBMP(std::move(b));
}

Octetos EscribirGIF256(const Entrada& e) { return GIF(e, e.indices, 256, false); }
Octetos EscribirGIF2(const Entrada& e) { return GIF(e, e.bilevel, 2, false); }
Octetos EscribirGIFEntrelazado(const Entrada& e) { return GIF(e, e.indices, 256, true); }

Octetos EscribirTGA1(const Entrada& e) {
  const std::size_t l = Lado(e);
  Octetos b = CabeceraTGA(e, 1, 8, true);
  for (std::size_t y = l; y-- > 0;) b.insert(b.end(), &e.indices[y * l], &e.indices[y * l] + l);
  return TerminarTGA(std::move(b));
}

Octetos EscribirTGA2(const Entrada& e) {
  const std::size_t l = Lado(e);
  Octetos b = CabeceraTGA(e, 2, 24, false);
  for (std::size_t y = l; y-- > 0;) {
    const std::uint8_t* p = &e.rgb[3 * y * l];
    for (std::size_t x = 0; x < l; ++x, p += 3) b.insert(b.end(), {p[2], p[1], p[0]});
  }
  return TerminarTGA(std::move(b));
}

// Each row packed on its own: runs of two or more equal pixels, raw packets
// of the others, up to 128 pixels a packet.
Octetos EscribirTGA10(const Entrada& e) {
  const std::size_t l = Lado(e);
  Octetos b = CabeceraTGA(e, 10, 24, false);
  auto igual = [](const std::uint8_t* a, const std::uint8_t* c) { return std::memcmp(a, c, 3) == 0; };
  for (std::size_t y = l; y-- > 0;) {
    const std::uint8_t* f = &e.rgb[3 * y * l];
    std::size_t i = 0;
    while (i < l) {
      std::size_t j = i + 1;
      while (j < l && j - i < 128 && igual(f + 3 * j, f + 3 * i)) ++j;
      if (j - i >= 2) {
        b.push_back(static_cast<std::uint8_t>(0x80 | (j - i - 1)));
        b.insert(b.end(), {f[3 * i + 2], f[3 * i + 1], f[3 * i]});
      } else {
        while (j < l && j - i < 128 && !(j + 1 < l && igual(f + 3 * j, f + 3 * j + 3))) ++j;
        b.push_back(static_cast<std::uint8_t>(j - i - 1));
        for (std::size_t k = i; k < j; ++k) b.insert(b.end(), {f[3 * k + 2], f[3 * k + 1], f[3 * k]});
      }
      i = j;
    }
  }
  return TerminarTGA(std::move(b));
}

}  // namespace imagiro::bench
