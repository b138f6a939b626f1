// Stored rows read in blocks: large pictures on a crew of threads give the
// pixels and the progress of a reading on one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "codecs/Codecs.hpp"
#include "codecs/Filas.hpp"
#include "comun/Ayuda.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;

// Stored row r, byte i: a value no shift of rows or bytes repeats.
std::uint8_t Valor(std::size_t r, std::size_t i) { return static_cast<std::uint8_t>(r * 7 + i * 13 + (r * i >> 6)); }

// An uncompressed BMP of 8 or 24 bits whose stored row r holds Valor(r, i),
// padding included; `alto` < 0 stores the top row first.
Bytes ArchivoBMP(std::int32_t ancho, std::int32_t alto, std::uint16_t bits) {
  const std::size_t paso = (static_cast<std::size_t>(ancho) * bits / 8 + 3) / 4 * 4;
  const std::size_t filas = static_cast<std::size_t>(std::abs(alto));
  const std::size_t paleta = bits == 8 ? 1024 : 0;
  const std::size_t inicio = 14 + 40 + paleta;
  Bytes b(inicio + paso * filas);
  b[0] = 'B';
  b[1] = 'M';
  prueba::PonerLE32(b, 2, static_cast<std::uint32_t>(b.size()));
  prueba::PonerLE32(b, 10, static_cast<std::uint32_t>(inicio));
  prueba::PonerLE32(b, 14, 40);
  prueba::PonerLE32(b, 18, static_cast<std::uint32_t>(ancho));
  prueba::PonerLE32(b, 22, static_cast<std::uint32_t>(alto));
  prueba::PonerLE16(b, 26, 1);
  prueba::PonerLE16(b, 28, bits);
  for (std::size_t i = 0; i < paleta; ++i) b[54 + i] = static_cast<std::uint8_t>(i / 4);
  for (std::size_t r = 0; r < filas; ++r) {
    for (std::size_t i = 0; i < paso; ++i) b[inicio + r * paso + i] = Valor(r, i);
  }
  return b;
}

// A Targa of type 2, 24 bits, stored row r holding Valor(r, i), with the
// origin the descriptor byte gives (bit 5 top, bit 4 right).
Bytes ArchivoTGA(std::uint16_t ancho, std::uint16_t alto, std::uint8_t descriptor) {
  const std::size_t paso = std::size_t{ancho} * 3;
  Bytes b(18 + paso * alto);
  b[2] = 2;
  prueba::PonerLE16(b, 12, ancho);
  prueba::PonerLE16(b, 14, alto);
  b[16] = 24;
  b[17] = descriptor;
  for (std::size_t r = 0; r < alto; ++r) {
    for (std::size_t i = 0; i < paso; ++i) b[18 + r * paso + i] = Valor(r, i);
  }
  return b;
}

// A Targa of type 1: a colour map of `colores` entries of 24 bits, and
// stored row r holding indices[r * ancho + x], bottom row first.
Bytes ArchivoTGA1(std::uint16_t ancho, std::uint16_t alto, std::uint16_t colores, const Bytes& indices) {
  const std::size_t inicio = 18 + 3 * std::size_t{colores};
  Bytes b(inicio);
  b[1] = 1;
  b[2] = 1;
  prueba::PonerLE16(b, 5, colores);
  b[7] = 24;
  prueba::PonerLE16(b, 12, ancho);
  prueba::PonerLE16(b, 14, alto);
  b[16] = 8;
  for (std::size_t i = 0; i < colores; ++i) b[18 + 3 * i] = b[19 + 3 * i] = b[20 + 3 * i] = static_cast<std::uint8_t>(i);
  b.insert(b.end(), indices.begin(), indices.end());
  return b;
}

// Reads the file, keeping the rows told in order.
codec::Leido Leer(Formato formato, const std::string& ruta, std::vector<std::int32_t>& contadas) {
  return codec::Leer(formato, ruta, [&](std::int32_t filas) { contadas.push_back(filas); });
}

