// Loading a 4096 × 4096 QIM file against a memcpy of its 16 MiB of pixels.
#include <cstring>

#include "Comun.hpp"
#include "formats/FormatoQIM.hpp"
#include "pipeline/Pantalla.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro::bench {
namespace {

constexpr std::int32_t kLado = 4096;
constexpr std::size_t kPixeles = std::size_t{kLado} * kLado;

const std::string& ArchivoQIM4096() {
  // Written by the first call and reused after that; the benchmark asks for the path before its
  // loop, so making the file is not timed.
  static const std::string ruta = [] {
    std::vector<std::uint8_t> b(FormatoQIM::kInicioPixeles + kPixeles);
    const auto cabecera = FormatoQIM::CabeceraYPaleta(kLado, kLado, 8, Paleta{});
    std::memcpy(b.data(), cabecera.data(), cabecera.size());
    for (std::size_t i = 0; i < kPixeles; ++i) {
      // A multiplicative scramble that keeps bits 24 to 31 of the product: i = 1 gives 0x9E3779B1
      // and the byte 0x9E, i = 2 gives 0x13C6EF362 and the byte 0x3C.
      b[FormatoQIM::kInicioPixeles + i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    }
    return ArchivoTemporal("bench4096.qim", b);
  }();
  return ruta;
}

void BM_CargarQIM_4096(benchmark::State& s) {
  const std::string& ruta = ArchivoQIM4096();
  // Has to stay alive for the whole loop, as each iteration reads the loaded picture through its
  // visor().
  EntornoSinPantalla entorno;
  for (auto _ : s) {
    FormatoQIM::CargarQIM(ruta);
    benchmark::DoNotOptimize(entorno.visor().Indexada());
  }
  Bytes(s, kPixeles);
}
BENCHMARK(BM_CargarQIM_4096)->Unit(benchmark::kMillisecond);

void BM_Memcpy_16MiB(benchmark::State& s) {
  std::vector<std::uint8_t> origen(kPixeles, 1), destino(kPixeles);
  for (auto _ : s) {
    std::memcpy(destino.data(), origen.data(), kPixeles);
    benchmark::DoNotOptimize(destino.data());
    benchmark::ClobberMemory();
  }
  Bytes(s, kPixeles);
}
BENCHMARK(BM_Memcpy_16MiB)->Unit(benchmark::kMillisecond);

// The comma expression calls Razon during static initialisation and leaves true as the value of
// the constant.
const bool kRazon = (Razon("QIM load 4096x4096 / memcpy", "BM_CargarQIM_4096", "BM_Memcpy_16MiB", 0.4), true);

}  // namespace
}  // namespace imagiro::bench
