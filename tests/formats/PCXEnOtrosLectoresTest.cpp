// The PCX files we write, decoded by ImageMagick, Pillow and netpbm: each
// must give back the pixels and palette colours of the QIM source. A tool
// that is not installed skips its part.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "cli/Cli.hpp"
#include "comun/Ayuda.hpp"
#include "comun/PPM.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;

struct CasoQIM {
  std::string caso;
  std::int32_t ancho, alto;
  Bytes pixeles;
  Paleta paleta;
};

Paleta PaletaDistinta() {
  Paleta p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
            static_cast<std::uint8_t>(i * 7)};
  }
  return p;
}

Paleta PaletaGris() {
  Paleta p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto g = static_cast<std::uint8_t>(i);
    p[i] = {g, g, g};
  }
  return p;
}

Paleta PaletaAlAzar(std::mt19937& azar) {
  Paleta p{};
  for (ColorRGB& c : p) {
    c = {static_cast<std::uint8_t>(azar()), static_cast<std::uint8_t>(azar()),
         static_cast<std::uint8_t>(azar())};
  }
  return p;
}

Bytes Ruido(std::size_t n, std::mt19937& azar) {
  Bytes b(n);
  for (std::uint8_t& v : b) v = static_cast<std::uint8_t>(azar());
  return b;
}

// Runs of 1, 2, 62, 63, 64, 65, 127, 200 and 257 pixels, one after another
// across the rows, their values stepping through all 256.
Bytes Tiradas(std::size_t n) {
  const std::size_t largos[] = {1, 2, 62, 63, 64, 65, 127, 200, 257};
  Bytes b;
  for (std::size_t k = 0; b.size() < n; ++k) {
    b.insert(b.end(), std::min(largos[k % 9], n - b.size()), static_cast<std::uint8_t>(k * 53));
  }
  return b;
}

// Neighbours always differ and every value is 192 or more: each pixel
// takes a count byte of its own.
Bytes AltosSueltos(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(192 + (i * 37) % 64);
  return b;
}

// Every row one value: runs of 63 and a rest.
Bytes FilasLisas(std::int32_t ancho, std::int32_t alto) {
  Bytes b;
  for (std::int32_t y = 0; y < alto; ++y) b.insert(b.end(), static_cast<std::size_t>(ancho), static_cast<std::uint8_t>(y * 3));
  return b;
}

std::vector<CasoQIM> Casos() {
  std::mt19937 azar(11);
  std::vector<CasoQIM> c;
  c.push_back({"1 x 1 of 0", 1, 1, {0}, PaletaDistinta()});
  c.push_back({"1 x 1 of 255", 1, 1, {255}, PaletaDistinta()});
  c.push_back({"5 x 3 noise", 5, 3, Ruido(15, azar), PaletaAlAzar(azar)});
  c.push_back({"3 x 2 grey", 3, 2, {0, 1, 2, 128, 254, 255}, PaletaGris()});
  c.push_back({"257 x 61 long runs", 257, 61, Tiradas(257 * 61), PaletaDistinta()});
  c.push_back({"257 x 61 single values of 192 and more", 257, 61, AltosSueltos(257 * 61), PaletaAlAzar(azar)});
  c.push_back({"640 x 480 noise", 640, 480, Ruido(640 * 480, azar), PaletaAlAzar(azar)});
  c.push_back({"640 x 480 plain rows", 640, 480, FilasLisas(640, 480), PaletaDistinta()});
  // The 16-bit fields at their ends: Xmax, Ymax and BytesPerLine of 32767
  // and more.
  c.push_back({"32767 x 3 noise", 32767, 3, Ruido(32767 * 3, azar), PaletaAlAzar(azar)});
  c.push_back({"32768 x 3 noise", 32768, 3, Ruido(32768 * 3, azar), PaletaAlAzar(azar)});
  c.push_back({"40000 x 2 long runs", 40000, 2, Tiradas(80000), PaletaDistinta()});
  c.push_back({"65535 x 2 noise", 65535, 2, Ruido(65535 * 2, azar), PaletaAlAzar(azar)});
  c.push_back({"3 x 32769 noise", 3, 32769, Ruido(3 * 32769, azar), PaletaAlAzar(azar)});
  c.push_back({"2 x 65535 plain rows", 2, 65535, FilasLisas(2, 65535), PaletaDistinta()});
  return c;
}