void EsperarCadaFilaUnaVez(const std::vector<std::int32_t>& contadas, std::int32_t alto) {
  ASSERT_EQ(contadas.size(), static_cast<std::size_t>(alto));
  for (std::int32_t i = 0; i < alto; ++i) ASSERT_EQ(contadas[static_cast<std::size_t>(i)], i + 1);
}

// Pictures of 8 MiB of rows and more, each way up.
TEST(FilasEnCuadrilla, LargeBMPOf8BitsAndPaddedRowsComesOutAsStored) {
  prueba::CarpetaTemporal dir;
  for (const std::int32_t alto : {2100, -2100}) {
    SCOPED_TRACE(alto);
    constexpr std::int32_t kAncho = 4097;  // rows of 4100 bytes
    const std::string ruta = dir.Escribir("g.bmp", ArchivoBMP(kAncho, alto, 8));
    std::vector<std::int32_t> contadas;
    auto b = std::get<Bitmap>(Leer(Formato::BMP, ruta, contadas).imagen);
    ASSERT_EQ(b.Alto(), 2100);
    for (std::int32_t y = 0; y < b.Alto(); ++y) {
      const std::size_t r = alto > 0 ? static_cast<std::size_t>(2099 - y) : static_cast<std::size_t>(y);
      const std::uint8_t* fila = b.Fila(y);
      for (std::size_t x = 0; x < kAncho; ++x) ASSERT_EQ(fila[x], Valor(r, x)) << x << ", " << y;
      // The row's padding in the picture is zero, not the file's; it is
      // spoilt for the next read, which may take this picture's memory.
      for (std::size_t x = kAncho; x < 4100; ++x) ASSERT_EQ(fila[x], 0) << x << ", " << y;
      std::fill(b.Fila(y) + kAncho, b.Fila(y) + 4100, 0xaa);
    }
    EsperarCadaFilaUnaVez(contadas, 2100);
  }
}

TEST(FilasEnCuadrilla, LargeBMPOf24BitsComesOutAsStored) {
  prueba::CarpetaTemporal dir;
  constexpr std::int32_t kAncho = 2049, kAlto = 1400;  // rows of 6148 bytes
  const std::string ruta = dir.Escribir("c.bmp", ArchivoBMP(kAncho, kAlto, 24));
  std::vector<std::int32_t> contadas;
  const auto im = std::get<ImagenColor>(Leer(Formato::BMP, ruta, contadas).imagen);
  for (std::int32_t y = 0; y < kAlto; ++y) {
    const auto r = static_cast<std::size_t>(kAlto - 1 - y);
    for (std::size_t x = 0; x < kAncho; ++x) {
      ASSERT_EQ(im.Fila(y)[x], ImagenColor::Rgb(Valor(r, 3 * x + 2), Valor(r, 3 * x + 1), Valor(r, 3 * x)))
          << x << ", " << y;
    }
  }
  EsperarCadaFilaUnaVez(contadas, kAlto);
}

TEST(FilasEnCuadrilla, LargeTargaComesOutAsStoredFromEachOrigin) {
  prueba::CarpetaTemporal dir;
  constexpr std::uint16_t kAncho = 2050, kAlto = 1400;
  struct Caso {
    std::uint8_t descriptor;
    bool arriba, derecha;
  };
  for (const Caso c : {Caso{0x00, false, false}, Caso{0x20, true, false}, Caso{0x30, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.descriptor));
    const std::string ruta = dir.Escribir("c.tga", ArchivoTGA(kAncho, kAlto, c.descriptor));
    std::vector<std::int32_t> contadas;
    const auto im = std::get<ImagenColor>(Leer(Formato::TGA, ruta, contadas).imagen);
    for (std::int32_t y = 0; y < kAlto; ++y) {
      const auto r = static_cast<std::size_t>(c.arriba ? y : kAlto - 1 - y);
      for (std::size_t x = 0; x < kAncho; ++x) {
        const std::size_t i = 3 * (c.derecha ? kAncho - 1 - x : x);
        ASSERT_EQ(im.Fila(y)[x], ImagenColor::Rgb(Valor(r, i + 2), Valor(r, i + 1), Valor(r, i)))
            << x << ", " << y;
      }
    }
    EsperarCadaFilaUnaVez(contadas, kAlto);
  }
}

