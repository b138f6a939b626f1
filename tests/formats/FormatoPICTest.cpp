/*
 * Tests loading a 512 × 512 grey PIC into a viewer and converting the loaded one to QIM. Helpers
 * build files in memory, the fixture writes them to a temporary folder and runs the load, then the
 * conversion, as commands, and the tests read the outcome from the screenless environment:
 * picture, palette, gauge and message boxes. The format stores its rows turned by 75 bytes, so
 * viewer and QIM must both show them turned back. Conversion depends on an earlier load and needs
 * the source file again, which is why some tests change or delete that file between the two calls.
 */
#include "formats/FormatoPIC.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "comun/Ayuda.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/Estado.hpp"
#include "real48/Real48.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
constexpr std::size_t kTamPIC = 512 + 512 * 512;

// A whole PIC file whose stored row r is `guardada(r)`.
template <typename F>
Bytes ArchivoPIC(F guardada) {
  // Starts as 512 zero bytes and the rows are appended, so stored row r begins at 512 + 512 * r.
  // That holds as long as guardada returns exactly 512 bytes.
  Bytes b(512);
  b[9] = 'P';  // the letters; the other 509 header bytes are not read
  b[10] = 'I';
  b[11] = 'C';
  for (int r = 0; r < 512; ++r) {
    const Bytes fila = guardada(r);
    b.insert(b.end(), fila.begin(), fila.end());
  }
  return b;
}

// The stored row of the edge case: 75 bytes 200, then 437 bytes 10.
Bytes FilaGirada() {
  // Image column x comes from stored position (x + 75) % 512: column 0 takes byte 75, a 10, and
  // column 437 takes byte 0, a 200.
  Bytes f(512, 10);
  std::fill(f.begin(), f.begin() + 75, 200);
  return f;
}

// Stored bytes that tell rows and positions apart.
Bytes FilaPatron(int r) {
  Bytes f(512);
  // The sum wraps at 256. Neighbouring bytes differ by 3, so a turn that is off by one shows, and
  // neighbouring rows differ by 7, so swapped neighbours show too. Rows 256 apart are equal.
  for (int k = 0; k < 512; ++k) f[k] = static_cast<std::uint8_t>(k * 3 + r * 7);
  return f;
}

Paleta Gris() {
  Paleta p{};
  for (int i = 0; i < 256; ++i) p[i] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
  return p;
}

class PIC : public ::testing::Test {
 protected:
  // Module state such as FormatoPIC::estado() outlives a test, so it is reset on both sides.
  // Members are built before this body and destroyed after the destructor's, so both resets run
  // while e and dir exist.
  PIC() { ReiniciarModulos(); }
  ~PIC() override { ReiniciarModulos(); }

  // A failed load comes back as false and leaves its message in e.cajas, so tests can check both.
  bool Cargar(const std::string& ruta) {
    return EjecutarComando([&] { FormatoPIC::CargarPIC(ruta); });
  }
  bool AQIM(const std::string& destino) {
    return EjecutarComando([&] { FormatoPIC::PICaQIM(destino); });
  }
  // The boxes shown, as "type: text".
  std::vector<std::string> Cajas() {
    std::vector<std::string> r;
    for (const auto& c : e.cajas.Mostradas()) {
      r.push_back(std::to_string(static_cast<int>(c.tipo)) + ": " + c.texto);
    }
    return r;
  }

  EntornoSinPantalla e;
  prueba::CarpetaTemporal dir;
};

std::string Caja(CajasSinPantalla::Tipo t, const std::string& texto) {
  return std::to_string(static_cast<int>(t)) + ": " + texto;
}

