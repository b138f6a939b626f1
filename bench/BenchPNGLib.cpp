// The two PNG libraries Debian offers, on the benchmark's PNG files, each
// handing over the rows as stored, as the PNG codec takes 8-bit pictures.
// After the run, a table of megapixels per second.
#include <png.h>
#include <spng.h>

#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "Comun.hpp"
#include "Entradas.hpp"
#include "Escritores.hpp"

namespace imagiro::bench {
namespace {

using Reloj = std::chrono::steady_clock;

void ConSpng(const Octetos& png) {
  spng_ctx* c = spng_ctx_new(0);
  spng_set_png_buffer(c, png.data(), png.size());
  // Asks for the file's own pixel format, so palette indices aren't expanded to colours.
  const int formato = SPNG_FMT_PNG;
  std::size_t tamano = 0;
  spng_ihdr ihdr{};
  spng_get_ihdr(c, &ihdr);
  spng_decoded_image_size(c, formato, &tamano);
  // The decoded size covers the whole picture, so dividing by the height gives the bytes of one
  // row.
  std::vector<std::uint8_t> fila(tamano / ihdr.height);
  // In progressive mode with no buffer this call only prepares the decoder; the loop then pulls
  // the rows.
  int r = spng_decode_image(c, nullptr, 0, formato, SPNG_DECODE_PROGRESSIVE);
  for (std::uint32_t y = 0; r == 0 && y < ihdr.height; ++y) {
    r = spng_decode_row(c, fila.data(), fila.size());
    benchmark::DoNotOptimize(fila.data());
  }
  spng_ctx_free(c);
  // The last row reports SPNG_EOI, so that code means success. The context is already freed when
  // this throws.
  if (r != 0 && r != SPNG_EOI) throw std::runtime_error(spng_strerror(r));
}

// A read position over a buffer it doesn't own, which must outlive the decoding.
struct Lectura {
  const Octetos* png;
  std::size_t pos = 0;
};

void ConLibpng(const Octetos& png) {
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  // Starts after the 8 signature bytes, matching png_set_sig_bytes below; the two must agree.
  Lectura lectura{&png, 8};
  // Declared before setjmp so that a jump back from a libpng error doesn't skip its construction
  // or destruction.
  std::vector<std::uint8_t> fila;
  // libpng errors jump back here with a nonzero value, and are turned into an exception once its
  // structures are freed.
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_read_struct(&p, &info, nullptr);
    throw std::runtime_error("libpng");
  }
  png_set_sig_bytes(p, 8);
  png_set_read_fn(p, &lectura, [](png_structp q, png_bytep destino, png_size_t n) {
    auto* l = static_cast<Lectura*>(png_get_io_ptr(q));
    // png_error doesn't return, so the copy below runs only when all n bytes are there.
    if (l->pos + n > l->png->size()) png_error(q, "EOF");
    std::copy_n(l->png->data() + l->pos, n, destino);
    l->pos += n;
  });
  png_read_info(p, info);
  // No conversion is requested, so rows stay as stored; this call settles the row size read next.
  png_read_update_info(p, info);
  fila.resize(png_get_rowbytes(p, info));
  const png_uint_32 alto = png_get_image_height(p, info);
  for (png_uint_32 y = 0; y < alto; ++y) {
    png_read_row(p, fila.data(), nullptr);
    benchmark::DoNotOptimize(fila.data());
  }
  png_read_end(p, nullptr);
  png_destroy_read_struct(&p, &info, nullptr);
}

constexpr std::int32_t kLadosPNG[] = {2048, 4096};

std::map<std::string, double>& Resultados() {
  static std::map<std::string, double> r;
  return r;
}

// Both libraries decode the same cached bytes, encoded on first use outside the loop. As an
// example of the result, 10 passes over 2048 × 2048 in 0.5 s give about 83.9 megapixels per
// second.
void Medir(benchmark::State& s, bool paleta, std::int32_t lado, bool spng) {
  static std::map<std::pair<bool, std::int32_t>, Octetos> ficheros;
  Octetos& png = ficheros[{paleta, lado}];
  if (png.empty()) png = (paleta ? EscribirPNG8 : EscribirPNG24)(EntradaDe(lado));
  double segundos = 0;
  for (auto _ : s) {
    const auto t = Reloj::now();
    spng ? ConSpng(png) : ConLibpng(png);
    segundos += std::chrono::duration<double>(Reloj::now() - t).count();
  }
  const double mps = static_cast<double>(lado) * lado * static_cast<double>(s.iterations()) / segundos / 1e6;
  Resultados()[std::string(paleta ? "palette" : "RGB") + " " + std::to_string(lado) + "² " +
               (spng ? "libspng" : "libpng")] = mps;
}

void Imprimir() {
  if (Resultados().empty()) return;
  std::printf("\nPNG libraries, megapixels per second:\n");
  // Rows come out in key order, so "RGB" precedes "palette", as capitals sort first.
  for (const auto& [nombre, mps] : Resultados()) std::printf("  %-28s %8.1f\n", nombre.c_str(), mps);
}

const bool kRegistrados = [] {
  for (bool paleta : {false, true}) {
    for (std::int32_t lado : kLadosPNG) {
      for (bool spng : {true, false}) {
        const std::string nombre = std::string("PNGlib/") + (paleta ? "palette/" : "RGB/") + std::to_string(lado) +
                                   (spng ? "/libspng" : "/libpng");
        // Captures by value because the loop variables are gone when the benchmark runs.
        benchmark::RegisterBenchmark(nombre.c_str(), [=](benchmark::State& s) { Medir(s, paleta, lado, spng); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(0.3);
      }
    }
  }
  AlFinal(Imprimir);
  return true;
}();

}  // namespace
}  // namespace imagiro::bench
