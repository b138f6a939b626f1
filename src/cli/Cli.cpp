/*
 * Turns the words of a command line into a call to one of the orders and returns its exit status.
 * EjecutarCli answers help and version itself and otherwise picks a function by the first word.
 * That function binds its options to local strings, lets Analisis fill them, checks the values and
 * the number of positionals, and only then starts the work. Usage errors go through ErrorDeUso
 * before any order has run. Only the info listing, the help and the version are written to
 * `salida`; the other orders are given just `errores`.
 */
#include "cli/Cli.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <ostream>

#include "cli/Lote.hpp"
#include "cli/Ordenes.hpp"
#include "runtime/Cuadrilla.hpp"

namespace imagiro {

namespace {

// The defaults and target formats named here are repeated in the code of Miniatura and Convert, so
// a change to one needs a change to the other.
constexpr const char* kAyuda =
    "Uso: imagiro-cli ORDEN ...\n"
    "\n"
    "  info FICHERO            lista la cabecera del fichero\n"
    "  render FICHERO SALIDA   guarda lo que muestra el visor (SALIDA .ppm o .png)\n"
    "  miniatura [-s TAMANO] FICHERO SALIDA\n"
    "                          guarda en PNG lo que muestra el visor, reducido para caber en\n"
    "                          TAMANO x TAMANO pixeles sin deformarlo; nunca lo agranda\n"
    "    -s, --tamano TAMANO   el lado del cuadrado (por defecto, 256)\n"
    "  convert ORIGEN DESTINO [--formula americana|europea] [--plantilla FICHERO]\n"
    "                          convierte BMP, PCX, GIF, TGA, PIC, PNG o JPEG a QIM, PCX o PIC (a PCX\n"
    "                          y PIC, pasando por QIM), y QIM a PCX o PIC; el formato de destino\n"
    "                          sale de la extension de DESTINO\n"
    "  convert ORIGEN... -d CARPETA [-a FORMATO] [-j N] [--formula ...] [--plantilla ...]\n"
    "                          convierte cada ORIGEN en un fichero de CARPETA con su nombre\n"
    "                          y la extension de FORMATO; si uno falla, sigue con los demas\n"
    "    -d, --carpeta CARPETA la carpeta de destino\n"
    "    -a, --formato FORMATO qim, pcx o pic (por defecto, qim)\n"
    "    -j, --trabajos N      conversiones a la vez (por defecto, una por procesador)\n"
    "    --formula             formula de luminancia al pasar a PIC (por defecto, europea)\n"
    "    --plantilla FICHERO   cabecera de 512 bytes al pasar a PIC; sin ella, piccabec.era\n"
    "                          de la carpeta actual (sin mirar mayusculas) o la instalada\n"
    "  --help, -h              esta ayuda\n"
    "  --version               la version\n"
    "\n"
    "Salida: 0 si la orden termino bien, 1 si fallo, 2 si la orden esta mal escrita.\n";

// The arguments of one verb: its positionals, and a usage error's text
// when they could not be read.
class Analisis {
 public:
  // Options are copied from option_defaults() when they are added, so the policy is set before the
  // first add_option and also reaches those the verbs add later. With it a repeated option keeps
  // its last value: "-s 64 -s 128" gives 128. The library's own help flag is removed because
  // PideAyuda handles help, and extras are allowed so that Leer can word the error itself.
  Analisis() {
    app_.set_help_flag();
    app_.allow_extras();
    app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app_.add_option("argumentos", posicionales_);
  }
  CLI::App& app() { return app_; }
  const std::vector<std::string>& Posicionales() const { return posicionales_; }

  // Reads the arguments after the verb; a usage error's text, or nothing.
  std::optional<std::string> Leer(const std::vector<std::string>& args) {
    // CLI11's parse on a vector takes the words in reverse order. Stopping one short of rend()
    // drops the verb, so {"convert", "a", "b"} becomes {"b", "a"}. `args` must not be empty, which
    // EjecutarCli ensures.
    std::vector<std::string> al_reves(args.rbegin(), args.rend() - 1);
    try {
      app_.parse(al_reves);
    } catch (const CLI::ParseError& e) {
      // An option without its value; its name comes before the colon.
      const std::string texto = e.what();
      // A text that starts with "--tamano:" becomes "--tamano necesita un valor"; without a colon,
      // find gives npos and the whole text is kept.
      return texto.substr(0, texto.find(':')) + " necesita un valor";
    }
    // Words that matched no option or positional end up here; the first one is enough to refuse
    // the command.
    for (const std::string& resto : app_.remaining()) {
      return (resto.starts_with("-") ? "opcion desconocida: " : "argumento de mas: ") + resto;
    }
    return std::nullopt;
  }

