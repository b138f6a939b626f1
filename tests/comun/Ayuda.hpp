// What the tests share: a scratch folder, files from byte tables, and QIM
// files built in code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "imagen/Imagen.hpp"

namespace imagiro::prueba {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed at the end.
class CarpetaTemporal {
 public:
  CarpetaTemporal();
  ~CarpetaTemporal();
  CarpetaTemporal(const CarpetaTemporal&) = delete;
  CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;

  const std::filesystem::path& Ruta() const { return ruta_; }
  std::string operator/(const std::string& nombre) const { return (ruta_ / nombre).string(); }
  // Writes the bytes to a file of the folder; returns its path.
  std::string Escribir(const std::string& nombre, const Bytes& bytes) const;

 private:
  std::filesystem::path ruta_;
};

Bytes LeerTodo(const std::string& ruta);
bool Existe(const std::string& ruta);

void PonerLE16(Bytes& b, std::size_t pos, std::uint16_t v);
void PonerLE32(Bytes& b, std::size_t pos, std::uint32_t v);

// A whole QIM file: header, palette, and `pixeles` (width × height bytes).
Bytes ArchivoQIM(std::int32_t ancho, std::int32_t alto, const Bytes& pixeles,
                 const Paleta& paleta = {}, std::uint8_t bits = 8);

// How a loaded file may change before a conversion reads it again: cut to
// half its size, rewritten in place with `otro` (of the same size, a second
// later), or replaced under its name by a new file holding `otro`.
enum class Cambio { Cortado, Reescrito, Sustituido };
void CambiarArchivo(const std::string& ruta, Cambio cambio, const Bytes& otro);

// The folder of the public test suites, or empty when it is absent.
std::string CarpetaDatosPrueba();

}  // namespace imagiro::prueba
