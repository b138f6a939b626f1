/*
 * Exercises the QIM loader end to end: a test builds a file in memory, writes it to a scratch
 * folder, loads it inside EjecutarComando and then looks at what the screenless environment
 * recorded. Picture and window come from the viewer, errors from the message boxes, progress from
 * the gauge. The loader also leaves results in state that outlives a call, such as PaletaActual
 * and FormatoQIM::estado(), so the fixture resets the modules around every test.
 */
#include "formats/FormatoQIM.hpp"

#include <gtest/gtest.h>

#include "comun/Ayuda.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;

class QIM : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the reset happens with the screenless environment
  // in place; the destructor's body likewise runs while `e` is still alive.
  QIM() { ReiniciarModulos(); }
  ~QIM() override { ReiniciarModulos(); }

  // Loads as the dispatch does; true when the load ran to its end.
  bool Cargar(const std::string& ruta) {
    return EjecutarComando([&] { FormatoQIM::CargarQIM(ruta); });
  }
  std::vector<std::string> Listado() {
    // InfoQIM lists the header of the last load, so Cargar has to come first.
    FormatoQIM::InfoQIM();
    return e.info.Lineas();
  }

  EntornoSinPantalla e;
  prueba::CarpetaTemporal dir;
};

TEST_F(QIM, DrawsAThreeByTwoFileOf1286Bytes) {
  Paleta p{};
  p[5] = {10, 20, 30};
  const Bytes archivo = prueba::ArchivoQIM(3, 2, {5, 1, 2, 3, 4, 5}, p);
  // 1280 bytes come before the pixels, then 3 x 2 pixels of one byte; row y starts at 1280 + 3y,
  // hence 1283 for the second row.
  ASSERT_EQ(archivo.size(), 1286u);
  ASSERT_TRUE(Cargar(dir.Escribir("gato.qim", archivo)));
  const Bitmap* b = e.visor().Indexada();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Ancho(), 3);
  EXPECT_EQ(b->Alto(), 2);
  EXPECT_EQ(b->Pixel(0, 0), 5);  // byte 1280
  EXPECT_EQ(b->Pixel(2, 0), 2);  // byte 1282
  EXPECT_EQ(b->Pixel(0, 1), 3);  // byte 1283
  EXPECT_EQ(b->PaletaAdjunta()[5], (ColorRGB{10, 20, 30}));
  EXPECT_EQ(PaletaActual.tabla[5], (ColorRGB{10, 20, 30}));
  EXPECT_TRUE(e.visor().Visible());
  EXPECT_EQ(e.visor().Titulo(), MayusculasAscii(dir / "gato.qim"));
  EXPECT_EQ(e.visor().AnchoImagen(), 3);
  EXPECT_EQ(e.visor().Ancho(), 38);
  EXPECT_TRUE(e.cajas.Mostradas().empty());
}

// With three rows the steps are 33.3, 66.7 and 100, rounded to 33, 67 and 100.
TEST_F(QIM, GaugeMovesOncePerRowThenShows100Again) {
  const std::string ruta = dir.Escribir("a.qim", prueba::ArchivoQIM(1, 3, {0, 0, 0}));
  ASSERT_TRUE(Cargar(ruta));
  // 0 is the gauge's value at start, so it is not repainted the first time;
  // the final 100 equals the value shown, so it is not repainted either.
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{33, 67, 100}));
  // Only the recorded values are dropped: the gauge itself still stands at 100, so the 0 that
  // opens the second load is a change and is recorded.
  e.indicador.Olvidar();
  ASSERT_TRUE(Cargar(ruta));
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{0, 33, 67, 100}));
  EXPECT_EQ(porciento().Valor(), 100);
}

