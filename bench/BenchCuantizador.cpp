// Reducing true-colour pictures to 256 colours without dithering: ours beside
// ImageMagick's quantizeColors(256) with quantizeDither(false) on the same
// pixels. After the run, a table gives the PSNR of each result against its
// source and the mean time of one reduction.
#include <QImage>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <random>

#include "Comun.hpp"
#include "color/Cuantizador.hpp"

#ifdef IMAGIRO_PEER_MAGICK
#include <Magick++.h>
#endif

namespace imagiro::bench {
namespace {

using Reloj = std::chrono::steady_clock;

std::uint32_t Rgb(double r, double g, double b) {
  auto c = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return ImagenColor::Rgb(c(r), c(g), c(b));
}

// A photograph of the test suites, scaled smoothly by `factor`.
std::optional<ImagenColor> Foto(const char* ruta, int factor) {
  QImage q(QString::fromStdString(std::string(IMAGIRO_TESTDATA) + "/" + ruta));
  // An unreadable photograph gives an empty result, which the benchmarks turn into a skip.
  if (q.isNull()) return std::nullopt;
  // Converting to 32 bits per pixel first is what lets the loop below read each scan line as an
  // array of 0xAARRGGBB words.
  q = q.convertToFormat(QImage::Format_RGB32)
          .scaled(q.width() * factor, q.height() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  ImagenColor im(q.width(), q.height());
  for (std::int32_t y = 0; y < im.Alto(); ++y) {
    const auto* fila = reinterpret_cast<const std::uint32_t*>(q.constScanLine(y));
    std::copy(fila, fila + im.Ancho(), im.Fila(y));
  }
  return im;
}

// Red grows with x, green with y, and blue falls along the diagonal. The divisors just reach the
// ends: 1023 / 4.01 rounds to 255, so the corners are (0, 0, 255) and (255, 255, 0).
ImagenColor Degradado() {
  ImagenColor im(1024, 1024);
  for (std::int32_t y = 0; y < 1024; ++y) {
    for (std::int32_t x = 0; x < 1024; ++x) {
      im.PonerPixel(x, y, Rgb(x / 4.01, y / 4.01, 255 - (x + y) / 8.02));
    }
  }
  return im;
}

ImagenColor Plasma() {
  ImagenColor im(1024, 1024);
  constexpr double kPi = 3.14159265358979;
  for (std::int32_t y = 0; y < 1024; ++y) {
    for (std::int32_t x = 0; x < 1024; ++x) {
      // The sum of four sines lies in -4..4. Red and green repeat every 4 units of v and blue
      // every 6, so the three channels drift apart and give many distinct colours.
      const double v = std::sin(x / 40.0) + std::sin(y / 23.0) + std::sin((x + y) / 57.0) +
                       std::sin(std::hypot(x - 512.0, y - 400.0) / 31.0);
      im.PonerPixel(x, y, Rgb(128 + 127 * std::sin(kPi * v / 2), 128 + 127 * std::sin(kPi * v / 2 + 2.1),
                              128 + 127 * std::sin(kPi * v / 3 + 4.2)));
    }
  }
  return im;
}

// Value noise in octaves, one field per channel, with a ridge of regions.
ImagenColor Ruido() {
  constexpr int kLado = 1024;
  std::mt19937 azar(11);
  std::uniform_real_distribution<double> u(0, 1);
  // Three grids of 65 × 65 random nodes in 0..1, one per channel, laid end to end.
  std::vector<double> red(3 * 65 * 65);
  for (double& v : red) v = u(azar);
  auto ruido = [&](int canal, double x, double y) {
    double total = 0, amplitud = 0.5;
    // Each octave doubles the frequency and halves the weight. The weights 0.5, 0.25 and so on add
    // up to 0.96875, so the result stays below 1. The coordinates are copies, so doubling them
    // doesn't reach the caller.
    for (int octava = 0; octava < 5; ++octava, x *= 2, y *= 2, amplitud /= 2) {
      const int ix = static_cast<int>(x), iy = static_cast<int>(y);
      double fx = x - ix, fy = y - iy;
      // Smoothstep: the slope is zero at the nodes, which hides the grid lines. A fraction of 0.25
      // becomes 0.15625.
      fx = fx * fx * (3 - 2 * fx);
      fy = fy * fy * (3 - 2 * fy);
      // The mask wraps the grid every 64 nodes. It is needed in the fifth octave, where x / 128
      // has grown sixteenfold: column 1023 lands in cell 127, whose right-hand node 128 wraps to
      // 0.
      auto nodo = [&](int a, int b) { return red[(canal * 65 + (b & 63)) * 65 + (a & 63)]; };
      const double arriba = nodo(ix, iy) + (nodo(ix + 1, iy) - nodo(ix, iy)) * fx;
      const double abajo = nodo(ix, iy + 1) + (nodo(ix + 1, iy + 1) - nodo(ix, iy + 1)) * fx;
      total += amplitud * (arriba + (abajo - arriba) * fy);
    }
    return total;
  };
  ImagenColor im(kLado, kLado);
  std::normal_distribution<double> grano(0, 3);
  for (std::int32_t y = 0; y < kLado; ++y) {
    for (std::int32_t x = 0; x < kLado; ++x) {
      const double a = ruido(0, x / 128.0, y / 128.0), b = ruido(1, x / 128.0, y / 128.0),
                   c = ruido(2, x / 128.0, y / 128.0);
      // The second field picks one of two colour mixes, which leaves sharp borders between regions
      // where it crosses 0.5.
      const bool agua = b > 0.5;
      im.PonerPixel(x, y, agua ? Rgb(40 * a + grano(azar), 90 * c + 40, 200 * b + grano(azar))
                               : Rgb(255 * a + grano(azar), 180 * b + 40 * c, 90 * c + grano(azar)));
    }
  }
  return im;
}

// The name serves as the key of the picture cache, the key of the results table and the tail of
// the benchmark names, so it must be unique. The function returns an empty optional when the
// picture can't be had.
struct Cuadro {
  const char* nombre;
  std::function<std::optional<ImagenColor>()> hacer;
};

// Holding functions instead of pictures delays the work until a benchmark asks for one. The order
// here is the order of the printed rows.
const Cuadro kCuadros[] = {
    {"hopper_x8", [] { return Foto("pillow/hopper.bmp", 8); }},
    {"manzana_x3", [] { return Foto("gdk-pixbuf/test-images/reftests/mandatory-bitmasks.bmp.ref.png", 3); }},
    {"rotulos_x3", [] { return Foto("image-rs/images/bmp/images/V5_24_Bit.bmp", 3); }},
    {"bmpsuite_x16", [] { return Foto("bmpsuite/g/rgb24.bmp", 16); }},
    {"degradado", [] { return std::optional(Degradado()); }},
    {"plasma", [] { return std::optional(Plasma()); }},
    {"ruido", [] { return std::optional(Ruido()); }},
    {"hopper_x32", [] { return Foto("pillow/hopper.bmp", 32); }},
};

// Builds each picture once and keeps it for both quantizers; a failed load is remembered too and
// not tried again. Map nodes don't move, so a returned pointer stays valid when later pictures are
// added.
const ImagenColor* Imagen(const Cuadro& c) {
  static std::map<std::string, std::optional<ImagenColor>> hechas;
  auto it = hechas.find(c.nombre);
  if (it == hechas.end()) it = hechas.emplace(c.nombre, c.hacer()).first;
  return it->second ? &*it->second : nullptr;
}

std::size_t Pixeles(const ImagenColor& im) {
  return static_cast<std::size_t>(im.Ancho()) * static_cast<std::size_t>(im.Alto());
}

// Both results against the source: mean squared error over the three channels.
double Psnr(const ImagenColor& origen, const std::vector<std::uint8_t>& rgb) {
  double error = 0;
  // Advances by three in step with the pixel loop, so rgb must hold three bytes per pixel, row by
  // row without padding.
  std::size_t i = 0;
  for (std::int32_t y = 0; y < origen.Alto(); ++y) {
    for (std::int32_t x = 0; x < origen.Ancho(); ++x, i += 3) {
      const std::uint32_t p = origen.Pixel(x, y);
      for (int c = 0; c < 3; ++c) {
        // The shifts 16, 8 and 0 take red, green and blue, in the order of the bytes in rgb.
        const double d = static_cast<double>((p >> (16 - 8 * c)) & 0xff) - rgb[i + c];
        error += d * d;
      }
    }
  }
  const double mse = error / (3.0 * static_cast<double>(Pixeles(origen)));
  // Equal pictures would divide by zero, so they get a fixed 99. An error of 65.025 gives 65025 /
  // 65.025 = 1000, which is 30 dB.
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

struct Medida {
  double psnr = 0, ms = 0;
};
// A side stays empty when its benchmark did not run or was skipped, and prints as a dash.
struct Fila {
  std::string tamano;
  std::optional<Medida> nuestra, magick;
};
std::map<std::string, Fila>& Tabla() {
  static std::map<std::string, Fila> t;
  return t;
}

// The member pointer selects which side of the row to fill. The library may call a benchmark
// function several times while it settles the iteration count; each call overwrites the last, so
// the longest run's figures remain. Half a second over 10 iterations is stored as 50 ms.
void Anotar(benchmark::State& s, const Cuadro& c, const ImagenColor& im, std::optional<Medida> Fila::*quien,
            double segundos, const std::vector<std::uint8_t>& rgb) {
  Fila& f = Tabla()[c.nombre];
  f.tamano = std::to_string(im.Ancho()) + "x" + std::to_string(im.Alto());
  f.*quien = Medida{Psnr(im, rgb), 1000 * segundos / static_cast<double>(s.iterations())};
  s.counters["PSNR"] = (f.*quien)->psnr;
  Bytes(s, Pixeles(im) * 4);
}

void BM_Cuantizar(benchmark::State& s, const Cuadro* c) {
  const ImagenColor* im = Imagen(*c);
  if (im == nullptr) {
    s.SkipWithError("picture not available");
    return;
  }
  // Declared outside the loop so that the last result survives for the PSNR.
  Bitmap b;
  double segundos = 0;
  for (auto _ : s) {
    // Timed by hand as well, because the closing table needs its own mean time.
    const auto t = Reloj::now();
    b = Cuantizar(*im, [](const Bitmap&, std::int32_t filas) { benchmark::DoNotOptimize(filas); });
    segundos += std::chrono::duration<double>(Reloj::now() - t).count();
  }
  // The indices are expanded through the palette only after the loop, so this cost is in neither
  // time.
  std::vector<std::uint8_t> rgb;
  rgb.reserve(Pixeles(*im) * 3);
  for (std::int32_t y = 0; y < b.Alto(); ++y) {
    for (std::int32_t x = 0; x < b.Ancho(); ++x) {
      const ColorRGB& p = b.PaletaAdjunta()[b.Pixel(x, y)];
      rgb.insert(rgb.end(), {p.r, p.g, p.b});
    }
  }
  Anotar(s, *c, *im, &Fila::nuestra, segundos, rgb);
}

#ifdef IMAGIRO_PEER_MAGICK
void BM_Magick(benchmark::State& s, const Cuadro* c) {
  const ImagenColor* im = Imagen(*c);
  if (im == nullptr) {
    s.SkipWithError("picture not available");
    return;
  }
  static const bool iniciado = (Magick::InitializeMagick(nullptr), true);
  (void)iniciado;
  std::vector<std::uint8_t> rgb;
  rgb.reserve(Pixeles(*im) * 3);
  for (std::int32_t y = 0; y < im->Alto(); ++y) {
    for (std::int32_t x = 0; x < im->Ancho(); ++x) {
      const std::uint32_t p = im->Pixel(x, y);
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                             static_cast<std::uint8_t>(p)});
    }
  }
  const auto ancho = static_cast<std::size_t>(im->Ancho()), alto = static_cast<std::size_t>(im->Alto());
  double segundos = 0;
  std::vector<std::uint8_t> resultado(rgb.size());
  for (auto _ : s) {
    // quantize() changes the image in place, so every pass needs a fresh copy of the source.
    // Building it is kept out of both clocks.
    s.PauseTiming();
    Magick::Image imagen(ancho, alto, "RGB", Magick::CharPixel, rgb.data());
    s.ResumeTiming();
    const auto t = Reloj::now();
    imagen.quantizeColors(256);
    // This and the line above only set options; quantize() does the reduction, so both must come
    // before it.
    imagen.quantizeDither(false);
    imagen.quantize();
    segundos += std::chrono::duration<double>(Reloj::now() - t).count();
    s.PauseTiming();
    // Exports in the layout of the input, which is why the buffer has the size of rgb. Each pass
    // overwrites it and Psnr sees the last one.
    imagen.write(0, 0, ancho, alto, "RGB", Magick::CharPixel, resultado.data());
    s.ResumeTiming();
  }
  Anotar(s, *c, *im, &Fila::magick, segundos, resultado);
}
#endif

void Imprimir() {
  if (Tabla().empty()) return;
  std::printf("\n%-12s %-10s %10s %10s %10s %10s %7s\n", "picture", "size", "PSNR ours", "PSNR IM",
              "ms ours", "ms IM", "speed");
  double suma_nuestra = 0, suma_magick = 0;
  int ambas = 0, peor = 0, lenta = 0;
  // Walks the declared list, not the map, which would sort the rows by name.
  for (const Cuadro& c : kCuadros) {
    const auto it = Tabla().find(c.nombre);
    if (it == Tabla().end()) continue;
    const Fila& f = it->second;
    auto numero = [](const std::optional<Medida>& m, double Medida::*campo) {
      // Rounds to two decimals and then keeps six characters: 38.127 prints as "38.130".
      return m ? std::to_string(static_cast<double>(std::lround((*m).*campo * 100)) / 100.0).substr(0, 6) : std::string("-");
    };
    std::string razon = "-";
    // Only pictures measured on both sides enter the means and the counts, so a missing peer can't
    // tilt them.
    if (f.nuestra && f.magick) {
      ++ambas;
      suma_nuestra += f.nuestra->psnr;
      suma_magick += f.magick->psnr;
      peor += f.nuestra->psnr < f.magick->psnr;
      // Counts a picture when ours is less than twice as fast: 10 ms against 18 ms counts, since
      // 18 < 20.
      lenta += f.magick->ms < 2 * f.nuestra->ms;
      razon = std::to_string(f.magick->ms / f.nuestra->ms).substr(0, 5) + "x";
    }
    std::printf("%-12s %-10s %10s %10s %10s %10s %7s\n", c.nombre, f.tamano.c_str(),
                numero(f.nuestra, &Medida::psnr).c_str(), numero(f.magick, &Medida::psnr).c_str(),
                numero(f.nuestra, &Medida::ms).c_str(), numero(f.magick, &Medida::ms).c_str(), razon.c_str());
  }
  if (ambas > 0) {
    std::printf("mean PSNR: ours %.2f dB, ImageMagick %.2f dB; below ImageMagick: %d; under twice its speed: %d %s\n",
                suma_nuestra / ambas, suma_magick / ambas, peor, lenta,
                peor == 0 && lenta == 0 && suma_nuestra > suma_magick ? "ok" : "BELOW GOAL");
  }
}

// Registers during static initialisation, after kCuadros, which stands earlier in the same file.
// The benchmarks keep pointers to its elements, which is fine because the array lasts for the
// whole program.
const bool kRegistrados = [] {
  for (const Cuadro& c : kCuadros) {
    benchmark::RegisterBenchmark((std::string("BM_Cuantizar/") + c.nombre).c_str(), BM_Cuantizar, &c)
        ->Unit(benchmark::kMillisecond);
#ifdef IMAGIRO_PEER_MAGICK
    benchmark::RegisterBenchmark((std::string("BM_CuantizarMagick/") + c.nombre).c_str(), BM_Magick, &c)
        ->Unit(benchmark::kMillisecond);
#endif
  }
  AlFinal(Imprimir);
  return true;
}();

}  // namespace
}  // namespace imagiro::bench
