#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "formats/FormatoQIM.hpp"
#include "runtime/Bytes.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"
#include "real48/Real48.hpp"

namespace imagiro::FormatoQIM {

namespace {

// Pixel rows are read in blocks of about this many bytes.
constexpr std::size_t kBloqueLectura = 4u << 20;

// A 256-colour, version 5 header for a picture of ancho × alto.
std::array<std::uint8_t, 128> CabeceraPCX(std::int32_t ancho, std::int32_t alto) {
  std::array<std::uint8_t, 128> b{};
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

// One row's runs: a run is at most 63 equal bytes and never crosses the end
// of the row. `fila` must be readable for 8 bytes past its end, and
// `salida` writable for 2 × n + 1 bytes. Returns the bytes written.
std::size_t CodificarFila(const std::uint8_t* fila, std::size_t n, std::uint8_t* salida) {
  std::uint8_t* s = salida;
  std::size_t i = 0;
  while (i < n) {
    const std::uint8_t v = fila[i];
    const std::size_t limite = std::min(n, i + 63);
    // The run's end, 8 bytes at a time: the first byte that differs from v.
    const std::uint64_t patron = v * 0x0101010101010101ull;
    std::size_t j = i + 1;
    while (j < limite) {
      std::uint64_t w;
      std::memcpy(&w, fila + j, sizeof w);
      const std::uint64_t distintos = w ^ patron;
      if (distintos != 0) {
        j += static_cast<std::size_t>(std::countr_zero(distintos)) / 8;
        break;
      }
      j += 8;
    }
    const std::size_t largo = std::min(j, limite) - i;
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

}  // namespace

void QIMaPCX(const std::string& destino) {
  Estado& e = estado();
  const std::int32_t ancho = e.CabeceraQIM.Ancho();
  const std::int32_t alto = e.CabeceraQIM.Alto();
  ComprobarDimensiones(ancho, alto);

  Archivo pcx;
  pcx.Asignar(destino);
  pcx.Crear();
  const auto cabecera = CabeceraPCX(ancho, alto);
  pcx.EscribirBloque(cabecera.data(), cabecera.size());
  e.fuente.Posicionar(codec::qim::kInicioPixeles);
  const Real48 paso = PasoProgreso(alto);
  porciento().Progress(0);
  porciento().Visible(true);

  const auto fila = static_cast<std::size_t>(ancho);
  const auto filas_por_bloque = static_cast<std::int32_t>(
      std::clamp<std::size_t>(kBloqueLectura / std::max<std::size_t>(fila, 1), 1,
                              static_cast<std::size_t>(alto)));
  std::vector<std::uint8_t> bloque(fila * static_cast<std::size_t>(filas_por_bloque) + 8);
  std::vector<std::uint8_t> salida(2 * fila + 1);
  for (std::int32_t y = 0; y < alto; y += filas_por_bloque) {
    const std::int32_t n = std::min(filas_por_bloque, alto - y);
    e.fuente.LeerBloque(bloque.data(), fila * static_cast<std::size_t>(n));
    for (std::int32_t r = 0; r < n; ++r) {
      const std::size_t bytes = CodificarFila(bloque.data() + fila * static_cast<std::size_t>(r), fila,
                                              salida.data());
      pcx.EscribirBloque(salida.data(), bytes);
      porciento().Progress(ValorProgreso(paso, y + r + 1));
    }
  }

  const std::uint8_t marca = 12;
  pcx.EscribirBloque(&marca, 1);
  pcx.EscribirBloque(PaletaActual.tabla.data(), sizeof PaletaActual.tabla);
  porciento().Visible(false);
  pcx.Cerrar();
}

}  // namespace imagiro::FormatoQIM
