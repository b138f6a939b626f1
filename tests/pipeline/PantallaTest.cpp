/*
 * Checks what the user sees while a picture loads: the viewer's size and title, the gauge and the
 * boxes for failed commands, then the limits and memory layout of the pictures themselves. Tests
 * of the visible parts first create an EntornoSinPantalla, whose members record what free
 * functions such as porciento() and AjustarVisor do. Calls to Olvidar separate one case's records
 * from the next.
 */
#include "pipeline/Pantalla.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/SinPantalla.hpp"
#include "real48/Real48.hpp"

namespace imagiro {
namespace {

TEST(AjustarVisor, ImagePlus35CappedAt615By390) {
  struct Caso {
    std::uint16_t ancho, alto;
    int w, h;
  };
  // 580 x 355 lands exactly on the cap and 581 x 356 is held there. Each side is capped by itself:
  // 65535 x 10 gives 615 x 45. That width plus 35 does not fit in 16 bits and would wrap to 34.
  const Caso casos[] = {
      {100, 50, 135, 85}, {580, 355, 615, 390}, {581, 356, 615, 390},
      {640, 480, 615, 390}, {0, 0, 35, 35},    {65535, 10, 615, 45},
  };
  EntornoSinPantalla e;
  for (const Caso& c : casos) {
    // Height goes first here, the reverse of the fields in Caso.
    AjustarVisor(c.alto, c.ancho);
    EXPECT_EQ(e.visor().Ancho(), c.w) << c.ancho;
    EXPECT_EQ(e.visor().Alto(), c.h) << c.alto;
  }
}

TEST(Porciento, ShowsOnlyChangedValuesInside0To100) {
  EntornoSinPantalla e;
  // Dropped are the first 0 (already the value), the second 33 and second 100 (repeats), and 150
  // and -1 (out of range).
  for (int v : {0, 33, 33, 150, -1, 67, 100, 100}) porciento().Progress(v);
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{33, 67, 100}));  // starts at 0
  EXPECT_EQ(porciento().Valor(), 100);
  porciento().Visible(true);
  EXPECT_TRUE(e.indicador.Visible());
}

// The gauge a codec's rows move: 0 first, then Round(n × 100 / rows) of the
// 6-byte real, halves away from zero, row by row.
TEST(ProgresoEnIndicador, MovesTheGaugeAsTheSixByteProductRounds) {
  EntornoSinPantalla e;
  // Moves the gauge off 0, because a 0 shown over a 0 would not be recorded; Olvidar then discards
  // the 50 itself.
  porciento().Progress(50);
  e.indicador.Olvidar();
  codec::Progreso avance = ProgresoEnIndicador(3);
  for (std::int32_t n = 1; n <= 3; ++n) avance(n);
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{0, 33, 67, 100}));

  // 512 rows: row 64 gives 12.5, shown as 13.
  std::vector<std::int32_t> tras;
  avance = ProgresoEnIndicador(512);
  for (std::int32_t n = 1; n <= 512; ++n) {
    avance(n);
    tras.push_back(porciento().Valor());
  }
  EXPECT_EQ(tras[63], 13);
  // Index 62 is row 63: 6300 / 512 is about 12.3, so it stays at 12.
  EXPECT_EQ(tras[62], 12);
  EXPECT_EQ(tras.back(), 100);

  // Every row of every height up to 3000, and of some tall ones, against the
  // 6-byte product itself.
  std::vector<std::int64_t> alturas;
  for (std::int64_t filas = 1; filas <= 3000; ++filas) alturas.push_back(filas);
  for (std::int64_t filas : {8192, 40000, 65535}) alturas.push_back(filas);
  for (const std::int64_t filas : alturas) {
    avance = ProgresoEnIndicador(filas);
    // The step is itself rounded to six bytes, so step times n can fall on the other side of a
    // half from the exact quotient. The expected value therefore comes from the same product, not
    // from integer arithmetic.
    const Real48 paso = PasoProgreso(filas);
    for (std::int32_t n = 1; n <= filas; ++n) {
      avance(n);
      // Over four million rows pass here, so the test stops at the first mismatch.
      ASSERT_EQ(porciento().Valor(), ValorProgreso(paso, n)) << n << " of " << filas;
    }
  }
  EXPECT_THROW(ProgresoEnIndicador(0), EErrorAritmetico);
}

