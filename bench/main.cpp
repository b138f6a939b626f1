#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "Comun.hpp"

namespace imagiro::bench {

namespace {

struct RazonPedida {
  std::string titulo, nuestro, referencia;
  double objetivo;
};

std::vector<RazonPedida>& Razones() {
  static std::vector<RazonPedida> r;
  return r;
}

std::vector<std::function<void()>>& Informes() {
  static std::vector<std::function<void()>> i;
  return i;
}

std::filesystem::path Carpeta() {
  static const std::filesystem::path c = [] {
    auto p = std::filesystem::temp_directory_path() / ("imagiro-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return c;
}

class Reporte : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const auto it = r.counters.find("bytes_per_second");
      if (it != r.counters.end()) velocidad_[r.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Razones() const {
    std::printf("\n%-40s %10s %10s\n", "ratio", "measured", "goal");
    for (const RazonPedida& r : bench::Razones()) {
      const auto a = velocidad_.find(r.nuestro);
      const auto b = velocidad_.find(r.referencia);
      if (a == velocidad_.end() || b == velocidad_.end() || b->second == 0) continue;
      const double x = a->second / b->second;
      std::printf("%-40s %10.2f %10.2f %s\n", r.titulo.c_str(), x, r.objetivo,
                  x >= r.objetivo ? "ok" : "BELOW GOAL");
    }
  }

 private:
  std::map<std::string, double> velocidad_;
};

}  // namespace

std::string ArchivoTemporal(const std::string& nombre, const std::vector<std::uint8_t>& bytes) {
  const auto ruta = Carpeta() / nombre;
  std::ofstream f(ruta, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return ruta.string();
}

void Razon(const std::string& titulo, const std::string& nuestro, const std::string& referencia,
           double objetivo) {
  Razones().push_back({titulo, nuestro, referencia, objetivo});
}

void AlFinal(std::function<void()> informe) { Informes().push_back(std::move(informe)); }

}  // namespace imagiro::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  imagiro::bench::Reporte reporte;
  benchmark::RunSpecifiedBenchmarks(&reporte);
  reporte.Razones();
  for (const auto& informe : imagiro::bench::Informes()) informe();
  benchmark::Shutdown();
  std::error_code e;
  std::filesystem::remove_all(
      std::filesystem::path(imagiro::bench::ArchivoTemporal("x", {})).parent_path(), e);
  return 0;
}
