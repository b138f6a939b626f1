#include "codecs/Codecs.hpp"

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
  (void)fuente;
  (void)progreso;
  switch (formato) {
    default:
      SinCodec(formato);
  }
}

Listado Listar(Formato formato, const std::string& ruta) {
  Archivo fuente;
  Abrir(fuente, ruta);
  switch (formato) {
    default:
      SinCodec(formato);
  }
}

}  // namespace imagiro::codec
