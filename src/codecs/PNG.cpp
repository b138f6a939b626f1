/*
 * Decodes PNG files through libspng into an indexed bitmap or a colour picture without alpha.
 * Building an Origen loads the file into memory, reads the header and palette and checks the
 * promised size, which is all a listing needs. Decodificar then picks an output form from the
 * colour type and depth, asks the library for the matching pixel format and converts row by row.
 * That form must agree in three places: the format requested, the kind of picture created and the
 * conversion in Convertir.
 */
#include "codecs/PNG.hpp"

#include <spng.h>

#include <algorithm>
#include <string>

#include "codecs/Contenido.hpp"
#include "codecs/RampaGris.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::png {

namespace {

// Deflate packs at most 1032 bytes into one.
constexpr std::uint64_t kMaxCompresion = 1032;

// Samples stored per pixel, used to estimate the raw data size. Grey and palette pictures have one
// and take the default.
int Canales(std::uint8_t tipo_color) {
  switch (tipo_color) {
    case kColor: return 3;
    case kGrisAlfa: return 2;
    case kColorAlfa: return 4;
    default: return 1;
  }
}

// An ancillary chunk (text, a profile), and all of them together once
// decompressed, may take this much; image data is not held, so not limited.
constexpr std::size_t kMaxAuxiliares = 64u << 20;

// The library returns 0 for success; any other code becomes an exception with the library's own
// text. Calls with an acceptable nonzero code must sort it out before coming here.
void Comprobar(int resultado) {
  if (resultado != 0) throw EImagenNoValida(std::string("PNG no válido: ") + spng_strerror(resultado));
}

// How the library hands each row over, and where it goes. Rows of 8-bit
// samples come as stored, which the library does fastest.
enum class Salida { Indices, Gris8, GrisDeRGBA, RGB, RGBA };

// Alpha is dropped on every path. Grey of 16 bits or with alpha goes through RGBA, because the
// library's 8-bit grey format takes only plain grey of up to 8 bits.
Salida SalidaDe(const CabeceraPNG& c) {
  switch (c.tipo_color) {
    case kPaleta: return Salida::Indices;
    case kGris: return c.bits <= 8 ? Salida::Gris8 : Salida::GrisDeRGBA;
    case kGrisAlfa: return Salida::GrisDeRGBA;
    case kColorAlfa: return c.bits == 8 ? Salida::RGBA : Salida::RGB;
    default: return Salida::RGB;
  }
}

// SPNG_FMT_PNG hands samples over as stored, so it suits colour only at 8 bits; 16-bit colour
// needs RGB8 to be reduced. Palette rows stay packed and are opened by Desempaquetar.
int FormatoSpng(Salida s, int bits) {
  switch (s) {
    case Salida::Indices: return SPNG_FMT_PNG;
    case Salida::Gris8: return SPNG_FMT_G8;
    case Salida::GrisDeRGBA: return SPNG_FMT_RGBA8;
    case Salida::RGB: return bits == 8 ? SPNG_FMT_PNG : SPNG_FMT_RGB8;
    case Salida::RGBA: return SPNG_FMT_PNG;
  }
  return SPNG_FMT_RGBA8;
}

bool EsColor(Salida s) { return s == Salida::RGB || s == Salida::RGBA; }

// Indices of 1, 2, 4 or 8 bits, the leftmost pixel in the high bits.
void Desempaquetar(const std::uint8_t* fila, std::uint8_t* destino, std::int32_t ancho, int bits) {
  if (bits == 8) {
    std::copy(fila, fila + ancho, destino);
    return;
  }
  const int por_byte = 8 / bits;
  const auto mascara = static_cast<std::uint8_t>((1 << bits) - 1);
  for (std::int32_t x = 0; x < ancho; ++x) {
    // With 4 bits, pixel 0 is shifted by 4 and pixel 1 by 0, so the high half of the byte comes
    // first.
    const int desplazamiento = 8 - bits * (x % por_byte + 1);
    destino[x] = static_cast<std::uint8_t>((fila[x / por_byte] >> desplazamiento) & mascara);
  }
}

void Convertir(Salida s, const std::uint8_t* fila, Picture& imagen, std::int32_t y, int bits) {
  if (EsColor(s)) {
    ImagenColor& c = std::get<ImagenColor>(imagen);
    std::uint32_t* destino = c.Fila(y);
    // The step between pixels is a template argument, so each of the two loops has a constant
    // stride: 3 bytes for RGB, 4 for RGBA, whose fourth byte is passed over.
    const auto pixeles = [&]<std::size_t paso>() {
      for (std::int32_t x = 0; x < c.Ancho(); ++x, fila += paso) destino[x] = ImagenColor::Rgb(fila[0], fila[1], fila[2]);
    };
    s == Salida::RGB ? pixeles.template operator()<3>() : pixeles.template operator()<4>();
    return;
  }
  Bitmap& b = std::get<Bitmap>(imagen);
  std::uint8_t* destino = b.Fila(y);
  switch (s) {
    case Salida::Indices: Desempaquetar(fila, destino, b.Ancho(), bits); break;
    case Salida::Gris8: std::copy(fila, fila + b.Ancho(), destino); break;
    case Salida::GrisDeRGBA:
      // Grey expanded to RGBA has equal red, green and blue, so the first of each four bytes is
      // the level.
      for (std::int32_t x = 0; x < b.Ancho(); ++x) destino[x] = fila[4 * static_cast<std::size_t>(x)];
      break;
    case Salida::RGB:
    case Salida::RGBA: break;
  }
}

}  // namespace

