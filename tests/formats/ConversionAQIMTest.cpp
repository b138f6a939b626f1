// Every conversion to QIM, read back by our QIM reader: the QIM shows the
// colours that the source showed, at every pixel. Sources of up to 256
// colours must come back exactly; with more, each pixel must take the QIM
// palette's colour nearest to the source's. Sources are built in code, and
// taken from the public suites when they are present.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <unordered_set>

#include "cli/Cli.hpp"
#include "comun/Ayuda.hpp"
#include "comun/PPM.hpp"
#include "formats/GIFPrueba.hpp"
#include "imagen/Ruta.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using Pixel = std::function<ColorRGB(std::int32_t x, std::int32_t y)>;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

ColorRGB DeIndice(std::uint8_t i) {
  return {i, static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)};
}

// A BMP of 8 bits with a 256-entry table, or of 24 bits; rows bottom first,
// each padded to 4 bytes.
Bytes ArchivoBMP(std::int32_t ancho, std::int32_t alto, std::uint16_t bits, const Pixel& pixel,
                 const std::function<std::uint8_t(std::int32_t, std::int32_t)>& indice = {}) {
  Bytes b(54);
  b[0] = 'B';
  b[1] = 'M';
  prueba::PonerLE32(b, 14, 40);  // information header size
  prueba::PonerLE32(b, 18, static_cast<std::uint32_t>(ancho));
  prueba::PonerLE32(b, 22, static_cast<std::uint32_t>(alto));
  prueba::PonerLE16(b, 26, 1);  // planes
  prueba::PonerLE16(b, 28, bits);
  if (bits == 8) {
    for (int i = 0; i < 256; ++i) {
      const ColorRGB c = DeIndice(static_cast<std::uint8_t>(i));
      b = b + Bytes{c.b, c.g, c.r, 0};
    }
  }
  prueba::PonerLE32(b, 10, static_cast<std::uint32_t>(b.size()));  // pixel offset
  const std::size_t fila = (static_cast<std::size_t>(ancho) * bits / 8 + 3) / 4 * 4;
  for (std::int32_t y = alto - 1; y >= 0; --y) {
    Bytes f;
    for (std::int32_t x = 0; x < ancho; ++x) {
      if (bits == 8) {
        f.push_back(indice(x, y));
      } else {
        const ColorRGB c = pixel(x, y);
        f = f + Bytes{c.b, c.g, c.r};
      }
    }
    f.resize(fila);
    b = b + f;
  }
  prueba::PonerLE32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

// A Targa of type 1 (a 256-entry map of 24 bits, 8-bit indices) or type 2
// (24 bits), first stored row on top.
Bytes ArchivoTGA(std::uint8_t tipo, std::uint16_t ancho, std::uint16_t alto,
                 const std::function<std::uint8_t(std::int32_t, std::int32_t)>& indice) {
  Bytes b(18);
  b[1] = tipo == 1 ? 1 : 0;  // colour map type
  b[2] = tipo;
  prueba::PonerLE16(b, 5, tipo == 1 ? 256 : 0);  // map length
  b[7] = tipo == 1 ? 24 : 0;                      // map entry bits
  prueba::PonerLE16(b, 12, ancho);
  prueba::PonerLE16(b, 14, alto);
  b[16] = tipo == 1 ? 8 : 24;
  b[17] = 0x20;  // top row first
  if (tipo == 1) {
    for (int i = 0; i < 256; ++i) {
      const ColorRGB c = DeIndice(static_cast<std::uint8_t>(i));
      b = b + Bytes{c.b, c.g, c.r};
    }
  }
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) {
      const std::uint8_t i = indice(x, y);
      const ColorRGB c = DeIndice(i);
      b = tipo == 1 ? b + Bytes{i} : b + Bytes{c.b, c.g, c.r};
    }
  }
  return b;
}

// The course's PIC: 512 × 512 grey levels after a 512-byte header.
Bytes ArchivoPIC() {
  Bytes b(512);
  b[9] = 'P';
  b[10] = 'I';
  b[11] = 'C';
  for (int y = 0; y < 512; ++y) {
    for (int x = 0; x < 512; ++x) b.push_back(static_cast<std::uint8_t>(x * 3 + y));
  }
  return b;
}

Bytes Indices(std::int32_t ancho, std::int32_t alto, const std::function<std::uint8_t(std::int32_t, std::int32_t)>& f) {
  Bytes b;
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) b.push_back(f(x, y));
  }
  return b;
}

std::uint8_t Mezcla(std::int32_t x, std::int32_t y) { return static_cast<std::uint8_t>(x * 31 + y * 17); }

int Cli(const std::vector<std::string>& args, std::string* errores = nullptr) {
  std::ostringstream salida, err;
  const int estado = EjecutarCli(args, salida, err);
  if (errores != nullptr) *errores = err.str();
  return estado;
}