TEST(FilasEnCuadrilla, LargeTargaOfIndicesComesOutAsStoredAndItsFirstUndefinedColourIsTheOneNamed) {
  prueba::CarpetaTemporal dir;
  constexpr std::uint16_t kAncho = 4099, kAlto = 2100;  // picture rows of 4100 bytes
  Bytes indices(std::size_t{kAncho} * kAlto);
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>(Valor(i / kAncho, i % kAncho) % 200);
  const std::string ruta = dir.Escribir("i.tga", ArchivoTGA1(kAncho, kAlto, 200, indices));
  // Read twice: the second picture may take the memory of the first, whose
  // padding is spoilt first.
  for (int vez = 0; vez < 2; ++vez) {
    std::vector<std::int32_t> contadas;
    auto b = std::get<Bitmap>(Leer(Formato::TGA, ruta, contadas).imagen);
    for (std::int32_t y = 0; y < kAlto; ++y) {
      const auto r = static_cast<std::size_t>(kAlto - 1 - y);
      for (std::size_t x = 0; x < kAncho; ++x) ASSERT_EQ(b.Fila(y)[x], Valor(r, x) % 200) << x << ", " << y;
      ASSERT_EQ(b.Fila(y)[kAncho], 0) << y;
      b.Fila(y)[kAncho] = 0xaa;
    }
    EsperarCadaFilaUnaVez(contadas, kAlto);
  }

  // Colours 200 on are not in the map: stored rows 1500 and 1900 use one each.
  indices[1500u * kAncho + 7] = 230;
  indices[1900u * kAncho + 3] = 210;
  const std::string mal = dir.Escribir("mal.tga", ArchivoTGA1(kAncho, kAlto, 200, indices));
  try {
    codec::Leer(Formato::TGA, mal);
    ADD_FAILURE() << "read";
  } catch (const EImagenNoValida& e) {
    EXPECT_STREQ(e.what(), "La imagen TGA usa el color 230, que su paleta no define");
  }
}

// Each block once; the rows told in order on the calling thread, none from
// a failed block on; the failure thrown.
TEST(FilasEnCuadrilla, BlocksRunOnceAndRowsAreToldInOrderUpToAFailure) {
  for (const bool en_cuadrilla : {false, true}) {
    SCOPED_TRACE(en_cuadrilla);
    constexpr std::int32_t kFilas = 1003;
    constexpr std::size_t kFallido = 40;  // the block of rows 400 to 409
    std::vector<std::atomic<int>> veces(101);
    std::vector<std::int32_t> contadas;
    const auto yo = std::this_thread::get_id();
    bool fuera = false;
    const codec::Progreso progreso = [&](std::int32_t filas) {
      fuera = fuera || std::this_thread::get_id() != yo;
      contadas.push_back(filas);
    };
    EXPECT_THROW(codec::PorBloques(kFilas, 10, en_cuadrilla, progreso,
                                   [&](std::size_t primera, std::size_t n, int) {
                                     ++veces[primera / 10];
                                     EXPECT_EQ(n, primera == 1000 ? 3u : 10u);
                                     if (primera / 10 == kFallido) throw EInOutError(100);
                                   }),
                 EInOutError);
    EXPECT_FALSE(fuera);
    ASSERT_LE(contadas.size(), kFallido * 10);
    for (std::size_t i = 0; i < contadas.size(); ++i) ASSERT_EQ(contadas[i], static_cast<std::int32_t>(i + 1));
    if (en_cuadrilla) {
      for (const auto& v : veces) EXPECT_EQ(v, 1);
    } else {
      EXPECT_EQ(contadas.size(), kFallido * 10);
    }
  }
}

}  // namespace
}  // namespace imagiro
