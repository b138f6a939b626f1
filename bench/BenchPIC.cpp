// PIC load and QIM to PIC of a 512 × 512 image against a memcpy of its
// 256 KiB of pixels. The files are small, so each is run many times.
#include <cstring>

#include "Comun.hpp"
#include "formats/FormatoPIC.hpp"
#include "formats/FormatoQIM.hpp"
#include "pipeline/Pantalla.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro::bench {
namespace {

constexpr std::size_t kPixeles = 512 * 512;

std::uint8_t Pixel(std::size_t i) { return static_cast<std::uint8_t>((i * 2654435761u) >> 24); }

const std::string& ArchivoPIC() {
  static const std::string ruta = [] {
    std::vector<std::uint8_t> b(512 + kPixeles);
    std::memcpy(&b[9], "PIC", 3);
    for (std::size_t i = 0; i < kPixeles; ++i) b[512 + i] = Pixel(i);
    return ArchivoTemporal("bench512.pic", b);
  }();
  return ruta;
}

const std::string& ArchivoQIM() {
  static const std::string ruta = [] {
    Paleta p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = {Pixel(i), Pixel(i + 1), Pixel(i + 2)};
    const auto cabecera = FormatoQIM::CabeceraYPaleta(512, 512, 8, p);
    std::vector<std::uint8_t> b(cabecera.begin(), cabecera.end());
    for (std::size_t i = 0; i < kPixeles; ++i) b.push_back(Pixel(i));
    return ArchivoTemporal("bench512.qim", b);
  }();
  return ruta;
}

void BM_CargarPIC_512(benchmark::State& s) {
  const std::string& ruta = ArchivoPIC();
  EntornoSinPantalla entorno;
  for (auto _ : s) {
    FormatoPIC::CargarPIC(ruta);
    benchmark::DoNotOptimize(entorno.visor().Indexada());
  }
  Bytes(s, kPixeles);
}
BENCHMARK(BM_CargarPIC_512)->Unit(benchmark::kMicrosecond);

void BM_QIMaPIC_512(benchmark::State& s) {
  EntornoSinPantalla entorno;
  std::vector<std::uint8_t> plantilla(512);
  std::memcpy(&plantilla[9], "PIC", 3);
  FormatoQIM::estado().plantilla_pic = ArchivoTemporal("plantilla.era", plantilla);
  FormatoQIM::CargarQIM(ArchivoQIM());
  const std::string destino = ArchivoTemporal("salida.pic", {});
  for (auto _ : s) FormatoQIM::QIMaPIC(destino);
  FormatoQIM::estado().plantilla_pic.clear();
  Bytes(s, kPixeles);
}
BENCHMARK(BM_QIMaPIC_512)->Unit(benchmark::kMicrosecond);

void BM_Memcpy_256KiB(benchmark::State& s) {
  std::vector<std::uint8_t> origen(kPixeles, 1), destino(kPixeles);
  for (auto _ : s) {
    std::memcpy(destino.data(), origen.data(), kPixeles);
    benchmark::DoNotOptimize(destino.data());
    benchmark::ClobberMemory();
  }
  Bytes(s, kPixeles);
}
BENCHMARK(BM_Memcpy_256KiB)->Unit(benchmark::kMicrosecond);

// Goals of our own: a load is an open and two reads; a conversion also
// creates a file and renames it over the target.
const bool kRazon = (Razon("PIC load 512x512 / memcpy", "BM_CargarPIC_512", "BM_Memcpy_256KiB", 0.1),
                     Razon("QIM to PIC 512x512 / memcpy", "BM_QIMaPIC_512", "BM_Memcpy_256KiB", 0.005),
                     true);

}  // namespace
}  // namespace imagiro::bench
