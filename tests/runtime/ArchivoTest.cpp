#include "runtime/Archivo.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "comun/Ayuda.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::CarpetaTemporal;

int CodigoDe(const std::function<void()>& f) {
  try {
    f();
  } catch (const EInOutError& e) {
    return e.Codigo();
  }
  return 0;
}

TEST(TextoErrorES, StandardTexts) {
  const std::pair<int, const char*> casos[] = {
      {2, "File not found"},   {3, "Invalid filename"},        {4, "Too many open files"},
      {5, "File access denied"}, {15, "Invalid drive"},        {100, "Read beyond end of file"},
      {101, "Disk full"},      {106, "Invalid numeric input"}, {103, "I/O error 103"},
  };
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
  f.Posicionar(3);
  f.LeerBloque(b, 2);
  EXPECT_EQ(b[0], datos[3]);
  EXPECT_FALSE(f.FinDeArchivo());
  f.Posicionar(1000);
  EXPECT_TRUE(f.FinDeArchivo());
  f.Cerrar();
  EXPECT_FALSE(f.Abierto());
}

TEST(Archivo, IdentityTellsAReplacedFileFromTheSameOne) {
  CarpetaTemporal dir;
  const std::string ruta = dir.Escribir("a.bin", Bytes(10, 1));
  Archivo f;
  f.Asignar(ruta);
  EXPECT_EQ(f.Identidad(), IdentidadArchivo{});
  f.Abrir();
  const IdentidadArchivo primera = f.Identidad();
  EXPECT_EQ(primera.tamano, 10u);

  Archivo otra;
  otra.Asignar(ruta);
  otra.Abrir();
  EXPECT_EQ(otra.Identidad(), primera);
  otra.Descartar();

  dir.Escribir("b.bin", Bytes(10, 2));
  std::filesystem::rename(dir / "b.bin", ruta);
  otra.Abrir();
  EXPECT_NE(otra.Identidad(), primera);
}

TEST(Archivo, LargeReadsMatchTheFileWhateverTheirSize) {
  CarpetaTemporal dir;
  Bytes datos(3 * 1024 * 1024 + 17);
  for (std::size_t i = 0; i < datos.size(); ++i) datos[i] = static_cast<std::uint8_t>(i ^ (i >> 9));
  Archivo f;
  f.Asignar(dir.Escribir("g.bin", datos));
  f.Abrir();
  Bytes leido(datos.size());
  std::size_t pos = 0;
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
    std::uint8_t* primera = destino.data() + (k.salto < 0 ? hueco * (k.filas - 1) : 0);
    f.LeerFilas(primera, k.salto, k.largo, k.filas);
    EXPECT_EQ(f.Posicion(), k.inicio + k.largo * k.filas);
    for (std::size_t r = 0; r < k.filas; ++r) {
      const std::uint8_t* fila = primera + k.salto * static_cast<std::ptrdiff_t>(r);
      const std::uint8_t* esperada = &datos[k.inicio + r * k.largo];
      ASSERT_TRUE(std::equal(fila, fila + k.largo, esperada)) << r << " of " << k.filas << ", step " << k.salto;
      for (std::size_t i = k.largo; i < hueco; ++i) ASSERT_EQ(fila[i], 0xaa) << r;
    }
    f.Posicionar(datos.size() - (k.filas - 1) * k.largo);
    EXPECT_EQ(CodigoDe([&] { f.LeerFilas(primera, k.salto, k.largo, k.filas); }), 100) << k.largo;
  }
}

TEST(Archivo, CheckedShortReadThrows100AndCountFormDoesNot) {
  CarpetaTemporal dir;
  Archivo f;
  f.Asignar(dir.Escribir("c.bin", Bytes(10, 1)));
  f.Abrir();
  std::uint8_t b[20] = {};
  EXPECT_EQ(f.LeerHasta(b, 20), 10u);
  EXPECT_EQ(IOResult(), 0);
  f.Posicionar(0);
  EXPECT_EQ(CodigoDe([&] { f.LeerBloque(b, 11); }), 100);
}

TEST(Archivo, UncheckedErrorStaysPendingUntilAskedOrTheNextCheckedOperation) {
  CarpetaTemporal dir;
  Archivo f;
  f.Asignar(dir / "no-existe.bin");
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
}

TEST(Archivo, OpenErrorCodes) {
  CarpetaTemporal dir;
  dir.Escribir("fichero", Bytes(1));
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
  EXPECT_EQ(CodigoDe([&] { f.EscribirBloque(grande.data(), grande.size()); }), 101);
  prueba::FallarEscritura(0);
  f.Descartar();
  EXPECT_FALSE(prueba::Existe(dir / "LLENO.QIM"));
}

TEST(Archivo, CreateInAFolderWithoutWriteAccessIsAccessDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  CarpetaTemporal dir;
  std::filesystem::permissions(dir.Ruta(), std::filesystem::perms::owner_read |
                                               std::filesystem::perms::owner_exec);
  Archivo f;
  f.Asignar(dir / "X.QIM");
  EXPECT_EQ(CodigoDe([&] { f.Crear(); }), 5);
}

}  // namespace
}  // namespace imagiro