void Origen::Liberar::operator()(spng_ctx* c) const { spng_ctx_free(c); }

Origen::Origen(Archivo& fuente) : bytes_(LeerContenido(fuente)), ctx_(spng_ctx_new(0)) {
  if (!ctx_) throw std::bad_alloc();
  spng_ctx* c = ctx_.get();
  // The limits must be set before the first call that reads chunks, or they would not cover those
  // chunks.
  Comprobar(spng_set_chunk_limits(c, kMaxAuxiliares, kMaxAuxiliares));
  // The library reads from this memory without copying it, so bytes_ must stay unchanged for as
  // long as the context is used.
  Comprobar(spng_set_png_buffer(c, bytes_.data(), bytes_.size()));
  spng_ihdr ihdr{};
  Comprobar(spng_get_ihdr(c, &ihdr));
  ComprobarDimensiones(ihdr.width, ihdr.height);
  // Rows are rounded up to whole bytes: 10 pixels of 1 bit take 2. A 1000 × 1000 picture of 8-bit
  // RGB holds 3000000 bytes, so its file needs at least 3000000 / 1032 = 2906. The 64-bit start
  // keeps the product from overflowing.
  const std::uint64_t bits_fila = std::uint64_t{ihdr.width} * Canales(ihdr.color_type) * ihdr.bit_depth;
  ComprobarTamanoMinimo(bytes_.size(), (bits_fila + 7) / 8 * ihdr.height / kMaxCompresion, ihdr.width,
                        ihdr.height);
  cabecera_ = {ihdr.width, ihdr.height, ihdr.bit_depth, ihdr.color_type, ihdr.interlace_method != 0, 0};
  spng_plte plte{};
  const int r = spng_get_plte(c, &plte);
  // A missing palette is no error here, as grey and colour pictures may have none; then
  // entradas_paleta stays 0.
  if (r != SPNG_ECHUNKAVAIL) Comprobar(r);
  if (r == 0) {
    cabecera_.entradas_paleta = plte.n_entries;
    for (std::uint32_t i = 0; i < plte.n_entries && i < paleta_.size(); ++i) {
      paleta_[i] = {plte.entries[i].red, plte.entries[i].green, plte.entries[i].blue};
    }
  }
}

Origen::~Origen() = default;

