/*
 * Turns a PCX file into an indexed or true-colour picture, or only lists its header. The layout,
 * the size and the choice of palette are all derived from the 128 header bytes. Leer refuses bad
 * headers, settles the palette, checks the size and only then decodes. The end palette lies behind
 * the image data, so it is fetched by seeking, after which the file must stand at byte 128 again
 * for the decoder. The decoder holds one decoded line, which Indices or Colores converts before
 * the next LeerLinea replaces it.
 */
#include "codecs/PCX.hpp"

#include <algorithm>
#include <cstring>

#include "codecs/RampaGris.hpp"
#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::pcx {

namespace {

// The read buffer: as large as the run time's own, so that each refill goes
// to the system in one read.
constexpr std::size_t kTamLectura = 256 * 1024;

// In each accepted case bits × planos is 1, 2, 3, 4 or 8, so an index fits in one byte. The depth
// is also a nonzero divisor of 8, which the divisions in ComprobarImagen and Indices rely on.
bool Indexada(int bits, int planos) {
  return (planos == 1 && (bits == 1 || bits == 2 || bits == 4 || bits == 8)) ||
         (bits == 1 && planos >= 2 && planos <= 4);
}

}  // namespace

std::int16_t Cabecera::Xmin() const { return LeerI16(&bytes[4]); }
std::int16_t Cabecera::Ymin() const { return LeerI16(&bytes[6]); }
std::int16_t Cabecera::Xmax() const { return LeerI16(&bytes[8]); }
std::int16_t Cabecera::Ymax() const { return LeerI16(&bytes[10]); }
std::int16_t Cabecera::HDpi() const { return LeerI16(&bytes[12]); }
std::int16_t Cabecera::VDpi() const { return LeerI16(&bytes[14]); }
std::int16_t Cabecera::BytesPerLine() const { return LeerI16(&bytes[66]); }
std::int16_t Cabecera::PaletteInfo() const { return LeerI16(&bytes[68]); }
std::int16_t Cabecera::HscreenSize() const { return LeerI16(&bytes[70]); }
std::int16_t Cabecera::VscreenSize() const { return LeerI16(&bytes[72]); }
// Same two bytes as BytesPerLine, read unsigned: stored 0x8000 is 32768 here and −32768 there.
// Size arithmetic must use this one.
std::int32_t Cabecera::BytesPorPlano() const { return LeerU16(&bytes[66]); }

Disposicion DisposicionDe(const Cabecera& c) {
  if (Indexada(c.BitsPerPixel(), c.NPlanes())) return Disposicion::Indexada;
  if (c.BitsPerPixel() == 8 && (c.NPlanes() == 3 || c.NPlanes() == 4)) return Disposicion::ColorVerdadero;
  return Disposicion::Rechazada;
}

// The signature is tested before the layout, so a file of another kind gets kNoValido and not a
// remark about its colours.
const char* Rechazo(const Cabecera& c) {
  if (c.Manufacturer() != 10 || c.Encoding() != 1) return kNoValido;
  if (DisposicionDe(c) == Disposicion::Rechazada) return kFormatoErroneo;
  return nullptr;
}

Cabecera LeerCabecera(Archivo& fuente) {
  Cabecera c;
  fuente.LeerBloque(c.bytes.data(), kTamCabecera);
  return c;
}

std::optional<Paleta> LeerPaletaFinal(Archivo& fuente) {
  const std::uint64_t tamano = fuente.Tamano();
  // No room for the palette: the seek before the start fails.
  if (tamano < kTamPaletaFinal) throw EInOutError(codigo_es::kLecturaTrasFin);
  // The marker is looked for at this one place: in a file of 10000 bytes it must be byte 9231. Any
  // other value there means no end palette, and the result is empty.
  fuente.Posicionar(tamano - kTamPaletaFinal);
  std::uint8_t marca = 0;
  fuente.LeerBloque(&marca, 1);
  std::optional<Paleta> paleta;
  if (marca == kMarcaPaleta) {
    paleta.emplace();
    // The bytes land straight in the palette's memory, so its entries must stay three bytes each
    // with no padding.
    fuente.LeerBloque(paleta->data(), sizeof(Paleta));
  }
  fuente.Posicionar(kTamCabecera);
  return paleta;
}

Paleta PaletaDeCabecera(const Cabecera& c) {
  Paleta p{};
  if (c.BitsPorIndice() == 1) {
    // One bit: 0 black, 1 white, whatever the header's colours.
    p[1] = {255, 255, 255};
    return p;
  }
  const std::uint8_t* m = c.Colormap();
  // All 16 entries are copied even when the layout uses fewer: two bits reach only the first 4.
  // Entries 16 to 255 stay black.
  for (std::size_t i = 0; i < 16; ++i) p[i] = {m[3 * i], m[3 * i + 1], m[3 * i + 2]};
  return p;
}

