// The Targa reader against the public suites: every file of a type we draw
// matches its reference picture, and every damaged file ends with one clear
// message.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <map>
#include <cstdlib>
#include <random>

#include "comun/Ayuda.hpp"
#include "formats/FormatoTGA.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

namespace fs = std::filesystem;
using prueba::Bytes;

struct Par {
  std::string tga, png;
};

// Every file with a reference picture, by each suite's naming.
std::vector<Par> Pares(const std::string& raiz) {
  std::vector<Par> pares;
  const auto carpeta = [&](const std::string& sub, auto referencia) {
    const fs::path dir = fs::path(raiz) / sub;
    if (!fs::is_directory(dir)) return;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() != ".tga") continue;
      const fs::path png = referencia(e.path());
      if (fs::exists(png)) pares.push_back({e.path().string(), png.string()});
    }
  };
  const auto junto = [](const fs::path& p) { return fs::path(p.string() + ".ref.png"); };
  carpeta("gdk-pixbuf/test-images/reftests/tga", junto);
  carpeta("gdk-pixbuf/test-images/reftests", junto);
  // {w}x{h}_{mode}_{origin}_{compression}.tga -> {w}x{h}_{mode}.png
  carpeta("pillow/tga/common", [](const fs::path& p) {
    std::string n = p.stem().string();
    n = n.substr(0, n.rfind('_'));
    n = n.substr(0, n.rfind('_'));
    return p.parent_path() / (n + ".png");
  });
  carpeta("pillow", [](const fs::path& p) { return fs::path(p).replace_extension(".png"); });
  pares.push_back({raiz + "/pillow/200x32_p_bl_raw_origin.tga", raiz + "/pillow/tga/common/200x32_p.png"});
  carpeta("image-rs/images/tga/testsuite", [&](const fs::path& p) {
    return fs::path(raiz) / "image-rs/reference/tga/testsuite" / (p.filename().string() + ".png");
  });
  // The same Truevision picture, run-length encoded.
  pares.push_back({raiz + "/twelvemonkeys/tga/CTC32.TGA",
                   raiz + "/image-rs/reference/tga/testsuite/utc32.tga.png"});
  return pares;
}

// The files that are not drawn, and why; every other one must match.
const std::string kGrises16 = "Imagen TGA en grises de 16 bits por pixel: solo se leen las de 8 bits";
const std::map<std::string, std::string> kNoDibujadas = {
    // Grey with alpha, 16 bits: only 8-bit grey is read.
    {"gtk-logo-gray-16bpp-bottom-left.tga", kGrises16},
    {"gtk-logo-gray-16bpp-bottom-right.tga", kGrises16},
    {"gtk-logo-gray-16bpp-top-left.tga", kGrises16},
    {"gtk-logo-gray-16bpp-top-right.tga", kGrises16},
    {"gtk-logo-gray-rle-16bpp-bottom-left.tga", kGrises16},
    {"gtk-logo-gray-rle-16bpp-bottom-right.tga", kGrises16},
    {"gtk-logo-gray-rle-16bpp-top-left.tga", kGrises16},
    {"gtk-logo-gray-rle-16bpp-top-right.tga", kGrises16},
    {"200x32_la_bl_raw.tga", kGrises16},
    {"200x32_la_bl_rle.tga", kGrises16},
    {"200x32_la_tl_raw.tga", kGrises16},
    {"200x32_la_tl_rle.tga", kGrises16},
    // Indices past the 106 entries of its colour map; the reference is a
    // lenient guess at colours the file does not give.
    {"colormap-too-small.tga", "La imagen TGA usa el color 211, que su paleta no define"},
};

class TGAConformidad : public ::testing::Test {
 protected:
  TGAConformidad() { ReiniciarModulos(); }
  ~TGAConformidad() override { ReiniciarModulos(); }

