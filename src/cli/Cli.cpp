#include "cli/Cli.hpp"

#include <optional>
#include <ostream>

#include "cli/Render.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {

namespace {

constexpr const char* kAyuda =
    "Uso: imagiro-cli ORDEN ...\n"
    "\n"
    "  info FICHERO            lista la cabecera del fichero\n"
    "  render FICHERO SALIDA   guarda lo que muestra el visor (SALIDA .ppm o .png)\n"
    "  convert ORIGEN DESTINO [--formula americana|europea] [--plantilla FICHERO]\n"
    "                          convierte BMP, PCX, GIF, TGA o PIC a QIM, o QIM a PCX o PIC;\n"
    "                          el formato de destino sale de la extension de DESTINO\n"
    "    --formula             formula de luminancia al pasar a PIC (por defecto, europea)\n"
    "    --plantilla FICHERO   cabecera de 512 bytes al pasar a PIC; sin ella, piccabec.era\n"
    "                          de la carpeta actual (sin mirar mayusculas) o la instalada\n"
    "  --help, -h              esta ayuda\n"
    "  --version               la version\n"
    "\n"
    "Salida: 0 si la orden termino bien, 1 si fallo, 2 si la orden esta mal escrita.\n";

class Sesion {
 public:
  explicit Sesion(std::ostream& errores) : errores_(errores) {
    entorno_.cajas.AlMostrar([this](const CajasSinPantalla::Caja& c) {
      if (c.tipo != CajasSinPantalla::Tipo::Pregunta) errores_ << "imagiro-cli: " << c.texto << '\n';
    });
    ReiniciarModulos();
  }
  ~Sesion() { ReiniciarModulos(); }

  // Loads a file as the load dispatch does; true when it was drawn.
  bool Cargar(const std::string& ruta, Formato formato) { return CargarFormato(formato, ruta); }

  VisorSinPantalla& visor() { return entorno_.visor(); }
  CajasSinPantalla& cajas() { return entorno_.cajas; }
  ListaInfoSinPantalla& info() { return entorno_.info; }

