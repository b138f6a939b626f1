/*
 * Drives Archivo through its life cycle, a name from Asignar, then Abrir or Crear, then block
 * operations, then Cerrar or Descartar, and checks the data and the error code of each outcome.
 * Failures arrive as EInOutError, which small helpers turn into a code or a text to compare.
 * Writes are judged from outside, by the target's content and the number of entries in its folder,
 * since a new file may show only after Cerrar. Cases that need another user or a private /proc run
 * in a forked child that answers by its exit status. Pending errors and injected faults are
 * per-thread state that outlives a call, so tests must clear them.
 */
#include "runtime/Archivo.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "comun/Ayuda.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::CarpetaTemporal;

// The result is 0 when f throws nothing, so comparing with 0 checks success. Exceptions of other
// types pass through and fail the test.
int CodigoDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const EInOutError& e) {
    return e.Codigo();
  }
  return 0;
}

// The text of the I/O error that f throws, or empty.
std::string TextoDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const EInOutError& e) {
    return e.what();
  }
  return "";
}

constexpr uid_t kNadie = 65534;  // nobody, nogroup
// Differs from the error codes these tests expect, and like them fits in the 8 bits of an exit
// status.
constexpr int kOmitido = 77;

// Runs f in a child process, as nobody when the tests run as root; the
// child's exit status (f's result), or -1 when it did not exit.
int EnHijo(const std::function<int()>& f, bool como_nadie) {
  // The child leaves through _exit, so it neither runs the remaining tests nor destroys its copies
  // of the parent's objects, the temporary folder among them.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The order matters: once the user is no longer root, the process may not change its groups.
    // setgroups(0) drops the supplementary groups, which could otherwise still grant access.
    if (como_nadie && ::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNadie) != 0 || ::setuid(kNadie) != 0)) {
      ::_exit(kOmitido);
    }
    ::_exit(f());
  }
  int estado = 0;
  ::waitpid(pid, &estado, 0);
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// Writes `datos` to `ruta` through Archivo, as a conversion does.
void EscribirArchivo(const std::string& ruta, const Bytes& datos) {
  // If a step throws, f is destroyed without Cerrar and the target stays as it was.
  Archivo f;
  f.Asignar(ruta);
  f.Crear();
  f.EscribirBloque(datos.data(), datos.size());
  f.Cerrar();
}

// Counts hidden names too, so a temporary file left behind shows up as one entry more.
std::size_t Entradas(const std::filesystem::path& dir) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(TextoErrorES, StandardTexts) {
  const std::pair<int, const char*> casos[] = {
      {2, "File not found"},   {3, "Invalid filename"},        {4, "Too many open files"},
      {5, "File access denied"}, {15, "Invalid drive"},        {100, "Read beyond end of file"},
      {101, "Disk full"},      {106, "Invalid numeric input"}, {103, "I/O error 103"},
  };
  // 103 is the case without a text of its own: it reads "I/O error " and the number. The exception
  // must carry the same text as TextoErrorES.
  for (const auto& [codigo, texto] : casos) {
    EXPECT_EQ(TextoErrorES(codigo), texto);
    EXPECT_STREQ(EInOutError(codigo).what(), texto);
  }
}

TEST(Archivo, ReadsBlocksSeeksAndReportsSizeAndEnd) {
  CarpetaTemporal dir;
  Bytes datos(1000);
  for (std::size_t i = 0; i < datos.size(); ++i) datos[i] = static_cast<std::uint8_t>(i * 7);
  Archivo f;
  f.Asignar(dir.Escribir("a.bin", datos));
  f.Abrir();
  EXPECT_EQ(f.Tamano(), 1000u);
  std::uint8_t b[10];
  f.Posicionar(500);
  f.LeerBloque(b, 10);
  EXPECT_EQ(b[0], datos[500]);
  EXPECT_EQ(b[9], datos[509]);
  EXPECT_EQ(f.Posicion(), 510u);
  // Seeks back, before what has been read. The bytes tell the places apart: datos[3] is 21, while
  // datos[500] is 3500 mod 256 = 172.
  f.Posicionar(3);
  f.LeerBloque(b, 2);
  EXPECT_EQ(b[0], datos[3]);
  EXPECT_FALSE(f.FinDeArchivo());
  f.Posicionar(1000);
  // Standing at the size is enough to be at the end; unlike feof in C, no read has to fail first.
  EXPECT_TRUE(f.FinDeArchivo());
  f.Cerrar();
  EXPECT_FALSE(f.Abierto());
}

