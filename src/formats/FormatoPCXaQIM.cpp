#include "codecs/QIM.hpp"
#include "formats/FormatoPCX.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/FuenteCargada.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro::FormatoPCX {

namespace {

// Opens the loaded file again and reads its header; anything but the file
// that was drawn is refused before a byte is written.
void ReabrirCargada() {
  Estado& e = estado();
  e.fuente.Asignar(e.NombreFuente);
  e.fuente.Abrir();
  const bool misma = e.fuente.Identidad() == e.identidad;
  if (misma && LeerCabeceraPCX() == Disposicion::Rechazada) throw EAbandono();
  if (!misma || !(e.CabeceraPCX == e.dibujada)) {
    e.fuente.Descartar();
    throw EImagenNoValida("La imagen PCX ha cambiado desde que se cargó");
  }
  codec::pcx::ComprobarImagen(e.CabeceraPCX, e.fuente.Tamano());
}

// Indexed layouts: the decoded rows as they are, with the palette drawn.
void IndexadaAQIM(const std::string& destino, const Paleta& paleta) {
  const TCabeceraPCX& c = estado().dibujada;
  const std::int32_t ancho = c.Ancho();
  const std::int32_t alto = c.Alto();
  codec::qim::Escritor qim(destino, ancho, alto, static_cast<std::uint8_t>(c.BitsPorIndice()), paleta);
  const codec::Progreso avance = ProgresoEnIndicador(alto);
  std::vector<std::uint8_t> fila(static_cast<std::size_t>(ancho));
  for (std::int32_t y = 0; y < alto; ++y) {
    LeerLineaPCX();
    estado().decodificador->Indices(fila.data(), ancho);
    qim.EscribirFila(fila.data());
    avance(y + 1);
  }
  porciento().Visible(false);
  qim.Terminar();
}

// True colour: reduced to a palette, exact up to 256 colours; the gauge
// runs while the pixels are mapped.
void ColorAQIM(const std::string& destino) {
  const TCabeceraPCX& c = estado().dibujada;
  std::optional<ImagenColor> imagen = TomarPrestado(c.Ancho(), c.Alto());
  if (!imagen) {
    imagen.emplace(c.Ancho(), c.Alto());
    for (std::int32_t y = 0; y < imagen->Alto(); ++y) {
      LeerLineaPCX();
      estado().decodificador->Colores(imagen->Fila(y), imagen->Ancho());
    }
  }
  QIMCuantizadoConIndicador(destino, *imagen);
  porciento().Visible(false);
}

}  // namespace

// Decodes the loaded file again and writes its rows, as drawn, after the QIM
// header and palette.
void PCXaQIM(const std::string& destino) {
  const TCabeceraPCX& c = estado().dibujada;
  // The colours drawn, taken before the end palette is read again.
  const Paleta paleta = c.BitsPorIndice() == 8 ? PaletaActual.tabla : codec::pcx::PaletaDeCabecera(c);
  porciento().Visible(true);
  ReabrirCargada();
  if (codec::pcx::DisposicionDe(c) == Disposicion::ColorVerdadero) {
    ColorAQIM(destino);
  } else {
    IndexadaAQIM(destino, paleta);
  }
}

}  // namespace imagiro::FormatoPCX
