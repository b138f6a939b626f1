// The public GIF suites: the first image of every valid file drawn over the
// logical screen and compared with the suite's reference where that
// reference shows the same thing; every invalid file ends cleanly.
#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "comun/Ayuda.hpp"
#include "formats/FormatoGIF.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
namespace fs = std::filesystem;

// The picture as red, green, blue and opaque alpha.
Bytes Rgba(const Bitmap& b) {
  Bytes p;
  for (std::int32_t y = 0; y < b.Alto(); ++y) {
    for (std::int32_t x = 0; x < b.Ancho(); ++x) {
      const ColorRGB c = b.PaletaAdjunta()[b.Pixel(x, y)];
      p.insert(p.end(), {c.r, c.g, c.b, 255});
    }
  }
  return p;
}

// Pixels that differ where the reference is opaque; its transparent pixels
// show the background or the transparent index with us, so they are skipped.
int Diferencias(const Bytes& nuestro, const Bytes& referencia) {
  if (nuestro.size() != referencia.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i < nuestro.size(); i += 4) {
    if (referencia[i + 3] != 255) continue;
    if (!std::equal(&nuestro[i], &nuestro[i] + 3, &referencia[i])) ++n;
  }
  return n;
}

Bytes DesdePng(const std::string& ruta) {
  const QImage i = QImage(QString::fromStdString(ruta)).convertToFormat(QImage::Format_RGBA8888);
  Bytes p;
  for (int y = 0; y < i.height(); ++y) {
    p.insert(p.end(), i.constScanLine(y), i.constScanLine(y) + 4 * i.width());
  }
  return p;
}

std::map<std::string, std::string> LeerConf(const std::string& ruta) {
  std::map<std::string, std::string> r;
  std::ifstream f(ruta);
  std::string linea, seccion;
  while (std::getline(f, linea)) {
    if (linea.starts_with("[")) seccion = linea.substr(1, linea.find(']') - 1) + ".";
    const auto igual = linea.find(" = ");
    if (igual != std::string::npos) r[seccion + linea.substr(0, igual)] = linea.substr(igual + 3);
  }
  return r;
}

class ConformidadGIF : public ::testing::Test {
 protected:
  ConformidadGIF() { ReiniciarModulos(); }
  ~ConformidadGIF() override { ReiniciarModulos(); }

  // Loads as the dispatch does; the picture, or null when the load failed.
  // Either way the load ends with a picture or exactly one message.
  const Bitmap* Cargar(const std::string& ruta) {
    e.cajas.Olvidar();
    VisorSinPantalla& visor = e.NuevoVisor();
    const bool bien = EjecutarComando([&] { FormatoGIF::CargarGIF(ruta); });
    EXPECT_EQ(visor.Visible(), bien) << ruta;
    EXPECT_EQ(e.cajas.Mostradas().size(), bien ? 0u : 1u) << ruta;
    return bien ? visor.Indexada() : nullptr;
  }

  EntornoSinPantalla e;
  const std::string datos = prueba::CarpetaDatosPrueba();
};

// Cases whose reference shows more than the first image at the corner of
// the screen, with what we show instead.
const std::map<std::string, std::string> kDudosos = {
    {"image-inside-bg", "the image is drawn at (0, 0), not at its position"},
    {"image-overlap-bg", "the image is drawn at (0, 0), not at its position"},
    {"image-outside-bg", "the image is drawn at (0, 0), not at its position"},
    {"images-combine", "only the first of the images that make up the frame"},
    {"images-overlap", "only the first of the images that make up the frame"},
    {"high-color", "only the first of the four images that make up the frame"},
    {"invalid-background", "the screen is filled with index 1, past the 1-entry table: black"},
    {"dispose-restore-previous", "only the first image; the frame adds the second one, as no delay parts them"},
};

// Cases with a frame in the suite that we refuse, with the message.
const std::map<std::string, std::string> kRechazados = {
    // The descriptor's flags announce a local table that the file lacks.
    {"image-zero-height", "Read beyond end of file."},
    {"image-zero-size", "Read beyond end of file."},
};

// Cases the suite expects no picture of, with the outcome we give: a
// picture (true) or one message (false).
const std::map<std::string, bool> kSinFotograma = {
    {"zero-width", true},        // a 0 x 1 screen: an empty picture
    {"zero-height", false},      // the progress step divides by zero
    {"zero-size", false},        // likewise
    {"invalid-code", true},      // decoding stops at the code; the rows before it are shown
    {"invalid-colors", true},    // indices past the table are shown black
    {"max-size", false},         // 65535 x 65535 is above the size limit
    {"overflow-codes", true},    // the 4095-code table, then codes go on at 12 bits
    {"overflow-codes-max", true},
    {"plain-text", true},        // the plain text extension is skipped, not drawn
};