TEST(Archivo, IdentityTellsAReplacedFileFromTheSameOne) {
  CarpetaTemporal dir;
  const std::string ruta = dir.Escribir("a.bin", Bytes(10, 1));
  Archivo f;
  f.Asignar(ruta);
  // Before Abrir the identity is the default value, and asking for it is no error.
  EXPECT_EQ(f.Identidad(), IdentidadArchivo{});
  f.Abrir();
  const IdentidadArchivo primera = f.Identidad();
  EXPECT_EQ(primera.tamano, 10u);

  Archivo otra;
  otra.Asignar(ruta);
  otra.Abrir();
  EXPECT_EQ(otra.Identidad(), primera);
  otra.Descartar();

  // Same name and same size, 10 bytes, as the first file, so neither of these can be what tells
  // the two apart.
  dir.Escribir("b.bin", Bytes(10, 2));
  std::filesystem::rename(dir / "b.bin", ruta);
  otra.Abrir();
  EXPECT_NE(otra.Identidad(), primera);
}

TEST(Archivo, LargeReadsMatchTheFileWhateverTheirSize) {
  CarpetaTemporal dir;
  Bytes datos(3 * 1024 * 1024 + 17);
  // The shifted term keeps the pattern from repeating every 256 bytes: i = 0 gives 0 but i = 512
  // gives 1. A block taken from the wrong place is then noticed.
  for (std::size_t i = 0; i < datos.size(); ++i) datos[i] = static_cast<std::uint8_t>(i ^ (i >> 9));
  Archivo f;
  f.Asignar(dir.Escribir("g.bin", datos));
  f.Abrir();
  Bytes leido(datos.size());
  std::size_t pos = 0;
  // These reads take 2304103 bytes in all; the read after the loop takes the remaining 841642, so
  // the position ends exactly at the size.
  for (std::size_t n : {1u, 4095u, 300000u, 2000000u, 7u}) {
    f.LeerBloque(leido.data() + pos, n);
    pos += n;
  }
  f.LeerBloque(leido.data() + pos, datos.size() - pos);
  EXPECT_EQ(leido, datos);
  EXPECT_TRUE(f.FinDeArchivo());
}

