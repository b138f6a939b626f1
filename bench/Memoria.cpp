/*
 * Runs imagiro-cli once per large file under /usr/bin/time and prints two Markdown tables, one for
 * render and one for convert, with each peak beside its goal. Measuring a child process keeps the
 * benchmark program's own memory out of the figure. MedirMemoria builds the shell command and Pico
 * runs it, turning a failure into -1, which becomes a "failed" row.
 */
#include "Memoria.hpp"

#include <cstdio>
#include <filesystem>
#include <string>

#include "Casos.hpp"
#include "Comun.hpp"

namespace imagiro::bench {

namespace {

// The peak resident set in bytes, or -1 when it could not be measured.
double Pico(const std::string& orden) {
  FILE* p = ::popen(orden.c_str(), "r");
  if (p == nullptr) return -1;
  char linea[512];
  double kib = -1;
  // Each line of the report is tried; sscanf stores nothing when the text differs, so kib stays -1
  // unless the wanted line appears. A report of 204800 gives 209,715,200 bytes.
  while (std::fgets(linea, sizeof linea, p) != nullptr) {
    std::sscanf(linea, " Maximum resident set size (kbytes): %lf", &kib);
  }
  const int estado = ::pclose(p);
  return estado == 0 && kib > 0 ? kib * 1024 : -1;
}

}  // namespace

void MedirMemoria() {
  const auto grandes = ArchivosGrandes();
  if (grandes.empty()) return;
  if (!std::filesystem::exists("/usr/bin/time")) {
    std::printf("\nPeak memory not measured: /usr/bin/time is missing.\n");
    return;
  }
  constexpr double kMiB = 1024.0 * 1024.0;
  std::printf("\nPeak memory of imagiro-cli render FILE out.ppm at 8192², in MiB (goal: decoded × 1.3 + 40 MB)\n\n"
              "| file | decoded | peak | goal | |\n|---|---:|---:|---:|---|\n");
  const std::string salida = ArchivoTemporal("render.ppm", {});
  for (const ArchivoGrande& a : grandes) {
    // The order of the redirections matters: standard error goes to the pipe first, then standard
    // output is dropped. The other way round, the report would be lost too.
    const double pico = Pico("/usr/bin/time -v " IMAGIRO_CLI " render '" + a.ruta + "' '" + salida +
                             "' 2>&1 >/dev/null");
    const double decodificado = static_cast<double>(a.bytes_decodificados);
    // The 40 MB are decimal while the table shows MiB: a picture of 192 MiB decoded gets a goal of
    // 288.
    const double meta = decodificado * 1.3 + 40e6;
    if (pico < 0) {
      std::printf("| %s | %.0f | failed | %.0f | |\n", a.titulo.c_str(), decodificado / kMiB, meta / kMiB);
      continue;
    }
    std::printf("| %s | %.0f | %.0f | %.0f | %s |\n", a.titulo.c_str(), decodificado / kMiB, pico / kMiB,
                meta / kMiB, pico <= meta ? "ok" : "over");
  }
  std::filesystem::remove(salida);

  // A conversion to QIM holds the decoded picture (4 bytes a pixel for true
  // colour) and the indices (1 byte), and little more.
  std::printf("\nPeak memory of imagiro-cli convert FILE out.qim at 8192², in MiB (goal: 5 bytes a pixel + 40 MB)\n\n"
              "| file | peak | goal | |\n|---|---:|---:|---|\n");
  const std::string qim = ArchivoTemporal("convert.qim", {});
  // One goal serves all rows here, since it depends on the pixels and not on the file: 375,544,320
  // bytes, printed as 358.
  const double meta = 5.0 * 8192 * 8192 + 40e6;
  for (const ArchivoGrande& a : grandes) {
    if (a.ruta.ends_with(".qim")) continue;  // a QIM file is not converted to QIM
    const double pico = Pico("/usr/bin/time -v " IMAGIRO_CLI " convert '" + a.ruta + "' '" + qim +
                             "' 2>&1 >/dev/null");
    if (pico < 0) {
      std::printf("| %s | failed | %.0f | |\n", a.titulo.c_str(), meta / kMiB);
      continue;
    }
    std::printf("| %s | %.0f | %.0f | %s |\n", a.titulo.c_str(), pico / kMiB, meta / kMiB,
                pico <= meta ? "ok" : "over");
  }
  std::filesystem::remove(qim);
}

}  // namespace imagiro::bench