TEST_F(PIC, DrawsEachStoredRowTurnedBack) {
  const std::string ruta =
      dir.Escribir("gato.pic", ArchivoPIC([](int r) { return r == 0 ? FilaGirada() : FilaPatron(r); }));
  ASSERT_TRUE(Cargar(ruta));
  const Bitmap* b = e.visor().Indexada();
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->Ancho(), 512);
  ASSERT_EQ(b->Alto(), 512);
  for (int x = 0; x < 512; ++x) ASSERT_EQ(b->Pixel(x, 0), x < 437 ? 10 : 200) << x;
  for (int r = 1; r < 512; ++r) {
    const Bytes guardada = FilaPatron(r);
    for (int x = 0; x < 512; ++x) ASSERT_EQ(b->Pixel(x, r), guardada[(x + 75) % 512]);
  }
  EXPECT_EQ(b->PaletaAdjunta(), Gris());
  EXPECT_EQ(PaletaActual.tabla, Gris());
  EXPECT_EQ(e.visor().Titulo(), MayusculasAscii(ruta));
  EXPECT_EQ(e.visor().AnchoImagen(), 512);
  EXPECT_EQ(e.visor().Ancho(), 547);
  EXPECT_EQ(e.visor().Alto(), 390);
  EXPECT_TRUE(e.visor().Visible());
  EXPECT_TRUE(e.cajas.Mostradas().empty());
  // The source stays open after a good load, yet the conversion still needs the file under its
  // name, as the last test shows by deleting it.
  EXPECT_TRUE(FormatoPIC::estado().fuente.Abierto());
}

TEST_F(PIC, AnyHeaderBytesButTheLettersAndAnyTrailingBytesAreIgnored) {
  Bytes archivo = ArchivoPIC(FilaPatron);
  for (std::size_t i = 0; i < 512; ++i) {
    if (i < 9 || i > 11) archivo[i] = static_cast<std::uint8_t>(i * 37 + 1);
  }
  archivo.insert(archivo.end(), 1000, 0xEE);
  ASSERT_TRUE(Cargar(dir.Escribir("x.pic", archivo)));
  const Bitmap* b = e.visor().Indexada();
  // Last row, first and last column: (0 + 75) % 512 is 75 and (511 + 75) % 512 is 74.
  EXPECT_EQ(b->Pixel(0, 511), FilaPatron(511)[75]);
  EXPECT_EQ(b->Pixel(511, 511), FilaPatron(511)[74]);
  ASSERT_TRUE(AQIM(dir / "x.qim"));
  // 1280 bytes before the pixels plus 512 * 512 = 262144, so the 1000 extra bytes were not copied.
  EXPECT_EQ(prueba::LeerTodo(dir / "x.qim").size(), 263424u);
}

// A file cut after n rows stops the gauge where row n left it: 100 / 512 per
// row, halves to even.
TEST_F(PIC, GaugeAfterRowsReadRoundsHalvesToEven) {
  const Bytes entero = ArchivoPIC(FilaPatron);
  // These counts land on exact halves: 64 rows give 12.5, which goes down to the even 12, and 192
  // give 37.5, which goes up to 38. Rounding halves up would give 13 for the first.
  const std::pair<std::size_t, std::int32_t> casos[] = {{64, 12}, {192, 38}, {320, 62}, {448, 88}};
  for (const auto& [filas, valor] : casos) {
    e.cajas.Olvidar();
    const Bytes cortado(entero.begin(), entero.begin() + 512 + filas * 512);
    EXPECT_FALSE(Cargar(dir.Escribir("c.pic", cortado)));
    EXPECT_EQ(porciento().Valor(), valor) << filas;
    EXPECT_EQ(Cajas(), (std::vector{Caja(CajasSinPantalla::Tipo::Error, "Read beyond end of file.")}));
    EXPECT_FALSE(e.visor().Visible());
  }
  ASSERT_TRUE(Cargar(dir.Escribir("c.pic", entero)));
  EXPECT_EQ(porciento().Valor(), 100);
  for (std::int32_t filas = 0; filas <= 512; ++filas) {
    // 0.1953125 is 100 / 512 exactly, also in binary, so the product carries no error that could
    // push a half to the wrong side.
    ASSERT_EQ(FormatoPIC::ProgresoPIC(filas), RedondearPar(filas * 0.1953125L)) << filas;
  }
}

struct Rechazo {
  const char* caso;
  std::string ruta;
  std::string caja;
};