// Rows read to places apart, bottom-up (negative step) or with a gap, small
// (through the buffer) and large (straight into place, after what the
// buffer already holds); a file too short for them is error 100.
TEST(Archivo, RowsGoWhereTheStepPutsThemWhateverTheirSize) {
  CarpetaTemporal dir;
  Bytes datos(2 * 1024 * 1024 + 5);
  for (std::size_t i = 0; i < datos.size(); ++i) datos[i] = static_cast<std::uint8_t>(i * 13 ^ (i >> 10));
  const std::string ruta = dir.Escribir("f.bin", datos);
  struct Caso {
    // inicio is the offset in the file, where the rows lie one after another; largo is the bytes
    // per row. salto is the distance in memory from one row to the next, so its absolute value
    // must be at least largo or rows would overlap.
    std::size_t inicio, largo, filas;
    std::ptrdiff_t salto;
  };
  const Caso casos[] = {
      {7, 10, 30, -12}, {7, 10, 30, 16}, {7, 10, 30, 10},
      {100, 2050, 1000, -2052}, {100, 2050, 1000, 2060}, {3, 1, 1500000, -1},
  };
  for (const Caso& k : casos) {
    Archivo f;
    f.Asignar(ruta);
    f.Abrir();
    std::uint8_t b;
    f.LeerBloque(&b, 1);  // the buffer now holds the file's start
    f.Posicionar(k.inicio);
    const std::size_t hueco = static_cast<std::size_t>(k.salto < 0 ? -k.salto : k.salto);
    Bytes destino(hueco * k.filas, 0xaa);
    // With a negative step the first row goes in the last slot and the others descend from it. For
    // 30 rows and step -12 the buffer has 360 bytes, the first row starts at 348 and the last at
    // 0.
    std::uint8_t* primera = destino.data() + (k.salto < 0 ? hueco * (k.filas - 1) : 0);
    f.LeerFilas(primera, k.salto, k.largo, k.filas);
    EXPECT_EQ(f.Posicion(), k.inicio + k.largo * k.filas);
    for (std::size_t r = 0; r < k.filas; ++r) {
      const std::uint8_t* fila = primera + k.salto * static_cast<std::ptrdiff_t>(r);
      const std::uint8_t* esperada = &datos[k.inicio + r * k.largo];
      ASSERT_TRUE(std::equal(fila, fila + k.largo, esperada)) << r << " of " << k.filas << ", step " << k.salto;
      // The bytes between rows belong to the caller and must keep their 0xaa; step 12 with rows of
      // 10 leaves two of them.
      for (std::size_t i = k.largo; i < hueco; ++i) ASSERT_EQ(fila[i], 0xaa) << r;
    }
    // Leaves exactly one row too few: for 30 rows of 10, the last 290 bytes of the file.
    f.Posicionar(datos.size() - (k.filas - 1) * k.largo);
    EXPECT_EQ(CodigoDe([&] { f.LeerFilas(primera, k.salto, k.largo, k.filas); }), 100) << k.largo;

    // The same rows by position, the file's own position left where it was.
    std::fill(destino.begin(), destino.end(), 0xaa);
    f.Posicionar(1);
    f.LeerFilasEn(k.inicio, primera, k.salto, k.largo, k.filas);
    EXPECT_EQ(f.Posicion(), 1u);
    for (std::size_t r = 0; r < k.filas; ++r) {
      const std::uint8_t* fila = primera + k.salto * static_cast<std::ptrdiff_t>(r);
      const std::uint8_t* esperada = &datos[k.inicio + r * k.largo];
      ASSERT_TRUE(std::equal(fila, fila + k.largo, esperada)) << r << " of " << k.filas << ", step " << k.salto;
      for (std::size_t i = k.largo; i < hueco; ++i) ASSERT_EQ(fila[i], 0xaa) << r;
    }
    EXPECT_EQ(CodigoDe([&] { f.LeerFilasEn(datos.size() - (k.filas - 1) * k.largo, primera, k.salto, k.largo, k.filas); }), 100)
        << k.largo;
  }
}

TEST(Archivo, CheckedShortReadThrows100AndCountFormDoesNot) {
  CarpetaTemporal dir;
  Archivo f;
  f.Asignar(dir.Escribir("c.bin", Bytes(10, 1)));
  f.Abrir();
  std::uint8_t b[20] = {};
  // LeerHasta returns how many bytes there were and leaves no error pending. LeerBloque needs all
  // it asks for, so one byte too many, 11 of 10, is already error 100.
  EXPECT_EQ(f.LeerHasta(b, 20), 10u);
  EXPECT_EQ(IOResult(), 0);
  f.Posicionar(0);
  EXPECT_EQ(CodigoDe([&] { f.LeerBloque(b, 11); }), 100);
}

TEST(Archivo, UncheckedErrorStaysPendingUntilAskedOrTheNextCheckedOperation) {
  CarpetaTemporal dir;
  Archivo f;
  f.Asignar(dir / "no-existe.bin");
  // Desactivada makes the failure pending instead of throwing it; IOResult then returns the code
  // and clears it.
  f.Abrir(Comprobacion::Desactivada);
  EXPECT_EQ(IOResult(), 2);
  EXPECT_EQ(IOResult(), 0);  // asking clears it

  Archivo otro;
  otro.Asignar(dir.Escribir("b.bin", Bytes(4)));
  otro.Abrir();
  EXPECT_EQ(CodigoDe([&] { otro.Posicionar(0); }), 0);
  // A checked operation that succeeds still raises the pending error.
  f.Abrir(Comprobacion::Desactivada);
  EXPECT_EQ(CodigoDe([&] { otro.Posicionar(1); }), 2);

  // Its own failure wins over the pending one.
  f.Abrir(Comprobacion::Desactivada);
  std::uint8_t b[1];
  EXPECT_EQ(CodigoDe([&] { f.LeerBloque(b, 1); }), 103);
  // The thrown 103 has also discarded the pending 2, so no later operation raises it.
  EXPECT_EQ(IOResult(), 0);
}