  bool Cargar(const std::string& ruta) {
    e.NuevoVisor();
    e.cajas.Olvidar();
    return EjecutarComando([&] { FormatoTGA::CargarTGA(ruta); });
  }
  // The colour shown at (x, y), as 0xRRGGBB.
  std::uint32_t Color(int x, int y) {
    if (const Bitmap* b = e.visor().Indexada()) {
      const ColorRGB c = b->PaletaAdjunta()[b->Pixel(x, y)];
      return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
    }
    return e.visor().Color()->Pixel(x, y) & 0xffffffu;
  }
  std::pair<int, int> Tamano() {
    if (const Bitmap* b = e.visor().Indexada()) return {b->Ancho(), b->Alto()};
    if (const ImagenColor* c = e.visor().Color()) return {c->Ancho(), c->Alto()};
    return {-1, -1};
  }
  // The first difference of more than `tolerancia` in a component from
  // the reference, where it is opaque; empty when there is none.
  std::string Diferencia(const std::string& png, int tolerancia) {
    const QImage ref = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_ARGB32);
    if (ref.isNull()) return "reference unreadable";
    if (Tamano() != std::pair<int, int>{ref.width(), ref.height()}) return "size differs";
    for (int y = 0; y < ref.height(); ++y) {
      for (int x = 0; x < ref.width(); ++x) {
        const QRgb r = ref.pixel(x, y);
        if (qAlpha(r) != 255) continue;
        const std::uint32_t esperado = r & 0xffffffu;
        const std::uint32_t visto = Color(x, y);
        const auto lejos = [&](int bit) {
          return std::abs(static_cast<int>((visto >> bit) & 255u) - static_cast<int>((esperado >> bit) & 255u)) >
                 tolerancia;
        };
        if (lejos(16) || lejos(8) || lejos(0)) {
          char t[96];
          std::snprintf(t, sizeof t, "(%d, %d): %06x, reference %06x", x, y, Color(x, y), esperado);
          return t;
        }
      }
    }
    return "";
  }
  std::string UnicoMensaje() {
    if (e.cajas.Mostradas().size() != 1) return "(" + std::to_string(e.cajas.Mostradas().size()) + " boxes)";
    return e.cajas.Mostradas()[0].texto;
  }

  EntornoSinPantalla e;
};

TEST_F(TGAConformidad, DrawsEveryFileOfTheTypesReadLikeItsReference) {
  const std::string raiz = prueba::CarpetaDatosPrueba();
  if (raiz.empty()) GTEST_SKIP() << "no test suites";
  int comparadas = 0;
  for (const Par& p : Pares(raiz)) {
    const std::string nombre = fs::path(p.tga).filename().string();
    const auto no = kNoDibujadas.find(nombre);
    if (no != kNoDibujadas.end()) {
      EXPECT_FALSE(Cargar(p.tga)) << nombre;
      EXPECT_EQ(UnicoMensaje(), no->second + ".") << nombre;
      continue;
    }
    ASSERT_TRUE(Cargar(p.tga)) << nombre << ": " << UnicoMensaje();
    // gdk-pixbuf widens 5-bit components by repeating their top bits
    // (24 -> 198); they are rounded to the nearest here (24 -> 197).
    const int tolerancia = nombre.starts_with("gtk-logo-16bpp") ? 1 : 0;
    EXPECT_EQ(Diferencia(p.png, tolerancia), "") << nombre;
    ++comparadas;
  }
  EXPECT_GE(comparadas, 76);  // the suites were all found
}

TEST_F(TGAConformidad, PixelsThatTheSuitesCheckByHand) {
  const std::string raiz = prueba::CarpetaDatosPrueba();
  if (raiz.empty()) GTEST_SKIP() << "no test suites";
  struct Caso {
    const char* archivo;
    int x, y;
    std::uint32_t color;
  };
  const Caso casos[] = {
      // A1R5G5B5: 5-bit components 21, 0, 31 and 0, 31, 10, each rounded
      // to the nearest 8-bit value (21 -> 173, 10 -> 82); Pillow's own
      // check expects 172, the value truncated.
      {"pillow/rgba16.tga", 0, 0, 0xad00ff},
      {"pillow/rgba16.tga", 1, 0, 0x00ff52},
      {"pillow/rgb32rle_top_right.tga", 90, 90, 0x000000},
      {"pillow/rgb32rle_bottom_right.tga", 90, 90, 0x00ff00},
  };
  for (const Caso& c : casos) {
    ASSERT_TRUE(Cargar(raiz + "/" + c.archivo)) << c.archivo;
    EXPECT_EQ(Color(c.x, c.y), c.color) << c.archivo;
  }
}

