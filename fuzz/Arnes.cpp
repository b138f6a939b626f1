#include "Arnes.hpp"

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "imagen/Imagen.hpp"
#include "runtime/Bytes.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro::fuzz {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr rlim_t kMaxArchivo = 64u << 20;

// The work of one input is bounded: pictures above the size of a PIC
// picture are refused as too large, and true-colour ones are converted up to
// 256 pixels, so that the colour reducer takes its exact path (its search for
// a palette of many colours has tests of its own). Larger true-colour
// pictures are loaded and checked only.
constexpr std::int64_t kMaxPixelesArnes = 512 * 512;
constexpr std::int64_t kMaxPixelesColor = 256;

[[noreturn]] void Violacion(const char* regla) {
  std::fprintf(stderr, "Regla rota: %s\n", regla);
  std::abort();
}

// This process's scratch folder, removed at exit.
class Carpeta {
 public:
  Carpeta() {
    prueba::LimitarPixeles(kMaxPixelesArnes);
    // Writes past this size fail as on a full disk, which the conversions
    // must survive.
    const rlimit limite{kMaxArchivo, kMaxArchivo};
    ::setrlimit(RLIMIT_FSIZE, &limite);
    std::signal(SIGXFSZ, SIG_IGN);
    // In memory where the system has a memory file system: the files of one
    // input are written, read back and removed.
    std::error_code e;
    const fs::path base = fs::is_directory("/dev/shm", e) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string plantilla = (base / "imagiro-fuzz-XXXXXX").string();
    if (::mkdtemp(plantilla.data()) == nullptr) Violacion("no hay carpeta de trabajo");
    ruta_ = plantilla;
  }
  ~Carpeta() {
    std::error_code e;
    fs::remove_all(ruta_, e);
  }
  const fs::path& Ruta() const { return ruta_; }

 private:
  fs::path ruta_;
};

const fs::path& Trabajo() {
  static const Carpeta carpeta;
  return carpeta.Ruta();
}

void Vaciar(const fs::path& dir) {
  for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
}

void Escribir(const fs::path& ruta, const std::uint8_t* datos, std::size_t n) {
  std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(datos), static_cast<std::streamsize>(n));
  if (!f) Violacion("no se pudo escribir un fichero de trabajo");
}

// The first `n` bytes of a file (all of it by default).
Bytes Leer(const fs::path& ruta, std::size_t n = SIZE_MAX) {
  std::ifstream f(ruta, std::ios::binary);
  Bytes b(std::min<std::uintmax_t>(n, fs::file_size(ruta)));
  f.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return b;
}

std::set<std::string> Nombres(const fs::path& dir) {
  std::set<std::string> r;
  for (const auto& e : fs::directory_iterator(dir)) r.insert(e.path().filename().string());
  return r;
}

// What an earlier run left at the target, which a failed conversion keeps.
const Bytes kPrevio{'p', 'r', 'e', 'v', 'i', 'o'};

// The header template of the conversion to PIC: "PIC" at 9, a pattern
// elsewhere that the conversion copies.
Bytes PlantillaPIC() {
  Bytes b(512);
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 31);
  b[9] = 'P';
  b[10] = 'I';
  b[11] = 'C';
  return b;
}

volatile std::uint64_t g_sumidero;

// The viewer was told the picture's size, and each row lies inside the
// picture's memory: its first and last pixels are read (the sanitizer checks
// the reads).
template <class Imagen>
void ComprobarImagen(const Imagen& imagen, const VisorSinPantalla& visor) {
  if (imagen.Ancho() != visor.AnchoImagen() || imagen.Alto() != visor.AltoImagen()) {
    Violacion("la imagen mostrada no mide lo que se dijo al visor");
  }
  if (imagen.Ancho() <= 0) return;
  const auto ancho = static_cast<std::size_t>(imagen.Ancho());
  if (imagen.Paso() < ancho * sizeof(*imagen.Fila(0))) {
    Violacion("las filas de la imagen son más cortas que su ancho");
  }
  std::uint64_t suma = 0;
  for (std::int32_t y = 0; y < imagen.Alto(); ++y) {
    suma += imagen.Pixel(0, y) + imagen.Pixel(imagen.Ancho() - 1, y);
  }
  g_sumidero = suma;
}

void ComprobarVisor(const VisorSinPantalla& visor) {
  if (const Bitmap* b = visor.Indexada()) ComprobarImagen(*b, visor);
  if (const ImagenColor* c = visor.Color()) ComprobarImagen(*c, visor);
}

// A QIM written by a conversion: header, palette and the pixels its own
// header promises.
void ComprobarQIM(const fs::path& ruta) {
  const Bytes b = Leer(ruta, 14);
  if (b.size() < 14 || b[0] != 'Q' || b[1] != 'I' || LeerI32(&b[2]) != 1280) {
    Violacion("cabecera QIM mal escrita");
  }
  const std::int64_t ancho = LeerI32(&b[6]);
  const std::int64_t alto = LeerI32(&b[10]);
  if (ancho < 0 || alto < 0 ||
      static_cast<std::int64_t>(fs::file_size(ruta)) != 1280 + ancho * alto) {
    Violacion("el QIM no mide lo que promete su cabecera");
  }
}