TEST(Archivo, EveryOperationOnAFileNotOpenFailsWith103) {
  Archivo f;
  std::uint8_t b[1];
  EXPECT_EQ(CodigoDe([&] { f.LeerBloque(b, 1); }), 103);
  EXPECT_EQ(CodigoDe([&] { f.EscribirBloque(b, 1); }), 103);
  EXPECT_EQ(CodigoDe([&] { f.Posicionar(0); }), 103);
  EXPECT_EQ(CodigoDe([&] { f.Tamano(); }), 103);
  EXPECT_EQ(CodigoDe([&] { f.FinDeArchivo(); }), 103);
  EXPECT_EQ(CodigoDe([&] { f.Cerrar(); }), 103);
  EXPECT_EQ(CodigoDe([&] { f.LeerFilasEn(0, b, 1, 1, 1); }), 103);
}

TEST(Archivo, RowsByPositionFromAFileBeingWrittenFailWith104) {
  CarpetaTemporal dir;
  Archivo f;
  f.Asignar(dir / "w.bin");
  f.Crear();
  std::uint8_t b[1] = {};
  f.EscribirBloque(b, 1);
  // The file is open, so this is not 103: 104 tells that it is open for writing and not for
  // reading.
  EXPECT_EQ(CodigoDe([&] { f.LeerFilasEn(0, b, 1, 1, 1); }), 104);
}

TEST(Archivo, OpenErrorCodes) {
  CarpetaTemporal dir;
  dir.Escribir("fichero", Bytes(1));
  // In order: a missing file, a path that goes through a regular file as if it were a folder, a
  // folder itself, and an empty name. Abrir gives 2 for the empty name, whereas Crear gives 3.
  const std::pair<std::string, int> casos[] = {
      {dir / "falta.qim", 2},
      {dir / "fichero/dentro", 3},
      {dir.Ruta().string(), 5},
      {"", 2},
  };
  for (const auto& [ruta, codigo] : casos) {
    Archivo f;
    f.Asignar(ruta);
    EXPECT_EQ(CodigoDe([&] { f.Abrir(); }), codigo) << ruta;
  }
}

TEST(Archivo, OpensTheEntryThatMatchesWithoutRegardToCaseExactMatchFirst) {
  CarpetaTemporal dir;
  dir.Escribir("gato.qim", Bytes{1});
  Archivo f;
  f.Asignar(dir / "GATO.QIM");
  f.Abrir();
  std::uint8_t b = 0;
  f.LeerBloque(&b, 1);
  EXPECT_EQ(b, 1);

  dir.Escribir("GATO.QIM", Bytes{2});
  // Opens again without Cerrar or a new Asignar. The assigned name is looked up anew each time, so
  // the exact match just written now wins over gato.qim.
  f.Abrir();
  f.LeerBloque(&b, 1);
  EXPECT_EQ(b, 2);
}

TEST(Archivo, WrittenFileAppearsWholeOnlyWhenClosed) {
  CarpetaTemporal dir;
  const std::string destino = dir.Escribir("SALIDA.QIM", Bytes{9, 9, 9});
  Archivo f;
  f.Asignar(destino);
  f.Crear();
  const Bytes nuevo(600000, 4);
  // A small block and then a large one, 10 and 599990 bytes, go out before the target is looked
  // at: neither may touch it.
  f.EscribirBloque(nuevo.data(), 10);
  f.EscribirBloque(nuevo.data(), nuevo.size() - 10);
  EXPECT_EQ(prueba::LeerTodo(destino), (Bytes{9, 9, 9}));
  f.Cerrar();
  EXPECT_EQ(prueba::LeerTodo(destino), nuevo);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Ruta()), {}), 1);
  struct stat st;
  ASSERT_EQ(::stat(destino.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IRGRP, 0u);  // not a private temporary file's mode
}

