// JPEG through libjpeg-turbo's TurboJPEG: baseline and progressive, grey
// (a Bitmap with the grey ramp), colour and CMYK (true colour). The EXIF
// orientation, read with libexif, is applied as photo viewers do.
#pragma once

#include <cstdint>
#include <vector>

#include "codecs/Codec.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::codec::jpeg {

struct CabeceraJPEG {
  std::int32_t ancho = 0;  // as stored, before the orientation
  std::int32_t alto = 0;
  int componentes = 0;
  int espacio = 0;       // TurboJPEG's colour space (TJCS_*)
  int submuestreo = -1;  // TurboJPEG's chroma subsampling (TJSAMP_*); -1 none of them
  bool progresivo = false;
  int orientacion = 1;  // EXIF, 1 to 8
};

// Width and height once the orientation is applied.
std::int32_t AnchoMostrado(const CabeceraJPEG& c);
std::int32_t AltoMostrado(const CabeceraJPEG& c);

// A file read into memory with its header checked, the size limit included.
class Origen {
 public:
  explicit Origen(Archivo& fuente);

  const CabeceraJPEG& Cabecera() const { return cabecera_; }
  // The picture as shown.
  std::int32_t Ancho() const { return AnchoMostrado(cabecera_); }
  std::int32_t Alto() const { return AltoMostrado(cabecera_); }
  // The picture as shown, orientation applied; the gauge's rows are those of
  // the picture shown, reported when it is complete.
  Picture Decodificar(const Progreso& progreso) const;

 private:
  std::vector<std::uint8_t> bytes_;
  CabeceraJPEG cabecera_;
};

Listado ListadoDe(const CabeceraJPEG& c);

Leido Leer(Archivo& fuente, const Progreso& progreso);
Listado Listar(Archivo& fuente);

}  // namespace imagiro::codec::jpeg
