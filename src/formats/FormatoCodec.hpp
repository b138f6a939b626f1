// What the modules over a codec (PNG, JPEG) share: the source opened as the
// other modules open theirs, the picture drawn into the viewer with the
// gauge, the listing, and the conversion to QIM.
#pragma once

#include <string>
#include <variant>

#include "codecs/Codec.hpp"
#include "pipeline/Pantalla.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::formato_codec {

// Opens `nombre` for reading; a failed open is reported by ComprobarES and
// ends the command.
void Abrir(Archivo& fuente, const std::string& nombre);

// The gauge after each of the `alto` rows, 100 / alto a row.
codec::Progreso ProgresoDe(std::int32_t alto);

// The listing into the information window.
void Listar(const codec::Listado& listado);

// A palette picture as it is; true colour through the colour reducer.
Bitmap AIndexada(codec::Picture imagen);

// The picture as a QIM file at `destino`.
void EscribirQIM(const std::string& destino, const Bitmap& bitmap);

// Load entry: the file's header kept as `cabecera`, its picture drawn.
template <class Origen>
void Cargar(const std::string& nombre, codec::Listado& cabecera) {
  Archivo fuente;
  Abrir(fuente, nombre);
  Origen origen(fuente);
  fuente.Cerrar();
  cabecera = ListadoDe(origen.Cabecera());
  PrepararVisor(nombre, origen.Ancho(), origen.Alto());
  porciento().Progress(0);
  std::visit([](auto&& imagen) { CompletarVisor(std::move(imagen)); },
             origen.Decodificar(ProgresoDe(origen.Alto())));
}

// Conversion to QIM: the source decoded again by its name.
template <class Origen>
void AQIM(const std::string& nombre, const std::string& destino) {
  Archivo fuente;
  Abrir(fuente, nombre);
  Origen origen(fuente);
  fuente.Cerrar();
  porciento().Visible(true);
  porciento().Progress(0);
  EscribirQIM(destino, AIndexada(origen.Decodificar(ProgresoDe(origen.Alto()))));
  porciento().Visible(false);
}

}  // namespace imagiro::formato_codec
