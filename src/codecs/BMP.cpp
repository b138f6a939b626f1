/*
 * Reads BMP files of the Windows and OS/2 kinds. Leer takes the header with LeerCabecera, has
 * Examinar check it and derive the Geometria, and then decodes either true colour or, after
 * LeerTablaColores, palette indexes. The header is kept as found in the file so that Listar can
 * show its fields; decoding relies on the checked Geometria instead.
 */
#include "codecs/BMP.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "codecs/BMPFilas.hpp"
#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::bmp {

namespace {

constexpr std::uint64_t kTamCabeceraArchivo = 14;

// Exact sizes only: a header of 44 bytes is refused although it is longer than one of 40.
bool TamanoDeCabeceraAdmitido(std::int32_t n) {
  return n == 12 || n == 16 || n == 40 || n == 52 || n == 56 || n == 64 || n == 108 || n == 124;
}

// Each run-length method belongs to a single depth, and bit fields go only with 16 and 32 bits.
bool CompresionAdmitida(int bits, std::uint32_t compresion) {
  switch (bits) {
    case 1: return compresion == kSinCompresion;
    case 4: return compresion == kSinCompresion || compresion == kRLE4;
    case 8: return compresion == kSinCompresion || compresion == kRLE8;
    case 24: return compresion == kSinCompresion;
    case 16:
    case 32: return compresion == kSinCompresion || compresion == kCamposDeBits;
    default: return false;
  }
}

// The OS/2 2.x compressions that no reader we know of decodes.
void RechazarCompresionOS2(const Cabecera& c) {
  // In the other headers the same numbers stand for other methods, so this applies to the 64-byte
  // one alone. Examinar calls it before the general check, which knows only the Windows meanings.
  if (c.bits_info != 64) return;
  const auto compresion = static_cast<std::uint32_t>(c.compresion);
  if (compresion == kHuffman1D) throw EImagenNoValida("Compresión BMP de OS/2 no admitida: Huffman 1D");
  if (compresion == kRLE24 && c.bits_por_pixel == 24) {
    throw EImagenNoValida("Compresión BMP de OS/2 no admitida: RLE24");
  }
}

// A 32-bit field of the information header, 0 when the header ends before it.
std::int32_t Campo32(const std::array<std::uint8_t, kTamCabecera>& b, std::int32_t bits_info,
                     std::size_t posicion) {
  // With a 16-byte header the limit is 14 + 16 = 30, so the field at 30 gives 0; with 40 bytes it
  // is 54 and the field at 50 is still read. A negative size becomes huge as unsigned, and
  // Examinar refuses that header later.
  return posicion + 4 <= kTamCabeceraArchivo + static_cast<std::uint32_t>(bits_info) ? LeerI32(&b[posicion]) : 0;
}

}  // namespace