TEST_F(TGAConformidad, DamagedFilesEndWithOneClearMessage) {
  const std::string raiz = prueba::CarpetaDatosPrueba();
  if (raiz.empty()) GTEST_SKIP() << "no test suites";
  const std::pair<const char*, const char*> casos[] = {
      {"gdk-pixbuf/test-images/fail/empty-file.tga", "Read beyond end of file."},
      {"gdk-pixbuf/test-images/fail/DoS.tga", "Read beyond end of file."},
      {"gdk-pixbuf/test-images/fail/androstanRezeptor.tga", "Read beyond end of file."},
      {"gdk-pixbuf/test-images/fail/overflow.tga",
       "Dimensiones de imagen no admitidas: 22627 x 26435 pixeles."},
      {"pillow/cross_scan_line_truncated.tga", "Read beyond end of file."},
      {"pillow/p_8.tga", "Paleta TGA con entradas de 8 bits: solo se leen las de 15, 16, 24 y 32 bits."},
  };
  for (const auto& [archivo, mensaje] : casos) {
    EXPECT_FALSE(Cargar(raiz + "/" + archivo)) << archivo;
    EXPECT_EQ(UnicoMensaje(), mensaje) << archivo;
    EXPECT_FALSE(e.visor().Visible()) << archivo;
  }
}

TEST_F(TGAConformidad, AColourMappedFileWithoutMapIsDrawnInGrey) {
  const std::string raiz = prueba::CarpetaDatosPrueba();
  if (raiz.empty()) GTEST_SKIP() << "no test suites";
  // gdk-pixbuf refuses it; its map type says none, so the grey ramp is used.
  ASSERT_TRUE(Cargar(raiz + "/gdk-pixbuf/test-images/fail/colormap-image-without-colormap.tga"));
  const Bitmap* b = e.visor().Indexada();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->PaletaAdjunta()[200], (ColorRGB{200, 200, 200}));
}

TEST_F(TGAConformidad, RandomlyModifiedFilesNeverCrash) {
  const std::string raiz = prueba::CarpetaDatosPrueba();
  if (raiz.empty()) GTEST_SKIP() << "no test suites";
  const char* semillas[] = {
      "gdk-pixbuf/test-images/randomly-modified/valid.1.tga",
      "gdk-pixbuf/test-images/randomly-modified/valid.2.tga",
      "gdk-pixbuf/test-images/reftests/tga/gtk-logo-cmap-rle-8bpp-top-left.tga",
      "gdk-pixbuf/test-images/reftests/tga/gtk-logo-rle-32bpp-bottom-right.tga",
      "image-rs/images/tga/testsuite/cmap_offset.tga",
      "image-rs/images/tga/testsuite/b5-cmap.tga",
  };
  prueba::CarpetaTemporal dir;
  std::mt19937 azar(7);
  for (const char* semilla : semillas) {
    const Bytes original = prueba::LeerTodo(raiz + "/" + semilla);
    ASSERT_FALSE(original.empty()) << semilla;
    for (int vez = 0; vez < 150; ++vez) {
      Bytes b = original;
      const int cambios = 1 + static_cast<int>(azar() % 8);
      for (int k = 0; k < cambios; ++k) {
        // Mostly the header and the first packets, where a byte matters most.
        const std::size_t hasta = azar() % 2 ? std::min<std::size_t>(b.size(), 64) : b.size();
        b[azar() % hasta] = static_cast<std::uint8_t>(azar());
      }
      if (vez % 10 == 0) b.resize(azar() % b.size());
      const std::string ruta = dir.Escribir("m.tga", b);
      const bool bien = Cargar(ruta);
      if (bien) {
        const auto& c = FormatoTGA::estado().CabeceraTGA;
        if (e.visor().Visible()) {
          EXPECT_EQ(Tamano(), (std::pair<int, int>{c.Ancho(), c.Alto()})) << semilla << " " << vez;
        }
        // The conversion reads the file again the same way; it ends well
        // or with one message.
        e.cajas.Olvidar();
        if (!EjecutarComando([&] { FormatoTGA::TGAaQIM(dir / "m.qim"); })) {
          EXPECT_EQ(e.cajas.Mostradas().size(), 1u) << semilla << " " << vez;
        }
      } else {
        EXPECT_EQ(e.cajas.Mostradas().size(), 1u) << semilla << " " << vez;
        EXPECT_FALSE(e.visor().Visible()) << semilla << " " << vez;
      }
    }
  }
}

}  // namespace
}  // namespace imagiro
