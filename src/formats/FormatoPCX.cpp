#include "formats/FormatoPCX.hpp"

#include <algorithm>
#include <cstring>

#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"
#include "real48/Real48.hpp"

namespace imagiro::FormatoPCX {

namespace {

Estado g_estado;

// The read buffer: as large as the run time's own, so that each refill goes
// to the system in one read.
constexpr std::size_t kTamLectura = 256 * 1024;

// The next block of the file into the read buffer; the end of the file
// before the last line is complete is an error.
void Rellenar() {
  Estado& e = g_estado;
  if (e.lectura.size() != kTamLectura) e.lectura.resize(kTamLectura);
  e.usados = e.fuente.LeerHasta(e.lectura.data(), kTamLectura);
  e.pos = 0;
  if (e.usados == 0) throw EInOutError(codigo_es::kLecturaTrasFin);
}

std::uint8_t Tomar() {
  Estado& e = g_estado;
  if (e.pos == e.usados) Rellenar();
  return e.lectura[e.pos++];
}

void Rechazar(const std::string& mensaje) {
  g_estado.fuente.Descartar();
  InformarES(mensaje);
}

}  // namespace

std::int16_t TCabeceraPCX::Xmin() const { return LeerI16(&bytes[4]); }
std::int16_t TCabeceraPCX::Ymin() const { return LeerI16(&bytes[6]); }
std::int16_t TCabeceraPCX::Xmax() const { return LeerI16(&bytes[8]); }
std::int16_t TCabeceraPCX::Ymax() const { return LeerI16(&bytes[10]); }
std::int16_t TCabeceraPCX::HDpi() const { return LeerI16(&bytes[12]); }
std::int16_t TCabeceraPCX::VDpi() const { return LeerI16(&bytes[14]); }
std::int16_t TCabeceraPCX::BytesPerLine() const { return LeerI16(&bytes[66]); }
std::int16_t TCabeceraPCX::PaletteInfo() const { return LeerI16(&bytes[68]); }
std::int16_t TCabeceraPCX::HscreenSize() const { return LeerI16(&bytes[70]); }
std::int16_t TCabeceraPCX::VscreenSize() const { return LeerI16(&bytes[72]); }
std::int32_t TCabeceraPCX::BytesPorPlano() const { return LeerU16(&bytes[66]); }

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  g_estado.CabeceraPCX = {};
  g_estado.dibujada = {};
  g_estado.NombreFuente.clear();
  g_estado.pos = g_estado.usados = 0;
  g_estado.arrastre = 0;
  g_estado.ultimo = 0;
}

void CargarPCX(const std::string& nombre) {
  Estado& e = g_estado;
  e.NombreFuente = nombre;
  e.fuente.Asignar(e.NombreFuente);
  e.fuente.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, e.NombreFuente)) throw EAbandono();
  const Disposicion d = LeerCabeceraPCX();
  if (d == Disposicion::Rechazada) throw EAbandono();
  if (d == Disposicion::Colores256) RealizarPaleta();
  DibujarPCX();
  e.dibujada = e.CabeceraPCX;
  e.fuente.Cerrar(Comprobacion::Desactivada);
  ComprobarES(2, e.NombreFuente);
}

Disposicion LeerCabeceraPCX() {
  Estado& e = g_estado;
  e.fuente.LeerBloque(e.CabeceraPCX.bytes.data(), kTamCabecera, Comprobacion::Desactivada);
  if (ComprobarES(3, e.NombreFuente)) {
    e.fuente.Descartar();
    return Disposicion::Rechazada;
  }
  const TCabeceraPCX& c = e.CabeceraPCX;
  if (c.Manufacturer() != 10 || c.Encoding() != 1) {
    Rechazar("This is not a valid PCX image file.");
    return Disposicion::Rechazada;
  }
  Disposicion d;
  if (c.Colores16()) {
    d = Disposicion::Colores16;
  } else if (c.NPlanes() == 1 && c.BitsPerPixel() == 8) {
    d = Disposicion::Colores256;
    if (c.Version() == 5) LeerPaletaPCX();
  } else {
    Rechazar("PCX file is in wrong format - It must be a CGA, EGA, VGA, or MCGA image");
    return Disposicion::Rechazada;
  }
  e.arrastre = 0;
  e.pos = e.usados = 0;
  return d;
}

