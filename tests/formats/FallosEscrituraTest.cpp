// Every converter, when a write fails, the target cannot be written or the
// process is killed half-way: no partial file, an existing target left as
// it was, and the run time's standard text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "comun/Ayuda.hpp"
#include "comun/Muestras.hpp"
#include "comun/Proceso.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "runtime/Archivo.hpp"
#include "runtime/Errores.hpp"
#include "pipeline/Pantalla.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

namespace fs = std::filesystem;
using prueba::Bytes;

struct Conversion {
  const char* nombre;
  Formato origen;
  Formato destino;
  // Source sizes: several buffers of output, and a large one to kill.
  std::int32_t ancho, alto;
  std::int32_t ancho_grande, alto_grande;
};

const Conversion kConversiones[] = {
    {"BMPaQIM", Formato::BMP, Formato::QIM, 800, 700, 1024, 16384},
    {"PICaQIM", Formato::PIC, Formato::QIM, 512, 512, 512, 512},
    {"TGAaQIM", Formato::TGA, Formato::QIM, 800, 700, 1024, 16384},
    {"PCXaQIM", Formato::PCX, Formato::QIM, 800, 700, 4000, 4000},
    {"GIFaQIM", Formato::GIF, Formato::QIM, 800, 700, 800, 20000},
    {"QIMaPCX", Formato::QIM, Formato::PCX, 800, 700, 4096, 4096},
    {"QIMaPIC", Formato::QIM, Formato::PIC, 800, 700, 4096, 4096},
};

// What an earlier run left at the target.
const Bytes kPrevio{'p', 'r', 'e', 'v', 'i', 'o'};

Bytes PlantillaPIC() {
  Bytes b(512, 0);
  b[9] = 'P';
  b[10] = 'I';
  b[11] = 'C';
  return b;
}

std::set<std::string> Nombres(const fs::path& dir) {
  std::set<std::string> r;
  for (const auto& e : fs::directory_iterator(dir)) r.insert(e.path().filename().string());
  return r;
}

// Whether the CLI reported the refusal of `destino` with the run time's text
// for `codigo`, or, for a converter that creates its target with the check
// off, with the open message that names it.
bool InformaRechazo(const std::string& errores, int codigo, const std::string& destino) {
  std::istringstream s(errores);
  for (std::string linea; std::getline(s, linea);) {
    if (linea == "imagiro-cli: " + destino + ": " + TextoErrorES(codigo) + "." ||
        linea == "imagiro-cli: Can't open file - " + destino) {
      return true;
    }
  }
  return false;
}

void PrintTo(const Conversion& c, std::ostream* os) { *os << c.nombre; }

class FallosEscritura : public ::testing::TestWithParam<Conversion> {
 protected:
  FallosEscritura() {
    const Conversion& c = GetParam();
    plantilla_ = dir_.Escribir("piccabec.era", PlantillaPIC());
    origen_ = dir_.Escribir(std::string("origen.") + prueba::ExtensionDe(c.origen),
                            prueba::Muestra(c.origen, c.ancho, c.alto));
    destino_ = dir_ / (std::string("destino.") + prueba::ExtensionDe(c.destino));
  }

  // Loads the source and converts it as the program does; the last box's
  // text, or empty when both ran to their end.
  std::string Convertir(const std::string& origen, const std::string& destino) {
    const Conversion& c = GetParam();
    EntornoSinPantalla e;
    ReiniciarModulos();
    const auto a_pic = [&](const std::string& d) { FormatoQIM::QIMaPIC(d, {std::nullopt, plantilla_}); };
    const std::function<void(const std::string&)> convertir =
        c.destino == Formato::QIM   ? ModuloDe(c.origen).AQIM
        : c.destino == Formato::PCX ? FormatoQIM::QIMaPCX
                                    : std::function<void(const std::string&)>(a_pic);
    const bool bien = EjecutarComando([&] { ModuloDe(c.origen).Cargar(origen); }) &&
                      EjecutarComando([&] { convertir(destino); });
    ReiniciarModulos();
    if (bien) return {};
    return e.cajas.Mostradas().empty() ? "(ningún mensaje)" : e.cajas.Mostradas().back().texto;
  }