std::optional<Cabecera> LeerCabecera(Archivo& fuente) {
  std::array<std::uint8_t, kTamCabecera> b{};
  const std::size_t leidos = fuente.LeerHasta(b.data(), b.size());
  // Nothing is returned only when the signature is missing. A file that has it but ends too soon
  // raises a read error instead.
  if (leidos < 2 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  Cabecera c;
  // May look at bytes that were not read. They are 0 from the initialisation, and the length check
  // that follows rejects such a file.
  c.bits_info = LeerI32(&b[14]);
  // The OS/2 headers may be all the file holds before a short table.
  const std::size_t necesarios =
      c.bits_info == 12 || c.bits_info == 16 ? kTamCabeceraArchivo + static_cast<std::size_t>(c.bits_info)
                                             : kTamCabecera;
  if (leidos < necesarios) throw EInOutError(codigo_es::kLecturaTrasFin);
  c.tipo = LeerU16(&b[0]);
  c.tamano = LeerI32(&b[2]);
  c.reservado1 = LeerU16(&b[6]);
  c.reservado2 = LeerU16(&b[8]);
  c.offset = LeerI32(&b[10]);
  // This header has 16-bit sizes and nothing after the depth, so the remaining fields keep their
  // initial values.
  if (c.OS2v1()) {
    c.ancho = LeerU16(&b[18]);
    c.alto = LeerU16(&b[20]);
    c.planos = LeerU16(&b[22]);
    c.bits_por_pixel = LeerU16(&b[24]);
    return c;
  }
  c.ancho = LeerI32(&b[18]);
  c.alto = LeerI32(&b[22]);
  c.planos = LeerU16(&b[26]);
  c.bits_por_pixel = LeerU16(&b[28]);
  c.compresion = Campo32(b, c.bits_info, 30);
  c.tamano_imagen = Campo32(b, c.bits_info, 34);
  c.resolucion_x = Campo32(b, c.bits_info, 38);
  c.resolucion_y = Campo32(b, c.bits_info, 42);
  c.colores_usados = Campo32(b, c.bits_info, 46);
  c.colores_importantes = Campo32(b, c.bits_info, 50);
  return c;
}

Geometria Examinar(const Cabecera& c) {
  if (!TamanoDeCabeceraAdmitido(c.bits_info)) {
    throw EImagenNoValida("Cabecera de información BMP de " + std::to_string(c.bits_info) +
                          " bytes no admitida");
  }
  Geometria g;
  g.bits = c.bits_por_pixel;
  g.compresion = static_cast<std::uint32_t>(c.compresion);
  const bool admitida = c.OS2v1() ? g.bits == 1 || g.bits == 4 || g.bits == 8 || g.bits == 24
                                  : g.bits == 1 || g.bits == 4 || g.bits == 8 || g.bits == 16 ||
                                        g.bits == 24 || g.bits == 32;
  if (!admitida) {
    throw EImagenNoValida("Profundidad de color BMP no admitida: " + std::to_string(g.bits) +
                          " bits por pixel");
  }
  // Must come before CompresionAdmitida, so that an OS/2 method is not taken for the Windows one
  // with the same number.
  RechazarCompresionOS2(c);
  if (!CompresionAdmitida(g.bits, g.compresion)) {
    throw EImagenNoValida("Compresión BMP no admitida: " + std::to_string(g.compresion) +
                          " con " + std::to_string(g.bits) + " bits por pixel");
  }
  // Widened before the sign changes: -2147483648 has no positive counterpart in 32 bits. The cast
  // back to 32 bits waits until the dimensions have been checked.
  const std::int64_t alto = c.alto < 0 ? -std::int64_t{c.alto} : c.alto;
  ComprobarDimensiones(c.ancho, alto);
  g.ancho = c.ancho;
  g.alto = static_cast<std::int32_t>(alto);
  // A negative height means that the first row stored is the top one.
  g.de_arriba_abajo = c.alto < 0;
  if (g.de_arriba_abajo && (g.compresion == kRLE8 || g.compresion == kRLE4)) {
    throw EImagenNoValida("Un BMP comprimido con RLE no puede tener las filas de arriba abajo");
  }
  // Rows are padded to 4 bytes: 10 pixels of 24 bits need 30 bytes and take 32.
  g.paso = BytesPorFila(g.ancho, g.bits, 4);
  g.inicio = static_cast<std::uint32_t>(c.offset);
  return g;
}

// For depths up to 8 only, as the buffer has room for 256 entries. It may also change
// colores_usados in the header, so the listing has to be made after it.
Paleta LeerTablaColores(Archivo& fuente, Cabecera& c, const Geometria& g) {
  const std::uint32_t completa = 1u << g.bits;
  const std::uint64_t inicio = kTamCabeceraArchivo + static_cast<std::uint32_t>(c.bits_info);
  const std::size_t bytes_entrada = c.BytesEntradaColor();
  std::uint32_t n = completa;
  if (c.bits_info < 40) {
    // No count in the OS/2 headers: the table fills the room before the pixels.
    const std::uint64_t sitio = g.inicio > inicio ? (g.inicio - inicio) / bytes_entrada : 0;
    // Example with a 12-byte header: the table starts at 26, and pixels at 74 leave 48 bytes,
    // which is 16 entries of 3 bytes.
    n = static_cast<std::uint32_t>(std::min<std::uint64_t>(completa, sitio));
  } else {
    const auto usados = static_cast<std::uint32_t>(c.colores_usados);
    // A count above the full table is cut: 300 at 8 bits becomes 256. A negative one is huge as
    // unsigned and is cut too.
    if (usados != 0) n = std::min(usados, completa);
    // 0 is listed as the entries read.
    if (usados == 0) c.colores_usados = static_cast<std::int32_t>(completa);
  }
  std::array<std::uint8_t, 256 * 4> tabla{};
  // An absolute position, because LeerCabecera may have read beyond a short header into the table.
  fuente.Posicionar(inicio);
  if (n != 0) fuente.LeerBloque(tabla.data(), std::size_t{n} * bytes_entrada);
  Paleta paleta{};
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* t = &tabla[bytes_entrada * i];
    // The file stores blue, green, red. Colours past the n entries read stay black.
    paleta[i] = {t[2], t[1], t[0]};
  }
  return paleta;
}

// Shows the values as stored, so a picture kept from top to bottom has a negative height. The
// signature appears as a number, 19778 for "BM", and then as its two letters, low byte first.
Listado Listar(const Cabecera& c) {
  const auto n = [](auto v) { return std::to_string(v); };
  return {
      {"Tipo", n(c.tipo)},
      {"Tipo (1)", std::string(1, static_cast<char>(c.tipo & 0xff))},
      {"Tipo (2)", std::string(1, static_cast<char>(c.tipo >> 8))},
      {"Tamaño", n(c.tamano)},
      {"Reservado 1", n(c.reservado1)},
      {"Reservado 2", n(c.reservado2)},
      {"Offset", n(c.offset)},
      {"Bits infoheader", n(c.bits_info)},
      {"Ancho", n(c.ancho)},
      {"Alto", n(c.alto)},
      {"Planos", n(c.planos)},
      {"Bits por pixel", n(c.bits_por_pixel)},
      {"Compresion", n(c.compresion)},
      {"Tamaño (bytes)", n(c.tamano_imagen)},
      {"Resoluc. horiz.", n(c.resolucion_x), ": "},
      {"Resoluc. vertic.", n(c.resolucion_y), ": "},
      {"Indices tabla col.", n(c.colores_usados), ": "},
      {"Indices signific.", n(c.colores_importantes), ": "},
  };
}

// Does without Examinar, so a header whose depth or compression cannot be decoded is still listed.
Listado Listar(Archivo& fuente) {
  const std::optional<Cabecera> c = LeerCabecera(fuente);
  if (!c) throw EImagenNoValida("No es un BMP");
  return Listar(*c);
}

Leido Leer(Archivo& fuente, const Progreso& progreso) {
  std::optional<Cabecera> c = LeerCabecera(fuente);
  if (!c) throw EImagenNoValida("No es un BMP");
  const Geometria g = Examinar(*c);
  // Above 8 bits the pixels carry their own colours, and no table is read.
  if (g.bits > 8) {
    ImagenColor imagen = DecodificarColor(fuente, g, progreso);
    return {Formato::BMP, std::move(imagen), Listar(*c)};
  }
  const Paleta paleta = LeerTablaColores(fuente, *c, g);
  Bitmap bitmap = DecodificarIndexada(fuente, g, paleta, progreso);
  // Listed only now, after LeerTablaColores has filled in a colour count of 0.
  return {Formato::BMP, std::move(bitmap), Listar(*c)};
}

}  // namespace imagiro::codec::bmp