TEST_F(QIM, OffsetAndBitsPerPixelChangeOnlyTheListing) {
  Bytes archivo = prueba::ArchivoQIM(2, 1, {7, 8}, {}, 4);
  // Offset 2000 lies past the end of this 1282-byte file, yet pixel 1 still comes from byte 1281:
  // the field is listed but not followed.
  prueba::PonerLE32(archivo, 2, 2000);
  ASSERT_TRUE(Cargar(dir.Escribir("o.qim", archivo)));
  EXPECT_EQ(e.visor().Indexada()->Pixel(1, 0), 8);
  EXPECT_EQ(Listado(), (std::vector<std::string>{"Tipo (1) : Q", "Tipo (2) : I", "Offset : 2000",
                                                 "ancho : 2", "alto : 1", "Bits por pixel : 4"}));
}

TEST_F(QIM, ListingShowsSignedFields) {
  Bytes archivo = prueba::ArchivoQIM(1, 1, {0});
  prueba::PonerLE32(archivo, 2, 0xFFFFFFFF);
  Cargar(dir.Escribir("s.qim", archivo));
  EXPECT_EQ(Listado()[2], "Offset : -1");
}

TEST_F(QIM, WidthZeroDrawsNothingAndStillShowsTheViewer) {
  // The four rows hold no bytes, so a file that ends at 1280 is complete, and the viewer still
  // gets a bitmap, of width 0.
  ASSERT_TRUE(Cargar(dir.Escribir("w.qim", prueba::ArchivoQIM(0, 4, {}))));
  EXPECT_TRUE(e.visor().Visible());
  EXPECT_EQ(e.visor().Indexada()->Ancho(), 0);
}

TEST_F(QIM, HeightZeroIsADivisionByZero) {
  // Unlike width 0, this ends the load with an error before the viewer is shown.
  EXPECT_FALSE(Cargar(dir.Escribir("h.qim", prueba::ArchivoQIM(4, 0, {}))));
  ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
  EXPECT_EQ(e.cajas.Mostradas()[0].texto, "Division by zero.");
  EXPECT_FALSE(e.visor().Visible());
}

struct Rechazo {
  const char* caso;
  Bytes archivo;
  CajasSinPantalla::Tipo tipo;
  std::string texto;
};

TEST_F(QIM, EachFailureShowsOneMessageAndNothingIsShown) {
  Bytes letras = prueba::ArchivoQIM(1, 1, {0});
  letras[1] = 'X';
  // The letters QI are enough to pass the first check, so a later shortage gives the read error;
  // an empty file has no letters and is refused as not being a QIM.
  Bytes qi_corto = prueba::ArchivoQIM(1, 1, {0});
  qi_corto.resize(1000);
  Bytes pixeles_cortos = prueba::ArchivoQIM(4, 4, Bytes(15));
  Bytes enorme = prueba::ArchivoQIM(1, 1, {0});
  // Only one pixel byte follows, so getting the dimension message and not the read error shows
  // that the size is checked before the pixels are read.
  prueba::PonerLE32(enorme, 6, 65535);
  prueba::PonerLE32(enorme, 10, 65535);
  Bytes negativo = prueba::ArchivoQIM(1, 1, {0});
  prueba::PonerLE32(negativo, 6, 0xFFFFFFFE);
  const Rechazo casos[] = {
      {"wrong letters", letras, CajasSinPantalla::Tipo::Informacion, "No es un QIM."},
      {"empty file", {}, CajasSinPantalla::Tipo::Informacion, "No es un QIM."},
      {"QI and 1000 bytes", qi_corto, CajasSinPantalla::Tipo::Error, "Read beyond end of file."},
      {"header only", Bytes{'Q', 'I'}, CajasSinPantalla::Tipo::Error, "Read beyond end of file."},
      {"pixels cut", pixeles_cortos, CajasSinPantalla::Tipo::Error, "Read beyond end of file."},
      {"65535 x 65535", enorme, CajasSinPantalla::Tipo::Error,
       "Dimensiones de imagen no admitidas: 65535 x 65535 pixeles."},
      {"negative width", negativo, CajasSinPantalla::Tipo::Error,
       "Dimensiones de imagen no admitidas: -2 x 1 pixeles."},
  };
  for (const Rechazo& c : casos) {
    e.cajas.Olvidar();
    // A fresh viewer, so that Visible() speaks of this load alone.
    VisorSinPantalla& visor = e.NuevoVisor();
    EXPECT_FALSE(Cargar(dir.Escribir("r.qim", c.archivo))) << c.caso;
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << c.caso;
    EXPECT_EQ(e.cajas.Mostradas()[0].tipo, c.tipo) << c.caso;
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, c.texto) << c.caso;
    EXPECT_FALSE(visor.Visible()) << c.caso;
    EXPECT_FALSE(e.indicador.Visible()) << c.caso;
  }
}