Picture Origen::Decodificar(const Progreso& progreso) {
  spng_ctx* c = ctx_.get();
  const Salida salida = SalidaDe(cabecera_);
  const int formato = FormatoSpng(salida, cabecera_.bits);
  const auto ancho = static_cast<std::int32_t>(cabecera_.ancho);
  const auto alto = static_cast<std::int32_t>(cabecera_.alto);
  Picture imagen;
  if (EsColor(salida)) {
    imagen = ImagenColor(ancho, alto);
  } else {
    Bitmap b(ancho, alto);
    // For grey pictures the sample itself is the index, so the ramp shows it unchanged. The
    // library has already scaled 1, 2 and 4 bits to 0..255.
    b.PaletaAdjunta() = salida == Salida::Indices ? paleta_ : RampaGris();
    imagen = std::move(b);
  }

  std::size_t tamano = 0;
  Comprobar(spng_decoded_image_size(c, formato, &tamano));
  const std::size_t fila = tamano / cabecera_.alto;
  // An interlaced picture is complete only after its last pass: it is
  // decoded whole first. Otherwise rows come one at a time.
  if (cabecera_.entrelazada) {
    std::vector<std::uint8_t> todo(tamano);
    // Flags of 0 leave transparency chunks unapplied, in line with dropping alpha elsewhere.
    Comprobar(spng_decode_image(c, todo.data(), todo.size(), formato, 0));
    for (std::int32_t y = 0; y < alto; ++y) {
      Convertir(salida, todo.data() + static_cast<std::size_t>(y) * fila, imagen, y, cabecera_.bits);
      if (progreso) progreso(y + 1);
    }
  } else {
    // With no buffer and the progressive flag this only prepares decoding; the rows come from
    // spng_decode_row.
    Comprobar(spng_decode_image(c, nullptr, 0, formato, SPNG_DECODE_PROGRESSIVE));
    std::vector<std::uint8_t> buffer(fila);
    for (std::int32_t y = 0; y < alto; ++y) {
      const int r = spng_decode_row(c, buffer.data(), buffer.size());
      // The library reports the last row with SPNG_EOI, which is accepted there alone. On an
      // earlier row it would mean the data ended too soon, and it throws.
      if (r != 0 && !(r == SPNG_EOI && y + 1 == alto)) Comprobar(r);
      Convertir(salida, buffer.data(), imagen, y, cabecera_.bits);
      if (progreso) progreso(y + 1);
    }
  }
  // The rest of the image data and the chunks after it, so that a broken
  // checksum at the end is not missed.
  Comprobar(spng_decode_chunks(c));
  return imagen;
}

Listado ListadoDe(const CabeceraPNG& c) {
  auto tipo = [&]() -> std::string {
    switch (c.tipo_color) {
      case kGris: return "0 (grises)";
      case kColor: return "2 (color verdadero)";
      case kPaleta: return "3 (paleta)";
      case kGrisAlfa: return "4 (grises con alfa)";
      case kColorAlfa: return "6 (color verdadero con alfa)";
    }
    // A type outside the five is listed as its bare number.
    return std::to_string(c.tipo_color);
  };
  return {
      {"Ancho", std::to_string(c.ancho)},
      {"Alto", std::to_string(c.alto)},
      {"Bits por muestra", std::to_string(c.bits)},
      {"Tipo de color", tipo()},
      {"Entrelazado", c.entrelazada ? "Adam7" : "no"},
      {"Entradas de paleta", std::to_string(c.entradas_paleta)},
  };
}

Leido Leer(Archivo& fuente, const Progreso& progreso) {
  Origen origen(fuente);
  // Decoding comes before the listing, so a picture with broken data throws and returns nothing.
  Picture imagen = origen.Decodificar(progreso);
  return {Formato::PNG, std::move(imagen), ListadoDe(origen.Cabecera())};
}

// No pixels are decoded, though the whole file is loaded. The temporary Origen lives until
// ListadoDe has built its strings.
Listado Listar(Archivo& fuente) { return ListadoDe(Origen(fuente).Cabecera()); }

}  // namespace imagiro::codec::png