TEST(Visor, SetUpAndCompletionFollowTheDrawingPattern) {
  EntornoSinPantalla e;
  // Sets the title, with only ASCII letters raised, and the image size, but leaves the window
  // hidden until CompletarVisor.
  PrepararVisor("/fotos/gato-ñandú.qim", 100, 50);
  EXPECT_EQ(e.visor().Titulo(), "/FOTOS/GATO-ñANDú.QIM");
  EXPECT_EQ(e.visor().AnchoImagen(), 100);
  EXPECT_FALSE(e.visor().Visible());
  Bitmap b(100, 50);
  b.PonerPixel(99, 49, 7);
  // The viewer takes the bitmap over, so from here its pixels are read through Indexada(), not
  // through b.
  CompletarVisor(std::move(b));
  ASSERT_NE(e.visor().Indexada(), nullptr);
  EXPECT_EQ(e.visor().Indexada()->Pixel(99, 49), 7);
  EXPECT_EQ(e.visor().Ancho(), 135);
  EXPECT_EQ(e.visor().Alto(), 85);
  EXPECT_EQ(e.indicador.Valores().back(), 100);
  EXPECT_TRUE(e.visor().Visible());
}

TEST(EjecutarComando, ReportsEachKindOfFailureOnceAndHidesTheGauge) {
  EntornoSinPantalla e;
  struct Caso {
    std::function<void()> comando;
    CajasSinPantalla::Tipo tipo;
    std::string texto;
  };
  const Caso casos[] = {
      {[] { throw EInOutError(100); }, CajasSinPantalla::Tipo::Error, "Read beyond end of file."},
      {[] { throw EErrorAritmetico("Division by zero"); }, CajasSinPantalla::Tipo::Error,
       "Division by zero."},
      {[] { throw std::bad_alloc(); }, CajasSinPantalla::Tipo::Advertencia, "Not enough memory"},
  };
  for (const Caso& c : casos) {
    e.cajas.Olvidar();
    // Shown before each command, so that finding it hidden afterwards proves the failure path hid
    // it.
    porciento().Visible(true);
    EXPECT_FALSE(EjecutarComando(c.comando));
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
    EXPECT_EQ(e.cajas.Mostradas()[0].tipo, c.tipo);
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, c.texto);
    EXPECT_FALSE(e.indicador.Visible());
  }
  e.cajas.Olvidar();
  // EAbandono also returns false but shows no box.
  EXPECT_FALSE(EjecutarComando([] { throw EAbandono(); }));
  EXPECT_TRUE(e.cajas.Mostradas().empty());
  EXPECT_TRUE(EjecutarComando([] {}));
}

TEST(Dimensiones, TheProjectLimitRefusesBeforeAllocating) {
  // Each side may reach 65535, and the area is limited too: 16384 x 16384 is 2^28 pixels and
  // passes, while one more column is refused.
  const std::pair<std::int64_t, std::int64_t> malas[] = {
      {-1, 1}, {1, -1}, {65536, 1}, {1, 65536}, {16385, 16384}};
  for (const auto& [w, h] : malas) EXPECT_THROW(ComprobarDimensiones(w, h), EImagenNoValida);
  EXPECT_NO_THROW(ComprobarDimensiones(16384, 16384));
  EXPECT_NO_THROW(ComprobarDimensiones(65535, 0));
  EXPECT_THROW(Bitmap(65535, 65535), EImagenNoValida);
}

TEST(Bitmap, RowsStartAtMultiplesOfFourAndStartAtIndexZero) {
  const std::pair<std::int32_t, std::size_t> casos[] = {{1, 4}, {3, 4}, {4, 4}, {5, 8}, {0, 0}};
  for (const auto& [ancho, paso] : casos) {
    Bitmap b(ancho, 2);
    EXPECT_EQ(b.Paso(), paso);
    if (ancho > 0) {
      EXPECT_EQ(b.Pixel(ancho - 1, 1), 0);
    }
  }
  EXPECT_EQ(BytesPorFila(1, 1, 4), 4u);
  EXPECT_EQ(BytesPorFila(5, 4, 4), 4u);
  // 3 pixels of 24 bits take 9 bytes, rounded up to 12.
  EXPECT_EQ(BytesPorFila(3, 24, 4), 12u);
}

// Large pictures reuse the memory of the last one freed: it must come back
// zeroed, whichever kind of picture held it.
TEST(Bitmap, ALargePictureStartsAtZeroAfterAnotherWasFreedInItsPlace) {
  for (int vuelta = 0; vuelta < 3; ++vuelta) {
    {
      // Takes 8 MiB at four bytes a pixel, as many as the 4096 x 2048 bitmap below, and is freed
      // at the end of this block so that its memory can be reused.
      ImagenColor color(2048, 1024);
      for (std::int32_t y = 0; y < color.Alto(); ++y) std::fill_n(color.Fila(y), color.Ancho(), 0xffffffffu);
    }
    Bitmap b(4096, 2048);
    for (const std::int32_t y : {0, 1023, 2047}) {
      const std::uint8_t* fila = b.Fila(y);
      EXPECT_TRUE(std::all_of(fila, fila + b.Paso(), [](std::uint8_t v) { return v == 0; })) << y;
    }
    // Leaves nonzero bytes behind, so the next round also starts after a freed Bitmap.
    std::fill_n(b.Datos(), b.Paso() * 2048, std::uint8_t{7});
  }
}

}  // namespace
}  // namespace imagiro