Bytes ColoresEsperados(const CasoQIM& c) {
  Bytes rgb;
  for (std::uint8_t i : c.pixeles) rgb.insert(rgb.end(), {c.paleta[i].r, c.paleta[i].g, c.paleta[i].b});
  return rgb;
}

// Where two pictures of the same size first differ, for the message.
std::string PrimeraDiferencia(const Bytes& a, const Bytes& b, std::int32_t ancho, std::size_t canales) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      const std::size_t pixel = i / canales;
      std::ostringstream s;
      s << "first difference at x " << pixel % static_cast<std::size_t>(ancho) << ", y "
        << pixel / static_cast<std::size_t>(ancho) << ": " << int{a[i]} << " against " << int{b[i]};
      return s.str();
    }
  }
  return a.size() == b.size() ? "same" : "sizes differ";
}

int Ejecutar(const std::string& orden) { return std::system(orden.c_str()); }

std::string Entre(const std::string& s) { return "'" + s + "'"; }

std::string ImageMagick() {
  for (const char* ruta : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"}) {
    if (std::filesystem::exists(ruta)) return ruta;
  }
  return {};
}

// Pillow comes with the system's Python, which may not be the first on PATH.
constexpr const char* kPython = "/usr/bin/python3";

bool HayPillow() {
  return std::filesystem::exists(kPython) &&
         Ejecutar(std::string(kPython) + " -c 'import PIL' 2>/dev/null") == 0;
}

// Written for a shell's single quotes. Writes SALIDA.ppm (colours), SALIDA.modo, SALIDA.idx (the pixel values as
// decoded) and, for palette images, SALIDA.pal.
constexpr const char* kGuionPillow = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
open(sys.argv[2] + ".modo", "w").write(im.mode)
open(sys.argv[2] + ".idx", "wb").write(im.tobytes())
if im.mode == "P":
    open(sys.argv[2] + ".pal", "wb").write(bytes(im.getpalette()))
im.convert("RGB").save(sys.argv[2] + ".ppm")
)";

// ImageMagick's system policy refuses pictures above 16384 pixels a side;
// a policy of its own, in a folder made once, lets it read every size.
std::string PoliticaMagick() {
  static const prueba::CarpetaTemporal carpeta;
  static const std::string ruta = carpeta.Escribir("policy.xml", [] {
    const std::string xml =
        "<policymap>\n"
        "  <policy domain=\"resource\" name=\"width\" value=\"1MP\"/>\n"
        "  <policy domain=\"resource\" name=\"height\" value=\"1MP\"/>\n"
        "</policymap>\n";
    return Bytes(xml.begin(), xml.end());
  }());
  return carpeta.Ruta().string();
}

struct Lector {
  std::string nombre;
  bool (*Disponible)();
  // The command that decodes PCX into SALIDA.ppm.
  std::string (*Orden)(const std::string& pcx, const std::string& salida);
  // The largest width or height it reads.
  std::int32_t max_lado = 65535;
};

const Lector kLectores[] = {
    {"ImageMagick", [] { return !ImageMagick().empty(); },
     [](const std::string& pcx, const std::string& salida) {
       return "MAGICK_CONFIGURE_PATH=" + Entre(PoliticaMagick()) + " " + ImageMagick() + " " + Entre(pcx) +
              " -depth 8 " + Entre("ppm:" + salida + ".ppm");
     }},
    {"Pillow", HayPillow,
     [](const std::string& pcx, const std::string& salida) {
       return std::string(kPython) + " -c " + Entre(kGuionPillow) + " " + Entre(pcx) + " " + Entre(salida);
     }},
    {"netpbm", [] { return std::filesystem::exists("/usr/bin/pcxtoppm"); },
     [](const std::string& pcx, const std::string& salida) {
       return "/usr/bin/pcxtoppm " + Entre(pcx) + " > " + Entre(salida + ".ppm");
     },
     // It takes the 16-bit fields as signed.
     32767},
};