void ComprobarImagen(const Cabecera& c, std::uint64_t tamano) {
  const std::int32_t ancho = c.Ancho();
  const std::int32_t alto = c.Alto();
  if (ancho < 1 || alto < 0) throw EImagenNoValida(MensajeDimensiones(ancho, alto));
  ComprobarDimensiones(ancho, alto);
  // Pixels one plane can hold: 80 bytes at 1 bit give 640, while in true colour a byte is one
  // pixel. If this were less than the width, Indices and Colores would read beyond their plane.
  const std::int64_t pixeles_por_linea =
      DisposicionDe(c) == Disposicion::Indexada ? std::int64_t{c.BytesPorPlano()} * 8 / c.BitsPerPixel()
                                                : c.BytesPorPlano();
  if (pixeles_por_linea < ancho) {
    throw EImagenNoValida("Las líneas de la imagen PCX son más cortas que su anchura");
  }
  // Each byte of the file decodes to at most 31.5 bytes (a run of 63 in two
  // bytes): a shorter file cannot hold its lines.
  const auto datos = tamano > kTamCabecera ? tamano - kTamCabecera : 0;
  // 32 is 31.5 rounded up, so a file that does hold its lines is never refused: 480 lines of 640
  // bytes need 307200 / 32 = 9600 bytes of data. The product is taken in 64 bits because 4 planes
  // of 65535 bytes by 65535 lines exceed 32 bits.
  if (datos * 32 < static_cast<std::uint64_t>(c.BytesPorLinea()) * static_cast<std::uint64_t>(alto)) {
    throw EInOutError(codigo_es::kLecturaTrasFin);
  }
}

// The file is kept by reference and must outlive the decoder; the header is copied. Room for
// kMaxExceso is needed because a run of 63 that starts on the last byte of a line ends 62 bytes
// past it.
Decodificador::Decodificador(Archivo& fuente, const Cabecera& c)
    : fuente_(fuente),
      cabecera_(c),
      // Runs are filled 8 bytes at a time, up to 7 past their end.
      linea_(static_cast<std::size_t>(c.BytesPorLinea()) + kMaxExceso + 8) {}

// The next block of the file into the read buffer; the end of the file
// before the last line is complete is an error.
void Decodificador::Rellenar() {
  if (lectura_.size() != kTamLectura) lectura_.resize(kTamLectura);
  // A short block is normal near the end of the file; only an empty one, when a byte is still
  // wanted, is an error.
  usados_ = fuente_.LeerHasta(lectura_.data(), kTamLectura);
  pos_ = 0;
  if (usados_ == 0) throw EInOutError(codigo_es::kLecturaTrasFin);
}

std::uint8_t Decodificador::Tomar() {
  if (pos_ == usados_) Rellenar();
  return lectura_[pos_++];
}

// Fills the line with the bytes carried from the previous one, then with codes until it is
// complete. With lines of 100 bytes, a run of 63 starting at 80 ends at 143, so 43 bytes are
// carried. A carry longer than a line fills that line without reading, and the rest is carried
// again.
void Decodificador::LeerLinea() {
  const std::int32_t n = cabecera_.BytesPorLinea();
  std::uint8_t* linea = linea_.data();
  std::int32_t k = arrastre_;
  if (k > 0) std::memset(linea, ultimo_, static_cast<std::size_t>(k));
  // Only a run can leave bytes for the next line, so `ultimo_` is kept from
  // runs alone: it is then the last byte read whenever a carry is left.
  while (k < n) {
    // Both pointers are taken afresh on each turn, since a refill through Tomar may resize the
    // buffer and moves pos_ and usados_.
    const std::uint8_t* p = lectura_.data() + pos_;
    const std::uint8_t* const fin = lectura_.data() + usados_;
    // A code takes at most two bytes, so with two at hand the body needs no further bounds check.
    while (k < n && fin - p >= 2) {
      const std::uint8_t b = *p++;
      // Two high bits set mean a run with its count in the low six: C5 20 gives five bytes of 20.
      // A count of 0 uses up its value and writes nothing.
      if ((b & 0xC0) == 0xC0) {
        const std::uint8_t v = *p++;
        const int c = b & 0x3F;
        const std::uint64_t patron = v * 0x0101010101010101ull;
        // A run of 5 stores 8 bytes; the 3 extra are overwritten by the next codes or lie past the
        // line's end, where nothing reads them.
        for (int i = 0; i < c; i += 8) std::memcpy(linea + k + i, &patron, sizeof patron);
        k += c;
        ultimo_ = v;
      } else {
        linea[k++] = b;
      }
    }
    pos_ = static_cast<std::size_t>(p - lectura_.data());
    if (k >= n) break;
    // Fewer than two bytes at hand: one code through the refill.
    const std::uint8_t b = Tomar();
    if ((b & 0xC0) == 0xC0) {
      const std::uint8_t v = Tomar();
      const int c = b & 0x3F;
      std::memset(linea + k, v, static_cast<std::size_t>(c));
      k += c;
      ultimo_ = v;
    } else {
      linea[k++] = b;
    }
  }
  arrastre_ = k - n;
}