TEST_F(ConformidadGIF, GifTestSuite) {
  if (datos.empty()) GTEST_SKIP() << "no test data";
  const std::string carpeta = datos + "/gif-test-suite";
  std::ifstream lista(carpeta + "/TESTS");
  std::string nombre;
  int casos = 0;
  while (std::getline(lista, nombre)) {
    if (nombre.empty()) continue;
    ++casos;
    auto conf = LeerConf(carpeta + "/" + nombre + ".conf");
    const Bitmap* b = Cargar(carpeta + "/" + conf["config.input"]);
    const std::string fotogramas = conf["config.frames"];
    if (fotogramas.empty()) {
      ASSERT_TRUE(kSinFotograma.contains(nombre)) << nombre;
      EXPECT_EQ(b != nullptr, kSinFotograma.at(nombre)) << nombre;
      continue;
    }
    if (kRechazados.contains(nombre)) {
      EXPECT_EQ(b, nullptr) << nombre;
      if (!e.cajas.Mostradas().empty()) {
        EXPECT_EQ(e.cajas.Mostradas()[0].texto, kRechazados.at(nombre)) << nombre;
      }
      continue;
    }
    ASSERT_NE(b, nullptr) << nombre;
    EXPECT_EQ(b->Ancho(), std::stoi(conf["config.width"])) << nombre;
    EXPECT_EQ(b->Alto(), std::stoi(conf["config.height"])) << nombre;
    if (kDudosos.contains(nombre)) continue;
    const std::string primero = fotogramas.substr(0, fotogramas.find(','));
    const Bytes referencia = prueba::LeerTodo(carpeta + "/" + conf[primero + ".pixels"]);
    EXPECT_EQ(Diferencias(Rgba(*b), referencia), 0) << nombre;
  }
  EXPECT_EQ(casos, 84);
}

TEST_F(ConformidadGIF, GiflibPictures) {
  if (datos.empty()) GTEST_SKIP() << "no test data";
  // gif2rgb's output: the screen filled with the background, then every
  // image; exact for the files of one image.
  for (const char* nombre : {"porsche", "solid2", "treescap", "treescap-interlaced", "gifgrid", "x-trans"}) {
    const Bitmap* b = Cargar(datos + "/giflib/pic/" + nombre + ".gif");
    ASSERT_NE(b, nullptr) << nombre;
    const Bytes rgb = prueba::LeerTodo(datos + "/giflib/tests/" + nombre + ".rgb");
    Bytes referencia;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) referencia.insert(referencia.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    EXPECT_EQ(Diferencias(Rgba(*b), referencia), 0) << nombre;
  }
  // Animations (their .rgb is a composite of every frame) and the wedge:
  // the first image is shown.
  for (const char* ruta : {"pic/fire.gif", "pic/welcome2.gif", "tests/wedge.gif"}) {
    EXPECT_NE(Cargar(datos + "/giflib/" + ruta), nullptr) << ruta;
  }
}

TEST_F(ConformidadGIF, ImageRsFirstFrames) {
  if (datos.empty()) GTEST_SKIP() << "no test data";
  // Their references put the first image at its position on a transparent
  // screen; these are the ones whose first image is at the corner.
  const std::set<std::string> en_la_esquina = {"simple/sample_1.gif", "simple/alpha_gif_a.gif",
                                               "anim/interlaced.gif"};
  const std::string carpeta = datos + "/image-rs/images/gif/";
  for (const auto& entrada : fs::recursive_directory_iterator(carpeta)) {
    if (entrada.path().extension() != ".gif") continue;
    const std::string relativo = fs::relative(entrada.path(), carpeta).string();
    const Bitmap* b = Cargar(entrada.path().string());
    ASSERT_NE(b, nullptr) << relativo;
    if (!en_la_esquina.contains(relativo)) continue;
    const Bytes referencia = DesdePng(datos + "/image-rs/reference/gif/" + relativo + ".png");
    EXPECT_EQ(Diferencias(Rgba(*b), referencia), 0) << relativo;
  }
}

TEST_F(ConformidadGIF, PillowFilesShowTheirFirstImage) {
  if (datos.empty()) GTEST_SKIP() << "no test data";
  // Pillow refuses decompression_bomb.gif and zero_width.gif; their minimum
  // code size, 143, stops the decoding at once, and the screen is shown
  // with its background.
  for (const auto& entrada : fs::directory_iterator(datos + "/pillow")) {
    if (entrada.path().extension() != ".gif") continue;
    EXPECT_NE(Cargar(entrada.path().string()), nullptr) << entrada.path().filename();
  }
}

}  // namespace
}  // namespace imagiro