// The case as QIM, converted to PCX by the CLI; the PCX's path.
std::string ConvertirAPCX(const prueba::CarpetaTemporal& dir, const CasoQIM& c) {
  const std::string qim = dir.Escribir("a.qim", prueba::ArchivoQIM(c.ancho, c.alto, c.pixeles, c.paleta));
  std::ostringstream salida, errores;
  EXPECT_EQ(EjecutarCli({"convert", qim, dir / "a.pcx"}, salida, errores), kSalidaBien) << errores.str();
  return dir / "a.pcx";
}

// Decodes the PCX with the tool; the SALIDA stem of its files.
std::string Decodificar(const prueba::CarpetaTemporal& dir, const Lector& lector, const std::string& pcx) {
  const std::string salida = dir / "peer";
  const std::string orden = lector.Orden(pcx, salida) + " 2> " + Entre(dir / "peer.err");
  const int estado = Ejecutar(orden);
  const Bytes err = prueba::LeerTodo(dir / "peer.err");
  EXPECT_EQ(estado, 0) << orden << "\n" << std::string(err.begin(), err.end());
  return salida;
}

void PrintTo(const Lector& lector, std::ostream* os) { *os << lector.nombre; }

class PCXEnOtrosLectores : public ::testing::TestWithParam<Lector> {};

TEST_P(PCXEnOtrosLectores, DecodesThePixelsAndColoursWeWrote) {
  if (!GetParam().Disponible()) GTEST_SKIP() << GetParam().nombre << " is not installed";
  prueba::CarpetaTemporal dir;
  for (const CasoQIM& c : Casos()) {
    if (std::max(c.ancho, c.alto) > GetParam().max_lado) continue;
    const std::string salida = Decodificar(dir, GetParam(), ConvertirAPCX(dir, c));
    const prueba::ImagenRGB im = prueba::LeerPPM(salida + ".ppm");
    ASSERT_EQ(im.ancho, c.ancho) << c.caso;
    ASSERT_EQ(im.alto, c.alto) << c.caso;
    const Bytes esperados = ColoresEsperados(c);
    EXPECT_TRUE(im.rgb == esperados) << c.caso << ": " << PrimeraDiferencia(im.rgb, esperados, c.ancho, 3);
  }
}

INSTANTIATE_TEST_SUITE_P(Peers, PCXEnOtrosLectores, ::testing::ValuesIn(kLectores),
                         [](const auto& caso) { return caso.param.nombre; });

// Pillow also gives the palette image as it is stored: the indices, and
// the palette entry by entry (a grey ramp comes back as a grey image).
TEST(PCXEnPillow, KeepsTheIndicesAndThePalette) {
  if (!HayPillow()) GTEST_SKIP() << "Pillow is not installed";
  prueba::CarpetaTemporal dir;
  for (const CasoQIM& c : Casos()) {
    const std::string salida = Decodificar(dir, kLectores[1], ConvertirAPCX(dir, c));

    const Bytes modo = prueba::LeerTodo(salida + ".modo");
    const bool gris = c.paleta == PaletaGris();
    EXPECT_EQ(std::string(modo.begin(), modo.end()), gris ? "L" : "P") << c.caso;
    const Bytes indices = prueba::LeerTodo(salida + ".idx");
    EXPECT_TRUE(indices == c.pixeles) << c.caso << ": " << PrimeraDiferencia(indices, c.pixeles, c.ancho, 1);
    if (!gris) {
      Bytes paleta;
      for (const ColorRGB& color : c.paleta) paleta.insert(paleta.end(), {color.r, color.g, color.b});
      EXPECT_EQ(prueba::LeerTodo(salida + ".pal"), paleta) << c.caso;
    }
    std::filesystem::remove(salida + ".pal");
  }
}

}  // namespace
}  // namespace imagiro
