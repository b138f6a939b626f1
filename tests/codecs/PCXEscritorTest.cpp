/*
 * Checks PCX writing against bytes worked out by hand, against a plain byte-at-a-time encoder and
 * against refusals. Whole bitmaps go through Escribir, single rows through CodificarFila, and
 * Escritor takes rows one at a time. A writer destroyed before it has all its rows must leave no
 * file behind.
 */
#include "codecs/PCXEscritor.hpp"

#include <gtest/gtest.h>

#include "comun/Ayuda.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
namespace pcx = codec::pcx;

TEST(CodecPCXEscritor, WritesABitmapRowByRow) {
  prueba::CarpetaTemporal dir;
  // Rows 3 bytes wide, 4 apart in the bitmap.
  Bitmap b(3, 2);
  const std::uint8_t pixeles[] = {9, 9, 9, 200, 191, 191};
  for (int i = 0; i < 6; ++i) b.PonerPixel(i % 3, i / 3, pixeles[i]);
  b.PaletaAdjunta()[255] = {1, 2, 3};
  std::vector<std::int32_t> filas;
  pcx::Escribir(dir / "a.pcx", b, [&](std::int32_t n) { filas.push_back(n); });
  const Bytes f = prueba::LeerTodo(dir / "a.pcx");
  // 128 header bytes, 6 of encoded rows, then 769 for the palette: the marker 12 and 256 entries
  // of 3 bytes.
  ASSERT_EQ(f.size(), 128u + 6u + 769u);
  // Bytes 8 to 11 are the last column and row, 2 and 1, not the size; bytes 66 and 67 give 3 bytes
  // per row, left odd.
  EXPECT_EQ((Bytes{f[0], f[1], f[2], f[3], f[8], f[9], f[10], f[11], f[65], f[66], f[67]}),
            (Bytes{10, 5, 1, 8, 2, 0, 1, 0, 1, 3, 0}));
  // Three 9s become C3 9. A lone 200 needs C1 before it, since a byte from 192 up would be taken
  // as a count.
  EXPECT_EQ(Bytes(f.begin() + 128, f.begin() + 134), (Bytes{0xC3, 9, 0xC1, 200, 0xC2, 191}));
  EXPECT_EQ(f[134], 12);
  EXPECT_EQ((Bytes(f.end() - 3, f.end())), (Bytes{1, 2, 3}));
  EXPECT_EQ(filas, (std::vector<std::int32_t>{1, 2}));
}

TEST(CodecPCXEscritor, RunsAreFoundAcrossEveryWordBoundary) {
  // Rows of 1 to 89 bytes whose value changes at each position in turn,
  // against runs found a byte at a time.
  for (std::size_t n = 1; n < 90; ++n) {
    for (std::size_t desde = 0; desde < n; ++desde) {
      std::vector<std::uint8_t> fila(n, 5);
      for (std::size_t i = desde; i < n; ++i) fila[i] = 200;
      // The worst case is two bytes for each pixel, when single values of 192 or more each need a
      // count.
      std::vector<std::uint8_t> salida(2 * n);
      salida.resize(pcx::CodificarFila(fila.data(), n, salida.data()));
      Bytes esperada;
      for (std::size_t i = 0; i < n;) {
        // A count has six bits, so a run stops at 63: 70 bytes of 200 give FF 200 C7 200.
        std::size_t j = i;
        while (j < n && j - i < 63 && fila[j] == fila[i]) ++j;
        if (j - i == 1 && fila[i] < 192) {
          esperada.push_back(fila[i]);
        } else {
          esperada.insert(esperada.end(), {static_cast<std::uint8_t>(0xC0 | (j - i)), fila[i]});
        }
        i = j;
      }
      ASSERT_EQ(salida, esperada) << n << " " << desde;
    }
  }
}

TEST(CodecPCXEscritor, AnEmptyPictureIsRefusedAndAnUnfinishedOneLeavesNothing) {
  prueba::CarpetaTemporal dir;
  for (const auto& [ancho, alto] : {std::pair{0, 3}, {3, 0}}) {
    try {
      pcx::Escritor w(dir / "v.pcx", ancho, alto, {});
      ADD_FAILURE() << ancho << " x " << alto;
    } catch (const EImagenNoValida& e) {
      EXPECT_STREQ(e.what(), "Una imagen de anchura o altura 0 no se puede guardar como PCX");
    }
  }
  {
    // Only one of the two rows is given before the writer goes out of scope.
    pcx::Escritor w(dir / "v.pcx", 2, 2, {});
    const std::uint8_t fila[] = {1, 2};
    w.EscribirFila(fila);
  }
  EXPECT_FALSE(prueba::Existe(dir / "v.pcx"));
}

}  // namespace
}  // namespace imagiro
