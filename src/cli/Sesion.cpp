/*
 * Runs commands over the format modules and prints their boxes as messages. The handler set in the
 * constructor reads archivo_ when a box appears, so Cargar and Ejecutar set it before the work
 * starts. The modules are reset at both ends of a session; as their state belongs to the process,
 * sessions must not overlap.
 */
#include "cli/Sesion.hpp"

#include "cli/Mensajes.hpp"
#include "formats/Formatos.hpp"
#include "runtime/Archivo.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

// Errors of reading; the others, in a conversion, come from writing.
bool EsDeLectura(int codigo) {
  return codigo == codigo_es::kLecturaTrasFin || codigo == codigo_es::kFalloLectura ||
         codigo == codigo_es::kNoAbiertoParaEntrada;
}

// The I/O check's messages, and those that end with " - FILE", name their
// file themselves.
bool NombraSuArchivo(const std::string& texto, const std::string& archivo) {
  for (const char* inicio : {"Can't open file - ", "Error closing file - ", "Error reading file - ",
                             "Error doing file I/O - "}) {
    if (texto.starts_with(inicio)) return true;
  }
  // Avoids naming the file twice: with "a.bmp" in hand, a text ending in " - a.bmp" is printed
  // without a prefix.
  return texto.ends_with(" - " + archivo);
}

}  // namespace

Sesion::Sesion(std::ostream& errores) : errores_(errores) {
  entorno_.cajas.AlMostrar([this](const CajasSinPantalla::Caja& c) {
    // Questions are not printed.
    if (c.tipo == CajasSinPantalla::Tipo::Pregunta) return;
    if (NombraSuArchivo(c.texto, archivo_)) {
      Avisar(errores_, c.texto);
    } else {
      AvisarDe(errores_, archivo_, c.texto);
    }
  });
  ReiniciarModulos();
}

Sesion::~Sesion() { ReiniciarModulos(); }

bool Sesion::Cargar(const std::string& ruta, Formato formato) {
  archivo_ = ruta;
  return CargarFormato(formato, ruta);
}

bool Sesion::Ejecutar(const std::string& archivo, const std::function<void()>& comando) {
  archivo_ = archivo;
  return EjecutarComando(comando);
}

bool Sesion::Convertir(const std::string& origen, const std::string& destino,
                       const std::function<void(const std::string&)>& convertir) {
  return Ejecutar(origen, [&] {
    try {
      convertir(destino);
    } catch (const EInOutError& e) {
      // Changed before the exception goes on, so that the message made from it further out names
      // the target. A read error keeps the source's name.
      if (!EsDeLectura(e.Codigo())) archivo_ = destino;
      throw;
    }
  });
}

}  // namespace imagiro