TEST_F(PIC, EachFailedLoadShowsOneMessageAndLeavesTheGreyPalette) {
  const std::string bueno = dir.Escribir("bueno.pic", ArchivoPIC(FilaPatron));
  Bytes minusculas = ArchivoPIC(FilaPatron);
  minusculas[9] = 'p';
  minusculas[10] = 'i';
  minusculas[11] = 'c';
  Bytes corto(100);  // the letters, then the file ends inside the header
  corto[9] = 'P';
  corto[10] = 'I';
  corto[11] = 'C';
  using T = CajasSinPantalla::Tipo;
  // Wrong or absent letters give an information box, and an empty file counts as that. Failing to
  // open the file or to read its whole header gives a warning with the path.
  const Rechazo casos[] = {
      {"pic in lower case", dir.Escribir("m.pic", minusculas), Caja(T::Informacion, "No es un PIC.")},
      {"empty file", dir.Escribir("v.pic", {}), Caja(T::Informacion, "No es un PIC.")},
      {"header of 100 bytes", dir.Escribir("c.pic", corto),
       Caja(T::Advertencia, "Error reading file - " + dir / "c.pic")},
      {"missing file", dir / "falta.pic", Caja(T::Advertencia, "Can't open file - " + dir / "falta.pic")},
  };
  for (const Rechazo& c : casos) {
    // A good load first: its header must not answer for the next file.
    ASSERT_TRUE(Cargar(bueno));
    // The good load has just set the grey ramp, so one entry is spoilt; the check below then
    // proves that the failed load sets the ramp again.
    PaletaActual.tabla[3] = {1, 2, 3};
    e.cajas.Olvidar();
    // The good load showed its own viewer, so the failed one is judged on a new viewer.
    VisorSinPantalla& visor = e.NuevoVisor();
    EXPECT_FALSE(Cargar(c.ruta)) << c.caso;
    EXPECT_EQ(Cajas(), std::vector{c.caja}) << c.caso;
    EXPECT_FALSE(visor.Visible()) << c.caso;
    EXPECT_FALSE(e.indicador.Visible()) << c.caso;
    EXPECT_EQ(PaletaActual.tabla, Gris()) << c.caso;
  }
}

TEST_F(PIC, OpensALowerCaseFileByItsUpperCaseName) {
  dir.Escribir("gato.pic", ArchivoPIC(FilaPatron));
  ASSERT_TRUE(Cargar(dir / "GATO.PIC"));
  EXPECT_EQ(e.visor().Titulo(), MayusculasAscii(dir / "GATO.PIC"));
}

TEST_F(PIC, ToQIMWritesImageRowsThatTheQIMReaderShowsTheSame) {
  // The edge row sits at 5 here, so finding it there in the QIM also checks the order of the rows.
  const std::string pic =
      dir.Escribir("a.pic", ArchivoPIC([](int r) { return r == 5 ? FilaGirada() : FilaPatron(r); }));
  ASSERT_TRUE(Cargar(pic));
  // Moved out because the QIM load further down puts its own picture in e.visor(); this one is the
  // reference for the final comparison.
  const Bitmap directo = std::move(*std::get_if<Bitmap>(&e.visor().Imagen()));
  // Drops the gauge values left by the load, so the last value checked below comes from the
  // conversion.
  e.indicador.Olvidar();
  ASSERT_TRUE(AQIM(dir / "a.qim"));
  EXPECT_FALSE(e.indicador.Visible());
  EXPECT_EQ(e.indicador.Valores().back(), 100);

  const Bytes qim = prueba::LeerTodo(dir / "a.qim");
  ASSERT_EQ(qim.size(), 263424u);
  // Pixels start at 1280, so row 5 covers bytes 3840 to 4351.
  const Bytes fila5(qim.begin() + 1280 + 5 * 512, qim.begin() + 1280 + 6 * 512);
  Bytes esperada(512, 10);
  std::fill(esperada.begin() + 437, esperada.end(), 200);
  EXPECT_EQ(fila5, esperada);

  ASSERT_TRUE(EjecutarComando([&] { FormatoQIM::CargarQIM(dir / "a.qim"); }));
  FormatoQIM::InfoQIM();
  EXPECT_EQ(e.info.Lineas(), (std::vector<std::string>{"Tipo (1) : Q", "Tipo (2) : I", "Offset : 1280",
                                                       "ancho : 512", "alto : 512",
                                                       "Bits por pixel : 8"}));
  EXPECT_EQ(PaletaActual.tabla, Gris());
  const Bitmap* b = e.visor().Indexada();
  for (int y = 0; y < 512; ++y) {
    ASSERT_EQ(std::memcmp(b->Fila(y), directo.Fila(y), 512), 0) << y;
  }
}

