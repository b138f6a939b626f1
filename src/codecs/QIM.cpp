/*
 * Reads and writes QIM pictures, whose pixels follow a fixed 1280-byte start uncompressed. Reading
 * goes in file order: header, palette, size check, then the rows. Writing goes through Escritor,
 * which puts down the header and palette when built, takes the rows top first and needs Terminar
 * at the end. Both directions move many rows per call when the rows lie end to end in memory.
 */
#include "codecs/QIM.hpp"

#include <algorithm>
#include <optional>

#include "codecs/BytesPaleta.hpp"
#include "color/Cuantizador.hpp"
#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::qim {

namespace {
// Rows that lie end to end in memory are moved in blocks of about this size.
constexpr std::size_t kBloque = 4u << 20;

// At least one row, even when a row is larger than the block; the inner max keeps a width of 0
// from dividing by zero. A width of 1000 gives 4194304 / 1000 = 4194 rows.
std::int32_t FilasPorBloque(std::size_t fila) {
  return static_cast<std::int32_t>(std::max<std::size_t>(1, kBloque / std::max<std::size_t>(fila, 1)));
}
}  // namespace

std::int32_t Cabecera::Offset() const { return LeerI32(&bytes[2]); }
std::int32_t Cabecera::Ancho() const { return LeerI32(&bytes[6]); }
std::int32_t Cabecera::Alto() const { return LeerI32(&bytes[10]); }

Cabecera LeerCabecera(Archivo& fuente, Comprobacion c) {
  Cabecera cabecera;
  fuente.Posicionar(0, c);
  fuente.LeerBloque(cabecera.bytes.data(), kTamCabecera, c);
  return cabecera;
}

// Leaves the file at byte 512 + 768 = 1280, where the pixels start; LeerPixeles does no seek of
// its own and relies on this.
Paleta LeerPaleta(Archivo& fuente) {
  std::array<std::uint8_t, kTamPaleta> b;
  fuente.Posicionar(kTamCabecera);
  fuente.LeerBloque(b.data(), b.size());
  return PaletaDeBytes(b.data());
}

void ComprobarPixeles(Archivo& fuente, const Cabecera& cabecera) {
  ComprobarDimensiones(cabecera.Ancho(), cabecera.Alto());
  // The product is taken in 64 bits because two 32-bit sides can overflow 32. A 640 × 480 picture
  // needs a file of at least 1280 + 307200 = 308480 bytes.
  const auto bytes = static_cast<std::uint64_t>(cabecera.Ancho()) * static_cast<std::uint64_t>(cabecera.Alto());
  if (fuente.Tamano() < kInicioPixeles + bytes) throw EInOutError(codigo_es::kLecturaTrasFin);
}

void LeerPixeles(Archivo& fuente, Bitmap& bitmap, const Progreso& progreso) {
  const auto fila = static_cast<std::size_t>(bitmap.Ancho());
  const std::int32_t alto = bitmap.Alto();
  const bool seguidas = bitmap.Paso() == fila;
  // With padding between rows a single read would put pixels into the padding, so such bitmaps are
  // filled row by row.
  const std::int32_t por_bloque = seguidas ? FilasPorBloque(fila) : 1;
  for (std::int32_t y = 0; y < alto; ++y) {
    // Only the first row of a block reads; the rest of the block is then already in memory, and
    // `progreso` still counts row by row.
    if (y % por_bloque == 0) {
      const auto n = static_cast<std::size_t>(std::min(por_bloque, alto - y));
      fuente.LeerBloque(bitmap.Fila(y), n * fila);
    }
    if (progreso) progreso(y + 1);
  }
}

Listado Listar(const Cabecera& c) {
  return {
      {"Tipo (1)", std::string(1, c.Tipo1())},
      {"Tipo (2)", std::string(1, c.Tipo2())},
      {"Offset", std::to_string(c.Offset())},
      {"ancho", std::to_string(c.Ancho())},
      {"alto", std::to_string(c.Alto())},
      {"Bits por pixel", std::to_string(c.BitsPorPixel())},
  };
}

namespace {
// The header of a QIM file: other letters are refused before a short file is.
Cabecera CabeceraValida(Archivo& fuente) {
  const Cabecera c = LeerCabecera(fuente, Comprobacion::Desactivada);
  // Collects the error the unchecked read left pending, so that the letters can be judged first:
  // an empty file gives zero bytes and is reported as not a QIM, not as a read error.
  const int error = IOResult();
  if (!c.EsQIM()) throw EImagenNoValida("No es un QIM.");
  if (error != 0) throw EInOutError(error);
  return c;
}
}  // namespace

Leido Leer(Archivo& fuente, const Progreso& progreso) {
  const Cabecera c = CabeceraValida(fuente);
  const Paleta paleta = LeerPaleta(fuente);
  ComprobarPixeles(fuente, c);
  Bitmap bitmap(c.Ancho(), c.Alto());
  bitmap.PaletaAdjunta() = paleta;
  LeerPixeles(fuente, bitmap, progreso);
  return {Formato::QIM, std::move(bitmap), Listar(c)};
}

