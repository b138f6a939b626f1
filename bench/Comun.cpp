/*
 * Keeps one scratch folder per process and a list of report callbacks, which AlFinal extends and
 * InformesFinales runs in the order they were added.
 */
#include "Comun.hpp"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace imagiro::bench {

const std::filesystem::path& CarpetaTemporal() {
  // In memory where there is a tmpfs, so that writes do not wait on a disk.
  static const std::filesystem::path c = [] {
    std::error_code e;
    // With an error_code, a missing /dev/shm gives false instead of an exception. The process id
    // below keeps simultaneous runs apart.
    const bool memoria = std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", e);
    auto p = (memoria ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
             ("imagiro-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p;
  }();
  return c;
}

std::string ArchivoTemporal(const std::string& nombre, const std::vector<std::uint8_t>& bytes) {
  const auto ruta = CarpetaTemporal() / nombre;
  // Opening truncates, so a reused name replaces the earlier contents.
  std::ofstream f(ruta, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return ruta.string();
}

namespace {
// Built on first use, so AlFinal also works from static initialisers in other files.
std::vector<std::function<void()>>& Informes() {
  static std::vector<std::function<void()>> i;
  return i;
}
}  // namespace

void AlFinal(std::function<void()> informe) { Informes().push_back(std::move(informe)); }

void InformesFinales() {
  for (const auto& informe : Informes()) informe();
}

}  // namespace imagiro::bench
