// GIF to QIM: the loaded file decoded again, the picture's rows written in
// display order.
#include "formats/FormatoGIF.hpp"
#include "formats/FormatoQIM.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoGIF {

namespace {
// Writing mode lasts while the conversion decodes, and not past a failure.
struct ModoEscritura {
  explicit ModoEscritura(Archivo& destino) {
    estado().escribiendo = true;
    estado().destino = &destino;
  }
  ~ModoEscritura() {
    SalidaAlVisor();
    estado().bitmap = {};
  }
  ModoEscritura(const ModoEscritura&) = delete;
  ModoEscritura& operator=(const ModoEscritura&) = delete;
};
}  // namespace

void GIFaQIM(const std::string& destino) {
  Estado& g = estado();
  Archivo qim;
  qim.Asignar(destino);
  qim.Crear();
  PaletaActual.tabla = CrearPaletaGIF();
  const auto inicio = codec::qim::CabeceraYPaleta(g.CabeceraGIF.AnchoPantalla, g.CabeceraGIF.AltoPantalla,
                                                  g.minimo, PaletaActual.tabla);
  qim.EscribirBloque(inicio.data(), codec::qim::kTamCabecera);
  porciento().Progress(0);
  qim.EscribirBloque(inicio.data() + codec::qim::kTamCabecera,
                     codec::qim::kInicioPixeles - codec::qim::kTamCabecera);
  {
    ModoEscritura modo(qim);
    AbrirGIF(g.NombreFuente);
    DecodificarGIF();
  }
  g.fuente.Descartar();
  porciento().Visible(false);
  qim.Cerrar();
}

}  // namespace imagiro::FormatoGIF