void LeerPaletaPCX() {
  Archivo& f = g_estado.fuente;
  const std::uint64_t tamano = f.Tamano();
  // No room for the palette: the seek before the start fails.
  if (tamano < kTamPaletaFinal) throw EInOutError(codigo_es::kLecturaTrasFin);
  f.Posicionar(tamano - kTamPaletaFinal);
  std::uint8_t marca = 0;
  f.LeerBloque(&marca, 1);
  if (marca == kMarcaPaleta) f.LeerBloque(PaletaActual.tabla.data(), sizeof PaletaActual.tabla);
  f.Posicionar(kTamCabecera);
}

void LeerLineaPCX() {
  Estado& e = g_estado;
  const std::int32_t n = e.CabeceraPCX.BytesPorLinea();
  // Runs are filled 8 bytes at a time, up to 7 past their end.
  const auto capacidad = static_cast<std::size_t>(n) + kMaxExceso + 8;
  if (e.linea.size() < capacidad) e.linea.resize(capacidad);
  std::uint8_t* linea = e.linea.data();
  std::int32_t k = e.arrastre;
  if (k > 0) std::memset(linea, e.ultimo, static_cast<std::size_t>(k));
  // Only a run can leave bytes for the next line, so `ultimo` is kept from
  // runs alone: it is then the last byte read whenever a carry is left.
  while (k < n) {
    const std::uint8_t* p = e.lectura.data() + e.pos;
    const std::uint8_t* const fin = e.lectura.data() + e.usados;
    while (k < n && fin - p >= 2) {
      const std::uint8_t b = *p++;
      if ((b & 0xC0) == 0xC0) {
        const std::uint8_t v = *p++;
        const int c = b & 0x3F;
        const std::uint64_t patron = v * 0x0101010101010101ull;
        for (int i = 0; i < c; i += 8) std::memcpy(linea + k + i, &patron, sizeof patron);
        k += c;
        e.ultimo = v;
      } else {
        linea[k++] = b;
      }
    }
    e.pos = static_cast<std::size_t>(p - e.lectura.data());
    if (k >= n) break;
    // Fewer than two bytes at hand: one code through the refill.
    const std::uint8_t b = Tomar();
    if ((b & 0xC0) == 0xC0) {
      const std::uint8_t v = Tomar();
      const int c = b & 0x3F;
      std::memset(linea + k, v, static_cast<std::size_t>(c));
      k += c;
      e.ultimo = v;
    } else {
      linea[k++] = b;
    }
  }
  e.arrastre = k - n;
}

void ComprobarImagen() {
  const TCabeceraPCX& c = g_estado.CabeceraPCX;
  const std::int32_t ancho = c.Ancho();
  const std::int32_t alto = c.Alto();
  if (ancho < 1 || alto < 0) throw EImagenNoValida(MensajeDimensiones(ancho, alto));
  ComprobarDimensiones(ancho, alto);
  const std::int64_t pixeles_por_linea =
      c.Colores16() ? std::int64_t{c.BytesPorPlano()} * 8 : c.BytesPorLinea();
  if (pixeles_por_linea < ancho) {
    throw EImagenNoValida("Las líneas de la imagen PCX son más cortas que su anchura");
  }
  // Each byte of the file decodes to at most 31.5 bytes (a run of 63 in two
  // bytes): a shorter file cannot hold its lines.
  const std::uint64_t tamano = g_estado.fuente.Tamano();
  const auto datos = tamano > kTamCabecera ? tamano - kTamCabecera : 0;
  if (datos * 32 < static_cast<std::uint64_t>(c.BytesPorLinea()) * static_cast<std::uint64_t>(alto)) {
    throw EInOutError(codigo_es::kLecturaTrasFin);
  }
}

