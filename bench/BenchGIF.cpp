// Decoding 4096 × 4096 GIF files, a 256-colour picture and a 2-colour one,
// beside giflib, stb_image and Qt's GIF reader, in megabytes of pixels per
// second.
#include <QImage>
#include <cmath>
#include <random>

#include "Comun.hpp"
#include "formats/FormatoGIF.hpp"
#include "formats/GIFPrueba.hpp"
#include "pipeline/SinPantalla.hpp"

#ifdef IMAGIRO_PEER_GIFLIB
#include <gif_lib.h>
#endif
#ifdef IMAGIRO_PEER_STB
#include <stb_image.h>
#endif

namespace imagiro::bench {
namespace {

constexpr int kLado = 4096;
constexpr std::size_t kPixeles = std::size_t{kLado} * kLado;

// A picture-like field: smooth shapes at a few scales, soft edges and a
// little grain, as a photograph quantised to `colores` levels shows.
std::vector<std::uint8_t> Imagen(unsigned colores) {
  // A fixed seed gives the same grain on every run of a build.
  std::mt19937 azar(4096);
  std::uniform_real_distribution<double> grano(-1.0, 1.0);
  std::vector<std::uint8_t> px(kPixeles);
  for (int y = 0; y < kLado; ++y) {
    for (int x = 0; x < kLado; ++x) {
      const double u = x / 4096.0, v = y / 4096.0;
      // The four wave amplitudes add up to 0.5, so f stays within 0..1 until the disc and the
      // grain are added.
      double f = 0.5 + 0.22 * std::sin(6.1 * u + 2.3 * std::cos(4.7 * v)) + 0.15 * std::cos(9.3 * v - 3.1 * u) +
                 0.08 * std::sin(37.0 * u * v + 11.0 * u) + 0.05 * std::sin(83.0 * (u + v));
      const double dx = u - 0.62, dy = v - 0.41;
      // The disc's radius is the square root of 0.03, about 0.173 of the side or 709 pixels.
      if (dx * dx + dy * dy < 0.03) f += 0.18;  // an object over the background
      if (colores == 2) {
        // With two colours only pixels near the threshold can flip, so the grain is stronger. With
        // 256 colours, 0.006 already moves a pixel by about 1.5 levels.
        f += 0.04 * grano(azar);
      } else {
        f += 0.006 * grano(azar);
      }
      // The upper limit keeps the index below the number of colours: 0.9999 × 256 truncates to
      // 255, and 0.9999 × 2 to 1.
      const double c = std::clamp(f, 0.0, 0.9999) * colores;
      px[static_cast<std::size_t>(y) * kLado + static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(c);
    }
  }
  return px;
}

// Writes each file on its first request and then returns the cached path; an empty string marks a
// file not yet made. Any count other than 2 shares the second slot, so only one other count can be
// used.
const std::string& Archivo(unsigned colores) {
  static std::string rutas[2];
  std::string& ruta = rutas[colores == 2 ? 0 : 1];
  if (ruta.empty()) {
    // GIF sets 2 as the smallest LZW code size, even for a two-colour picture. The encoder and the
    // byte stored before the data must use the same value.
    const unsigned minimo = colores == 2 ? 2 : 8;
    std::vector<std::uint8_t> b = prueba::gif::Cabecera(kLado, kLado, prueba::gif::Colores(static_cast<int>(colores)));
    prueba::gif::Anadir(b, prueba::gif::Descriptor({kLado, kLado, 0, 0, false, {}}));
    prueba::gif::Anadir(b, prueba::gif::Datos(static_cast<std::uint8_t>(minimo),
                                              prueba::gif::CodificarLZW(Imagen(colores), minimo)));
    // The GIF trailer byte, which ends the file.
    b.push_back(0x3B);
    ruta = ArchivoTemporal("bench" + std::to_string(colores) + ".gif", b);
  }
  return ruta;
}

void BM_CargarGIF(benchmark::State& s) {
  // Fetched before the loop, so creating the file isn't timed.
  const std::string& ruta = Archivo(static_cast<unsigned>(s.range(0)));
  EntornoSinPantalla entorno;
  for (auto _ : s) {
    FormatoGIF::CargarGIF(ruta);
    benchmark::DoNotOptimize(entorno.visor().Indexada());
  }
  Bytes(s, kPixeles);
}
// Each argument is appended to the name, as in "BM_CargarGIF/256", and kRazones depends on that
// form.
BENCHMARK(BM_CargarGIF)->Arg(256)->Arg(2)->Unit(benchmark::kMillisecond);

#ifdef IMAGIRO_PEER_GIFLIB
void BM_Giflib(benchmark::State& s) {
  const std::string& ruta = Archivo(static_cast<unsigned>(s.range(0)));
  for (auto _ : s) {
    int error = 0;
    GifFileType* f = DGifOpenFileName(ruta.c_str(), &error);
    if (f == nullptr || DGifSlurp(f) != GIF_OK) s.SkipWithError("giflib");
    benchmark::DoNotOptimize(f->SavedImages[0].RasterBits);
    // Closing frees the decoded rasters, so each pass pays for its own allocation and release.
    DGifCloseFile(f, &error);
  }
  Bytes(s, kPixeles);
}
BENCHMARK(BM_Giflib)->Arg(256)->Arg(2)->Unit(benchmark::kMillisecond);
#endif

#ifdef IMAGIRO_PEER_STB
void BM_Stb(benchmark::State& s) {
  const std::string& ruta = Archivo(static_cast<unsigned>(s.range(0)));
  for (auto _ : s) {
    int w = 0, h = 0, n = 0;
    // stb_image delivers GIF pictures as RGBA, four bytes per pixel, while the speed counts one
    // per pixel for every reader.
    stbi_uc* p = stbi_load(ruta.c_str(), &w, &h, &n, 0);
    if (p == nullptr) s.SkipWithError("stb_image");
    benchmark::DoNotOptimize(p);
    stbi_image_free(p);
  }
  Bytes(s, kPixeles);
}
BENCHMARK(BM_Stb)->Arg(256)->Arg(2)->Unit(benchmark::kMillisecond);
#endif

void BM_QImage(benchmark::State& s) {
  const QString ruta = QString::fromStdString(Archivo(static_cast<unsigned>(s.range(0))));
  for (auto _ : s) {
    QImage imagen(ruta, "GIF");
    if (imagen.isNull()) s.SkipWithError("QImage");
    benchmark::DoNotOptimize(imagen.constBits());
  }
  Bytes(s, kPixeles);
}
BENCHMARK(BM_QImage)->Arg(256)->Arg(2)->Unit(benchmark::kMillisecond);

// Pairs our runs with each peer's by name; giflib carries the higher goal, 1.5 against 1.0.
const bool kRazones = [] {
  for (const char* c : {"256", "2"}) {
    const std::string nuestro = std::string("BM_CargarGIF/") + c;
    Razon(std::string("GIF ") + c + " colours / giflib", nuestro, std::string("BM_Giflib/") + c, 1.5);
    Razon(std::string("GIF ") + c + " colours / stb_image", nuestro, std::string("BM_Stb/") + c, 1.0);
    Razon(std::string("GIF ") + c + " colours / QImage", nuestro, std::string("BM_QImage/") + c, 1.0);
  }
  return true;
}();

}  // namespace
}  // namespace imagiro::bench