TEST_F(QIM, FailedOpenNamesTheWholePathOnceAndKeepsThePalette) {
  ASSERT_TRUE(Cargar(dir.Escribir("bueno.qim", prueba::ArchivoQIM(1, 1, {0}))));
  // A marker put in by hand: it survives only if the open fails before the palette is touched.
  PaletaActual.tabla[1] = {1, 2, 3};
  e.cajas.Olvidar();
  const std::string largo = dir / (std::string(100, 'x') + ".qim");
  EXPECT_FALSE(Cargar(largo));
  ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
  EXPECT_EQ(e.cajas.Mostradas()[0].tipo, CajasSinPantalla::Tipo::Advertencia);
  EXPECT_EQ(e.cajas.Mostradas()[0].texto, "Can't open file - " + largo);
  EXPECT_EQ(FormatoQIM::estado().NombreFuente, largo);
  EXPECT_EQ(PaletaActual.tabla[1], (ColorRGB{1, 2, 3}));
}

TEST_F(QIM, LettersOfAnEarlierFileDoNotPassForAShortOne) {
  ASSERT_TRUE(Cargar(dir.Escribir("bueno.qim", prueba::ArchivoQIM(1, 1, {0}))));
  e.cajas.Olvidar();
  EXPECT_FALSE(Cargar(dir.Escribir("vacio.qim", {})));
  ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
  EXPECT_EQ(e.cajas.Mostradas()[0].texto, "No es un QIM.");
}

TEST_F(QIM, OpensALowerCaseFileByItsUpperCaseName) {
  dir.Escribir("gato.qim", prueba::ArchivoQIM(1, 1, {9}));
  ASSERT_TRUE(Cargar(dir / "GATO.QIM"));
  EXPECT_EQ(e.visor().Indexada()->Pixel(0, 0), 9);
}

TEST_F(QIM, SourceStaysOpenAfterTheLastRow) {
  ASSERT_TRUE(Cargar(dir.Escribir("p.qim", prueba::ArchivoQIM(2, 2, {1, 2, 3, 4}))));
  EXPECT_TRUE(FormatoQIM::estado().fuente.Abierto());
  EXPECT_EQ(FormatoQIM::estado().fuente.Posicion(), 1284u);
}

TEST_F(QIM, WideAndOddWidthsReadEveryRowInPlace) {
  for (std::int32_t ancho : {5, 1025, 4096}) {
    const std::int32_t alto = 3;
    Bytes pixeles(static_cast<std::size_t>(ancho) * alto);
    // 251 divides none of the widths, so rows start with different values: at width 4096 they
    // begin with 0, 80 and 160. With 256 in its place all rows of that width would be equal and a
    // misplaced row would pass.
    for (std::size_t i = 0; i < pixeles.size(); ++i) pixeles[i] = static_cast<std::uint8_t>(i % 251);
    ASSERT_TRUE(Cargar(dir.Escribir("x.qim", prueba::ArchivoQIM(ancho, alto, pixeles))));
    const Bitmap* b = e.visor().Indexada();
    for (std::int32_t y = 0; y < alto; ++y) {
      for (std::int32_t x = 0; x < ancho; ++x) {
        ASSERT_EQ(b->Pixel(x, y), pixeles[static_cast<std::size_t>(y) * ancho + x]) << ancho;
      }
    }
  }
}

}  // namespace
}  // namespace imagiro
