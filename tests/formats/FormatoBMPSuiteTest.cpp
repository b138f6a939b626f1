// BMP Suite: every good file of the variants we read matches its reference
// picture pixel for pixel; every bad file is either refused with one clear
// message or drawn within its bounds, never a crash.
#include <QImage>
#include <gtest/gtest.h>

#include <fstream>
#include <filesystem>
#include <map>
#include <sstream>

#include "comun/Ayuda.hpp"
#include "formats/FormatoBMP.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

// Gives an empty string when there is no test data folder, and the tests skip on that. The
// subfolder is added to a non-empty path only, because an empty one would become "/bmpsuite" and
// no longer look missing.
std::string Suite() {
  const std::string datos = prueba::CarpetaDatosPrueba();
  return datos.empty() ? datos : datos + "/bmpsuite";
}

// File → reference pictures ("a.png OR b.png"), from REFERENCES.tsv.
std::map<std::string, std::vector<std::string>> Referencias(const std::string& suite) {
  std::map<std::string, std::vector<std::string>> r;
  std::ifstream f(suite + "/REFERENCES.tsv");
  std::string linea;
  while (std::getline(f, linea)) {
    if (linea.empty() || linea[0] == '#') continue;
    // Only the first two tab-separated fields count. The second is split at blanks, so "a.png OR
    // b.png" gives the two names a.png and b.png, and a reference name cannot itself contain a
    // blank.
    std::istringstream campos(linea);
    std::string archivo, referencias;
    std::getline(campos, archivo, '\t');
    std::getline(campos, referencias, '\t');
    std::istringstream partes(referencias);
    for (std::string p; partes >> p;) {
      // The map entry comes into being with its first picture, so a file whose second field is
      // empty has no entry at all.
      if (p != "OR") r[archivo].push_back(p);
    }
  }
  return r;
}

// The colour of every pixel shown, as 0xRRGGBB.
std::vector<std::uint32_t> Colores(const VisorSinPantalla& visor, int& ancho, int& alto) {
  // Pixels are appended row by row, so (x, y) ends up at y * ancho + x, the index Igual uses. With
  // no picture in the viewer the result is empty and ancho and alto keep the values the caller
  // gave them.
  std::vector<std::uint32_t> c;
  if (const Bitmap* b = visor.Indexada()) {
    ancho = b->Ancho();
    alto = b->Alto();
    for (int y = 0; y < alto; ++y) {
      for (int x = 0; x < ancho; ++x) {
        const ColorRGB& p = b->PaletaAdjunta()[b->Pixel(x, y)];
        // Orange {255, 128, 0} becomes 0xff8000. The components are widened before the shift to
        // keep the arithmetic unsigned.
        c.push_back(std::uint32_t{p.r} << 16 | std::uint32_t{p.g} << 8 | p.b);
      }
    }
  } else if (const ImagenColor* i = visor.Color()) {
    ancho = i->Ancho();
    alto = i->Alto();
    for (int y = 0; y < alto; ++y) {
      // Without the mask the top byte would stay in the value and no pixel could equal a
      // reference, which is masked the same way.
      for (int x = 0; x < ancho; ++x) c.push_back(i->Pixel(x, y) & 0xffffff);
    }
  }
  return c;
}

// A reference that cannot be loaded counts as a mismatch. The sizes are compared before the
// pixels, which keeps the index into nuestro in range as long as it holds ancho * alto entries.
bool Igual(const std::vector<std::uint32_t>& nuestro, int ancho, int alto, const std::string& png) {
  QImage q;
  if (!q.load(QString::fromStdString(png))) return false;
  // Reference pictures may be stored with a palette or in grey; one common format lets pixel() be
  // compared directly.
  q = q.convertToFormat(QImage::Format_RGB32);
  if (q.width() != ancho || q.height() != alto) return false;
  for (int y = 0; y < alto; ++y) {
    for (int x = 0; x < ancho; ++x) {
      if ((q.pixel(x, y) & 0xffffff) != nuestro[static_cast<std::size_t>(y) * ancho + x]) return false;
    }
  }
  return true;
}

class BMPSuite : public ::testing::Test {
 protected:
  // Module state outlives a single test, so it is reset on both sides. The members already exist
  // when this body runs and still exist during the destructor's body.
  BMPSuite() { ReiniciarModulos(); }
  ~BMPSuite() override { ReiniciarModulos(); }
  EntornoSinPantalla e;
};

TEST_F(BMPSuite, EveryGoodFileMatchesItsReference) {
  const std::string suite = Suite();
  if (suite.empty()) GTEST_SKIP() << "no test data";
  int comparados = 0;
  for (const auto& [archivo, pngs] : Referencias(suite)) {
    // rfind with position 0 can match only at the start, so this is a prefix test that keeps the
    // "g/" files.
    if (archivo.rfind("g/", 0) != 0) continue;
    e.cajas.Olvidar();
    VisorSinPantalla& visor = e.NuevoVisor();
    // A file that does not load ends the test here, since there would be no pixels to compare; a
    // mere mismatch below lets the loop go on to the next file.
    ASSERT_TRUE(EjecutarComando([&] { FormatoBMP::CargarBMP(suite + "/" + archivo); }))
        << archivo << ": " << (e.cajas.Mostradas().empty() ? "" : e.cajas.Mostradas()[0].texto);
    int ancho = 0, alto = 0;
    const auto colores = Colores(visor, ancho, alto);
    bool alguna = false;
    // One matching reference is enough. Once alguna is true the remaining pictures are not even
    // loaded.
    for (const std::string& png : pngs) alguna = alguna || Igual(colores, ancho, alto, suite + "/" + png);
    EXPECT_TRUE(alguna) << archivo;
    ++comparados;
  }
  // Guards the loop itself: with a missing or shortened REFERENCES.tsv it would compare few files
  // or none and still pass.
  EXPECT_EQ(comparados, 27);
}

