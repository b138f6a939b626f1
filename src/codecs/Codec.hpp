// What every codec shares. A codec reads or writes one format with no state
// of its own: no screen, no boxes, no gauge, nothing kept between calls.
// Failures throw (EInOutError for the run-time layer's errors,
// EImagenNoValida for a file that cannot be read as it stands). Different
// pictures may be decoded and encoded on different threads at once.
//
// Each format's codec, in codecs/<FORMAT>.hpp under imagiro::codec::<format>,
// offers at least:
//   Leido Leer(Archivo& fuente, const Progreso& progreso);  // header and picture
//   Listado Listar(Archivo& fuente);                          // header only
// plus the typed header and the steps its module needs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "imagen/Imagen.hpp"
#include "imagen/Ruta.hpp"

namespace imagiro::codec {

// Called after each row decoded or encoded, with the rows done so far.
using Progreso = std::function<void(std::int32_t filas)>;

// A decoded picture: palette indices with their palette, or true colour.
using Picture = std::variant<Bitmap, ImagenColor>;

// One line of a header listing, as the information window shows it:
// nombre + separador + valor ("Ancho : 320", "Resoluc. horiz.: 72").
struct Campo {
  std::string nombre;
  std::string valor;
  std::string separador = " : ";
  std::string Linea() const { return nombre + separador + valor; }
  friend bool operator==(const Campo&, const Campo&) = default;
};
using Listado = std::vector<Campo>;

struct Leido {
  Formato formato;
  Picture imagen;
  Listado cabecera;  // empty for a format with no listing (PIC)
};

}  // namespace imagiro::codec
