#include "formats/FormatoTGA.hpp"

#include <algorithm>
#include <vector>

#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoTGA {

namespace {
Estado g_estado;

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
    const unsigned v = LeerU16(p);
    return {Expandir5((v >> 10) & 31u), Expandir5((v >> 5) & 31u), Expandir5(v & 31u)};
  }
  return {p[2], p[1], p[0]};
}

}  // namespace

std::uint16_t TCabeceraTGA::PrimerIndice() const { return LeerU16(&bytes[3]); }
std::uint16_t TCabeceraTGA::LongPaleta() const { return LeerU16(&bytes[5]); }
std::int16_t TCabeceraTGA::OrigenX() const { return LeerI16(&bytes[8]); }
std::int16_t TCabeceraTGA::OrigenY() const { return LeerI16(&bytes[10]); }
std::uint16_t TCabeceraTGA::Ancho() const { return LeerU16(&bytes[12]); }
std::uint16_t TCabeceraTGA::Alto() const { return LeerU16(&bytes[14]); }

std::uint64_t TCabeceraTGA::InicioPixeles() const {
  // The map's real size: entries of 15 bits take 2 bytes.
  return InicioPaleta() + std::uint64_t{LongPaleta()} * ((BitsPaleta() + 7u) / 8u);
}

Disposicion Examinar(const TCabeceraTGA& c) {
  const std::string bits = std::to_string(c.BitsPixel());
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

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  g_estado.CabeceraTGA = {};
  g_estado.PaletaTGA = {};
  g_estado.definida.fill(false);
  g_estado.completa = false;
  g_estado.NombreFuente.clear();
}

void CargarTGA(const std::string& nombre) {
  g_estado.NombreFuente = nombre;
  LeerCabeceraTGA();
  const Disposicion d = Examinar(g_estado.CabeceraTGA);
  if (d.clase == Clase::SinDatos) {
    cajas().Consola("No hay datos de imagen");
  } else {
    if (d.clase != Clase::Color) LeerPaletaTGA();
    DibujarTGA();
  }
  g_estado.fuente.Cerrar();
}

void LeerCabeceraTGA() {
  g_estado.fuente.Asignar(g_estado.NombreFuente);
  g_estado.fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, g_estado.NombreFuente)) throw EAbandono();
  g_estado.fuente.LeerBloque(g_estado.CabeceraTGA.bytes.data(), kTamCabecera);
}

void LeerPaletaTGA() {
  const TCabeceraTGA& c = g_estado.CabeceraTGA;
  Paleta& paleta = g_estado.PaletaTGA;
  paleta = {};
  g_estado.definida.fill(false);
  const bool grises = c.TipoImagen() == 3 || c.TipoImagen() == 11;
  if (grises || c.TipoPaleta() == 0) {
    for (unsigned i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      paleta[i] = {v, v, v};
    }
    g_estado.definida.fill(true);
    g_estado.completa = true;
    return;
  }
  const std::size_t bytes = BytesEntrada(c.BitsPaleta());
  if (bytes == 0) {
    throw EImagenNoValida("Paleta TGA con entradas de " + std::to_string(c.BitsPaleta()) +
                          " bits: solo se leen las de 15, 16, 24 y 32 bits");
  }
  std::vector<std::uint8_t> mapa(std::size_t{c.LongPaleta()} * bytes);
  g_estado.fuente.Posicionar(c.InicioPaleta());
  g_estado.fuente.LeerBloque(mapa.data(), mapa.size());
  // File entry i is palette index first index + i; those past 255 are skipped.
  for (std::size_t i = 0; i < c.LongPaleta() && c.PrimerIndice() + i < 256; ++i) {
    const std::size_t indice = c.PrimerIndice() + i;
    paleta[indice] = Entrada(&mapa[i * bytes], bytes);
    g_estado.definida[indice] = true;
  }
  g_estado.completa = std::all_of(g_estado.definida.begin(), g_estado.definida.end(),
                                  [](bool d) { return d; });
}

void DibujarTGA() {
  const TCabeceraTGA& c = g_estado.CabeceraTGA;
  const Disposicion d = Examinar(c);
  PrepararVisor(g_estado.NombreFuente, c.Ancho(), c.Alto());
  if (d.clase == Clase::Color) {
    CompletarVisor(LeerColorTGA());
  } else {
    CompletarVisor(LeerIndicesTGA());
  }
}

void InfoTGA() {
  const TCabeceraTGA& c = g_estado.CabeceraTGA;
  const auto n = [](auto v) { return std::to_string(v); };
  info().Limpiar();
  info().Agregar("Long. info. adic.: " + n(c.LongId()));
  info().Agregar("Paleta de color : " + n(c.TipoPaleta()));
  info().Agregar("Tipo de imagen : " + n(c.TipoImagen()));
  info().Agregar("Indice 1 paleta : " + n(static_cast<std::int16_t>(c.PrimerIndice())));
  info().Agregar("Elem. paleta : " + n(static_cast<std::int16_t>(c.LongPaleta())));
  info().Agregar("Bits elem. paleta : " + n(c.BitsPaleta()));
  info().Agregar("Origen X : " + n(c.OrigenX()));
  info().Agregar("Origen Y : " + n(c.OrigenY()));
  info().Agregar("Ancho : " + n(c.Ancho()));
  info().Agregar("Alto : " + n(c.Alto()));
  info().Agregar("Bits por pixels : " + n(c.BitsPixel()));
  info().Agregar("Varios campos : " + n(c.Descriptor()));
}

}  // namespace imagiro::FormatoTGA
