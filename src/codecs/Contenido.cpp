/*
 * Loads a whole file into memory under a size cap, and rejects files too short for a given picture
 * size.
 */
#include "codecs/Contenido.hpp"

#include "runtime/Errores.hpp"

namespace imagiro::codec {

namespace {
// The largest picture allowed, at 4 bytes a pixel, and its file's overhead.
constexpr std::uint64_t kMaxContenido = 4 * static_cast<std::uint64_t>(kMaxPixeles) + (64u << 20);
}  // namespace

std::vector<std::uint8_t> LeerContenido(Archivo& fuente) {
  const std::uint64_t tamano = fuente.Tamano();
  if (tamano > kMaxContenido) {
    throw EImagenNoValida("Fichero demasiado grande: " + std::to_string(tamano) + " bytes");
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(tamano));
  // The caller may already have read from `fuente`, so reading restarts at 0 to match the full
  // size.
  fuente.Posicionar(0);
  fuente.LeerBloque(bytes.data(), bytes.size());
  return bytes;
}

void ComprobarTamanoMinimo(std::uint64_t tamano, std::uint64_t minimo, std::int64_t ancho, std::int64_t alto) {
  // Exactly `minimo` bytes passes; width and height serve only the message.
  if (tamano < minimo) {
    throw EImagenNoValida("Fichero demasiado corto para una imagen de " + std::to_string(ancho) + " x " +
                          std::to_string(alto) + " pixeles");
  }
}

}  // namespace imagiro::codec