 private:
  CLI::App app_;
  std::vector<std::string> posicionales_;
};

// A whole number from min to max, or nothing.
std::optional<int> Numero(const std::string& texto, int min, int max) {
  // Nine digits at most keep the value within 999999999, so stoi cannot overflow an int. The digit
  // test also refuses signs and spaces; leading zeros count towards the nine, so "007" gives 7 but
  // "0000000256" is refused.
  if (texto.empty() || texto.size() > 9 ||
      !std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const int n = std::stoi(texto);
  if (n < min || n > max) return std::nullopt;
  return n;
}

int Info(const std::vector<std::string>& args, std::ostream& salida, std::ostream& errores) {
  Analisis a;
  if (auto error = a.Leer(args)) return ErrorDeUso(errores, *error);
  if (a.Posicionales().size() != 1) return ErrorDeUso(errores, "argumentos de mas o de menos");
  return OrdenInfo(a.Posicionales()[0], salida, errores);
}

int Render(const std::vector<std::string>& args, std::ostream& errores) {
  Analisis a;
  if (auto error = a.Leer(args)) return ErrorDeUso(errores, *error);
  if (a.Posicionales().size() != 2) return ErrorDeUso(errores, "argumentos de mas o de menos");
  return OrdenRender(a.Posicionales()[0], a.Posicionales()[1], errores);
}

int Miniatura(const std::vector<std::string>& args, std::ostream& errores) {
  Analisis a;
  // Kept as text so that Numero checks it and the error can quote it; the default stays when the
  // option is absent.
  std::string tamano = "256";
  a.app().add_option("-s,--tamano", tamano);
  if (auto error = a.Leer(args)) return ErrorDeUso(errores, *error);
  const auto lado = Numero(tamano, 1, 65535);
  if (!lado) return ErrorDeUso(errores, "tamano no valido: " + tamano);
  if (a.Posicionales().size() != 2) return ErrorDeUso(errores, "argumentos de mas o de menos");
  return OrdenMiniatura(a.Posicionales()[0], a.Posicionales()[1], *lado, errores);
}

int Convert(const std::vector<std::string>& args, std::ostream& errores, bool terminal) {
  Analisis a;
  // An empty string stands for an option that was not given. The parser writes into these
  // variables, and directly into pic.plantilla, so none of them may be tested before Leer has
  // returned.
  std::string formula, carpeta, formato, trabajos;
  OpcionesPIC pic;
  a.app().add_option("--formula", formula);
  a.app().add_option("--plantilla", pic.plantilla);
  a.app().add_option("-d,--carpeta", carpeta);
  a.app().add_option("-a,--formato", formato);
  a.app().add_option("-j,--trabajos", trabajos);
  if (auto error = a.Leer(args)) return ErrorDeUso(errores, *error);
  // Without --formula, pic.formula stays unset, which lets Dadas tell a given formula from the
  // default; ConvertirArchivo fills in europea later.
  if (!formula.empty()) {
    if (formula != "americana" && formula != "europea") {
      return ErrorDeUso(errores, "formula desconocida: " + formula);
    }
    pic.formula = formula == "americana" ? codec::pic::Formula::Americana : codec::pic::Formula::Europea;
  }
  const std::vector<std::string>& origenes = a.Posicionales();
  // Without a folder this is a single conversion with exactly two positionals, source then target.
  // With one, every positional is a source.
  if (carpeta.empty()) {
    if (!formato.empty() || !trabajos.empty()) {
      return ErrorDeUso(errores, "-a y -j solo sirven con -d CARPETA");
    }
    if (origenes.size() != 2) return ErrorDeUso(errores, "convert necesita ORIGEN y DESTINO, o -d CARPETA");
    return OrdenConvert(origenes[0], origenes[1], pic, errores);
  }
  if (origenes.empty()) return ErrorDeUso(errores, "convert -d necesita al menos un ORIGEN");
  Lote lote;
  lote.origenes = origenes;
  lote.carpeta = carpeta;
  lote.barra = terminal;
  if (!formato.empty()) {
    // The dot makes the name look like a path's extension, so "pcx" is looked up as ".pcx".
    // Formats that are recognised but cannot be a batch target are refused as well.
    const auto hacia = FormatoDeRuta("." + formato);
    if (!hacia || (*hacia != Formato::QIM && *hacia != Formato::PCX && *hacia != Formato::PIC)) {
      return ErrorDeUso(errores, "formato de destino desconocido: " + formato);
    }
    lote.hacia = *hacia;
  }
  // Checked once lote.hacia is final. By the default the help states, qim, "convert a.bmp -d out
  // --formula europea" is refused unless "-a pic" is added.
  if (Dadas(pic) && lote.hacia != Formato::PIC) {
    return ErrorDeUso(errores, "--formula y --plantilla solo sirven para convertir a PIC");
  }
  lote.pic = pic;
  // One job per processor unless -j replaces it with a number from 1 to 4096.
  lote.trabajos = ProcesadoresDisponibles();
  if (!trabajos.empty()) {
    const auto n = Numero(trabajos, 1, 4096);
    if (!n) return ErrorDeUso(errores, "numero de trabajos no valido: " + trabajos);
    lote.trabajos = *n;
  }
  return ConvertirLote(lote, errores);
}

// -h or --help anywhere before "--".
bool PideAyuda(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    // Words after "--" are not options, so {"info", "--", "-h"} does not ask for help.
    if (a == "--") return false;
    if (a == "-h" || a == "--help") return true;
  }
  return false;
}

}  // namespace

int EjecutarCli(const std::vector<std::string>& args, std::ostream& salida, std::ostream& errores,
                bool terminal) {
  if (args.empty()) return ErrorDeUso(errores, "falta la orden");
  // Looked for before the verb is examined, so "convert --help" prints the help and succeeds even
  // though its arguments are incomplete.
  if (PideAyuda(args)) {
    salida << kAyuda;
    return kSalidaBien;
  }
  const std::string& orden = args[0];
  // Recognised only as the first word; after a verb it is left to that verb's parser.
  if (orden == "--version") {
    salida << "imagiro-cli " << IMAGIRO_VERSION << '\n';
    return kSalidaBien;
  }
  if (orden == "info") return Info(args, salida, errores);
  if (orden == "render") return Render(args, errores);
  if (orden == "miniatura") return Miniatura(args, errores);
  if (orden == "convert") return Convert(args, errores, terminal);
  return ErrorDeUso(errores, "orden desconocida: " + orden);
}

}  // namespace imagiro
