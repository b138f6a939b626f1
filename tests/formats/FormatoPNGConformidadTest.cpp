// PNG against Pillow: every valid file of PngSuite, and files that Pillow
// and ImageMagick write, decode to the picture Pillow reads, pixel for pixel;
// palette files keep their palette and grey files get the grey ramp. Each
// broken file of the suite ends its load with one message.
#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/PNG.hpp"
#include "comun/Ayuda.hpp"
#include "comun/Pillow.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

namespace fs = std::filesystem;

// Lists the PNG files of a folder whose names start with "x" when rotos is true, and the others
// when it is false. A directory iterator gives no fixed order, so the sort makes runs repeatable.
std::vector<std::string> Ficheros(const fs::path& dir, bool rotos) {
  std::vector<std::string> r;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string nombre = e.path().filename().string();
    if (e.path().extension() == ".png" && nombre.starts_with("x") == rotos) r.push_back(e.path().string());
  }
  std::sort(r.begin(), r.end());
  return r;
}

Paleta PaletaDePillow(const std::string& ruta) {
  const prueba::Bytes b = prueba::LeerTodo(ruta);
  Paleta p{};
  // Reads 3 bytes per entry and stops before an incomplete one, leaving the rest black: 12 bytes
  // fill entries 0 to 3, since entry 4 would need byte 14.
  for (std::size_t i = 0; i < p.size() && 3 * i + 2 < b.size(); ++i) p[i] = {b[3 * i], b[3 * i + 1], b[3 * i + 2]};
  return p;
}

// Each file decoded by the codec and compared with what Pillow read.
void CompararConPillow(const std::vector<std::string>& ficheros) {
  // Without this check an empty list would pass with nothing compared.
  ASSERT_FALSE(ficheros.empty());
  prueba::CarpetaTemporal ref;
  // One Pillow run reads all the files and leaves its results in ref, named after each file's
  // stem. Stems must therefore differ within a list, which holds for .png files of a single
  // folder.
  std::vector<std::string> args{"leer", ref.Ruta().string()};
  args.insert(args.end(), ficheros.begin(), ficheros.end());
  ASSERT_TRUE(prueba::Pillow(args));
  for (const std::string& f : ficheros) {
    SCOPED_TRACE(f);
    const std::string nombre = fs::path(f).stem().string();
    Archivo fuente;
    fuente.Asignar(f);
    fuente.Abrir();
    codec::png::Origen origen(fuente);
    const codec::Picture imagen = origen.Decodificar({});
    EXPECT_EQ(prueba::DiferenciaMaxima(prueba::RGBDe(imagen), prueba::LeerPPM(ref / (nombre + ".ppm"))), 0);
    const std::uint8_t tipo = origen.Cabecera().tipo_color;
    // True colour decodes to an ImagenColor, which has no palette to check; palette and grey types
    // go on to the Bitmap checks below.
    if (tipo == codec::png::kColor || tipo == codec::png::kColorAlfa) {
      EXPECT_TRUE(std::holds_alternative<ImagenColor>(imagen));
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<Bitmap>(imagen));
    const Paleta& paleta = std::get<Bitmap>(imagen).PaletaAdjunta();
    if (tipo == codec::png::kPaleta) {
      const Paleta pillow = PaletaDePillow(ref / (nombre + ".pal"));
      const auto n = origen.Cabecera().entradas_paleta;
      // Compares just the entries that the file declares, as those beyond n are not part of its
      // palette.
      EXPECT_TRUE(std::equal(paleta.begin(), paleta.begin() + n, pillow.begin()));
    } else {
      for (int i = 0; i < 256; ++i) {
        const auto g = static_cast<std::uint8_t>(i);
        ASSERT_EQ(paleta[static_cast<std::size_t>(i)], (ColorRGB{g, g, g})) << i;
      }
    }
  }
}

class ConformidadPNG : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests can call Pillow without
    // asking again.
    if (!prueba::HayPillow()) GTEST_SKIP() << "Pillow is not installed";
  }
  // With no data folder this is an empty path, for which is_directory is false, so the suite tests
  // skip instead of failing.
  static fs::path Suite() {
    const std::string datos = prueba::CarpetaDatosPrueba();
    return datos.empty() ? fs::path() : fs::path(datos) / "pngsuite";
  }
};

TEST_F(ConformidadPNG, EveryValidFileOfPngSuiteIsWhatPillowReads) {
  if (!fs::is_directory(Suite())) GTEST_SKIP() << "PngSuite is absent";
  const auto ficheros = Ficheros(Suite(), false);
  EXPECT_GE(ficheros.size(), 160u);
  CompararConPillow(ficheros);
}

TEST_F(ConformidadPNG, FilesWrittenByPillowAndImageMagickAreWhatPillowReads) {
  prueba::CarpetaTemporal dir;
  ASSERT_TRUE(prueba::Pillow({"png", dir.Ruta().string()}));
  CompararConPillow(Ficheros(dir.Ruta(), false));
}

TEST_F(ConformidadPNG, EachBrokenFileOfPngSuiteEndsWithOneMessage) {
  if (!fs::is_directory(Suite())) GTEST_SKIP() << "PngSuite is absent";
  const auto rotos = Ficheros(Suite(), true);
  EXPECT_EQ(rotos.size(), 14u);
  for (const std::string& f : rotos) {
    // A new environment per file keeps the boxes of one load out of the count for the next.
    EntornoSinPantalla e;
    ReiniciarModulos();
    EXPECT_FALSE(CargarFormato(Formato::PNG, f)) << f;
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << f;
    EXPECT_TRUE(e.cajas.Mostradas()[0].texto.starts_with("PNG no válido: ")) << e.cajas.Mostradas()[0].texto;
    EXPECT_FALSE(e.visor().Visible()) << f;
  }
  ReiniciarModulos();
}

}  // namespace
}  // namespace imagiro
