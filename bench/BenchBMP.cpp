// Loading 4096 × 4096 BMP files of 8 and 24 bits (a smooth picture with
// noise, fixed seed) against stb_image, Qt's BMP reader and Magick++, and
// the 8-bit file against a memcpy of its pixel bytes. Speeds count the
// file's pixel bytes.
//
// This file holds stb_image's implementation for every benchmark.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <QImage>
#include <QString>

#include "Comun.hpp"
#include "formats/FormatoBMP.hpp"
#include "pipeline/Bytes.hpp"
#include "pipeline/SinPantalla.hpp"

#ifdef IMAGIRO_PEER_STB
#include <stb_image.h>
#endif
#ifdef IMAGIRO_PEER_MAGICK
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#include <Magick++.h>
#pragma GCC diagnostic pop
#endif

namespace imagiro::bench {
namespace {

constexpr std::int32_t kLado = 4096;

struct ArchivoBMP {
  std::string ruta;
  std::size_t bytes_pixeles;
};

// A smooth field of 0..255 with a little noise, different for each channel.
std::uint8_t Valor(std::int32_t x, std::int32_t y, int canal, std::uint32_t& semilla) {
  // The seed is passed by reference and moves on one step per call, wrapping modulo 2^32, so the
  // picture depends on the order of the calls. Only its top four bits become noise.
  semilla = semilla * 1664525u + 1013904223u;
  // The noise term runs from -8 to 7 and the waves reach at most 110 either way, so v stays
  // between 10 and 245 and the clamp only guards the cast. Channel 2, for example, has wave
  // divisors 260 and 190.
  const double v = 128 + 70 * std::sin(x / (180.0 + 40 * canal)) * std::cos(y / (250.0 - 30 * canal)) +
                   40 * std::sin((x + y) / 97.0) + static_cast<double>(semilla >> 28) - 8;
  return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
}

ArchivoBMP Generar(int bits) {
  // A row takes 4096 or 12288 bytes. Both are multiples of 4, so no padding bytes enter the pixel
  // count.
  const std::size_t paso = BytesPorFila(kLado, bits, 4);
  const std::size_t tabla = bits == 8 ? 1024 : 0;
  // The 14-byte file header and the 40-byte info header make 54. The pixels start at 1078 with the
  // 256-entry palette and at 54 without it.
  const std::size_t inicio = 54 + tabla;
  // The vector starts zeroed, and the fields not written below rely on that: compression 0 means
  // plain rows, and colours used 0 means the full palette.
  std::vector<std::uint8_t> b(inicio + paso * kLado);
  b[0] = 'B';
  b[1] = 'M';
  PonerU32(&b[2], static_cast<std::uint32_t>(b.size()));
  PonerU32(&b[10], static_cast<std::uint32_t>(inicio));
  PonerU32(&b[14], 40);
  PonerI32(&b[18], kLado);
  // A positive height means rows stored bottom-up, so r = 0 below is the bottom line of the
  // picture.
  PonerI32(&b[22], kLado);
  PonerU16(&b[26], 1);
  PonerU16(&b[28], static_cast<std::uint16_t>(bits));
  PonerU32(&b[34], static_cast<std::uint32_t>(paso * kLado));
  // Entries are stored blue, green, red, zero: entry 200 becomes blue 100, green 150, red 200.
  for (std::size_t i = 0; i < tabla / 4; ++i) {  // a warm ramp
    b[54 + 4 * i] = static_cast<std::uint8_t>(i / 2);
    b[55 + 4 * i] = static_cast<std::uint8_t>(i * 3 / 4);
    b[56 + 4 * i] = static_cast<std::uint8_t>(i);
  }
  std::uint32_t semilla = 20240601;
  for (std::int32_t r = 0; r < kLado; ++r) {
    std::uint8_t* fila = &b[inicio + static_cast<std::size_t>(r) * paso];
    for (std::int32_t x = 0; x < kLado; ++x) {
      if (bits == 8) {
        fila[x] = Valor(x, r, 0, semilla);
      } else {
        for (int c = 0; c < 3; ++c) fila[3 * x + c] = Valor(x, r, c, semilla);
      }
    }
  }
  return {ArchivoTemporal("bench" + std::to_string(bits) + ".bmp", b), paso * kLado};
}

// The first call builds both files, whichever depth it asks for. The benchmarks call this before
// their loops, so that work is never timed.
const ArchivoBMP& Archivo(int bits) {
  static const ArchivoBMP ocho = Generar(8);
  static const ArchivoBMP veinticuatro = Generar(24);
  return bits == 8 ? ocho : veinticuatro;
}

void BM_CargarBMP(benchmark::State& s, int bits) {
  const ArchivoBMP& a = Archivo(bits);
  EntornoSinPantalla entorno;
  for (auto _ : s) {
    FormatoBMP::CargarBMP(a.ruta);
    benchmark::DoNotOptimize(entorno.visor().Imagen());
  }
  Bytes(s, a.bytes_pixeles);
}
// The capture name forms "BM_CargarBMP/8bits", the string that kRazones looks for. Rename both
// together.
BENCHMARK_CAPTURE(BM_CargarBMP, 8bits, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CargarBMP, 24bits, 24)->Unit(benchmark::kMillisecond);

void BM_QImageBMP(benchmark::State& s, int bits) {
  const ArchivoBMP& a = Archivo(bits);
  const QString ruta = QString::fromStdString(a.ruta);
  for (auto _ : s) {
    // The constructor reads and decodes the whole file, and the image is destroyed at the end of
    // each pass, so freeing it is timed too.
    QImage q(ruta, "BMP");
    if (q.isNull()) s.SkipWithError("QImage could not read the file");
    benchmark::DoNotOptimize(q.constBits());
  }
  Bytes(s, a.bytes_pixeles);
}
BENCHMARK_CAPTURE(BM_QImageBMP, 8bits, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QImageBMP, 24bits, 24)->Unit(benchmark::kMillisecond);

#ifdef IMAGIRO_PEER_STB
void BM_StbBMP(benchmark::State& s, int bits) {
  const ArchivoBMP& a = Archivo(bits);
  for (auto _ : s) {
    int w = 0, h = 0, n = 0;
    // The final 0 asks for the channels stb_image finds natural. It expands a palette to RGB, so
    // for the 8-bit file it writes three bytes per pixel while the speed still counts one.
    stbi_uc* p = stbi_load(a.ruta.c_str(), &w, &h, &n, 0);
    if (p == nullptr) s.SkipWithError("stb_image could not read the file");
    benchmark::DoNotOptimize(p);
    stbi_image_free(p);
  }
  Bytes(s, a.bytes_pixeles);
}
BENCHMARK_CAPTURE(BM_StbBMP, 8bits, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StbBMP, 24bits, 24)->Unit(benchmark::kMillisecond);
#endif

#ifdef IMAGIRO_PEER_MAGICK
void BM_MagickBMP(benchmark::State& s, int bits) {
  const ArchivoBMP& a = Archivo(bits);
  // The comma expression lets a static initialiser run the library's setup once, before the first
  // Image is created.
  static const bool iniciado = (Magick::InitializeMagick(nullptr), true);
  benchmark::DoNotOptimize(iniciado);
  for (auto _ : s) {
    Magick::Image imagen;
    imagen.read(a.ruta);
    benchmark::DoNotOptimize(imagen.getConstPixels(0, 0, 1, 1));
  }
  Bytes(s, a.bytes_pixeles);
}
BENCHMARK_CAPTURE(BM_MagickBMP, 8bits, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MagickBMP, 24bits, 24)->Unit(benchmark::kMillisecond);
#endif

void BM_MemcpyBMP8(benchmark::State& s) {
  const std::size_t n = Archivo(8).bytes_pixeles;
  // Filling both buffers here touches their memory before the timing starts.
  std::vector<std::uint8_t> origen(n, 1), destino(n);
  for (auto _ : s) {
    std::memcpy(destino.data(), origen.data(), n);
    benchmark::DoNotOptimize(destino.data());
    // Makes the compiler assume the copied bytes are read, so it can't drop the memcpy.
    benchmark::ClobberMemory();
  }
  Bytes(s, n);
}
BENCHMARK(BM_MemcpyBMP8)->Unit(benchmark::kMillisecond);

// The lambda runs during static initialisation and ties benchmarks together by name. The stb_image
// and Magick++ names are passed even in builds that leave those benchmarks out.
const bool kRazones = [] {
  Razon("BMP 8-bit load / memcpy", "BM_CargarBMP/8bits", "BM_MemcpyBMP8", 0.4);
  for (const char* bits : {"8bits", "24bits"}) {
    const std::string nuestro = std::string("BM_CargarBMP/") + bits;
    Razon(std::string("BMP ") + bits + " / QImage", nuestro, std::string("BM_QImageBMP/") + bits, 1.0);
    Razon(std::string("BMP ") + bits + " / stb_image", nuestro, std::string("BM_StbBMP/") + bits, 1.0);
    Razon(std::string("BMP ") + bits + " / Magick++", nuestro, std::string("BM_MagickBMP/") + bits, 1.0);
  }
  return true;
}();

}  // namespace
}  // namespace imagiro::bench
