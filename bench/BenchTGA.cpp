// Decoding 4096 × 4096 Targa files, a colour-mapped one (type 1) and a
// run-length encoded 24-bit one (type 10), beside stb_image, Qt's Targa
// plugin and Magick++; and the same picture uncompressed (type 2), the only
// kind Qt's plugin reads. Speeds count the decoded pixel bytes (1 and 3 per
// pixel), the same for every decoder.
#include <QImage>
#include <QImageReader>
#include <cstring>
#include <random>

#include "Comun.hpp"
#include "formats/FormatoTGA.hpp"
#include "pipeline/SinPantalla.hpp"

#ifdef IMAGIRO_PEER_STB
#include <stb_image.h>
#endif
#ifdef IMAGIRO_PEER_MAGICK
#include <Magick++.h>
#endif

namespace imagiro::bench {
namespace {

constexpr int kLado = 4096;
constexpr std::size_t kPixeles = std::size_t{kLado} * kLado;

// One pixel in memory order red, green, blue; the writers below swap it to blue first. The
// defaulted comparison covers all three channels and is what the type 10 packer finds its runs
// with.
struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A landscape: a sky graded row by row, flat shapes over it, and a ground
// of noisy texture; rows top first.
std::vector<Rgb> Escena() {
  std::vector<Rgb> p(kPixeles);
  // The seed is fixed and the standard defines the output of mt19937, so each call draws the same
  // picture. The three file writers rely on that: each calls Escena() for itself and still stores
  // the same scene.
  std::mt19937 azar(20261220);
  // 4096 * 2 / 5 = 1638 rows of sky; the other 2458 are ground.
  const int cielo = kLado * 2 / 5;
  for (int y = 0; y < kLado; ++y) {
    for (int x = 0; x < kLado; ++x) {
      Rgb& c = p[static_cast<std::size_t>(y) * kLado + x];
      if (y < cielo) {
        // The colour depends on y alone, so a sky row is one single run until a shape covers part
        // of it. Row 0 is (80, 130, 230) and row 1637 is (139, 189, 230), since 60 * 1637 / 1638
        // truncates to 59.
        c = {static_cast<std::uint8_t>(80 + 60 * y / cielo), static_cast<std::uint8_t>(130 + 60 * y / cielo), 230};
      } else {
        // One draw from 0 to 31 shifts all three channels together, so the ground stays within
        // (70, 100, 40) and (101, 131, 55) and its neighbouring pixels seldom match.
        const auto n = static_cast<std::uint8_t>(azar() % 32);
        c = {static_cast<std::uint8_t>(70 + n), static_cast<std::uint8_t>(100 + n), static_cast<std::uint8_t>(40 + n / 2)};
      }
    }
  }
  for (int k = 0; k < 60; ++k) {
    // Sides run from 64 to 763. The draws come in a fixed order, width before height, and a change
    // to it changes every later shape.
    const int ancho = 64 + static_cast<int>(azar() % 700), alto = 64 + static_cast<int>(azar() % 700);
    // Taking the remainder by kLado minus the side keeps the shape inside the picture, so the
    // writes below need no clipping. The divisor is at least 4096 - 763 = 3333.
    const int x0 = static_cast<int>(azar() % (kLado - ancho)), y0 = static_cast<int>(azar() % (kLado - alto));
    const Rgb c{static_cast<std::uint8_t>(azar()), static_cast<std::uint8_t>(azar()), static_cast<std::uint8_t>(azar())};
    // Even shapes are ellipses that fill their box, odd ones are plain rectangles.
    const bool disco = k % 2 == 0;
    for (int y = 0; y < alto; ++y) {
      for (int x = 0; x < ancho; ++x) {
        // Maps the box to -1..1 on both axes, so the unit circle test draws an ellipse: with ancho
        // = 100, x = 0 gives -1 and x = 50 gives 0.
        const double dx = (x - ancho / 2.0) / (ancho / 2.0), dy = (y - alto / 2.0) / (alto / 2.0);
        if (!disco || dx * dx + dy * dy <= 1.0) p[static_cast<std::size_t>(y0 + y) * kLado + x0 + x] = c;
      }
    }
  }
  return p;
}

// The TGA 2.0 footer that GIMP and others write, without extension or
// developer area; Qt's plugin reads no file without it.
void Pie(std::vector<std::uint8_t>& b) {
  static const char kFirma[] = "TRUEVISION-XFILE.";
  // Two absent 32-bit offsets, then the signature with its final zero, which sizeof counts: 8 + 18
  // = 26 bytes. They must be the last bytes of the file, so Pie is called after the pixels.
  b.insert(b.end(), 8, 0);
  b.insert(b.end(), kFirma, kFirma + sizeof kFirma);
}

std::vector<std::uint8_t> Cabecera(std::uint8_t tipo, bool con_mapa, std::uint8_t bits) {
  // All 18 bytes start at zero, so only the fields that differ from zero are set below.
  std::vector<std::uint8_t> b(18);
  b[1] = con_mapa ? 1 : 0;
  b[2] = tipo;
  if (con_mapa) {
    b[6] = 1;  // 256 entries
    b[7] = 24;
  }
  b[12] = b[14] = 0x00;
  // High bytes of the little-endian width and height: 4096 >> 8 = 16. The low bytes are zero only
  // because 4096 is a multiple of 256.
  b[13] = b[15] = kLado >> 8;
  b[16] = bits;
  b[17] = 0x00;  // bottom row first, as most writers store it
  return b;
}

// Type 1: the scene in 3-3-2 colours, with its 256-entry map.
const std::string& ArchivoTipo1() {
  static const std::string ruta = [] {
    const std::vector<Rgb> escena = Escena();
    std::vector<std::uint8_t> b = Cabecera(1, true, 8);
    for (unsigned i = 0; i < 256; ++i) {
      // Spreads 2 bits over the full range: 0, 85, 170, 255. Green and red do the same with 3
      // bits, where 4 becomes 4 * 255 / 7 = 145.
      b.push_back(static_cast<std::uint8_t>((i & 3u) * 85));          // blue
      b.push_back(static_cast<std::uint8_t>(((i >> 2) & 7u) * 255 / 7));  // green
      b.push_back(static_cast<std::uint8_t>((i >> 5) * 255 / 7));         // red
    }
    // From the last row up, to agree with the zero in byte 17 of the header.
    for (int y = kLado - 1; y >= 0; --y) {
      for (int x = 0; x < kLado; ++x) {
        const Rgb& c = escena[static_cast<std::size_t>(y) * kLado + x];
        // Packs red in bits 7 to 5, green in 4 to 2 and blue in 1 to 0, the layout the map above
        // undoes. The top sky colour (80, 130, 230) becomes 64 + 16 + 3 = 83, and entry 83 of the
        // map is (72, 145, 255).
        b.push_back(static_cast<std::uint8_t>((c.r >> 5) << 5 | (c.g >> 5) << 2 | c.b >> 6));
      }
    }
    Pie(b);
    return ArchivoTemporal("bench4096-tipo1.tga", b);
  }();
  return ruta;
}

// Type 10: the scene in 24 bits, each row packed on its own, as writers do.
const std::string& ArchivoTipo10() {
  static const std::string ruta = [] {
    const std::vector<Rgb> escena = Escena();
    std::vector<std::uint8_t> b = Cabecera(10, false, 24);
    const auto pixel = [&](const Rgb& c) { b.insert(b.end(), {c.b, c.g, c.r}); };
    for (int y = kLado - 1; y >= 0; --y) {
      const Rgb* f = &escena[static_cast<std::size_t>(y) * kLado];
      int i = 0;
      while (i < kLado) {
        // j ends one past the pixels equal to f[i]. A packet holds at most 128, because its length
        // minus one is stored in 7 bits.
        int j = i + 1;
        while (j < kLado && j - i < 128 && f[j] == f[i]) ++j;
        if (j - i >= 2) {
          // The top bit marks a run, followed by a single pixel: 2 equal pixels give 0x81, and 128
          // give 0xFF.
          b.push_back(static_cast<std::uint8_t>(0x80 | (j - i - 1)));
          pixel(f[i]);
        } else {
          // Collects a raw packet up to the next pair of equal pixels, which is left for a run
          // packet. For A B C C it stops at j = 2, writes the header 1 with A and B, and the next
          // turn packs C C. The test j + 1 < kLado keeps the look-ahead inside the row.
          j = i + 1;
          while (j < kLado && j - i < 128 && !(j + 1 < kLado && f[j] == f[j + 1])) ++j;
          b.push_back(static_cast<std::uint8_t>(j - i - 1));
          for (int k = i; k < j; ++k) pixel(f[k]);
        }
        // j is at least i + 1 on both branches, so each turn moves forward and the row is covered
        // exactly once.
        i = j;
      }
    }
    Pie(b);
    return ArchivoTemporal("bench4096-tipo10.tga", b);
  }();
  return ruta;
}

// Type 2: the scene in 24 bits, uncompressed.
const std::string& ArchivoTipo2() {
  static const std::string ruta = [] {
    const std::vector<Rgb> escena = Escena();
    std::vector<std::uint8_t> b = Cabecera(2, false, 24);
    for (int y = kLado - 1; y >= 0; --y) {
      for (int x = 0; x < kLado; ++x) {
        const Rgb& c = escena[static_cast<std::size_t>(y) * kLado + x];
        b.insert(b.end(), {c.b, c.g, c.r});
      }
    }
    Pie(b);
    return ArchivoTemporal("bench4096-tipo2.tga", b);
  }();
  return ruta;
}

void Nuestro(benchmark::State& s, const std::string& ruta, std::size_t bytes) {
  // One environment serves all iterations and must stay alive during them, because the decoded
  // picture is fetched through its visor().
  EntornoSinPantalla entorno;
  for (auto _ : s) {
    FormatoTGA::CargarTGA(ruta);
    benchmark::DoNotOptimize(entorno.visor().Imagen());
  }
  Bytes(s, bytes);
}

void Qt(benchmark::State& s, const std::string& ruta, std::size_t bytes) {
  // The plugin is found without an application object. It reads only
  // uncompressed true colour (type 2); the others end as skipped.
  for (auto _ : s) {
    // A new reader for each iteration, so opening the file and parsing the header are part of the
    // time, as they are for the other decoders.
    QImageReader lector(QString::fromStdString(ruta), "tga");
    const QImage imagen = lector.read();
    if (imagen.isNull()) {
      // SkipWithError only marks the run as failed; the loop has to be left by hand.
      s.SkipWithError(("Qt: " + lector.errorString().toStdString()).c_str());
      break;
    }
    benchmark::DoNotOptimize(imagen.constBits());
  }
  Bytes(s, bytes);
}

#ifdef IMAGIRO_PEER_STB
void Stb(benchmark::State& s, const std::string& ruta, std::size_t bytes) {
  for (auto _ : s) {
    int w = 0, h = 0, n = 0;
    // The final 0 asks for the channels the file has, without conversion to another count.
    stbi_uc* p = stbi_load(ruta.c_str(), &w, &h, &n, 0);
    if (p == nullptr) {
      s.SkipWithError(stbi_failure_reason());
      break;
    }
    benchmark::DoNotOptimize(p);
    // The buffer belongs to the caller and is released inside the loop, so memory does not grow
    // with the iterations; the release is timed too.
    stbi_image_free(p);
  }
  Bytes(s, bytes);
}
#endif

#ifdef IMAGIRO_PEER_MAGICK
void Magick(benchmark::State& s, const std::string& ruta, std::size_t bytes) {
  // The static makes the library start once per process, before the first read, whichever of the
  // Magick++ benchmarks runs first.
  static const bool iniciado = (Magick::InitializeMagick(nullptr), true);
  (void)iniciado;
  for (auto _ : s) {
    Magick::Image imagen;
    imagen.read(ruta);
    benchmark::DoNotOptimize(imagen.getConstPixels(0, 0, 1, 1));
  }
  Bytes(s, bytes);
}
#endif

// The path is an argument, so the file is written before Nuestro enters its loop. The byte count
// is that of the decoded picture: 16,777,216 for type 1 and three times that for the 24-bit types.
void BM_CargarTGA_Tipo1_4096(benchmark::State& s) { Nuestro(s, ArchivoTipo1(), kPixeles); }
void BM_CargarTGA_Tipo10_24_4096(benchmark::State& s) { Nuestro(s, ArchivoTipo10(), 3 * kPixeles); }
void BM_CargarTGA_Tipo2_24_4096(benchmark::State& s) { Nuestro(s, ArchivoTipo2(), 3 * kPixeles); }
void BM_Qt_TGA_Tipo2_24_4096(benchmark::State& s) { Qt(s, ArchivoTipo2(), 3 * kPixeles); }
void BM_Qt_TGA_Tipo1_4096(benchmark::State& s) { Qt(s, ArchivoTipo1(), kPixeles); }
void BM_Qt_TGA_Tipo10_24_4096(benchmark::State& s) { Qt(s, ArchivoTipo10(), 3 * kPixeles); }
BENCHMARK(BM_CargarTGA_Tipo1_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CargarTGA_Tipo10_24_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CargarTGA_Tipo2_24_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_TGA_Tipo2_24_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_TGA_Tipo1_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Qt_TGA_Tipo10_24_4096)->Unit(benchmark::kMillisecond);
// Evaluated during static initialisation for its calls alone. The strings repeat the names that
// BENCHMARK registers, which are the function names, so a renamed function needs its string
// changed here.
const bool kRazonQt = (Razon("TGA type 1 4096 / Qt", "BM_CargarTGA_Tipo1_4096", "BM_Qt_TGA_Tipo1_4096", 1.0),
                       Razon("TGA type 10 24-bit 4096 / Qt", "BM_CargarTGA_Tipo10_24_4096",
                             "BM_Qt_TGA_Tipo10_24_4096", 1.0),
                       Razon("TGA type 2 24-bit 4096 / Qt", "BM_CargarTGA_Tipo2_24_4096",
                             "BM_Qt_TGA_Tipo2_24_4096", 1.0),
                       true);

#ifdef IMAGIRO_PEER_STB
// These share the files of the benchmarks above: whichever asks first writes the file, and the
// others get the stored path.
void BM_Stb_TGA_Tipo1_4096(benchmark::State& s) { Stb(s, ArchivoTipo1(), kPixeles); }
void BM_Stb_TGA_Tipo10_24_4096(benchmark::State& s) { Stb(s, ArchivoTipo10(), 3 * kPixeles); }
BENCHMARK(BM_Stb_TGA_Tipo1_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stb_TGA_Tipo10_24_4096)->Unit(benchmark::kMillisecond);
void BM_Stb_TGA_Tipo2_24_4096(benchmark::State& s) { Stb(s, ArchivoTipo2(), 3 * kPixeles); }
BENCHMARK(BM_Stb_TGA_Tipo2_24_4096)->Unit(benchmark::kMillisecond);
const bool kRazonStb = (Razon("TGA type 1 4096 / stb_image", "BM_CargarTGA_Tipo1_4096", "BM_Stb_TGA_Tipo1_4096", 1.0),
                        Razon("TGA type 10 24-bit 4096 / stb_image", "BM_CargarTGA_Tipo10_24_4096",
                              "BM_Stb_TGA_Tipo10_24_4096", 1.0),
                        Razon("TGA type 2 24-bit 4096 / stb_image", "BM_CargarTGA_Tipo2_24_4096",
                              "BM_Stb_TGA_Tipo2_24_4096", 1.0),
                        true);
#endif

#ifdef IMAGIRO_PEER_MAGICK
void BM_Magick_TGA_Tipo1_4096(benchmark::State& s) { Magick(s, ArchivoTipo1(), kPixeles); }
void BM_Magick_TGA_Tipo10_24_4096(benchmark::State& s) { Magick(s, ArchivoTipo10(), 3 * kPixeles); }
BENCHMARK(BM_Magick_TGA_Tipo1_4096)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Magick_TGA_Tipo10_24_4096)->Unit(benchmark::kMillisecond);
void BM_Magick_TGA_Tipo2_24_4096(benchmark::State& s) { Magick(s, ArchivoTipo2(), 3 * kPixeles); }
BENCHMARK(BM_Magick_TGA_Tipo2_24_4096)->Unit(benchmark::kMillisecond);
// The same three pairs as for the other peers, compiled only when Magick++ is there, so that no
// name refers to a benchmark that was not built.
const bool kRazonMagick =
    (Razon("TGA type 1 4096 / Magick++", "BM_CargarTGA_Tipo1_4096", "BM_Magick_TGA_Tipo1_4096", 1.0),
     Razon("TGA type 10 24-bit 4096 / Magick++", "BM_CargarTGA_Tipo10_24_4096",
           "BM_Magick_TGA_Tipo10_24_4096", 1.0),
     Razon("TGA type 2 24-bit 4096 / Magick++", "BM_CargarTGA_Tipo2_24_4096",
           "BM_Magick_TGA_Tipo2_24_4096", 1.0),
     true);
#endif

}  // namespace
}  // namespace imagiro::bench