void Decodificador::Indices(std::uint8_t* fila, std::int32_t ancho) const {
  const std::uint8_t* linea = linea_.data();
  const int bits = cabecera_.BitsPerPixel();
  const int planos = cabecera_.NPlanes();
  const std::int32_t plano = cabecera_.BytesPorPlano();
  if (bits == 8) {
    std::memcpy(fila, linea, static_cast<std::size_t>(ancho));
    return;
  }
  // Pixels are packed from the high bits of each byte; plane p gives bits
  // p × bits and up of the index.
  const int por_byte = 8 / bits;
  const unsigned mascara = (1u << bits) - 1;
  for (std::int32_t x = 0; x < ancho; ++x) {
    const std::int32_t byte = x / por_byte;
    // With 2 bits, pixel 5 is in byte 1 and is shifted down by 8 − 2 × 2 = 4.
    const int desplazamiento = 8 - bits * (x % por_byte + 1);
    unsigned indice = 0;
    for (int p = 0; p < planos; ++p) {
      // With four planes holding 1, 0, 1, 1 for a pixel, from plane 0 up, the index is 1 + 4 + 8 =
      // 13.
      indice |= ((linea[p * plano + byte] >> desplazamiento) & mascara) << (p * bits);
    }
    fila[x] = static_cast<std::uint8_t>(indice);
  }
}

void Decodificador::Colores(std::uint32_t* fila, std::int32_t ancho) const {
  const std::uint8_t* r = linea_.data();
  // Planes are a stored line length apart, not a width apart, so padding at the end of each is
  // skipped.
  const std::uint8_t* g = r + cabecera_.BytesPorPlano();
  const std::uint8_t* b = g + cabecera_.BytesPorPlano();
  for (std::int32_t x = 0; x < ancho; ++x) fila[x] = ImagenColor::Rgb(r[x], g[x], b[x]);
}

// Shows the fields as signed numbers, unlike the decoder: 40000 bytes per line is listed as
// −25536.
Listado ListadoDe(const Cabecera& c) {
  const auto n = [](auto v) { return std::to_string(v); };
  return {
      {"Tipo", n(c.Manufacturer())},
      {"Versión", n(c.Version())},
      {"Codificación", n(c.Encoding())},
      {"Bits por pixel", n(c.BitsPerPixel())},
      {"X mínimo", n(c.Xmin())},
      {"Y mínimo", n(c.Ymin())},
      {"X máximo", n(c.Xmax())},
      {"Y máximo", n(c.Ymax())},
      {"Resoluc. horiz.", n(c.HDpi()), ": "},
      {"Resoluc. vertic.", n(c.VDpi()), ": "},
      {"Reservado", n(c.Reserved())},
      {"Planos", n(c.NPlanes())},
      {"Bytes por linea por plano", n(c.BytesPerLine())},
      {"Información de la paleta", n(c.PaletteInfo()), ": "},
      {"Num. pixels horz.", n(c.HscreenSize())},
      {"Num. pixels vert.", n(c.VscreenSize())},
  };
}

Leido Leer(Archivo& fuente, const Progreso& progreso) {
  const Cabecera c = LeerCabecera(fuente);
  if (const char* rechazo = Rechazo(c)) throw EImagenNoValida(rechazo);
  const bool color = DisposicionDe(c) == Disposicion::ColorVerdadero;
  Paleta paleta = PaletaDeCabecera(c);
  if (!color && c.BitsPorIndice() == 8) {
    // Only version 5 is searched for an end palette; other versions go straight to the grey ramp.
    const std::optional<Paleta> final = c.Version() == 5 ? LeerPaletaFinal(fuente) : std::nullopt;
    paleta = final ? *final : RampaGris();
  }
  // Done before the decoder and the picture are allocated, so their sizes come from a checked
  // header.
  ComprobarImagen(c, fuente.Tamano());
  const std::int32_t ancho = c.Ancho();
  const std::int32_t alto = c.Alto();
  Decodificador d(fuente, c);
  // One row loop for both layouts: `pixeles` is the member that converts a line, and its row type
  // must match what imagen.Fila gives.
  const auto filas = [&](auto& imagen, auto pixeles) {
    for (std::int32_t y = 0; y < alto; ++y) {
      d.LeerLinea();
      (d.*pixeles)(imagen.Fila(y), ancho);
      if (progreso) progreso(y + 1);
    }
  };
  Leido leido{Formato::PCX, {}, ListadoDe(c)};
  if (color) {
    ImagenColor imagen(ancho, alto);
    filas(imagen, &Decodificador::Colores);
    leido.imagen = std::move(imagen);
  } else {
    Bitmap bitmap(ancho, alto);
    bitmap.PaletaAdjunta() = paleta;
    filas(bitmap, &Decodificador::Indices);
    leido.imagen = std::move(bitmap);
  }
  return leido;
}

// Reads just the header and applies only the test of Rechazo; palette and image data are not
// touched.
Listado Listar(Archivo& fuente) {
  const Cabecera c = LeerCabecera(fuente);
  if (const char* rechazo = Rechazo(c)) throw EImagenNoValida(rechazo);
  return ListadoDe(c);
}

}  // namespace imagiro::codec::pcx