TEST(Archivo, AnEmptyBlockWithoutBytesWritesNothing) {
  CarpetaTemporal dir;
  Archivo f;
  f.Asignar(dir / "VACIO.QIM");
  f.Crear();
  f.EscribirBloque(nullptr, 0);  // the rows of a picture of width 0
  f.EscribirBloque("ab", 2);
  f.EscribirBloque(nullptr, 0);
  f.Cerrar();
  EXPECT_EQ(prueba::LeerTodo(dir / "VACIO.QIM"), (Bytes{'a', 'b'}));
}

TEST(Archivo, AbandonedWriteLeavesTheTargetAsItWas) {
  CarpetaTemporal dir;
  const std::string existente = dir.Escribir("A.PCX", Bytes{1, 2});
  {
    // The inner scope makes the destructor run before the checks. It must abandon the write, not
    // complete it.
    Archivo f;
    f.Asignar(existente);
    f.Crear();
    f.EscribirBloque("xyz", 3);
  }  // destroyed without Cerrar
  EXPECT_EQ(prueba::LeerTodo(existente), (Bytes{1, 2}));
  Archivo g;
  g.Asignar(dir / "NUEVO.PCX");
  g.Crear();
  g.EscribirBloque("xyz", 3);
  g.Descartar();
  EXPECT_FALSE(prueba::Existe(dir / "NUEVO.PCX"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Ruta()), {}), 1);
}

TEST(Archivo, DiskFullOnWriteIsReportedAndNothingIsLeft) {
  CarpetaTemporal dir;
  Archivo f;
  f.Asignar(dir / "LLENO.QIM");
  f.Crear();
  const Bytes grande(1 << 20, 3);
  prueba::FallarEscritura(1);
  // The error is expected from this very call, so the 1 MiB block has to reach the system here and
  // not wait for Cerrar.
  EXPECT_EQ(CodigoDe([&] { f.EscribirBloque(grande.data(), grande.size()); }), 101);
  // The switch stays on for this thread until set to 0; left on, it would make the writes of later
  // tests fail.
  prueba::FallarEscritura(0);
  f.Descartar();
  EXPECT_FALSE(prueba::Existe(dir / "LLENO.QIM"));
}

TEST(Archivo, CreateRefusesANameThatHoldsAWildcardOrIsEmpty) {
  CarpetaTemporal dir;
  for (const std::string& nombre :
       {std::string(), dir / "", dir / "*.PCX", dir / "*.PCXSALIDA", dir / "FOTO?.QIM", std::string("*")}) {
    Archivo f;
    f.Asignar(nombre);
    EXPECT_EQ(CodigoDe([&] { f.Crear(); }), 3) << nombre;
    EXPECT_FALSE(f.Abierto());
  }
  // The refusal comes before anything is created, so not even a temporary file appears.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Ruta()), {}), 0);
  EXPECT_EQ(TextoErrorES(3), "Invalid filename");

  // Only the last component counts: a folder may hold a star.
  std::filesystem::create_directory(dir.Ruta() / "a*b");
  Archivo g;
  g.Asignar(dir / "a*b/BIEN.PCX");
  g.Crear();
  g.EscribirBloque("ok", 2);
  g.Cerrar();
  EXPECT_EQ(prueba::LeerTodo(dir / "a*b/BIEN.PCX"), (Bytes{'o', 'k'}));
}

