/*
 * Carries out the program's verbs: listing a header, rendering, making a thumbnail and converting.
 * Each one refuses bad arguments through ErrorDeUso before it touches a file. Listing, rendering
 * and thumbnails then work inside a Sesion, which prints what goes wrong, so these functions only
 * turn its true or false into an exit status. Conversion is left to ConvertirArchivo.
 */
#include "cli/Ordenes.hpp"

#include <optional>
#include <ostream>

#include "cli/Mensajes.hpp"
#include "cli/Miniatura.hpp"
#include "cli/Render.hpp"
#include "cli/Sesion.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"
#include "runtime/Archivo.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

// Loads `ruta` and runs `escribir` on what the viewer shows, its messages
// about `destino`.
template <typename Escribir>
int Mostrar(const std::string& ruta, const std::string& destino, std::ostream& errores,
            Escribir escribir) {
  const auto formato = FormatoDeRuta(ruta);
  if (!formato) return ErrorDeUso(errores, "formato desconocido: " + ruta);
  Sesion sesion(errores);
  // The session has already printed the reason, so only the status is left to return.
  if (!sesion.Cargar(ruta, *formato)) return kSalidaFallo;
  // Runs under the name of the target, because from here on a failure concerns the file being
  // written and not the one loaded.
  const bool bien = sesion.Ejecutar(destino, [&] { escribir(sesion.visor().Imagen()); });
  return bien ? kSalidaBien : kSalidaFallo;
}

// The header listing read from the file alone, without its picture: a
// picture too large to decode, or damaged, still has its header listed.
std::optional<codec::Listado> Listar(Sesion& sesion, const ModuloFormato& m, const std::string& ruta) {
  codec::Listado listado;
  const bool bien = sesion.Ejecutar(ruta, [&] {
    Archivo fuente;
    fuente.Asignar(ruta);
    fuente.Abrir(Comprobacion::Desactivada);
    // A failed opening shows up here and not at Abrir, as the checks are off. The exception only
    // ends the command, so that Ejecutar returns false.
    if (ComprobarES(1, ruta)) throw EAbandono();
    try {
      listado = m.Listar(fuente);
    } catch (const EImagenNoValida& e) {
      // Said as the load says it: the text alone.
      cajas().Informacion(e.what());
      // The box above has told the user; this makes Listar return nothing instead of an empty
      // listing.
      throw EAbandono();
    }
  });
  if (!bien) return std::nullopt;
  return listado;
}

}  // namespace

// Returns the status so that callers can report and leave in one statement.
int ErrorDeUso(std::ostream& errores, const std::string& texto) {
  Avisar(errores, texto);
  errores << "Pruebe 'imagiro-cli --help'.\n";
  return kSalidaUso;
}

int OrdenInfo(const std::string& ruta, std::ostream& salida, std::ostream& errores) {
  const auto formato = FormatoDeRuta(ruta);
  if (!formato) return ErrorDeUso(errores, "formato desconocido: " + ruta);
  Sesion sesion(errores);
  const ModuloFormato& m = ModuloDe(*formato);
  // Formats with a Listar function are read by header alone. The others must load the whole
  // picture first, since their Info works on what was loaded.
  if (m.Listar != nullptr) {
    const auto listado = Listar(sesion, m, ruta);
    if (!listado) return kSalidaFallo;
    // Field values can hold bytes taken from the file, so they are escaped before they reach the
    // terminal.
    for (const codec::Campo& campo : *listado) salida << Escapar(campo.Linea()) << '\n';
    return kSalidaBien;
  }
  if (!sesion.Cargar(ruta, *formato)) return kSalidaFallo;
  if (m.Info == nullptr) {
    AvisarDe(errores, ruta,
             "las imagenes " + std::string(NombreDeFormato(*formato)) + " no tienen cabecera que listar");
    // Having no header to list counts as success, although a message is printed.
    return kSalidaBien;
  }
  m.Info();
  for (const std::string& linea : sesion.info().Lineas()) salida << Escapar(linea) << '\n';
  return kSalidaBien;
}

int OrdenRender(const std::string& ruta, const std::string& destino, std::ostream& errores) {
  const std::string ext = ExtensionDeRuta(destino);
  // Settled before loading, so a wrong target costs no decoding.
  if (ext != "PPM" && ext != "PNG") return ErrorDeUso(errores, "la salida debe ser .ppm o .png");
  return Mostrar(ruta, destino, errores, [&](const ImagenMostrada& imagen) {
    if (ext == "PPM") {
      EscribirPPM(imagen, destino);
    } else {
      EscribirPNG(imagen, destino);
    }
  });
}

int OrdenMiniatura(const std::string& ruta, const std::string& destino, std::int32_t lado,
                   std::ostream& errores) {
  return Mostrar(ruta, destino, errores, [&](const ImagenMostrada& imagen) {
    // Reducir gives true colour, so the thumbnail is an RGB PNG even when the source has a
    // palette.
    EscribirPNG(ImagenMostrada(Reducir(imagen, lado)), destino);
  });
}

int OrdenConvert(const std::string& origen, const std::string& destino, const OpcionesPIC& pic,
                 std::ostream& errores) {
  const auto desde = FormatoDeRuta(origen);
  const auto hacia = FormatoDeRuta(destino);
  if (!desde || !hacia) return ErrorDeUso(errores, "formato desconocido");
  if (!HayConversion(*desde, *hacia)) return ErrorDeUso(errores, SinConversion(*desde, *hacia));
  // Options that would have no effect are refused instead of being silently ignored.
  if (Dadas(pic) && *hacia != Formato::PIC) {
    return ErrorDeUso(errores, "--formula y --plantilla solo sirven para convertir a PIC");
  }
  return ConvertirArchivo(origen, *desde, destino, *hacia, pic, errores) ? kSalidaBien : kSalidaFallo;
}

}  // namespace imagiro