Listado Listar(Archivo& fuente) { return Listar(CabeceraValida(fuente)); }

std::array<std::uint8_t, kInicioPixeles> CabeceraYPaleta(std::int32_t ancho, std::int32_t alto,
                                                         std::uint8_t bits_por_pixel,
                                                         const Paleta& paleta) {
  std::array<std::uint8_t, kInicioPixeles> b{};
  b[0] = 'Q';
  b[1] = 'I';
  PonerI32(&b[2], static_cast<std::int32_t>(kInicioPixeles));
  PonerI32(&b[6], ancho);
  PonerI32(&b[10], alto);
  b[14] = bits_por_pixel;
  PonerPaleta(&b[kTamCabecera], paleta);
  return b;
}

Escritor::Escritor(const std::string& destino, std::int32_t ancho, std::int32_t alto,
                   std::uint8_t bits_por_pixel, const Paleta& paleta, Comprobacion c)
    : ancho_(ancho) {
  ComprobarDimensiones(ancho, alto);
  archivo_.Asignar(destino);
  archivo_.Crear(c);
  if (!archivo_.Abierto()) return;
  const auto inicio = CabeceraYPaleta(ancho, alto, bits_por_pixel, paleta);
  archivo_.EscribirBloque(inicio.data(), inicio.size());
}

void Escritor::EscribirFila(const std::uint8_t* fila) {
  archivo_.EscribirBloque(fila, static_cast<std::size_t>(ancho_));
}

void Escritor::EscribirFilas(const std::uint8_t* primera, std::int32_t filas, std::size_t paso) {
  const auto fila = static_cast<std::size_t>(ancho_);
  if (filas <= 0) return;
  // Rows end to end go out in one write; otherwise they go singly, which keeps the padding out of
  // the file.
  if (paso == fila) {
    archivo_.EscribirBloque(primera, fila * static_cast<std::size_t>(filas));
    return;
  }
  for (std::int32_t y = 0; y < filas; ++y) EscribirFila(primera + static_cast<std::size_t>(y) * paso);
}

void Escritor::Terminar() { archivo_.Cerrar(); }

void Escribir(const std::string& destino, const Bitmap& bitmap, std::uint8_t bits_por_pixel,
              const Progreso& progreso) {
  Escritor escritor(destino, bitmap.Ancho(), bitmap.Alto(), bits_por_pixel, bitmap.PaletaAdjunta());
  const auto fila = static_cast<std::size_t>(bitmap.Ancho());
  // A progress callback forces single rows, so that y + 1 below is the number of rows written.
  const std::int32_t por_bloque = progreso ? 1 : FilasPorBloque(fila);
  for (std::int32_t y = 0; y < bitmap.Alto(); y += por_bloque) {
    const std::int32_t n = std::min(por_bloque, bitmap.Alto() - y);
    escritor.EscribirFilas(bitmap.Fila(y), n, bitmap.Paso());
    if (progreso) progreso(y + 1);
  }
  escritor.Terminar();
}

// Rows mapped are written once they reach about this size.
constexpr std::size_t kEscrituraCuantizada = 256u << 10;

void EscribirCuantizada(const std::string& destino, const ImagenColor& imagen, const Progreso& progreso) {
  std::optional<Escritor> escritor;
  std::int32_t escritas = 0;
  const std::int32_t por_escritura = static_cast<std::int32_t>(
      std::max<std::size_t>(1, kEscrituraCuantizada / std::max<std::size_t>(1, static_cast<std::size_t>(imagen.Ancho()))));
  // Brings the file up to `filas` rows. The writer is created on the first call, because its
  // header needs the palette that comes with the mapped bitmap. `escritas` counts the rows already
  // in the file, so a repeated count writes nothing.
  auto escribir_hasta = [&](const Bitmap& b, std::int32_t filas) {
    if (!escritor) escritor.emplace(destino, b.Ancho(), b.Alto(), 8, b.PaletaAdjunta());
    if (filas > escritas) escritor->EscribirFilas(b.Fila(escritas), filas - escritas, b.Paso());
    escritas = filas;
  };
  // The threads map what is left after a failure; nothing more is tried.
  bool fallo = false;
  const Bitmap bitmap = Cuantizar(imagen, [&](const Bitmap& b, std::int32_t filas) {
    if (fallo) return;
    try {
      if (progreso) progreso(filas);
      // Rows wait until enough are new (262 for a width of 1000), and the last row flushes the
      // remainder.
      if (filas - escritas >= por_escritura || filas == b.Alto()) escribir_hasta(b, filas);
    } catch (...) {
      fallo = true;
      throw;
    }
  });
  // Writes whatever the callback did not. If it never wrote, this also creates the writer, so
  // `escritor` holds a value for Terminar.
  escribir_hasta(bitmap, bitmap.Alto());
  escritor->Terminar();
}

}  // namespace imagiro::codec::qim