TEST(Archivo, CreateInAFolderWithoutWriteAccessIsAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  CarpetaTemporal dir;
  // Reading and entering the folder stay allowed, so the name can be looked up and only adding an
  // entry is denied. The error has to come from Crear, before any data is written.
  std::filesystem::permissions(dir.Ruta(), std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
  Archivo f;
  f.Asignar(dir / "X.QIM");
  EXPECT_EQ(CodigoDe([&] { f.Crear(); }), 5);
}

TEST(Archivo, ATargetTheUserMayNotWriteIsRefusedAndLeftAsItWas) {
  // As nobody: its own file made read-only, and a file of root's that the
  // open folder would let it rename over.
  CarpetaTemporal dir;
  // Everyone may create and rename here, so only the permissions of the target itself can lead to
  // the refusal.
  std::filesystem::permissions(dir.Ruta(), std::filesystem::perms::all);
  const std::string propio = dir.Escribir("PROPIO.QIM", Bytes{1, 2});
  const std::string ajeno = dir.Escribir("AJENO.QIM", Bytes{3, 4});
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(propio.c_str(), kNadie, kNadie), 0);
  }
  ::chmod(propio.c_str(), 0444);
  ::chmod(ajeno.c_str(), 0644);
  std::vector<std::string> casos{propio};
  // Without root both files belong to the current user, who may write AJENO.QIM with mode 0644, so
  // it is a case only when root owns it and nobody tries.
  if (::geteuid() == 0) casos.push_back(ajeno);
  for (const std::string& ruta : casos) {
    const int codigo = EnHijo(
        [&] {
          Archivo f;
          f.Asignar(ruta);
          return CodigoDe([&] { f.Crear(); });
        },
        true);
    ASSERT_NE(codigo, kOmitido);
    EXPECT_EQ(codigo, 5) << ruta;
    EXPECT_EQ(TextoErrorES(codigo), "File access denied");
  }
  EXPECT_EQ(prueba::LeerTodo(propio), (Bytes{1, 2}));
  EXPECT_EQ(prueba::LeerTodo(ajeno), (Bytes{3, 4}));
  EXPECT_EQ(Entradas(dir.Ruta()), 2u);
}

TEST(Archivo, AReplacedTargetKeepsItsModeOwnerGroupAndExtendedAttributes) {
  CarpetaTemporal dir;
  const std::string ruta = dir.Escribir("PRIVADO.QIM", Bytes{1});
  ASSERT_EQ(::chmod(ruta.c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(ruta.c_str(), kNadie, kNadie), 0);
  }
  const char valor[] = "gato";
  // Not every file system takes user attributes, so they are checked afterwards only if this call
  // worked.
  const bool con_atributo = ::setxattr(ruta.c_str(), "user.imagiro", valor, 4, 0) == 0;

  EscribirArchivo(ruta, Bytes{7, 7});
  EXPECT_EQ(prueba::LeerTodo(ruta), (Bytes{7, 7}));
  struct stat st;
  ASSERT_EQ(::stat(ruta.c_str(), &st), 0);
  // The mask drops the file type and keeps the permission and special bits. 0600 must survive
  // although the data now sits in a new file.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(st.st_uid, kNadie);
    EXPECT_EQ(st.st_gid, kNadie);
  }
  if (con_atributo) {
    char leido[8] = {};
    EXPECT_EQ(::getxattr(ruta.c_str(), "user.imagiro", leido, sizeof leido), 4);
    EXPECT_STREQ(leido, "gato");
  }
  EXPECT_EQ(Entradas(dir.Ruta()), 1u);
}

TEST(Archivo, AReplacedTargetWithHardLinksIsReplacedWholeTheOtherNamesKeepTheOldData) {
  CarpetaTemporal dir;
  const std::string ruta = dir.Escribir("A.QIM", Bytes{1});
  // Both names share one file, so writing in place would change B.QIM too. Putting a new file
  // under the name A.QIM leaves B.QIM with the old one.
  std::filesystem::create_hard_link(ruta, dir / "B.QIM");
  EscribirArchivo(ruta, Bytes{2});
  EXPECT_EQ(prueba::LeerTodo(ruta), (Bytes{2}));
  EXPECT_EQ(prueba::LeerTodo(dir / "B.QIM"), (Bytes{1}));
}

