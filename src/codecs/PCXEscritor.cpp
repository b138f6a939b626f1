#include "codecs/PCXEscritor.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "codecs/BytesPaleta.hpp"
#include "runtime/Bytes.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::pcx {

namespace {
constexpr std::size_t kMaxTirada = 63;
constexpr std::uint8_t kMarcaPaleta = 12;

// The end of the run of v that starts before `j`: the first position from j
// on, below `limite`, whose byte differs. Words are read only within n.
std::size_t FinDeTirada(const std::uint8_t* fila, std::size_t n, std::size_t j, std::size_t limite,
                        std::uint8_t v) {
  const std::uint64_t patron = v * 0x0101010101010101ull;
  while (j < limite) {
    if (j + 8 > n) {
      if (fila[j] != v) return j;
      ++j;
      continue;
    }
    std::uint64_t w;
    std::memcpy(&w, fila + j, sizeof w);
    const std::uint64_t distintos = w ^ patron;
    if (distintos != 0) return std::min(limite, j + static_cast<std::size_t>(std::countr_zero(distintos)) / 8);
    j += 8;
  }
  return limite;
}
}  // namespace

std::array<std::uint8_t, kTamCabeceraEscrita> CabeceraEscrita(std::int32_t ancho, std::int32_t alto) {
  std::array<std::uint8_t, kTamCabeceraEscrita> b{};
  b[0] = 10;  // manufacturer
  b[1] = 5;   // version
  b[2] = 1;   // run-length encoding
  b[3] = 8;   // bits per pixel: every pixel is written as one byte
  PonerU16(&b[8], static_cast<std::uint16_t>(ancho - 1));   // Xmax
  PonerU16(&b[10], static_cast<std::uint16_t>(alto - 1));   // Ymax
  PonerU16(&b[12], 300);                                    // resolution
  PonerU16(&b[14], 300);
  b[65] = 1;                                                // planes
  PonerU16(&b[66], static_cast<std::uint16_t>(ancho));      // bytes per line
  PonerU16(&b[68], 1);                                      // palette information
  return b;
}

std::size_t CodificarFila(const std::uint8_t* fila, std::size_t n, std::uint8_t* salida) {
  std::uint8_t* s = salida;
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t v = fila[i];
    const std::size_t largo = FinDeTirada(fila, n, i + 1, std::min(n, i + kMaxTirada), v) - i;
    // A single byte below 192 stands for itself; anything else is a count
    // and the value. Written without a branch, as runs are short and random.
    const unsigned literal = static_cast<unsigned>(largo == 1) & static_cast<unsigned>(v < 0xC0);
    const unsigned elegir = 0u - literal;
    s[0] = static_cast<std::uint8_t>((v & elegir) | ((0xC0 | largo) & ~elegir));
    s[1] = v;
    s += 2 - literal;
    i += largo;
  }
  return static_cast<std::size_t>(s - salida);
}

Escritor::Escritor(const std::string& destino, std::int32_t ancho, std::int32_t alto, const Paleta& paleta)
    : ancho_(static_cast<std::size_t>(std::max(ancho, 0))), paleta_(paleta) {
  if (ancho == 0 || alto == 0) {
    throw EImagenNoValida("Una imagen de anchura o altura 0 no se puede guardar como PCX");
  }
  ComprobarDimensiones(ancho, alto);
  codificada_.resize(2 * ancho_);
  archivo_.Asignar(destino);
  archivo_.Crear();
  const auto cabecera = CabeceraEscrita(ancho, alto);
  archivo_.EscribirBloque(cabecera.data(), cabecera.size());
}

void Escritor::EscribirFila(const std::uint8_t* fila) {
  archivo_.EscribirBloque(codificada_.data(), CodificarFila(fila, ancho_, codificada_.data()));
}

void Escritor::Terminar() {
  std::array<std::uint8_t, 1 + kBytesPaleta> cola;
  cola[0] = kMarcaPaleta;
  PonerPaleta(&cola[1], paleta_);
  archivo_.EscribirBloque(cola.data(), cola.size());
  archivo_.Cerrar();
}

void Escribir(const std::string& destino, const Bitmap& bitmap, const Progreso& progreso) {
  Escritor escritor(destino, bitmap.Ancho(), bitmap.Alto(), bitmap.PaletaAdjunta());
  for (std::int32_t y = 0; y < bitmap.Alto(); ++y) {
    escritor.EscribirFila(bitmap.Fila(y));
    if (progreso) progreso(y + 1);
  }
  escritor.Terminar();
}

}  // namespace imagiro::codec::pcx