 private:
  std::ostream& errores_;
  EntornoSinPantalla entorno_;
};

int ErrorDeUso(std::ostream& errores, const std::string& texto) {
  errores << "imagiro-cli: " << texto << "\n" << "Pruebe 'imagiro-cli --help'.\n";
  return kSalidaUso;
}

std::optional<Formato> FormatoConocido(const std::string& ruta) { return FormatoDeRuta(ruta); }

// The header read straight from the file: a picture that cannot be
// decoded, or is damaged, still has its header listed.
int ListarSinCargar(const ModuloFormato& m, const std::string& ruta, std::ostream& salida) {
  codec::Listado listado;
  const bool bien = EjecutarComando([&] {
    Archivo fuente;
    fuente.Asignar(ruta);
    fuente.Abrir(Comprobacion::Desactivada);
    if (ComprobarES(1, ruta)) throw EAbandono();
    try {
      listado = m.Listar(fuente);
    } catch (const EImagenNoValida& e) {
      // Said as the load says it: the text alone.
      cajas().Informacion(e.what());
      throw EAbandono();
    }
  });
  if (!bien) return kSalidaFallo;
  for (const codec::Campo& campo : listado) salida << campo.Linea() << '\n';
  return kSalidaBien;
}

int OrdenInfo(const std::string& ruta, std::ostream& salida, std::ostream& errores) {
  const auto formato = FormatoConocido(ruta);
  if (!formato) return ErrorDeUso(errores, "formato desconocido: " + ruta);
  Sesion sesion(errores);
  const ModuloFormato& m = ModuloDe(*formato);
  if (m.Listar != nullptr) return ListarSinCargar(m, ruta, salida);
  if (!sesion.Cargar(ruta, *formato)) return kSalidaFallo;
  if (m.Info == nullptr) {
    errores << "imagiro-cli: las imagenes " << NombreDeFormato(*formato)
            << " no tienen cabecera que listar\n";
    return kSalidaBien;
  }
  m.Info();
  for (const std::string& linea : sesion.info().Lineas()) salida << linea << '\n';
  return kSalidaBien;
}

int OrdenRender(const std::string& ruta, const std::string& destino, std::ostream& errores) {
  const auto formato = FormatoConocido(ruta);
  if (!formato) return ErrorDeUso(errores, "formato desconocido: " + ruta);
  const std::string ext = ExtensionDeRuta(destino);
  if (ext != "PPM" && ext != "PNG") return ErrorDeUso(errores, "la salida debe ser .ppm o .png");
  Sesion sesion(errores);
  if (!sesion.Cargar(ruta, *formato)) return kSalidaFallo;
  const bool bien = EjecutarComando([&] {
    if (ext == "PPM") {
      EscribirPPM(sesion.visor().Imagen(), destino);
    } else {
      EscribirPNG(sesion.visor().Imagen(), destino);
    }
  });
  return bien ? kSalidaBien : kSalidaFallo;
}

int OrdenConvert(const std::vector<std::string>& args, std::ostream& errores) {
  std::vector<std::string> posicionales;
  std::optional<bool> americana;
  std::string plantilla;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--formula" || args[i] == "--plantilla") {
      if (i + 1 >= args.size()) return ErrorDeUso(errores, args[i] + " necesita un valor");
      const std::string& valor = args[++i];
      if (args[i - 1] == "--plantilla") {
        plantilla = valor;
      } else if (valor == "americana" || valor == "europea") {
        americana = valor == "americana";
      } else {
        return ErrorDeUso(errores, "formula desconocida: " + valor);
      }
    } else if (args[i].starts_with("--")) {
      return ErrorDeUso(errores, "opcion desconocida: " + args[i]);
    } else {
      posicionales.push_back(args[i]);
    }
  }
  if (posicionales.size() != 2) return ErrorDeUso(errores, "convert necesita ORIGEN y DESTINO");
  const std::string& origen = posicionales[0];
  const std::string& destino = posicionales[1];
  const auto desde = FormatoConocido(origen);
  const auto hacia = FormatoConocido(destino);
  if (!desde || !hacia) return ErrorDeUso(errores, "formato desconocido");

  void (*convertir)(const std::string&) = nullptr;
  if (*hacia == Formato::QIM) {
    convertir = ModuloDe(*desde).AQIM;
  } else if (*desde == Formato::QIM && *hacia == Formato::PCX) {
    convertir = FormatoQIM::QIMaPCX;
  } else if (*desde == Formato::QIM && *hacia == Formato::PIC) {
    convertir = FormatoQIM::QIMaPIC;
  }
  if (convertir == nullptr) {
    return ErrorDeUso(errores, "no hay conversion de " + std::string(NombreDeFormato(*desde)) +
                                   " a " + std::string(NombreDeFormato(*hacia)));
  }
  if ((americana || !plantilla.empty()) && *hacia != Formato::PIC) {
    return ErrorDeUso(errores, "--formula y --plantilla solo sirven para convertir a PIC");
  }

  Sesion sesion(errores);
  sesion.cajas().Responder(americana.value_or(false));
  FormatoQIM::estado().plantilla_pic = plantilla;
  if (!sesion.Cargar(origen, *desde)) return kSalidaFallo;
  return EjecutarComando([&] { convertir(destino); }) ? kSalidaBien : kSalidaFallo;
}

}  // namespace

int EjecutarCli(const std::vector<std::string>& args, std::ostream& salida, std::ostream& errores) {
  if (args.empty()) return ErrorDeUso(errores, "falta la orden");
  const std::string& orden = args[0];
  if (orden == "--help" || orden == "-h") {
    salida << kAyuda;
    return kSalidaBien;
  }
  if (orden == "--version") {
    salida << "imagiro-cli " << IMAGIRO_VERSION << '\n';
    return kSalidaBien;
  }
  if (orden == "info" && args.size() == 2) return OrdenInfo(args[1], salida, errores);
  if (orden == "render" && args.size() == 3) return OrdenRender(args[1], args[2], errores);
  if (orden == "convert") return OrdenConvert(args, errores);
  if (orden == "info" || orden == "render") return ErrorDeUso(errores, "argumentos de mas o de menos");
  return ErrorDeUso(errores, "orden desconocida: " + orden);
}

}  // namespace imagiro
