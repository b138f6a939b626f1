// Every codec behind one call: a file read by the codec of its format.
#pragma once

#include <string>

#include "codecs/Codec.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::codec {

// The format of `ruta` by its extension; any other is refused
// ("formato desconocido: ruta").
Formato FormatoConocido(const std::string& ruta);

// Opens `ruta` and decodes it as `formato`: its header and its picture.
Leido Leer(Formato formato, const std::string& ruta, const Progreso& progreso = {});
// Decodes the open `fuente` as `formato`.
Leido Leer(Formato formato, Archivo& fuente, const Progreso& progreso = {});
// Opens `ruta` and lists its header without decoding the pixels.
Listado Listar(Formato formato, const std::string& ruta);

}  // namespace imagiro::codec
