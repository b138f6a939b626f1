/*
 * Interprets the Targa header and colour map, and leaves the pixels to LeerIndices and LeerColor.
 * Leer reads the header, has Examinar refuse unsupported types and depths before anything more is
 * read, and then branches on the class. Grey pictures take the same route as colour-mapped ones,
 * with a grey ramp for palette. The header keeps its stored bytes, and its 16-bit fields are
 * assembled from them on each call.
 */
#include "codecs/TGA.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "codecs/RampaGris.hpp"
#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::tga {

namespace {

// 5 bits to 8, rounded to the nearest.
std::uint8_t Expandir5(unsigned c) { return static_cast<std::uint8_t>((c * 255u + 15u) / 31u); }

// Bytes of a colour map entry of this many bits; 0 for a size not read.
std::size_t BytesEntrada(unsigned bits) {
  switch (bits) {
    case 15:
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
  }
}

// A stored entry (blue, green, red, and alpha ignored; or 5 bits each,
// blue lowest) as a colour.
ColorRGB Entrada(const std::uint8_t* p, std::size_t bytes) {
  if (bytes == 2) {
    // Red sits in bits 10 to 14, and the masks drop bit 15. A 5-bit value of 16 becomes (4080 +
    // 15) / 31 = 132, and 31 becomes 255.
    const unsigned v = LeerU16(p);
    return {Expandir5((v >> 10) & 31u), Expandir5((v >> 5) & 31u), Expandir5(v & 31u)};
  }
  return {p[2], p[1], p[0]};
}

}  // namespace

std::uint16_t Cabecera::PrimerIndice() const { return LeerU16(&bytes[3]); }
std::uint16_t Cabecera::LongPaleta() const { return LeerU16(&bytes[5]); }
std::int16_t Cabecera::OrigenX() const { return LeerI16(&bytes[8]); }
std::int16_t Cabecera::OrigenY() const { return LeerI16(&bytes[10]); }
std::uint16_t Cabecera::Ancho() const { return LeerU16(&bytes[12]); }
std::uint16_t Cabecera::Alto() const { return LeerU16(&bytes[14]); }

// Rounds the entry size up to whole bytes: 15 bits give 22 / 8 = 2. With a 10-byte identification
// and 256 entries of 24 bits the pixels start at 18 + 10 + 768 = 796. The map is skipped this way
// for true-colour pictures too.
std::uint64_t Cabecera::InicioPixeles() const {
  // The map's real size: entries of 15 bits take 2 bytes.
  return InicioPaleta() + std::uint64_t{LongPaleta()} * ((BitsPaleta() + 7u) / 8u);
}

Disposicion Examinar(const Cabecera& c) {
  const std::string bits = std::to_string(c.BitsPixel());
  // Types 9, 10 and 11 are the run-length forms of 1, 2 and 3, so each pair shares its checks.
  // Type 0 is returned as a class, not refused here, and Leer raises the error for it.
  switch (c.TipoImagen()) {
    case 0: return {Clase::SinDatos, 0};
    case 1:
    case 9:
      if (c.BitsPixel() != 8) {
        throw EImagenNoValida("Imagen TGA con paleta de " + bits +
                              " bits por pixel: solo se leen las de 8 bits");
      }
      return {Clase::Indices, 1};
    case 3:
    case 11:
      if (c.BitsPixel() != 8) {
        throw EImagenNoValida("Imagen TGA en grises de " + bits +
                              " bits por pixel: solo se leen las de 8 bits");
      }
      return {Clase::Grises, 1};
    case 2:
    case 10:
      if (c.BitsPixel() == 15 || c.BitsPixel() == 16) return {Clase::Color, 2};
      if (c.BitsPixel() == 24) return {Clase::Color, 3};
      if (c.BitsPixel() == 32) return {Clase::Color, 4};
      throw EImagenNoValida("Imagen TGA en color verdadero de " + bits +
                            " bits por pixel: solo se leen las de 15, 16, 24 y 32 bits");
    default:
      throw EImagenNoValida("Tipo de imagen TGA no admitido: " + std::to_string(c.TipoImagen()));
  }
}

