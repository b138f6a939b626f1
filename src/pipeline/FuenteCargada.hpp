// A conversion reads the file its module loaded: the identity of that file
// is kept at the end of the load and compared with the file read again.
#pragma once

#include <optional>

#include "imagen/Imagen.hpp"
#include "imagen/Ruta.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro {

namespace detalle {
[[noreturn]] void SinImagenCargada(Formato formato);
}  // namespace detalle

// Refuses when no picture of `formato` is loaded: "No hay ninguna imagen QIM
// cargada".
template <typename T>
const T& ComprobarCargada(const std::optional<T>& cargada, Formato formato) {
  if (!cargada) detalle::SinImagenCargada(formato);
  return *cargada;
}

// Refuses a source that is not the file loaded: "La imagen QIM ha cambiado
// desde que se cargó".
void ComprobarMismaFuente(const Archivo& fuente, const IdentidadArchivo& cargada, Formato formato);
// The same for a source opened for the conversion alone: it is closed before
// the refusal.
void ComprobarMismaFuenteOCerrar(Archivo& fuente, const IdentidadArchivo& cargada, Formato formato);

// A caller with no viewer to keep the picture of a load (the command line)
// lends its true-colour picture to the conversion that follows: the
// conversion then reduces it instead of reading the file's pixels again. A
// new load takes back what was lent.
void PrestarColor(ImagenColor imagen);
void RetirarPrestamo();
// The picture lent, if one of this size is; it is then no longer lent.
std::optional<ImagenColor> TomarPrestado(std::int32_t ancho, std::int32_t alto);

}  // namespace imagiro
