// The benchmark program: every case, the table, then peak memory.
// --no_memory skips the memory measurement.
#include <cstring>
#include <filesystem>

#include "Casos.hpp"
#include "Comun.hpp"
#include "Memoria.hpp"
#include "Pares.hpp"
#include "Tabla.hpp"

int main(int argc, char** argv) {
  bool memoria = true;
  int n = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no_memory") == 0) {
      memoria = false;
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
  benchmark::RunSpecifiedBenchmarks(&reporte);
  reporte.Imprimir();
  imagiro::bench::InformesFinales();
  if (memoria) imagiro::bench::MedirMemoria();
  benchmark::Shutdown();
  std::error_code e;
  std::filesystem::remove_all(imagiro::bench::CarpetaTemporal(), e);
  return 0;
}