// Reads from the current position without seeking, so the file must still be at its start.
Cabecera LeerCabecera(Archivo& fuente) {
  Cabecera c;
  fuente.LeerBloque(c.bytes.data(), kTamCabecera);
  return c;
}

PaletaTGA LeerPaleta(Archivo& fuente, const Cabecera& c) {
  PaletaTGA p;
  Paleta& paleta = p.colores;
  const bool grises = c.TipoImagen() == 3 || c.TipoImagen() == 11;
  // Grey types ignore a map the file may carry, and a colour-mapped picture without one gets the
  // ramp as well. Marking the palette complete spares LeerIndices its check of each pixel.
  if (grises || c.TipoPaleta() == 0) {
    paleta = RampaGris();
    p.definida.fill(true);
    p.completa = true;
    return p;
  }
  const std::size_t bytes = BytesEntrada(c.BitsPaleta());
  if (bytes == 0) {
    throw EImagenNoValida("Paleta TGA con entradas de " + std::to_string(c.BitsPaleta()) +
                          " bits: solo se leen las de 15, 16, 24 y 32 bits");
  }
  std::vector<std::uint8_t> mapa(std::size_t{c.LongPaleta()} * bytes);
  fuente.Posicionar(c.InicioPaleta());
  fuente.LeerBloque(mapa.data(), mapa.size());
  // File entry i is palette index first index + i; those past 255 are skipped.
  for (std::size_t i = 0; i < c.LongPaleta() && c.PrimerIndice() + i < 256; ++i) {
    // With a first index of 250 and 10 entries, entries 0 to 5 fill 250 to 255 and the last four
    // are dropped; 0 to 249 stay undefined.
    const std::size_t indice = c.PrimerIndice() + i;
    paleta[indice] = Entrada(&mapa[i * bytes], bytes);
    p.definida[indice] = true;
  }
  // When this is false, LeerIndices looks up every pixel in `definida` and refuses an index the
  // file left out.
  p.completa = std::all_of(p.definida.begin(), p.definida.end(), [](bool d) { return d; });
  return p;
}

Listado Listar(const Cabecera& c) {
  const auto n = [](auto v) { return std::to_string(v); };
  // The first index and the map length are listed as signed numbers, although the decoding uses
  // them unsigned: a stored 40000 shows as -25536.
  return {
      {"Long. info. adic.", n(c.LongId()), ": "},
      {"Paleta de color", n(c.TipoPaleta())},
      {"Tipo de imagen", n(c.TipoImagen())},
      {"Indice 1 paleta", n(static_cast<std::int16_t>(c.PrimerIndice()))},
      {"Elem. paleta", n(static_cast<std::int16_t>(c.LongPaleta()))},
      {"Bits elem. paleta", n(c.BitsPaleta())},
      {"Origen X", n(c.OrigenX())},
      {"Origen Y", n(c.OrigenY())},
      {"Ancho", n(c.Ancho())},
      {"Alto", n(c.Alto())},
      {"Bits por pixels", n(c.BitsPixel())},
      {"Varios campos", n(c.Descriptor())},
  };
}

Listado Listar(Archivo& fuente) { return Listar(LeerCabecera(fuente)); }

Leido Leer(Archivo& fuente, const Progreso& progreso) {
  const Cabecera c = LeerCabecera(fuente);
  const Disposicion d = Examinar(c);
  switch (d.clase) {
    case Clase::SinDatos: throw EImagenNoValida("No hay datos de imagen");
    case Clase::Color: {
      ImagenColor imagen = LeerColor(fuente, c, progreso);
      return {Formato::TGA, std::move(imagen), Listar(c)};
    }
    default: {
      // LeerPaleta may leave the file anywhere, since LeerIndices goes to InicioPixeles by itself.
      Bitmap bitmap = LeerIndices(fuente, c, LeerPaleta(fuente, c), progreso);
      return {Formato::TGA, std::move(bitmap), Listar(c)};
    }
  }
}

}  // namespace imagiro::codec::tga
