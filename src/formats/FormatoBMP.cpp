#include "formats/FormatoBMP.hpp"

#include <algorithm>
#include <vector>

#include "formats/FormatoBMPFilas.hpp"
#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoBMP {

namespace {
Estado g_estado;
constexpr std::size_t kBloqueLectura = 256 * 1024;

bool TamanoDeCabeceraAdmitido(std::int32_t n) {
  return n == 40 || n == 52 || n == 56 || n == 108 || n == 124;
}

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
}  // namespace

std::uint16_t TCabeceraBMP::Tipo() const { return LeerU16(&bytes[0]); }
std::int32_t TCabeceraBMP::Tamano() const { return LeerI32(&bytes[2]); }
std::uint16_t TCabeceraBMP::Reservado1() const { return LeerU16(&bytes[6]); }
std::uint16_t TCabeceraBMP::Reservado2() const { return LeerU16(&bytes[8]); }
std::int32_t TCabeceraBMP::Offset() const { return LeerI32(&bytes[10]); }
std::int32_t TCabeceraBMP::BitsInfo() const { return LeerI32(&bytes[14]); }
std::int32_t TCabeceraBMP::Ancho() const { return LeerI32(&bytes[18]); }
std::int32_t TCabeceraBMP::Alto() const { return LeerI32(&bytes[22]); }
std::uint16_t TCabeceraBMP::Planos() const { return LeerU16(&bytes[26]); }
std::uint16_t TCabeceraBMP::BitsPorPixel() const { return LeerU16(&bytes[28]); }
std::int32_t TCabeceraBMP::Compresion() const { return LeerI32(&bytes[30]); }
std::int32_t TCabeceraBMP::TamanoImagen() const { return LeerI32(&bytes[34]); }
std::int32_t TCabeceraBMP::ResolucionX() const { return LeerI32(&bytes[38]); }
std::int32_t TCabeceraBMP::ResolucionY() const { return LeerI32(&bytes[42]); }
std::int32_t TCabeceraBMP::ColoresUsados() const { return LeerI32(&bytes[46]); }
std::int32_t TCabeceraBMP::ColoresImportantes() const { return LeerI32(&bytes[50]); }
void TCabeceraBMP::PonerColoresUsados(std::int32_t n) { PonerI32(&bytes[46], n); }

Estado& estado() { return g_estado; }

void Reiniciar() {
  g_estado.fuente.Descartar();
  g_estado.CabeceraBMP = {};
  g_estado.TablaColoresBMP = {};
  g_estado.NombreFuente.clear();
}

void CargarBMP(const std::string& nombre) {
  g_estado.NombreFuente = nombre;
  LeerCabeceraBMP();
  const Geometria g = ComprobarCabecera();
  if (g.bits <= 8) {
    DibujarIndexada(g);
  } else {
    DibujarColor(g);
  }
}

void LeerCabeceraBMP() {
  Archivo& f = g_estado.fuente;
  f.Asignar(g_estado.NombreFuente);
  f.Abrir(Comprobacion::Desactivada);
  if (ComprobarES(1, g_estado.NombreFuente)) throw EAbandono();
  TCabeceraBMP& c = g_estado.CabeceraBMP;
  c = {};
  const std::size_t leidos = f.LeerHasta(c.bytes.data(), kTamCabecera);
  if (leidos < 2 || c.bytes[0] != 'B' || c.bytes[1] != 'M') {
    f.Cerrar();
    cajas().Informacion("No es un BMP.");
    throw EAbandono();
  }
  if (leidos < kTamCabecera) throw EInOutError(codigo_es::kLecturaTrasFin);
}

