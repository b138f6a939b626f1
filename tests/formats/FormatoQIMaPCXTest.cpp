/*
 * Checks the conversion of a loaded QIM to PCX, byte by byte and by reading the result back. A QIM
 * has to be loaded first, because the conversion is given only a target: it works on the file the
 * module loaded last and on the palette that came with it. The written file is a 128-byte header,
 * run-length coded rows and a 769-byte trailer. In the refusals one box must appear, and the
 * target must keep its former bytes or not come into being.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "comun/Ayuda.hpp"
#include "formats/FormatoPCX.hpp"
#include "formats/FormatoPIC.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;

class QIMaPCX : public ::testing::Test {
 protected:
  QIMaPCX() { ReiniciarModulos(); }
  ~QIMaPCX() override { ReiniciarModulos(); }

  // Loads the QIM file and converts it; the written file, or empty.
  Bytes Convertir(std::int32_t ancho, std::int32_t alto, const Bytes& pixeles,
                  const Paleta& paleta = {}, std::uint8_t bits = 8) {
    const std::string qim = dir.Escribir("a.qim", prueba::ArchivoQIM(ancho, alto, pixeles, paleta, bits));
    // The file names are reused between calls, so leaving here on a failure keeps an a.pcx from an
    // earlier call from passing for this one's result.
    if (!EjecutarComando([&] { FormatoQIM::CargarQIM(qim); })) return {};
    if (!EjecutarComando([&] { FormatoQIM::QIMaPCX(dir / "a.pcx"); })) return {};
    return prueba::LeerTodo(dir / "a.pcx");
  }
  // The encoded pixels: what lies between the header and the trailer.
  static Bytes Datos(const Bytes& pcx) {
    // The trailer is one marker byte and 256 x 3 palette bytes. The size test comes first because
    // on a shorter file the two iterators would cross.
    return pcx.size() < 128 + 769 ? Bytes{} : Bytes(pcx.begin() + 128, pcx.end() - 769);
  }

  EntornoSinPantalla e;
  prueba::CarpetaTemporal dir;
};

struct CasoCodigo {
  const char* caso;
  std::int32_t ancho, alto;
  Bytes pixeles;
  Bytes datos;
};

TEST_F(QIMaPCX, RunLengthCodesOfEachRow) {
  // A run is 0xC0 plus its length, then the value, and the length stops at 63. So 100 sevens
  // become 0xFF 0x07 (63 of them) and 0xE5 0x07 (0xC0 + 37). A lone value below 192 is written as
  // itself, while 192 and up need a run of one, since the bare byte would read as a length.
  const CasoCodigo casos[] = {
      {"one pixel 5", 1, 1, {5}, {0x05}},
      {"100 pixels of 7", 100, 1, Bytes(100, 7), {0xFF, 0x07, 0xE5, 0x07}},
      {"one pixel 200", 1, 1, {200}, {0xC1, 0xC8}},
      {"one pixel 191", 1, 1, {191}, {0xBF}},
      {"two 3s", 2, 1, {3, 3}, {0xC2, 0x03}},
      {"3 x 2 of 9: no run crosses a row", 3, 2, Bytes(6, 9), {0xC3, 0x09, 0xC3, 0x09}},
      {"64 of 1", 64, 1, Bytes(64, 1), {0xFF, 0x01, 0x01}},
      {"mixed", 5, 1, {1, 2, 2, 192, 0}, {0x01, 0xC2, 0x02, 0xC1, 0xC0, 0x00}},
  };
  for (const CasoCodigo& c : casos) {
    const Bytes pcx = Convertir(c.ancho, c.alto, c.pixeles);
    EXPECT_EQ(Datos(pcx), c.datos) << c.caso;
  }
  EXPECT_EQ(Convertir(1, 1, {5}).size(), 898u);
}

TEST_F(QIMaPCX, HeaderAndTrailer) {
  Paleta p{};
  p[0] = {1, 2, 3};
  p[255] = {7, 8, 9};
  // A bits-per-pixel field of 4 still gives 8: each pixel is one byte.
  const Bytes pcx = Convertir(5, 3, Bytes(15, 4), p, 4);
  // Each row of five 4s is coded as 0xC5 0x04, so three rows take 6 bytes.
  ASSERT_EQ(pcx.size(), 128u + 6u + 769u);
  Bytes esperada(128);
  esperada[0] = 10;                      // manufacturer
  esperada[1] = 5;                       // version
  esperada[2] = 1;                       // run-length
  esperada[3] = 8;                       // bits per pixel
  // The limits are the last column and row, 5 - 1 and 3 - 1, not the sizes.
  prueba::PonerLE16(esperada, 8, 4);     // Xmax
  prueba::PonerLE16(esperada, 10, 2);    // Ymax
  prueba::PonerLE16(esperada, 12, 300);  // resolution
  prueba::PonerLE16(esperada, 14, 300);
  esperada[65] = 1;                      // planes
  prueba::PonerLE16(esperada, 66, 5);    // bytes per line = width
  prueba::PonerLE16(esperada, 68, 1);    // palette information
  EXPECT_EQ(Bytes(pcx.begin(), pcx.begin() + 128), esperada);
  EXPECT_EQ(pcx[pcx.size() - 769], 12);
  EXPECT_EQ((Bytes{pcx[pcx.size() - 768], pcx[pcx.size() - 767], pcx[pcx.size() - 766]}), (Bytes{1, 2, 3}));
  EXPECT_EQ(pcx.back(), 9);  // blue of entry 255
}

TEST_F(QIMaPCX, GaugeMovesAfterEveryRowAndIsHidden) {
  EjecutarComando([&] { FormatoQIM::CargarQIM(dir.Escribir("g.qim", prueba::ArchivoQIM(70, 3, Bytes(210, 1)))); });
  // The load left the gauge at 100, so the conversion's opening 0 counts as a change and is
  // recorded.
  e.indicador.Olvidar();
  ASSERT_TRUE(EjecutarComando([&] { FormatoQIM::QIMaPCX(dir / "g.pcx"); }));
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{0, 33, 67, 100}));
  EXPECT_FALSE(e.indicador.Visible());
}

TEST_F(QIMaPCX, RoundTripThroughThePCXReader) {
  Paleta p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Red and green are never equal and no two entries match, so swapped channels or shifted
    // entries show up.
    p[i] = {static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i), 77};
  }
  // Windows, lines and heights beyond 32767 too.
  for (const auto& [ancho, alto] :
       {std::pair{1, 1}, {37, 5}, {200, 4}, {4097, 2}, {32768, 2}, {40000, 2}, {65535, 2}, {3, 65535}}) {
    // As a signed 16-bit number 40000 would be -25536, so a signed field or counter on either side
    // would fail at these sizes.
    Bytes pixeles(static_cast<std::size_t>(ancho) * static_cast<std::size_t>(alto));
    for (std::size_t i = 0; i < pixeles.size(); ++i) {
      // Runs of every length up to 80, values below and above 192.
      pixeles[i] = static_cast<std::uint8_t>((i / (1 + i % 80)) * 37);
    }
    const Bytes pcx = Convertir(ancho, alto, pixeles, p);
    ASSERT_FALSE(pcx.empty()) << ancho;
    // Cleared, together with a fresh viewer, so that what is compared below can only come from the
    // PCX load.
    PaletaActual = {};
    e.NuevoVisor();
    ASSERT_TRUE(EjecutarComando([&] { FormatoPCX::CargarPCX(dir / "a.pcx"); })) << ancho;
    const Bitmap* b = e.visor().Indexada();
    ASSERT_EQ(b->Ancho(), ancho);
    ASSERT_EQ(b->Alto(), alto);
    EXPECT_EQ(b->PaletaAdjunta(), p);
    for (std::int32_t y = 0; y < alto; ++y) {
      const auto* fila = pixeles.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(ancho);
      ASSERT_EQ(Bytes(b->Fila(y), b->Fila(y) + ancho), Bytes(fila, fila + ancho)) << ancho << " row " << y;
    }
  }
}

TEST_F(QIMaPCX, ASourceChangedInPlaceSinceTheLoadIsRefusedAndNothingIsWritten) {
  // Larger than what the run time keeps buffered from the load.
  const Bytes cargado = prueba::ArchivoQIM(600, 600, Bytes(360000, 2));
  // Same size as the loaded file, different pixels.
  const Bytes otro = prueba::ArchivoQIM(600, 600, Bytes(360000, 9));
  for (const prueba::Cambio cambio : {prueba::Cambio::Cortado, prueba::Cambio::Reescrito}) {
    const std::string qim = dir.Escribir("c.qim", cargado);
    ASSERT_TRUE(EjecutarComando([&] { FormatoQIM::CargarQIM(qim); }));
    prueba::CambiarArchivo(qim, cambio, otro);
    // An older target with known bytes: the refusal has to come before it is replaced.
    const std::string viejo = dir.Escribir("c.pcx", {1, 2, 3});
    e.cajas.Olvidar();
    EXPECT_FALSE(EjecutarComando([&] { FormatoQIM::QIMaPCX(viejo); }));
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, "La imagen QIM ha cambiado desde que se cargó.");
    EXPECT_EQ(prueba::LeerTodo(viejo), (Bytes{1, 2, 3}));
    EXPECT_FALSE(e.indicador.Visible());
  }
}

TEST_F(QIMaPCX, AFilePutInTheSourcesPlaceIsNotReadTheLoadedOneIs) {
  const Bytes cargado = prueba::ArchivoQIM(600, 600, Bytes(360000, 2));
  const Bytes antes = Convertir(600, 600, Bytes(360000, 2));
  const std::string qim = dir.Escribir("s.qim", cargado);
  ASSERT_TRUE(EjecutarComando([&] { FormatoQIM::CargarQIM(qim); }));
  // The new file takes over the path, but the module still holds the loaded one open, so the
  // output must match `antes`, made from pixels of 2 and not of 9.
  prueba::CambiarArchivo(qim, prueba::Cambio::Sustituido, prueba::ArchivoQIM(600, 600, Bytes(360000, 9)));
  ASSERT_TRUE(EjecutarComando([&] { FormatoQIM::QIMaPCX(dir / "s.pcx"); }));
  EXPECT_EQ(prueba::LeerTodo(dir / "s.pcx"), antes);
}

TEST_F(QIMaPCX, WritesTheLoadedQIMWithItsOwnPaletteAndRefusesWithoutOne) {
  // Used before any load and again after a failed one; no successful conversion here writes n.pcx,
  // so its absence shows that the refusal created nothing.
  const auto SinQIM = [&](const char* caso) {
    e.cajas.Olvidar();
    EXPECT_FALSE(EjecutarComando([&] { FormatoQIM::QIMaPCX(dir / "n.pcx"); })) << caso;
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << caso;
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, "No hay ninguna imagen QIM cargada.") << caso;
    EXPECT_FALSE(prueba::Existe(dir / "n.pcx")) << caso;
  };
  SinQIM("nothing loaded");

  Paleta p{};
  p[4] = {10, 20, 30};
  p[255] = {7, 8, 9};
  ASSERT_TRUE(EjecutarComando([&] { FormatoQIM::CargarQIM(dir.Escribir("a.qim", prueba::ArchivoQIM(2, 1, {4, 4}, p))); }));
  // A PIC loaded afterwards puts its grey palette in the current one.
  Bytes pic(512 + 512 * 512, 0);
  pic[9] = 'P';
  pic[10] = 'I';
  pic[11] = 'C';
  ASSERT_TRUE(EjecutarComando([&] { FormatoPIC::CargarPIC(dir.Escribir("b.pic", pic)); }));
  // Confirms that the current palette now differs from the QIM's; otherwise the checks below could
  // not tell which of the two was written.
  ASSERT_EQ(PaletaActual.tabla[255], (ColorRGB{255, 255, 255}));
  ASSERT_TRUE(EjecutarComando([&] { FormatoQIM::QIMaPCX(dir / "a.pcx"); }));
  const Bytes pcx = prueba::LeerTodo(dir / "a.pcx");
  ASSERT_EQ(pcx.size(), 128u + 2u + 769u);
  EXPECT_EQ(Datos(pcx), (Bytes{0xC2, 4}));
  // Skips the marker and entries 0 to 3: 1 + 4 x 3 = 13.
  EXPECT_EQ((Bytes(pcx.end() - 769 + 13, pcx.end() - 769 + 16)), (Bytes{10, 20, 30}));
  EXPECT_EQ((Bytes(pcx.end() - 3, pcx.end())), (Bytes{7, 8, 9}));

  // A QIM load that fails leaves no QIM loaded.
  EjecutarComando([&] { FormatoQIM::CargarQIM(dir.Escribir("malo.qim", {'X', 'Y'})); });
  SinQIM("after a failed load");
}

TEST_F(QIMaPCX, APictureOfWidth0IsRefusedAndNothingIsWritten) {
  const std::string viejo = dir.Escribir("v.pcx", {1, 2, 3});
  // The load itself accepts width 0; it is the conversion that refuses it.
  ASSERT_TRUE(EjecutarComando([&] { FormatoQIM::CargarQIM(dir.Escribir("w.qim", prueba::ArchivoQIM(0, 4, {}))); }));
  for (const std::string& destino : {dir / "nuevo.pcx", viejo}) {
    e.cajas.Olvidar();
    EXPECT_FALSE(EjecutarComando([&] { FormatoQIM::QIMaPCX(destino); }));
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, "Una imagen de anchura o altura 0 no se puede guardar como PCX.");
  }
  EXPECT_FALSE(prueba::Existe(dir / "nuevo.pcx"));
  EXPECT_EQ(prueba::LeerTodo(viejo), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace imagiro
