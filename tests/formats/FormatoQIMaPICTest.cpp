/*
 * Checks the conversion of a loaded QIM to a grey PIC: a 512-byte template header followed by 512
 * rows of 512 bytes. Each stored row is turned by 75 places, so image column 0 lies at byte 75,
 * and places the image does not reach hold 126. The conversion works on the QIM loaded last, asks
 * which grey formula to use and looks for its template by name, in the current directory or in the
 * installed place. Unlike the PCX conversion it opens the source again by name, so a replaced or
 * removed file makes it fail.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "comun/Ayuda.hpp"
#include "formats/FormatoPIC.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using T = CajasSinPantalla::Tipo;

Paleta Gris() {
  Paleta p{};
  // Entry i is the grey i, so a stored byte equals the pixel's index and expected rows can be read
  // straight from Patron.
  for (int i = 0; i < 256; ++i) p[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  return p;
}

// Pixels that tell rows and columns apart.
Bytes Patron(std::int32_t ancho, std::int32_t alto) {
  Bytes b(static_cast<std::size_t>(ancho) * alto);
  for (std::int32_t y = 0; y < alto; ++y) {
    // Values wrap at 256; as 5 is odd, 256 neighbouring columns all differ, so a row turned by the
    // wrong amount shows up.
    for (std::int32_t x = 0; x < ancho; ++x) b[std::size_t(y) * ancho + x] = std::uint8_t(x * 5 + y * 3);
  }
  return b;
}

// Runs in a scratch folder, which is the current directory meanwhile.
class QIMaPIC : public ::testing::Test {
 protected:
  QIMaPIC() : antes_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.Ruta());
    ReiniciarModulos();
    plantilla = dir.Escribir("plantilla.era", Plantilla('T'));
  }
  ~QIMaPIC() override {
    ReiniciarModulos();
    // Goes back before `dir` is destroyed, so the scratch folder is no longer the process's
    // current directory by then.
    std::filesystem::current_path(antes_);
  }

  // A template of 512 bytes: `relleno`, with "PIC" at 9 to 11.
  static Bytes Plantilla(std::uint8_t relleno) {
    Bytes b(512, relleno);
    b[9] = 'P';
    b[10] = 'I';
    b[11] = 'C';
    return b;
  }

  void CargarQIM(std::int32_t ancho, std::int32_t alto, const Paleta& paleta = Gris()) {
    qim = dir.Escribir("fuente.qim", prueba::ArchivoQIM(ancho, alto, Patron(ancho, alto), paleta));
    // ASSERT_TRUE returns only from this helper; the calling test goes on after a failed load.
    ASSERT_TRUE(EjecutarComando([&] { FormatoQIM::CargarQIM(qim); }));
    // Drops what the load recorded, so that tests see the conversion's boxes and gauge values
    // alone.
    e.cajas.Olvidar();
    e.indicador.Olvidar();
  }
  // Converts with the given template (empty: the usual search).
  bool Convertir(const std::string& destino, const std::string& con_plantilla) {
    // The first option is left unset, and the formula is settled by the question box; with no
    // answer prepared through Responder the European one results.
    return EjecutarComando([&] { FormatoQIM::QIMaPIC(destino, {std::nullopt, con_plantilla}); });
  }
  // The boxes other than the question, as "type: text".
  std::vector<std::string> Mensajes() {
    std::vector<std::string> r;
    for (const auto& c : e.cajas.Mostradas()) {
      // Leaving the question out means a failure test need not know whether it had already been
      // asked.
      if (c.tipo != T::Pregunta) r.push_back(std::to_string(int(c.tipo)) + ": " + c.texto);
    }
    return r;
  }
  static std::string Caja(T t, const std::string& texto) { return std::to_string(int(t)) + ": " + texto; }

  // Stored row r of a PIC file.
  static Bytes Fila(const Bytes& pic, int r) {
    return Bytes(pic.begin() + 512 + r * 512, pic.begin() + 512 + (r + 1) * 512);
  }

  EntornoSinPantalla e;
  prueba::CarpetaTemporal dir;
  std::string plantilla;
  std::string qim;

 private:
  std::filesystem::path antes_;
};

TEST_F(QIMaPIC, AsksWhichFormulaYesIsAmerican) {
  Paleta p{};
  // The single pixel of Patron(1, 1) is 0, so this entry alone decides the stored byte; pure red
  // gives 76 by the American formula and 57 by the European.
  p[0] = {255, 0, 0};
  CargarQIM(1, 1, p);
  for (bool si : {true, false}) {
    e.cajas.Olvidar();
    e.cajas.Responder(si);
    ASSERT_TRUE(Convertir(dir / "r.pic", plantilla));
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
    const auto& c = e.cajas.Mostradas()[0];
    EXPECT_EQ(c.tipo, T::Pregunta);
    EXPECT_EQ(c.titulo, "MENSAJE IMPORTANTE");
    EXPECT_EQ(c.texto,
              "Esta aplicación utiliza por defecto la  fórmula europea para pasar a blanco y "
              "negro. ¿Desea utilizar la fórmula americana?");
    EXPECT_EQ(Fila(prueba::LeerTodo(dir / "r.pic"), 0)[75], si ? 76 : 57);
  }
}

TEST_F(QIMaPIC, NarrowShortImageIsFilledWith126) {
  CargarQIM(300, 200);
  ASSERT_TRUE(Convertir(dir / "a.pic", plantilla));
  const Bytes pic = prueba::LeerTodo(dir / "a.pic");
  ASSERT_EQ(pic.size(), 262656u);
  EXPECT_EQ(Bytes(pic.begin(), pic.begin() + 512), Plantilla('T'));
  const Bytes pixeles = Patron(300, 200);
  for (int r = 0; r < 512; ++r) {
    const Bytes f = Fila(pic, r);
    for (int k = 0; k < 512; ++k) {
      // Source column x sits at x + 75: columns 0 to 299 fill bytes 75 to 374, and rows from 200
      // on are filler alone.
      const bool imagen = r < 200 && k >= 75 && k < 375;
      ASSERT_EQ(f[k], imagen ? pixeles[r * 300 + (k - 75)] : 126) << r << " " << k;
    }
  }
}

TEST_F(QIMaPIC, WideTallImageIsCutTo512) {
  CargarQIM(600, 700);
  ASSERT_TRUE(Convertir(dir / "b.pic", plantilla));
  const Bytes pic = prueba::LeerTodo(dir / "b.pic");
  ASSERT_EQ(pic.size(), 262656u);
  const Bytes pixeles = Patron(600, 700);
  for (int r = 0; r < 512; ++r) {
    const Bytes f = Fila(pic, r);
    for (int k = 0; k < 512; ++k) {
      // Columns 0 to 511 are kept and the turn wraps round: byte 0 holds column 437, byte 74
      // column 511 and byte 75 column 0. Columns and rows from 512 on are dropped.
      const int x = k < 75 ? 437 + k : k - 75;
      ASSERT_EQ(f[k], pixeles[r * 600 + x]) << r << " " << k;
    }
  }
}

TEST_F(QIMaPIC, PaletteOfBlackStillFillsWith126) {
  CargarQIM(300, 200, Paleta{});
  ASSERT_TRUE(Convertir(dir / "n.pic", plantilla));
  const Bytes pic = prueba::LeerTodo(dir / "n.pic");
  const Bytes f = Fila(pic, 0);
  // Every palette entry is black, so image bytes are 0 while the filler stays 126: it is a fixed
  // value, not one looked up in the palette. Bytes 74/75 and 374/375 are the two edges of the
  // image.
  EXPECT_EQ(f[74], 126);
  EXPECT_EQ(f[75], 0);
  EXPECT_EQ(f[374], 0);
  EXPECT_EQ(f[375], 126);
  EXPECT_EQ(Fila(pic, 200), Bytes(512, 126));
}

TEST_F(QIMaPIC, GaugeRoundsHalvesAwayFromZero) {
  // 100 / 8 per row: 12.5, 37.5, 62.5 and 87.5 go up.
  CargarQIM(3, 8);
  ASSERT_TRUE(Convertir(dir / "g.pic", plantilla));
  // Rounding halves to even would give 12 and 62 where 13 and 63 are expected.
  EXPECT_EQ(e.indicador.Valores(), (std::vector<std::int32_t>{0, 13, 25, 38, 50, 63, 75, 88, 100}));
  EXPECT_FALSE(e.indicador.Visible());
}

TEST_F(QIMaPIC, ASourceChangedSinceTheLoadIsRefusedAndNothingIsWritten) {
  const std::string viejo = dir.Escribir("viejo.pic", {1, 2, 3});
  for (const prueba::Cambio cambio :
       {prueba::Cambio::Cortado, prueba::Cambio::Reescrito, prueba::Cambio::Sustituido}) {
    // Loaded anew in each round, since the round before altered the file.
    CargarQIM(600, 600);
    prueba::CambiarArchivo(qim, cambio, prueba::ArchivoQIM(600, 600, Bytes(360000, 9), Gris()));
    EXPECT_FALSE(Convertir(viejo, plantilla)) << int(cambio);
    EXPECT_EQ(Mensajes(), std::vector{Caja(T::Error, "La imagen QIM ha cambiado desde que se cargó.")});
    EXPECT_EQ(prueba::LeerTodo(viejo), (Bytes{1, 2, 3}));
    EXPECT_FALSE(e.indicador.Visible());
  }
}

TEST_F(QIMaPIC, TurnsTheLoadedQIMsOwnPaletteToGreyAndRefusesWithoutOne) {
  EXPECT_FALSE(Convertir(dir / "n.pic", plantilla));
  EXPECT_EQ(Mensajes(), std::vector{Caja(T::Error, "No hay ninguna imagen QIM cargada.")});
  EXPECT_FALSE(prueba::Existe(dir / "n.pic"));

  Paleta p{};
  p[0] = {255, 0, 0};
  CargarQIM(1, 1, p);
  Bytes pic(512 + 512 * 512, 0);
  std::copy_n("PIC", 3, pic.begin() + 9);
  // Changes the current palette; the stored grey must still come from the red in the QIM's own
  // entry 0.
  ASSERT_TRUE(EjecutarComando([&] { FormatoPIC::CargarPIC(dir.Escribir("gris.pic", pic)); }));
  ASSERT_TRUE(Convertir(dir / "r.pic", plantilla));
  EXPECT_EQ(Fila(prueba::LeerTodo(dir / "r.pic"), 0)[75], 57);  // European grey of (255, 0, 0)
}

TEST_F(QIMaPIC, ThePICReaderShowsEveryPixelInItsOwnColumn) {
  Paleta p{};
  for (int i = 0; i < 256; ++i) p[i] = {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i / 2)};
  CargarQIM(512, 512, p);
  // The answer has to match the formula used for `grises` below.
  e.cajas.Responder(true);
  ASSERT_TRUE(Convertir(dir / "v.pic", plantilla));
  ASSERT_TRUE(EjecutarComando([&] { FormatoPIC::CargarPIC(dir / "v.pic"); }));
  const auto grises = codec::pic::TablaGrises(p, codec::pic::Formula::Americana);
  const Bytes pixeles = Patron(512, 512);
  const Bitmap* b = e.visor().Indexada();
  for (int y = 0; y < 512; ++y) {
    // The reader undoes the turn by 75: pixel (0, 0), stored at byte 75, comes back in column 0.
    for (int x = 0; x < 512; ++x) ASSERT_EQ(b->Pixel(x, y), grises[pixeles[y * 512 + x]]) << x << " " << y;
  }
}

TEST_F(QIMaPIC, TemplateIsTheNamedOneElseTheLocalOneElseTheInstalledOne) {
  CargarQIM(2, 2);
  const auto cabecera = [&](const std::string& ruta) {
    const Bytes b = prueba::LeerTodo(ruta);
    return Bytes(b.begin(), b.begin() + 512);
  };
  const Bytes instalada = prueba::LeerTodo(FormatoQIM::PlantillaInstalada());
  ASSERT_EQ(instalada.size(), 512u);
  EXPECT_EQ(Bytes(instalada.begin() + 9, instalada.begin() + 12), (Bytes{'P', 'I', 'C'}));
  // Has to run before PicCabec.ERA exists in the current directory, because that file would win
  // over the installed template.
  ASSERT_TRUE(Convertir(dir / "1.pic", ""));
  EXPECT_EQ(cabecera(dir / "1.pic"), instalada);

  dir.Escribir("PicCabec.ERA", Plantilla('L'));
  ASSERT_TRUE(Convertir(dir / "2.pic", ""));
  EXPECT_EQ(cabecera(dir / "2.pic"), Plantilla('L'));
  // PicCabec.ERA is still there, so this shows that a named template goes first.
  ASSERT_TRUE(Convertir(dir / "3.pic", plantilla));
  EXPECT_EQ(cabecera(dir / "3.pic"), Plantilla('T'));
}

struct Fallo {
  const char* caso;
  std::string plantilla;
  std::string destino;
  std::string mensaje;
};

TEST_F(QIMaPIC, EachFailureShowsOneMessageAndLeavesTheTargetAsItWas) {
  CargarQIM(4, 4);
  const std::string viejo = dir.Escribir("viejo.pic", {1, 2, 3});
  const std::string corta = dir.Escribir("corta.era", Bytes(100));
  // A missing template or folder gives the open warning; a template that opens but ends before 512
  // bytes gives the read error.
  const Fallo casos[] = {
      {"no template", dir / "falta.era", viejo, Caja(T::Advertencia, "Can't open file - " + dir / "falta.era")},
      {"template of 100 bytes", corta, viejo, Caja(T::Error, "Read beyond end of file.")},
      {"target folder missing", plantilla, dir / "no/x.pic",
       Caja(T::Advertencia, "Can't open file - " + dir / "no/x.pic")},
  };
  for (const Fallo& c : casos) {
    e.cajas.Olvidar();
    EXPECT_FALSE(Convertir(c.destino, c.plantilla)) << c.caso;
    EXPECT_EQ(Mensajes(), std::vector{c.mensaje}) << c.caso;
    EXPECT_EQ(prueba::LeerTodo(viejo), (Bytes{1, 2, 3})) << c.caso;
    EXPECT_FALSE(e.indicador.Visible()) << c.caso;
  }
  // The module still counts the QIM as loaded, but the conversion opens it by name and so stops
  // there.
  std::filesystem::remove(qim);
  e.cajas.Olvidar();
  EXPECT_FALSE(Convertir(viejo, plantilla));
  EXPECT_EQ(Mensajes(), std::vector{Caja(T::Advertencia, "Can't open file - " + qim)});
  EXPECT_EQ(prueba::LeerTodo(viejo), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace imagiro
