// What the modules over a codec (PNG, JPEG) share: the source opened as the
// other modules open theirs, the picture drawn into the viewer with the
// gauge, the listing, and the conversion to QIM.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "codecs/Codec.hpp"
#include "codecs/QIM.hpp"
#include "pipeline/FuenteCargada.hpp"
#include "pipeline/Pantalla.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::formato_codec {

// What a module keeps of its last load.
struct Carga {
  codec::Listado cabecera;
  IdentidadArchivo cargada;  // the file loaded; its conversion reads no other
};

// Opens `nombre` for reading; a failed open is reported by ComprobarES and
// ends the command.
void Abrir(Archivo& fuente, const std::string& nombre);

// The listing into the information window.
void Listar(const codec::Listado& listado);

// A picture written as QIM: a palette picture as it is, true colour through
// the colour reducer with the gauge.
void EscribirQIM(const std::string& destino, const codec::Picture& imagen);

// Load entry: the file's header and identity kept in `carga`, its picture
// drawn.
template <class Origen>
void Cargar(const std::string& nombre, Carga& carga) {
  carga = {};
  Archivo fuente;
  Abrir(fuente, nombre);
  Origen origen(fuente);
  carga.cargada = fuente.Identidad();
  fuente.Cerrar();
  carga.cabecera = ListadoDe(origen.Cabecera());
  PrepararVisor(nombre, origen.Ancho(), origen.Alto());
  std::visit([](auto&& imagen) { CompletarVisor(std::move(imagen)); },
             origen.Decodificar(ProgresoEnIndicador(origen.Alto())));
}

// Conversion to QIM: the source decoded again by its name, unless its
// picture was lent.
template <class Origen>
void AQIM(const std::string& nombre, const Carga& carga, Formato formato, const std::string& destino) {
  Archivo fuente;
  Abrir(fuente, nombre);
  ComprobarMismaFuente(fuente, carga.cargada, formato);
  std::optional<ImagenColor> prestado;
  std::optional<codec::Picture> imagen;
  {
    Origen origen(fuente);
    fuente.Cerrar();
    porciento().Visible(true);
    prestado = TomarPrestado(origen.Ancho(), origen.Alto());
    if (!prestado) imagen = origen.Decodificar(ProgresoEnIndicador(origen.Alto()));
  }  // the file's bytes are freed before the colours are reduced
  if (prestado) {
    QIMCuantizadoConIndicador(destino, *prestado);
  } else {
    EscribirQIM(destino, *imagen);
  }
  porciento().Visible(false);
}

}  // namespace imagiro::formato_codec