void PixelesDeLinea(std::uint8_t* fila, std::int32_t ancho) {
  const TCabeceraPCX& c = g_estado.CabeceraPCX;
  const std::uint8_t* linea = g_estado.linea.data();
  std::int32_t hechos = 0;
  if (c.Colores16()) {
    // Bit 7 − (x mod 8) of byte x div 8 of plane p is bit p of the index.
    const std::int32_t plano = c.BytesPorPlano();
    hechos = std::min(ancho, plano * 8);
    for (std::int32_t x = 0; x < hechos; ++x) {
      const std::uint8_t* b = linea + x / 8;
      const int bit = 7 - x % 8;
      fila[x] = static_cast<std::uint8_t>(((b[0] >> bit) & 1) | (((b[plano] >> bit) & 1) << 1) |
                                          (((b[2 * plano] >> bit) & 1) << 2) |
                                          (((b[3 * plano] >> bit) & 1) << 3));
    }
  } else {
    hechos = std::min(ancho, c.BytesPorLinea());
    std::memcpy(fila, linea, static_cast<std::size_t>(hechos));
  }
  std::memset(fila + hechos, 0, static_cast<std::size_t>(ancho - hechos));
}

Paleta PaletaDeCabecera(const TCabeceraPCX& c) {
  const std::uint8_t* m = c.Colormap();
  Paleta p{};
  for (std::size_t i = 0; i < 16; ++i) p[i] = {m[3 * i], m[3 * i + 1], m[3 * i + 2]};
  return p;
}

void DibujarPCX() {
  Estado& e = g_estado;
  const TCabeceraPCX& c = e.CabeceraPCX;
  ComprobarImagen();
  const std::int32_t ancho = c.Ancho();
  const std::int32_t alto = c.Alto();
  PrepararVisor(e.NombreFuente, ancho, alto);
  Bitmap bitmap(ancho, alto);
  bitmap.PaletaAdjunta() = c.Colores16() ? PaletaDeCabecera(c) : PaletaActual.visual;
  const Real48 paso = PasoProgreso(alto);
  porciento().Progress(0);
  for (std::int32_t y = 0; y < alto; ++y) {
    LeerLineaPCX();
    PixelesDeLinea(bitmap.Fila(y), ancho);
    porciento().Progress(ValorProgreso(paso, y + 1));
  }
  CompletarVisor(std::move(bitmap));
}

void InfoPCX() {
  const TCabeceraPCX& c = g_estado.CabeceraPCX;
  const auto n = [](auto v) { return std::to_string(v); };
  info().Limpiar();
  info().Agregar("Tipo : " + n(c.Manufacturer()));
  info().Agregar("Versión : " + n(c.Version()));
  info().Agregar("Codificación : " + n(c.Encoding()));
  info().Agregar("Bits por pixel : " + n(c.BitsPerPixel()));
  info().Agregar("X mínimo : " + n(c.Xmin()));
  info().Agregar("Y mínimo : " + n(c.Ymin()));
  info().Agregar("X máximo : " + n(c.Xmax()));
  info().Agregar("Y máximo : " + n(c.Ymax()));
  info().Agregar("Resoluc. horiz.: " + n(c.HDpi()));
  info().Agregar("Resoluc. vertic.: " + n(c.VDpi()));
  info().Agregar("Reservado : " + n(c.Reserved()));
  info().Agregar("Planos : " + n(c.NPlanes()));
  info().Agregar("Bytes por linea por plano : " + n(c.BytesPerLine()));
  info().Agregar("Información de la paleta: " + n(c.PaletteInfo()));
  info().Agregar("Num. pixels horz. : " + n(c.HscreenSize()));
  info().Agregar("Num. pixels vert. : " + n(c.VscreenSize()));
}

}  // namespace imagiro::FormatoPCX
