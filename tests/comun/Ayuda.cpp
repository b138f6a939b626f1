/*
 * Gives the tests scratch folders, raw file reading and writing, QIM files assembled in memory,
 * and controlled changes to a file on disk. A CarpetaTemporal owns its folder from construction to
 * destruction, so what Escribir puts there goes with it. CambiarArchivo alters a file that already
 * exists, by its path alone.
 */
#include "comun/Ayuda.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "codecs/QIM.hpp"

namespace imagiro::prueba {

CarpetaTemporal::CarpetaTemporal() {
  std::random_device azar;
  const auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto r = base / ("imagiro-" + std::to_string(::getpid()) + "-" + std::to_string(azar()));
    // False when the name already exists, so the folder taken is one made here and the destructor
    // removes nobody else's.
    if (std::filesystem::create_directory(r)) {
      ruta_ = r;
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

CarpetaTemporal::~CarpetaTemporal() {
  std::error_code e;
  // A folder left read-only could not be emptied. The error_code forms keep the destructor from
  // throwing.
  std::filesystem::permissions(ruta_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, e);
  std::filesystem::remove_all(ruta_, e);
}

std::string CarpetaTemporal::Escribir(const std::string& nombre, const Bytes& bytes) const {
  const std::string ruta = (ruta_ / nombre).string();
  std::ofstream f(ruta, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return ruta;
}

Bytes LeerTodo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  // Reads raw bytes, white space included; a file that does not open gives an empty table.
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

bool Existe(const std::string& ruta) { return std::filesystem::exists(ruta); }

void PonerLE16(Bytes& b, std::size_t pos, std::uint16_t v) {
  // Low byte first; at() throws if the field runs past the end.
  b.at(pos) = static_cast<std::uint8_t>(v);
  b.at(pos + 1) = static_cast<std::uint8_t>(v >> 8);
}

void PonerLE32(Bytes& b, std::size_t pos, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(pos + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

Bytes ArchivoQIM(std::int32_t ancho, std::int32_t alto, const Bytes& pixeles, const Paleta& paleta,
                 std::uint8_t bits) {
  const auto cabecera = codec::qim::CabeceraYPaleta(ancho, alto, bits, paleta);
  Bytes b(cabecera.size() + pixeles.size());
  std::copy(cabecera.begin(), cabecera.end(), b.begin());
  std::copy(pixeles.begin(), pixeles.end(), b.begin() + static_cast<std::ptrdiff_t>(cabecera.size()));
  return b;
}

void CambiarArchivo(const std::string& ruta, Cambio cambio, const Bytes& otro) {
  namespace fs = std::filesystem;
  switch (cambio) {
    case Cambio::Cortado:
      fs::resize_file(ruta, fs::file_size(ruta) / 2);
      break;
    case Cambio::Reescrito: {
      // Taken before the write, which changes it; the new time is set only after the close has
      // flushed the data.
      const auto antes = fs::last_write_time(ruta);
      // Opening for input as well as output keeps the file from being truncated.
      std::fstream f(ruta, std::ios::in | std::ios::out | std::ios::binary);
      f.write(reinterpret_cast<const char*>(otro.data()), static_cast<std::streamsize>(otro.size()));
      f.close();
      fs::last_write_time(ruta, antes + std::chrono::seconds(1));
      break;
    }
    case Cambio::Sustituido: {
      const std::string nuevo = ruta + ".nuevo";
      std::ofstream(nuevo, std::ios::binary)
          .write(reinterpret_cast<const char*>(otro.data()), static_cast<std::streamsize>(otro.size()));
      // The temporary stream above has closed by now, so the new file is complete when it takes
      // the name.
      fs::rename(nuevo, ruta);
      break;
    }
  }
}

std::string CarpetaDatosPrueba() {
  const std::string ruta = IMAGIRO_TESTDATA;
  return std::filesystem::is_directory(ruta) ? ruta : std::string();
}

}  // namespace imagiro::prueba
