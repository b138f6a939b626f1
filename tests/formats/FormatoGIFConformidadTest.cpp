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

// How a load ended: a picture with no word; one message and no picture; or
// the rows of a damaged file with the one message that says so.
enum class Final { Imagen, Mensaje, Danada };

class ConformidadGIF : public ::testing::Test {
 protected:
  ConformidadGIF() { ReiniciarModulos(); }
  ~ConformidadGIF() override { ReiniciarModulos(); }

  struct Carga {
    Final final;
    const Bitmap* imagen;  // the picture shown, or null
  };

  // Loads as the dispatch does; ends with a picture or exactly one message.
  Carga Cargar(const std::string& ruta) {
    e.cajas.Olvidar();
    VisorSinPantalla& visor = e.NuevoVisor();
    const bool bien = EjecutarComando([&] { FormatoGIF::CargarGIF(ruta); });
    const auto& cajas = e.cajas.Mostradas();
    EXPECT_EQ(cajas.size(), bien ? 0u : 1u) << ruta;
    const bool danada =
        !bien && !cajas.empty() &&
        cajas[0].texto == "El fichero GIF está dañado y solo se ha podido leer una parte - " + ruta;
    EXPECT_EQ(visor.Visible(), bien || danada) << ruta;
    const Final final = bien ? Final::Imagen : danada ? Final::Danada : Final::Mensaje;
    return {final, visor.Visible() ? visor.Indexada() : nullptr};
  }
  const Bitmap* Imagen(const std::string& ruta) {
    const Carga c = Cargar(ruta);
    return c.final == Final::Imagen ? c.imagen : nullptr;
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

// Cases with a frame in the suite that we refuse, with the message (a text
// ending in "- " is followed by the file's path).
const std::map<std::string, std::string> kRechazados = {
    // A screen and no image: the suite shows the transparent screen.
    {"no-data", "El fichero GIF no contiene ninguna imagen - "},
    // The descriptor's flags announce a local table that the file lacks.
    {"image-zero-height", "Read beyond end of file."},
    {"image-zero-size", "Read beyond end of file."},
};

// Cases the suite expects no picture of, with the outcome we give.
const std::map<std::string, Final> kSinFotograma = {
    {"zero-width", Final::Mensaje},     // a screen and no image
    {"zero-height", Final::Mensaje},
    {"zero-size", Final::Mensaje},
    {"max-size", Final::Mensaje},
    {"invalid-code", Final::Danada},    // decoding stops at the code; the rows before it are shown
    {"invalid-colors", Final::Imagen},  // indices past the table are shown black
    {"overflow-codes", Final::Danada},  // minimum code sizes of 12 and 255
    {"overflow-codes-max", Final::Danada},
    {"plain-text", Final::Imagen},      // the plain text extension is skipped, not drawn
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
    const std::string ruta = carpeta + "/" + conf["config.input"];
    const Carga carga = Cargar(ruta);
    const Bitmap* b = carga.final == Final::Imagen ? carga.imagen : nullptr;
    const std::string fotogramas = conf["config.frames"];
    if (fotogramas.empty()) {
      ASSERT_TRUE(kSinFotograma.contains(nombre)) << nombre;
      EXPECT_EQ(carga.final, kSinFotograma.at(nombre)) << nombre;
      continue;
    }
    if (kRechazados.contains(nombre)) {
      EXPECT_EQ(b, nullptr) << nombre;
      if (!e.cajas.Mostradas().empty()) {
        const std::string& texto = kRechazados.at(nombre);
        EXPECT_EQ(e.cajas.Mostradas()[0].texto, texto.ends_with("- ") ? texto + ruta : texto) << nombre;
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
    const Bitmap* b = Imagen(datos + "/giflib/pic/" + nombre + ".gif");
    ASSERT_NE(b, nullptr) << nombre;
    const Bytes rgb = prueba::LeerTodo(datos + "/giflib/tests/" + nombre + ".rgb");
    Bytes referencia;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) referencia.insert(referencia.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    EXPECT_EQ(Diferencias(Rgba(*b), referencia), 0) << nombre;
  }
  // Animations (their .rgb is a composite of every frame) and the wedge:
  // the first image is shown.
  for (const char* ruta : {"pic/fire.gif", "pic/welcome2.gif", "tests/wedge.gif"}) {
    EXPECT_NE(Imagen(datos + "/giflib/" + ruta), nullptr) << ruta;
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
    const Bitmap* b = Imagen(entrada.path().string());
    ASSERT_NE(b, nullptr) << relativo;
    if (!en_la_esquina.contains(relativo)) continue;
    const Bytes referencia = DesdePng(datos + "/image-rs/reference/gif/" + relativo + ".png");
    EXPECT_EQ(Diferencias(Rgba(*b), referencia), 0) << relativo;
  }
}

TEST_F(ConformidadGIF, FilesThePeersRejectEndWithOneMessage) {
  if (datos.empty()) GTEST_SKIP() << "no test data";
  const std::pair<const char*, Final> casos[] = {
      {"bug778584.gif", Final::Mensaje},  // not a GIF
      {"bug785973.gif", Final::Mensaje},  // a screen above the size limit
      {"hang_114.gif", Final::Danada},    // a code above the next free one
      {"invalid.1.gif", Final::Mensaje},  // a screen and no image
      {"invalid.2.gif", Final::Mensaje},
      {"invalid.3.gif", Final::Mensaje},
      {"invalid.4.gif", Final::Danada},
  };
  for (const auto& [nombre, final] : casos) {
    EXPECT_EQ(Cargar(datos + "/gdk-pixbuf/test-images/fail/" + nombre).final, final) << nombre;
  }
}

TEST_F(ConformidadGIF, PillowFilesShowTheirFirstImage) {
  if (datos.empty()) GTEST_SKIP() << "no test data";
  // Pillow refuses decompression_bomb.gif and zero_width.gif, whose minimum
  // code size is 143: the first is damaged (its screen is shown with the
  // background and the message), the second's image has no pixels to spoil.
  for (const auto& entrada : fs::directory_iterator(datos + "/pillow")) {
    if (entrada.path().extension() != ".gif") continue;
    const std::string nombre = entrada.path().filename().string();
    const Carga c = Cargar(entrada.path().string());
    EXPECT_EQ(c.final, nombre == "decompression_bomb.gif" ? Final::Danada : Final::Imagen) << nombre;
    EXPECT_NE(c.imagen, nullptr) << nombre;
  }
}

}  // namespace
}  // namespace imagiro