  // The CLI's conversion, with the template for PIC targets.
  std::vector<std::string> OrdenCli(const std::string& origen, const std::string& destino) const {
    std::vector<std::string> orden{"convert", origen, destino};
    if (GetParam().destino == Formato::PIC) orden.insert(orden.end(), {"--plantilla", plantilla_});
    return orden;
  }

  prueba::CarpetaTemporal dir_;
  std::string plantilla_, origen_, destino_;
};

TEST_P(FallosEscritura, DiskFullOnAnyWriteLeavesTheTargetAsItWas) {
  const std::string referencia =
      dir_ / (std::string("referencia.") + prueba::ExtensionDe(GetParam().destino));
  ASSERT_EQ(Convertir(origen_, referencia), "");
  const Bytes esperado = prueba::LeerTodo(referencia);
  dir_.Escribir(fs::path(destino_).filename().string(), kPrevio);
  const auto nombres = Nombres(dir_.Ruta());

  int fallidas = 0;
  for (long n = 1;; ++n) {
    prueba::FallarEscritura(n);
    const std::string mensaje = Convertir(origen_, destino_);
    prueba::FallarEscritura(0);
    EXPECT_EQ(Nombres(dir_.Ruta()), nombres) << "write " << n;
    if (mensaje.empty()) {
      EXPECT_EQ(prueba::LeerTodo(destino_), esperado);
      break;
    }
    ++fallidas;
    EXPECT_EQ(mensaje, "Disk full.") << "write " << n;
    ASSERT_EQ(prueba::LeerTodo(destino_), kPrevio) << "write " << n;
  }
  EXPECT_GE(fallidas, 2);  // the output spans more than one buffer
}