Geometria ComprobarCabecera() {
  const TCabeceraBMP& c = g_estado.CabeceraBMP;
  if (!TamanoDeCabeceraAdmitido(c.BitsInfo())) {
    throw EImagenNoValida("Cabecera de información BMP de " + std::to_string(c.BitsInfo()) +
                          " bytes no admitida");
  }
  Geometria g;
  g.bits = c.BitsPorPixel();
  g.compresion = static_cast<std::uint32_t>(c.Compresion());
  if (g.bits != 1 && g.bits != 4 && g.bits != 8 && g.bits != 16 && g.bits != 24 && g.bits != 32) {
    throw EImagenNoValida("Profundidad de color BMP no admitida: " + std::to_string(g.bits) +
                          " bits por pixel");
  }
  if (!CompresionAdmitida(g.bits, g.compresion)) {
    throw EImagenNoValida("Compresión BMP no admitida: " + std::to_string(g.compresion) +
                          " con " + std::to_string(g.bits) + " bits por pixel");
  }
  const std::int64_t alto = c.Alto() < 0 ? -std::int64_t{c.Alto()} : c.Alto();
  ComprobarDimensiones(c.Ancho(), alto);
  g.ancho = c.Ancho();
  g.alto = static_cast<std::int32_t>(alto);
  g.de_arriba_abajo = c.Alto() < 0;
  if (g.de_arriba_abajo && (g.compresion == kRLE8 || g.compresion == kRLE4)) {
    throw EImagenNoValida("Un BMP comprimido con RLE no puede tener las filas de arriba abajo");
  }
  g.paso = BytesPorFila(g.ancho, g.bits, 4);
  g.inicio = static_cast<std::uint32_t>(c.Offset());
  return g;
}

void InfoBMP() {
  const TCabeceraBMP& c = g_estado.CabeceraBMP;
  info().Limpiar();
  info().Agregar("Tipo : " + std::to_string(c.Tipo()));
  info().Agregar(std::string("Tipo (1) : ") + static_cast<char>(c.bytes[0]));
  info().Agregar(std::string("Tipo (2) : ") + static_cast<char>(c.bytes[1]));
  info().Agregar("Tamaño : " + std::to_string(c.Tamano()));
  info().Agregar("Reservado 1 : " + std::to_string(c.Reservado1()));
  info().Agregar("Reservado 2 : " + std::to_string(c.Reservado2()));
  info().Agregar("Offset : " + std::to_string(c.Offset()));
  info().Agregar("Bits infoheader : " + std::to_string(c.BitsInfo()));
  info().Agregar("Ancho : " + std::to_string(c.Ancho()));
  info().Agregar("Alto : " + std::to_string(c.Alto()));
  info().Agregar("Planos : " + std::to_string(c.Planos()));
  info().Agregar("Bits por pixel : " + std::to_string(c.BitsPorPixel()));
  info().Agregar("Compresion : " + std::to_string(c.Compresion()));
  info().Agregar("Tamaño (bytes) : " + std::to_string(c.TamanoImagen()));
  info().Agregar("Resoluc. horiz.: " + std::to_string(c.ResolucionX()));
  info().Agregar("Resoluc. vertic.: " + std::to_string(c.ResolucionY()));
  info().Agregar("Indices tabla col.: " + std::to_string(c.ColoresUsados()));
  info().Agregar("Indices signific.: " + std::to_string(c.ColoresImportantes()));
}

void ComprobarFilasCompletas(const Geometria& g) {
  const std::uint64_t fin = g.inicio + std::uint64_t{g.paso} * static_cast<std::uint64_t>(g.alto);
  if (g_estado.fuente.Tamano() < fin) throw EInOutError(codigo_es::kLecturaTrasFin);
}

std::size_t FilasPorBloque(const Geometria& g) {
  return std::max<std::size_t>(1, (kBloqueLectura + g.paso - 1) / std::max<std::size_t>(g.paso, 1));
}

void RecorrerFilas(const Geometria& g, Real48 paso,
                   const std::function<void(const std::uint8_t* datos, std::int32_t y)>& fila) {
  Archivo& f = g_estado.fuente;
  f.Posicionar(g.inicio);
  const std::size_t por_bloque = FilasPorBloque(g);
  std::vector<std::uint8_t> bloque(std::min<std::size_t>(por_bloque, static_cast<std::size_t>(g.alto)) *
                                   g.paso);
  for (std::int32_t r = 0; r < g.alto;) {
    const auto n = static_cast<std::int32_t>(
        std::min<std::size_t>(por_bloque, static_cast<std::size_t>(g.alto - r)));
    f.LeerBloque(bloque.data(), static_cast<std::size_t>(n) * g.paso);
    for (std::int32_t i = 0; i < n; ++i, ++r) {
      fila(bloque.data() + static_cast<std::size_t>(i) * g.paso, FilaDestino(g, r));
      porciento().Progress(ValorProgreso(paso, r + 1));
    }
  }
}

}  // namespace imagiro::FormatoBMP