// A PCX written from the QIM `fuente`: its run-length stream decodes to the
// pixels its header promises, which are the QIM's, then 12 and the palette.
void ComprobarPCX(const fs::path& ruta, const Bytes& fuente) {
  const Bytes b = Leer(ruta);
  if (b.size() < 128 + 769) Violacion("PCX más corto que cabecera y paleta");
  if (b[0] != 10 || b[2] != 1 || b[65] != 1) Violacion("cabecera PCX mal escrita");
  const std::size_t ancho = (LeerU16(&b[8]) - LeerU16(&b[4]) + 1) & 0xFFFF;
  const std::size_t alto = (LeerU16(&b[10]) - LeerU16(&b[6]) + 1) & 0xFFFF;
  const std::size_t fin = b.size() - 769;
  if (b[fin] != 12) Violacion("falta la marca de la paleta del PCX");
  if (!std::equal(b.begin() + static_cast<std::ptrdiff_t>(fin) + 1, b.end(), fuente.begin() + 512)) {
    Violacion("la paleta del PCX no es la del QIM");
  }
  Bytes pixeles;
  for (std::size_t i = 128; i < fin;) {
    std::uint8_t v = b[i++];
    std::size_t n = 1;
    if (v >= 0xC0) {
      if (i == fin) Violacion("tramo del PCX sin valor");
      n = v & 0x3F;
      v = b[i++];
    }
    pixeles.insert(pixeles.end(), n, v);
  }
  if (pixeles.size() != ancho * alto) Violacion("el PCX no tiene los píxeles que promete su cabecera");
  if (!std::equal(pixeles.begin(), pixeles.end(), fuente.begin() + 1280)) {
    Violacion("el PCX no guarda los píxeles del QIM");
  }
}

// A PIC: the template's header and 512 rows of 512 bytes.
void ComprobarPIC(const fs::path& ruta) {
  if (fs::file_size(ruta) != 512 + 512 * 512) Violacion("el PIC no mide 262656 bytes");
  if (Leer(ruta, 512) != PlantillaPIC()) {
    Violacion("el PIC no lleva la cabecera de la plantilla");
  }
}

// Runs a conversion as the program does. A failure leaves the target as it
// was (absent, or what an earlier run left); either way no other file appears.
void Convertir(const std::function<void(const std::string&)>& convertir, const fs::path& destino, bool con_previo,
               const std::function<void(const fs::path&)>& comprobar) {
  if (con_previo) Escribir(destino, kPrevio.data(), kPrevio.size());
  std::set<std::string> esperados = Nombres(Trabajo());
  const bool bien = EjecutarComando([&] { convertir(destino.string()); });
  if (bien) esperados.insert(destino.filename().string());
  if (Nombres(Trabajo()) != esperados) Violacion("la conversión dejó ficheros de más o de menos");
  if (bien) {
    comprobar(destino);
  } else if (con_previo && Leer(destino) != kPrevio) {
    Violacion("una conversión fallida cambió el destino que ya había");
  }
  fs::remove(destino);
}

bool Convertible(const VisorSinPantalla& visor) {
  return visor.Color() == nullptr ||
         std::int64_t{visor.AnchoImagen()} * visor.AltoImagen() <= kMaxPixelesColor;
}

std::string Extension(Formato f) {
  std::string r(NombreDeFormato(f));
  for (char& c : r) c = static_cast<char>(c - 'A' + 'a');
  return r;
}

}  // namespace

int Probar(Formato formato, const std::uint8_t* datos, std::size_t n) {
  const fs::path& dir = Trabajo();
  Vaciar(dir);
  const fs::path origen = dir / ("entrada." + Extension(formato));
  Escribir(origen, datos, n);
  const Bytes fuente(datos, datos + n);
  // The last byte picks the answers and whether the target exists already.
  const std::uint8_t eleccion = n > 0 ? datos[n - 1] : 0;
  const bool con_previo = (eleccion & 2) != 0;
  {
    EntornoSinPantalla entorno;
    entorno.cajas.Responder((eleccion & 1) != 0);
    ReiniciarModulos();
    const ModuloFormato& m = ModuloDe(formato);
    const bool cargado = CargarFormato(formato, origen.string());
    ComprobarVisor(entorno.visor());
    if (cargado) {
      if (m.Info != nullptr) m.Info();
    }
    if (cargado && Convertible(entorno.visor())) {
      if (formato == Formato::QIM) {
        const Bytes plantilla = PlantillaPIC();
        Escribir(dir / "piccabec.era", plantilla.data(), plantilla.size());
        const FormatoQIM::OpcionesPIC opciones{std::nullopt, (dir / "piccabec.era").string()};
        Convertir(FormatoQIM::QIMaPCX, dir / "salida.pcx", con_previo,
                  [&](const fs::path& r) { ComprobarPCX(r, fuente); });
        Convertir([&](const std::string& d) { FormatoQIM::QIMaPIC(d, opciones); }, dir / "salida.pic",
                  con_previo, ComprobarPIC);
      } else if (m.AQIM != nullptr) {
        Convertir(m.AQIM, dir / "salida.qim", con_previo, ComprobarQIM);
      }
    }
    ReiniciarModulos();
  }
  if (Leer(origen) != fuente) Violacion("la carga o la conversión cambió el fichero de origen");
  return 0;
}

}  // namespace imagiro::fuzz