TEST_P(FallosEscritura, ATargetInAFolderWithoutWriteAccessIsRefused) {
  std::vector<std::string> como;
  if (::geteuid() == 0) {
    // Root writes everywhere: the CLI runs as nobody.
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "root, and no setpriv";
    como = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  const prueba::Final antes = prueba::EjecutarCliHijo(OrdenCli(origen_, destino_));
  ASSERT_EQ(antes.estado, 0) << antes.errores;

  const std::string nombre = fs::path(destino_).filename().string();
  fs::create_directory(dir_.Ruta() / "solo-lectura");
  const std::string destino = dir_.Escribir("solo-lectura/" + nombre, kPrevio);
  const auto legible = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                       fs::perms::others_read;
  const auto abierta = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                       fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(dir_.Ruta(), abierta);
  fs::permissions(origen_, legible);
  fs::permissions(plantilla_, legible);
  fs::permissions(dir_.Ruta() / "solo-lectura", abierta & ~fs::perms::owner_write);

  const prueba::Final f = prueba::EjecutarCliHijo(OrdenCli(origen_, destino), como);
  EXPECT_EQ(f.estado, 1);
  EXPECT_TRUE(InformaRechazo(f.errores, codigo_es::kAccesoDenegado, destino)) << f.errores;
  EXPECT_EQ(prueba::LeerTodo(destino), kPrevio);
  EXPECT_EQ(Nombres(dir_.Ruta() / "solo-lectura"), std::set<std::string>{nombre});
  fs::permissions(dir_.Ruta() / "solo-lectura", abierta);
}

TEST_P(FallosEscritura, AFileSizeLimitMakesTheWriteFailAsOnAFullDisk) {
  if (!fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no prlimit";
  dir_.Escribir(fs::path(destino_).filename().string(), kPrevio);
  const auto nombres = Nombres(dir_.Ruta());
  // Every target here is larger than 64 KiB.
  const prueba::Final f =
      prueba::EjecutarCliHijo(OrdenCli(origen_, destino_), {"/usr/bin/prlimit", "--fsize=65536"});
  EXPECT_FALSE(f.por_senal) << "signal " << f.estado;
  EXPECT_EQ(f.estado, 1);
  EXPECT_TRUE(InformaRechazo(f.errores, codigo_es::kDiscoLleno, destino_)) << f.errores;
  EXPECT_EQ(prueba::LeerTodo(destino_), kPrevio);
  EXPECT_EQ(Nombres(dir_.Ruta()), nombres);
}

TEST_P(FallosEscritura, AReadOnlyTargetIsRefusedInAFolderThatCouldTakeANewOne) {
  std::vector<std::string> como;
  if (::geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "root, and no setpriv";
    como = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  const std::string destino = dir_.Escribir(fs::path(destino_).filename().string(), kPrevio);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(destino.c_str(), 65534, 65534), 0);
  }
  fs::permissions(dir_.Ruta(), fs::perms::all);
  fs::permissions(destino, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const auto nombres = Nombres(dir_.Ruta());

  const prueba::Final f = prueba::EjecutarCliHijo(OrdenCli(origen_, destino), como);
  EXPECT_EQ(f.estado, 1);
  EXPECT_TRUE(InformaRechazo(f.errores, codigo_es::kAccesoDenegado, destino)) << f.errores;
  EXPECT_EQ(prueba::LeerTodo(destino), kPrevio);
  EXPECT_EQ(Nombres(dir_.Ruta()), nombres);
}

TEST_P(FallosEscritura, ATargetInAFolderThatDoesNotExistIsRefused) {
  const prueba::Final antes = prueba::EjecutarCliHijo(OrdenCli(origen_, destino_));
  ASSERT_EQ(antes.estado, 0) << antes.errores;
  const auto nombres = Nombres(dir_.Ruta());
  const std::string destino = dir_ / ("falta/" + fs::path(destino_).filename().string());
  const prueba::Final f = prueba::EjecutarCliHijo(OrdenCli(origen_, destino));
  EXPECT_EQ(f.estado, 1);
  EXPECT_TRUE(InformaRechazo(f.errores, codigo_es::kArchivoNoEncontrado, destino)) << f.errores;
  EXPECT_EQ(Nombres(dir_.Ruta()), nombres);
}

TEST_P(FallosEscritura, KilledHalfWayTheTargetIsTheOldOneOrTheWholeNewOne) {
  const Conversion& c = GetParam();
  const std::string origen = dir_.Escribir(std::string("grande.") + prueba::ExtensionDe(c.origen),
                                           prueba::Muestra(c.origen, c.ancho_grande, c.alto_grande));
  const std::string referencia =
      dir_ / (std::string("referencia.") + prueba::ExtensionDe(c.destino));
  const prueba::Final entera = prueba::EjecutarCliHijo(OrdenCli(origen, referencia));
  ASSERT_EQ(entera.estado, 0) << entera.errores;
  const Bytes esperado = prueba::LeerTodo(referencia);
  dir_.Escribir(fs::path(destino_).filename().string(), kPrevio);
  const auto nombres = Nombres(dir_.Ruta());

  // A large target is far from done when the kill lands. A busy machine may
  // leave this process waiting until the conversion has ended: it is then
  // run again, up to five times.
  const bool grande = esperado.size() > 4u << 20;
  bool matado = false;
  for (int intento = 0; intento < (grande ? 5 : 1) && !matado; ++intento) {
    prueba::ProcesoCli p(OrdenCli(origen, destino_));
    // Killed once the first buffer of the target has gone to the system.
    for (long long w = p.BytesEscritos(); w >= 0 && w < 256 * 1024; w = p.BytesEscritos()) {
      ::usleep(200);
    }
    p.Matar();
    const prueba::Final f = p.Esperar();
    matado = f.por_senal;
    const Bytes queda = prueba::LeerTodo(destino_);
    EXPECT_TRUE(queda == kPrevio || queda == esperado) << queda.size() << " bytes";
    // Replacing a file takes two steps (a hidden name beside the target, then
    // the rename); a kill between them may leave the hidden one, but whole.
    for (const std::string& n : Nombres(dir_.Ruta())) {
      if (!nombres.contains(n)) {
        EXPECT_EQ(prueba::LeerTodo(dir_ / n), esperado) << n;
        fs::remove(dir_ / n);
      }
    }
    if (grande && matado) {
      EXPECT_EQ(queda, kPrevio);
    }
    dir_.Escribir(fs::path(destino_).filename().string(), kPrevio);
  }
  if (grande) {
    EXPECT_TRUE(matado);
  }
}

INSTANTIATE_TEST_SUITE_P(Conversiones, FallosEscritura, ::testing::ValuesIn(kConversiones),
                         [](const auto& caso) { return std::string(caso.param.nombre); });

}  // namespace
}  // namespace imagiro