// The sources built in code, written into `dir`; their paths.
std::vector<std::string> FuentesEnCodigo(const prueba::CarpetaTemporal& dir) {
  std::mt19937 azar(5);
  std::vector<std::string> rutas;
  rutas.push_back(dir.Escribir("pal8.bmp", ArchivoBMP(5, 3, 8, {}, Mezcla)));
  rutas.push_back(dir.Escribir("rgb24.bmp", ArchivoBMP(7, 5, 24, [](std::int32_t x, std::int32_t y) {
                                 return DeIndice(Mezcla(x, y));
                               })));
  // 4,096 colours: the colour reducer has to choose.
  rutas.push_back(dir.Escribir("ruido.bmp", ArchivoBMP(64, 64, 24, [&azar](std::int32_t, std::int32_t) {
                                 return ColorRGB{static_cast<std::uint8_t>(azar()), static_cast<std::uint8_t>(azar()),
                                                 static_cast<std::uint8_t>(azar())};
                               })));
  rutas.push_back(dir.Escribir("mapa.tga", ArchivoTGA(1, 5, 3, Mezcla)));
  rutas.push_back(dir.Escribir("color.tga", ArchivoTGA(2, 6, 4, Mezcla)));
  rutas.push_back(dir.Escribir("a.pic", ArchivoPIC()));
  rutas.push_back(dir.Escribir("a.gif", prueba::gif::ArchivoGIF(5, 3, Indices(5, 3, Mezcla), 8)));
  rutas.push_back(dir.Escribir("entrelazada.gif",
                               prueba::gif::ArchivoGIF(9, 17, Indices(9, 17, [](std::int32_t x, std::int32_t y) {
                                                         return static_cast<std::uint8_t>((x + y) % 8);
                                                       }), 3, true)));
  // PCX as our own converter writes it, from QIM files.
  Paleta p{};
  for (int i = 0; i < 256; ++i) p[static_cast<std::size_t>(i)] = DeIndice(static_cast<std::uint8_t>(i));
  for (const auto& [ancho, alto] : {std::pair{5, 3}, {257, 61}}) {
    const std::string nombre = std::to_string(ancho);
    const std::string qim = dir.Escribir(nombre + ".qim", prueba::ArchivoQIM(ancho, alto, Indices(ancho, alto, [](std::int32_t x, std::int32_t y) {
      return static_cast<std::uint8_t>(x / 70 * 64 + y);  // runs longer than 63
    }), p));
    EXPECT_EQ(Cli({"convert", qim, dir / (nombre + ".pcx")}), kSalidaBien);
    rutas.push_back(dir / (nombre + ".pcx"));
  }
  return rutas;
}

std::uint32_t Clave(const std::uint8_t* p) { return std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]; }

int Distancia2(const std::uint8_t* a, const std::uint8_t* b) {
  int d = 0;
  for (int k = 0; k < 3; ++k) d += (a[k] - b[k]) * (a[k] - b[k]);
  return d;
}

// Converts `fuente` to QIM and compares what both show. With `debe_cargar`
// false, a source that our reader refuses is left out; true when compared.
bool IdaYVuelta(const prueba::CarpetaTemporal& dir, const std::string& fuente, bool debe_cargar) {
  std::string errores;
  const int render = Cli({"render", fuente, dir / "antes.ppm"}, &errores);
  if (!debe_cargar && render != kSalidaBien) return false;
  EXPECT_EQ(render, kSalidaBien) << fuente << ": " << errores;
  EXPECT_EQ(Cli({"convert", fuente, dir / "a.qim"}, &errores), kSalidaBien) << fuente << ": " << errores;
  EXPECT_EQ(Cli({"render", dir / "a.qim", dir / "despues.ppm"}, &errores), kSalidaBien) << fuente << ": " << errores;

  const prueba::ImagenRGB antes = prueba::LeerPPM(dir / "antes.ppm");
  const prueba::ImagenRGB despues = prueba::LeerPPM(dir / "despues.ppm");
  EXPECT_EQ(despues.ancho, antes.ancho) << fuente;
  EXPECT_EQ(despues.alto, antes.alto) << fuente;
  if (antes.rgb.size() != despues.rgb.size()) {
    ADD_FAILURE() << fuente << ": the pictures differ in size";
    return true;
  }
  std::unordered_set<std::uint32_t> colores;
  for (std::size_t i = 0; i < antes.rgb.size(); i += 3) colores.insert(Clave(&antes.rgb[i]));

  const Bytes qim = prueba::LeerTodo(dir / "a.qim");
  const std::uint8_t* paleta = qim.data() + 512;
  for (std::size_t i = 0; i < antes.rgb.size(); i += 3) {
    const std::uint8_t* a = &antes.rgb[i];
    const std::uint8_t* d = &despues.rgb[i];
    const std::size_t pixel = i / 3;
    const auto x = pixel % static_cast<std::size_t>(antes.ancho), y = pixel / static_cast<std::size_t>(antes.ancho);
    if (colores.size() <= 256) {
      if (Clave(a) != Clave(d)) {
        ADD_FAILURE() << fuente << ": colour at " << x << ", " << y << " is " << std::hex << Clave(d)
                      << ", was " << Clave(a);
        return true;
      }
      continue;
    }
    int mejor = std::numeric_limits<int>::max();
    for (int k = 0; k < 256; ++k) mejor = std::min(mejor, Distancia2(a, paleta + 3 * k));
    if (Distancia2(a, d) != mejor) {
      ADD_FAILURE() << fuente << ": colour at " << x << ", " << y << " is not the nearest of the palette";
      return true;
    }
  }
  return true;
}

TEST(ConversionAQIM, SourcesBuiltInCodeComeBackWithTheirColours) {
  prueba::CarpetaTemporal dir;
  for (const std::string& fuente : FuentesEnCodigo(dir)) IdaYVuelta(dir, fuente, true);
}

TEST(ConversionAQIM, FilesOfThePublicSuitesComeBackWithTheirColours) {
  const std::string datos = prueba::CarpetaDatosPrueba();
  if (datos.empty()) GTEST_SKIP() << "the public test suites are absent";
  prueba::CarpetaTemporal dir;
  int comparados = 0;
  for (const auto& f : std::filesystem::recursive_directory_iterator(datos)) {
    const std::string ruta = f.path().string();
    const auto formato = FormatoDeRuta(ruta);
    if (!f.is_regular_file() || !formato || *formato == Formato::QIM) continue;
    if (IdaYVuelta(dir, ruta, false)) ++comparados;
  }
  EXPECT_GT(comparados, 100);
}

}  // namespace
}  // namespace imagiro
