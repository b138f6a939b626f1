// What is measured: a data table of file kinds, each read by ours and by the
// peers that know it, at every size; the conversions to QIM; QIM to PCX and
// to PIC; and a memcpy per size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace imagiro::bench {

void RegistrarCasos();

// A file that was read at 8192², with the bytes of its decoded picture.
struct ArchivoGrande {
  std::string titulo, ruta;
  std::size_t bytes_decodificados;
};
// The files of the largest size that the run made.
std::vector<ArchivoGrande> ArchivosGrandes();

}  // namespace imagiro::bench