// The OS/2 variants of the questionable files match their reference; the two
// OS/2 compressions that no peer reads are refused.
TEST_F(BMPSuite, OS2FilesMatchTheirReferenceOrAreRefused) {
  const std::string suite = Suite();
  if (suite.empty()) GTEST_SKIP() << "no test data";
  const std::map<std::string, std::vector<std::string>> referencias = Referencias(suite);
  for (const char* archivo : {"q/pal8os2-sz.bmp", "q/pal8os2-hs.bmp", "q/pal8os2sp.bmp", "q/pal8os2v2.bmp",
                              "q/pal8os2v2-16.bmp", "q/pal8os2v2-sz.bmp", "q/pal8os2v2-40sz.bmp"}) {
    VisorSinPantalla& visor = e.NuevoVisor();
    ASSERT_TRUE(EjecutarComando([&] { FormatoBMP::CargarBMP(suite + "/" + archivo); })) << archivo;
    int ancho = 0, alto = 0;
    const auto colores = Colores(visor, ancho, alto);
    // Only the first reference listed counts here. at() throws if the table has no entry for the
    // file, which fails the test instead of comparing with nothing.
    EXPECT_TRUE(Igual(colores, ancho, alto, suite + "/" + referencias.at(archivo).at(0))) << archivo;
  }
  const std::map<std::string, std::string> rechazos = {
      {"q/pal1huffmsb.bmp", "Compresión BMP de OS/2 no admitida: Huffman 1D."},
      {"q/rgb24rle24.bmp", "Compresión BMP de OS/2 no admitida: RLE24."},
  };
  for (const auto& [archivo, texto] : rechazos) {
    e.cajas.Olvidar();
    EXPECT_FALSE(EjecutarComando([&] { FormatoBMP::CargarBMP(suite + "/" + archivo); })) << archivo;
    // Must be an ASSERT, because the next line reads element 0.
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << archivo;
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, texto) << archivo;
  }
}

TEST_F(BMPSuite, EveryBadFileIsRefusedOnceOrDrawnInBounds) {
  const std::string suite = Suite();
  if (suite.empty()) GTEST_SKIP() << "no test data";
  // Empty text: the file is drawn (the flaw lies in fields that are only
  // listed, or is handled: runs cut at the row, stray indices black).
  const std::map<std::string, std::string> esperado = {
      {"badbitcount.bmp", "Profundidad de color BMP no admitida: 30000 bits por pixel."},
      {"badbitssize.bmp", ""},
      {"baddens1.bmp", ""},
      {"baddens2.bmp", ""},
      {"badfilesize.bmp", ""},
      {"badheadersize.bmp", "Cabecera de información BMP de 66 bytes no admitida."},
      {"badpalettesize.bmp", ""},
      {"badplanes.bmp", ""},
      {"badrle.bmp", ""},
      {"badrle4.bmp", ""},
      {"badrle4bis.bmp", ""},
      {"badrle4ter.bmp", ""},
      {"badrlebis.bmp", ""},
      {"badrleter.bmp", ""},
      {"badwidth.bmp", "Dimensiones de imagen no admitidas: -127 x 64 pixeles."},
      {"pal8badindex.bmp", ""},
      {"reallybig.bmp", "Dimensiones de imagen no admitidas: 3000000 x 2000000 pixeles."},
      {"rgb16-880.bmp", ""},
      {"rletopdown.bmp", "Un BMP comprimido con RLE no puede tener las filas de arriba abajo."},
      {"shortfile.bmp", "Read beyond end of file."},
  };
  for (const auto& [archivo, texto] : esperado) {
    e.cajas.Olvidar();
    // A fresh viewer for each file makes Visible() tell about this load alone, not about a picture
    // drawn by an earlier one.
    VisorSinPantalla& visor = e.NuevoVisor();
    const bool bien = EjecutarComando([&] { FormatoBMP::CargarBMP(suite + "/b/" + archivo); });
    if (texto.empty()) {
      EXPECT_TRUE(bien) << archivo;
      EXPECT_TRUE(visor.Visible()) << archivo;
      EXPECT_TRUE(e.cajas.Mostradas().empty()) << archivo;
    } else {
      EXPECT_FALSE(bien) << archivo;
      EXPECT_FALSE(visor.Visible()) << archivo;
      ASSERT_EQ(e.cajas.Mostradas().size(), 1u) << archivo;
      EXPECT_EQ(e.cajas.Mostradas()[0].texto, texto) << archivo;
    }
  }
}

// Questionable files: whatever we do with them ends in a picture or in one
// message.
TEST_F(BMPSuite, QuestionableFilesEndInAPictureOrOneMessage) {
  const std::string suite = Suite();
  if (suite.empty()) GTEST_SKIP() << "no test data";
  // The directory order is unspecified, so each round clears the messages and takes a new viewer
  // to stay independent of the others.
  for (const auto& entrada : std::filesystem::directory_iterator(suite + "/q")) {
    e.cajas.Olvidar();
    VisorSinPantalla& visor = e.NuevoVisor();
    const bool bien = EjecutarComando([&] { FormatoBMP::CargarBMP(entrada.path().string()); });
    // Success and a visible picture must go together: a refused file that still shows something
    // fails here, and so does an accepted one that shows nothing.
    EXPECT_EQ(bien, visor.Visible()) << entrada.path();
    EXPECT_EQ(e.cajas.Mostradas().size(), bien ? 0u : 1u) << entrada.path();
  }
}

}  // namespace
}  // namespace imagiro