TEST_F(PIC, ToQIMRefusesASourceChangedSinceTheLoadAndWritesNothing) {
  // The destination already exists, so the test can tell that a refusal leaves its old content
  // alone.
  const std::string viejo = dir.Escribir("viejo.qim", {1, 2, 3});
  for (const prueba::Cambio cambio :
       {prueba::Cambio::Cortado, prueba::Cambio::Reescrito, prueba::Cambio::Sustituido}) {
    // Written and loaded again in each round, since the round before has altered the file.
    const std::string pic = dir.Escribir("g.pic", ArchivoPIC(FilaPatron));
    ASSERT_TRUE(Cargar(pic));
    prueba::CambiarArchivo(pic, cambio, ArchivoPIC([](int) { return FilaGirada(); }));
    e.cajas.Olvidar();
    EXPECT_FALSE(AQIM(viejo)) << int(cambio);
    EXPECT_EQ(Cajas(), (std::vector{Caja(CajasSinPantalla::Tipo::Error,
                                         "La imagen PIC ha cambiado desde que se cargó.")}));
    EXPECT_EQ(prueba::LeerTodo(viejo), (Bytes{1, 2, 3}));
    EXPECT_FALSE(e.indicador.Visible());
  }
}

TEST_F(PIC, ToQIMWritesTheGreyPaletteWhateverWasLoadedSinceAndRefusesWithoutAPIC) {
  EXPECT_FALSE(AQIM(dir / "n.qim"));
  EXPECT_EQ(Cajas(), (std::vector{Caja(CajasSinPantalla::Tipo::Error, "No hay ninguna imagen PIC cargada.")}));
  EXPECT_FALSE(prueba::Existe(dir / "n.qim"));

  ASSERT_TRUE(Cargar(dir.Escribir("a.pic", ArchivoPIC(FilaPatron))));
  Paleta p{};
  p[1] = {9, 8, 7};
  // Loading a QIM changes the current palette but not the PIC that the conversion uses. A 1 × 1
  // QIM takes 1281 bytes, so the size checked below also tells which picture was written.
  ASSERT_TRUE(EjecutarComando([&] { FormatoQIM::CargarQIM(dir.Escribir("b.qim", prueba::ArchivoQIM(1, 1, {1}, p))); }));
  ASSERT_TRUE(AQIM(dir / "a.qim"));
  const Bytes qim = prueba::LeerTodo(dir / "a.qim");
  ASSERT_EQ(qim.size(), 263424u);
  Bytes gris;
  for (int i = 0; i < 256; ++i) gris.insert(gris.end(), 3, static_cast<std::uint8_t>(i));
  EXPECT_EQ(Bytes(qim.begin() + 512, qim.begin() + 1280), gris);
}

TEST_F(PIC, ToQIMNamesTheFileThatCouldNotBeOpened) {
  const std::string pic = dir.Escribir("s.pic", ArchivoPIC(FilaPatron));
  const std::string viejo = dir.Escribir("viejo.qim", {1, 2, 3});
  ASSERT_TRUE(Cargar(pic));
  e.cajas.Olvidar();
  // First the destination fails with the source intact, as its folder does not exist; then the
  // source is gone and the destination is good. The message must name the one at fault.
  const std::string sin_carpeta = dir / "no/existe.qim";
  EXPECT_FALSE(AQIM(sin_carpeta));
  EXPECT_EQ(Cajas(), (std::vector{Caja(CajasSinPantalla::Tipo::Advertencia, "Can't open file - " + sin_carpeta)}));

  std::filesystem::remove(pic);
  e.cajas.Olvidar();
  EXPECT_FALSE(AQIM(viejo));
  EXPECT_EQ(Cajas(), (std::vector{Caja(CajasSinPantalla::Tipo::Advertencia, "Can't open file - " + pic)}));
  EXPECT_EQ(prueba::LeerTodo(viejo), (Bytes{1, 2, 3}));
}

}  // namespace
}  // namespace imagiro
