#include "codecs/Codecs.hpp"

#include "codecs/BMP.hpp"
#include "codecs/GIF.hpp"
#include "codecs/PCX.hpp"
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

[[noreturn]] void SinCodec(Formato formato) {
  throw EImagenNoValida("no se pueden leer ficheros " + std::string(NombreDeFormato(formato)));
}

}  // namespace

Leido Leer(Formato formato, const std::string& ruta, const Progreso& progreso) {
  Archivo fuente;
  Abrir(fuente, ruta);
  return Leer(formato, fuente, progreso);
}

Leido Leer(Formato formato, Archivo& fuente, const Progreso& progreso) {
  switch (formato) {
    case Formato::BMP: return bmp::Leer(fuente, progreso);
    case Formato::TGA: return tga::Leer(fuente, progreso);
    case Formato::PCX: return pcx::Leer(fuente, progreso);
    case Formato::GIF: return gif::Leer(fuente, progreso);
    case Formato::QIM: return qim::Leer(fuente, progreso);
    default: SinCodec(formato);
  }
}

Listado Listar(Formato formato, const std::string& ruta) {
  Archivo fuente;
  Abrir(fuente, ruta);
  switch (formato) {
    case Formato::BMP: return bmp::Listar(fuente);
    case Formato::TGA: return tga::Listar(fuente);
    case Formato::PCX: return pcx::Listar(fuente);
    case Formato::GIF: return gif::Listar(fuente);
    case Formato::QIM: return qim::Listar(fuente);
    default: SinCodec(formato);
  }
}

}  // namespace imagiro::codec
