/*
 * Sends a load to the module of its format through a table of functions, and records in
 * FormatoCargado which format was loaded. What the previous load left, its flags and its loan, is
 * dropped before the new one runs. A reset calls the modules directly and does not touch those
 * flags.
 */
#include "formats/Formatos.hpp"

#include <array>

#include "codecs/JPEG.hpp"
#include "codecs/PNG.hpp"
#include "formats/FormatoBMP.hpp"
#include "formats/FormatoGIF.hpp"
#include "formats/FormatoJPEG.hpp"
#include "formats/FormatoPCX.hpp"
#include "formats/FormatoPIC.hpp"
#include "formats/FormatoPNG.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/FormatoTGA.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"

namespace imagiro {

namespace {
// In the order of the flags of FormatoCargado.
const std::array<ModuloFormato, 8> kModulos{{
    {Formato::BMP, FormatoBMP::CargarBMP, FormatoBMP::InfoBMP, FormatoBMP::BMPaQIM, "Imagen BMP", codec::bmp::Listar},
    {Formato::PIC, FormatoPIC::CargarPIC, nullptr, FormatoPIC::PICaQIM, "", nullptr},
    {Formato::TGA, FormatoTGA::CargarTGA, FormatoTGA::InfoTGA, FormatoTGA::TGAaQIM, "Imagen TGA", codec::tga::Listar},
    {Formato::PCX, FormatoPCX::CargarPCX, FormatoPCX::InfoPCX, FormatoPCX::PCXaQIM, "Imagen PCX", codec::pcx::Listar},
    {Formato::GIF, FormatoGIF::CargarGIF, FormatoGIF::InfoGIF, FormatoGIF::GIFaQIM, "Imagen GIF", codec::gif::Listar},
    {Formato::QIM, FormatoQIM::CargarQIM, FormatoQIM::InfoQIM, nullptr, "Imagen QIM", codec::qim::Listar},
    {Formato::PNG, FormatoPNG::CargarPNG, FormatoPNG::InfoPNG, FormatoPNG::PNGaQIM, "Imagen PNG", codec::png::Listar},
    {Formato::JPEG, FormatoJPEG::CargarJPEG, FormatoJPEG::InfoJPEG, FormatoJPEG::JPEGaQIM, "Imagen JPEG", codec::jpeg::Listar},
}};
}  // namespace

// The enumeration value is the index, with no search or check, so the table must keep the order of
// Formato: a row out of place would hand one format's file to another's loader.
const ModuloFormato& ModuloDe(Formato f) { return kModulos[static_cast<std::size_t>(f)]; }

bool CargarFormato(std::optional<Formato> f, const std::string& ruta,
                   const std::function<void()>& al_empezar) {
  porciento().Visible(true);
  // The default argument is an empty function, and calling an empty std::function throws.
  if (al_empezar) al_empezar();
  // Cleared before the load, so a load that fails leaves no flag set, not even that of the picture
  // before.
  FormatoCargado.Limpiar();
  RetirarPrestamo();
  // With no format the load is skipped and bien is true, so the caller gets true although no flag
  // is set.
  const bool bien = !f || EjecutarComando([&] { ModuloDe(*f).Cargar(ruta); });
  if (f && bien) FormatoCargado[*f] = true;
  porciento().Visible(false);
  return bien;
}

void ReiniciarModulos() {
  FormatoBMP::Reiniciar();
  FormatoPIC::Reiniciar();
  FormatoTGA::Reiniciar();
  FormatoPCX::Reiniciar();
  FormatoGIF::Reiniciar();
  FormatoQIM::Reiniciar();
  FormatoPNG::Reiniciar();
  FormatoJPEG::Reiniciar();
}

}  // namespace imagiro
