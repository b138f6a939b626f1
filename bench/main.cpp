// The benchmark program: every case, the table, then peak memory.
// --no_memory skips the memory measurement; --rounds=N runs every case N
// times in turn (3 unless told), a round being one run of the whole table.
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>

#include "Casos.hpp"
#include "Comun.hpp"
#include "Memoria.hpp"
#include "Pares.hpp"
#include "Tabla.hpp"

int main(int argc, char** argv) {
  bool memoria = true;
  int rondas = 3;
  int n = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no_memory") == 0) {
      memoria = false;
    } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
      rondas = std::max(1, std::atoi(argv[i] + 9));
    } else {
      argv[n++] = argv[i];
    }
  }
  argc = n;
  imagiro::bench::PrepararPares();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  imagiro::bench::RegistrarCasos();
  imagiro::bench::Reporte reporte;
  for (int r = 0; r < rondas; ++r) {
    reporte.Ronda(r);
    benchmark::RunSpecifiedBenchmarks(&reporte);
  }
  reporte.Imprimir();
  imagiro::bench::InformesFinales();
  if (memoria) imagiro::bench::MedirMemoria();
  benchmark::Shutdown();
  std::error_code e;
  std::filesystem::remove_all(imagiro::bench::CarpetaTemporal(), e);
  return 0;
}
