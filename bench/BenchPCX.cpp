// Decoding a 4096 × 4096 256-colour PCX picture and encoding it from QIM,
// beside ImageMagick's Magick++ reading and writing the same PCX file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "Comun.hpp"
#include "formats/FormatoPCX.hpp"
#include "formats/FormatoQIM.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"
#include "pipeline/SinPantalla.hpp"

#ifdef IMAGIRO_PEER_MAGICK
#include <Magick++.h>
#endif

namespace imagiro::bench {
namespace {

constexpr std::int32_t kLado = 4096;
constexpr std::size_t kPixeles = std::size_t{kLado} * kLado;

// A smooth plasma of overlapping waves with some pixel noise (fixed seed),
// on a 256-colour ramp: runs of a few pixels, as in a reduced photograph.
std::vector<std::uint8_t> ArchivoQIMPlasma() {
  Paleta paleta{};
  for (std::size_t i = 0; i < paleta.size(); ++i) {
    const double t = static_cast<double>(i) / 255.0;
    paleta[i] = {static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(6.283 * t)),
                 static_cast<std::uint8_t>(127.5 + 127.5 * std::sin(6.283 * t + 2.1)),
                 static_cast<std::uint8_t>(255.0 * t)};
  }
  std::vector<std::uint8_t> b(FormatoQIM::kInicioPixeles + kPixeles);
  const auto cabecera = FormatoQIM::CabeceraYPaleta(kLado, kLado, 8, paleta);
  std::memcpy(b.data(), cabecera.data(), cabecera.size());
  std::mt19937 azar(20240601);
  std::uniform_int_distribution<int> ruido(-1, 1);
  std::bernoulli_distribution con_ruido(0.3);
  std::uint8_t* p = b.data() + FormatoQIM::kInicioPixeles;
  for (std::int32_t y = 0; y < kLado; ++y) {
    for (std::int32_t x = 0; x < kLado; ++x) {
      const double v = std::sin(x / 173.0) + std::sin(y / 131.0) + std::sin((x + y) / 251.0) +
                       std::sin(std::hypot(x - 2048.0, y - 1500.0) / 97.0);
      int i = static_cast<int>((v + 4.0) * 32.0);
      if (con_ruido(azar)) i += ruido(azar);
      *p++ = static_cast<std::uint8_t>(std::clamp(i, 0, 255));
    }
  }
  return b;
}

struct Archivos {
  std::string qim, pcx;
};

// The QIM picture, and the PCX file that our encoder makes of it.
const Archivos& ArchivosPlasma() {
  static const Archivos a = [] {
    Archivos r;
    r.qim = ArchivoTemporal("plasma4096.qim", ArchivoQIMPlasma());
    r.pcx = ArchivoTemporal("plasma4096.pcx", {});
    EntornoSinPantalla entorno;
    FormatoQIM::CargarQIM(r.qim);
    FormatoQIM::QIMaPCX(r.pcx);
    FormatoQIM::Reiniciar();
    return r;
  }();
  return a;
}

void BM_CargarPCX_4096(benchmark::State& s) {
  const Archivos& a = ArchivosPlasma();
  EntornoSinPantalla entorno;
  for (auto _ : s) {
    FormatoPCX::CargarPCX(a.pcx);
    benchmark::DoNotOptimize(entorno.visor().Indexada());
  }
  Bytes(s, kPixeles);
}
BENCHMARK(BM_CargarPCX_4096)->Unit(benchmark::kMillisecond);

void BM_QIMaPCX_4096(benchmark::State& s) {
  const Archivos& a = ArchivosPlasma();
  EntornoSinPantalla entorno;
  FormatoQIM::CargarQIM(a.qim);
  const std::string destino = ArchivoTemporal("nuestro.pcx", {});
  for (auto _ : s) FormatoQIM::QIMaPCX(destino);
  FormatoQIM::Reiniciar();
  Bytes(s, kPixeles);
}
BENCHMARK(BM_QIMaPCX_4096)->Unit(benchmark::kMillisecond);

#ifdef IMAGIRO_PEER_MAGICK
// One thread, as our decoder and encoder use.
void PrepararMagick() {
  static const bool hecho = [] {
    Magick::InitializeMagick(nullptr);
    Magick::ResourceLimits::thread(1);
    return true;
  }();
  (void)hecho;
}

void BM_MagickLeerPCX_4096(benchmark::State& s) {
  const Archivos& a = ArchivosPlasma();
  PrepararMagick();
  for (auto _ : s) {
    Magick::Image imagen;
    imagen.read(a.pcx);
    benchmark::DoNotOptimize(imagen.columns());
  }
  Bytes(s, kPixeles);
}
BENCHMARK(BM_MagickLeerPCX_4096)->Unit(benchmark::kMillisecond);

void BM_MagickEscribirPCX_4096(benchmark::State& s) {
  const Archivos& a = ArchivosPlasma();
  PrepararMagick();
  // Read once: a picture of 256 palette colours, written as 8-bit PCX.
  Magick::Image imagen;
  imagen.read(a.pcx);
  const std::string destino = ArchivoTemporal("magick.pcx", {});
  for (auto _ : s) imagen.write(destino);
  Bytes(s, kPixeles);
}
BENCHMARK(BM_MagickEscribirPCX_4096)->Unit(benchmark::kMillisecond);
#endif

const bool kRazones = [] {
  Razon("PCX decode 4096x4096 / Magick++", "BM_CargarPCX_4096", "BM_MagickLeerPCX_4096", 2.0);
  Razon("QIM to PCX 4096x4096 / Magick++", "BM_QIMaPCX_4096", "BM_MagickEscribirPCX_4096", 2.0);
  return true;
}();

}  // namespace
}  // namespace imagiro::bench