TEST(Archivo, AFailedSyncOrCloseIsAFailedWriteThatLeavesNothing) {
  struct Caso {
    const char* paso;
    // Takes the errno value that the step is to fail with; 0 turns the fault off.
    void (*fallar)(int);
    int error;
    // Compared as a prefix, because the text for EIO goes on with a number.
    const char* texto;
  };
  const Caso casos[] = {
      {"fsync", prueba::FallarSincronizacion, ENOSPC, "Disk full"},
      {"close", prueba::FallarCierre, ENOSPC, "Disk full"},
      {"fsync", prueba::FallarSincronizacion, EIO, "I/O error "},
      {"close", prueba::FallarCierre, EIO, "I/O error "},
  };
  for (const Caso& c : casos) {
    for (const bool existe : {false, true}) {
      CarpetaTemporal dir;
      const std::string ruta = dir / "SALIDA.QIM";
      if (existe) dir.Escribir("SALIDA.QIM", Bytes{9});
      Archivo f;
      f.Asignar(ruta);
      f.Crear();
      f.EscribirBloque("abc", 3);
      // Set after EscribirBloque, so that Cerrar is what meets the fault, and turned off before
      // the checks, which read files of their own.
      c.fallar(c.error);
      const std::string texto = TextoDe([&] { f.Cerrar(); });
      c.fallar(0);
      EXPECT_EQ(texto.substr(0, std::strlen(c.texto)), c.texto) << c.paso << " " << existe;
      // A failed Cerrar still ends the write: the object is closed and no Descartar is needed.
      EXPECT_FALSE(f.Abierto());
      EXPECT_EQ(Entradas(dir.Ruta()), existe ? 1u : 0u) << c.paso << " " << existe;
      if (existe) {
        EXPECT_EQ(prueba::LeerTodo(ruta), (Bytes{9})) << c.paso;
      }
    }
  }
}

TEST(Archivo, ATargetWhoseNameFillsTheFolderLimitCanBeReplaced) {
  // The length counts ".QIM", so 255 is 251 letters and the extension. That is the usual Linux
  // limit for a name, and a temporary name made by adding to the target's own would not fit.
  for (const std::size_t largo : {247u, 255u}) {
    CarpetaTemporal dir;
    const std::string nombre = std::string(largo - 4, 'n') + ".QIM";
    const std::string ruta = dir.Escribir(nombre, Bytes{1});
    EscribirArchivo(ruta, Bytes{2, 3});
    EXPECT_EQ(prueba::LeerTodo(ruta), (Bytes{2, 3})) << largo;
    EXPECT_EQ(Entradas(dir.Ruta()), 1u) << largo;
  }
}

TEST(Archivo, WithoutProcAWriteGoesThroughAHiddenNamedFile) {
  // A child in a mount namespace of its own, with an empty /proc.
  CarpetaTemporal dir;
  const std::string nuevo = dir / "NUEVO.QIM";
  const std::string largo = dir.Escribir(std::string(251, 'n') + ".QIM", Bytes{1});
  const int r = EnHijo(
      [&] {
        // The mounts are made private before /proc is covered; otherwise the empty tmpfs could
        // spread to the system outside. Covering it takes away paths such as /proc/self/fd. Any
        // refusal here means the test is skipped, not failed.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
          return kOmitido;
        }
        // An exception cannot cross to the parent, so the child turns it into an exit status.
        try {
          EscribirArchivo(nuevo, Bytes{4});
          EscribirArchivo(largo, Bytes{5});
        } catch (const EInOutError& e) {
          return e.Codigo();
        }
        return 0;
      },
      false);
  // The child runs with the caller's own rights, since a new mount namespace needs privileges that
  // nobody lacks by default.
  if (r == kOmitido) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(r, 0);
  EXPECT_EQ(prueba::LeerTodo(nuevo), (Bytes{4}));
  EXPECT_EQ(prueba::LeerTodo(largo), (Bytes{5}));
  EXPECT_EQ(Entradas(dir.Ruta()), 2u);
}

TEST(Archivo, ThePendingResultAndTheFaultSwitchesBelongToEachThread) {
  CarpetaTemporal dir;
  Archivo f;
  f.Asignar(dir / "falta.qim");
  f.Abrir(Comprobacion::Desactivada);
  prueba::FallarEscritura(1);
  // Both start with values the checks would reject, so a thread that never ran its body cannot
  // pass.
  int pendiente_otro = -1;
  std::string error_otro = "sin ejecutar";
  std::thread([&] {
    pendiente_otro = IOResult();
    error_otro = TextoDe([&] { EscribirArchivo(dir / "OTRO.QIM", Bytes(10, 1)); });
  }).join();
  prueba::FallarEscritura(0);
  EXPECT_EQ(pendiente_otro, 0);
  EXPECT_EQ(error_otro, "");
  // The other thread's IOResult did not clear this thread's error. Reading it here also leaves
  // nothing pending for the next test.
  EXPECT_EQ(IOResult(), 2);
}

}  // namespace
}  // namespace imagiro
