/*
 * Routes a file to the codec of its format. A caller that has only a path gets the format from
 * FormatoConocido, then passes it to Leer or Listar, which open the file and switch on the format.
 * The path form of Leer opens the file and hands it to the other overload, so decoding is
 * dispatched in one place. Listar has a switch of its own, so a new format needs a case in both.
 */
#include "codecs/Codecs.hpp"

#include "codecs/BMP.hpp"
#include "codecs/GIF.hpp"
#include "codecs/JPEG.hpp"
#include "codecs/PCX.hpp"
#include "codecs/PIC.hpp"
#include "codecs/PNG.hpp"
#include "codecs/QIM.hpp"
#include "codecs/TGA.hpp"
#include "runtime/Archivo.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec {

namespace {

void Abrir(Archivo& fuente, const std::string& ruta) {
  fuente.Asignar(ruta);
  fuente.Abrir();
}

}  // namespace

Formato FormatoConocido(const std::string& ruta) {
  const auto formato = FormatoDeRuta(ruta);
  if (!formato) throw EImagenNoValida("formato desconocido: " + ruta);
  return *formato;
}

Leido Leer(Formato formato, const std::string& ruta, const Progreso& progreso) {
  Archivo fuente;
  Abrir(fuente, ruta);
  return Leer(formato, fuente, progreso);
}

Leido Leer(Formato formato, Archivo& fuente, const Progreso& progreso) {
  // With no default label, compilers that check switches over enumerations can point out a format
  // left without a case.
  switch (formato) {
    case Formato::BMP: return bmp::Leer(fuente, progreso);
    case Formato::TGA: return tga::Leer(fuente, progreso);
    case Formato::PCX: return pcx::Leer(fuente, progreso);
    case Formato::GIF: return gif::Leer(fuente, progreso);
    case Formato::PIC: return pic::Leer(fuente, progreso);
    case Formato::QIM: return qim::Leer(fuente, progreso);
    case Formato::PNG: return png::Leer(fuente, progreso);
    case Formato::JPEG: return jpeg::Leer(fuente, progreso);
  }
  throw EImagenNoValida("formato desconocido");  // a value outside the enumeration
}

Listado Listar(Formato formato, const std::string& ruta) {
  Archivo fuente;
  Abrir(fuente, ruta);
  switch (formato) {
    case Formato::BMP: return bmp::Listar(fuente);
    case Formato::TGA: return tga::Listar(fuente);
    case Formato::PCX: return pcx::Listar(fuente);
    case Formato::GIF: return gif::Listar(fuente);
    case Formato::PIC: return pic::Listar(fuente);
    case Formato::QIM: return qim::Listar(fuente);
    case Formato::PNG: return png::Listar(fuente);
    case Formato::JPEG: return jpeg::Listar(fuente);
  }
  throw EImagenNoValida("formato desconocido");
}

}  // namespace imagiro::codec
