// Messages name the file they are about, and no control character of a
// name or a listing reaches the terminal raw.
#include <gtest/gtest.h>

#include "cli/Mensajes.hpp"
#include "cli/Orden.hpp"
#include "comun/Ayuda.hpp"
#include "comun/Muestras.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::Ejecutar;

// Each pair is a text and its escaped form. Control characters without a short name become three
// octal digits, and a backslash is doubled so that it cannot be taken for the start of an escape.
// U+009B is a control character of two bytes, so both are escaped, while ñ and the no-break space
// U+00A0 pass unchanged.
TEST(CliMensajes, ControlCharactersAreEscapedAsLsDoes) {
  const std::pair<std::string, std::string> casos[] = {
      {"a\x1b[31mb", "a\\033[31mb"},
      {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
      {std::string("x\0y", 3), "x\\000y"},
      {"\x7f", "\\177"},
      {"\xc2\x9b" "2J", "\\302\\2332J"},  // CSI as U+009B
      {"a\\b", "a\\\\b"},
      {"caña \xc2\xa0 ok", "caña \xc2\xa0 ok"},
  };
  for (const auto& [texto, esperado] : casos) EXPECT_EQ(Escapar(texto), esperado) << esperado;
}

TEST(CliMensajes, EachMessageNamesItsFile) {
  prueba::CarpetaTemporal dir;
  Bytes malo = prueba::ArchivoQIM(1, 1, {0});
  // The first byte belongs to the signature, so the file is refused as soon as it is recognised.
  malo[0] = 'X';
  // The name holds a raw ESC and BEL, a terminal title sequence. The message must show them as
  // \033 and \a.
  const std::string raro = dir.Escribir("a\x1b]0;b\a.qim", malo);
  const std::string raro_escapado = dir / "a\\033]0;b\\a.qim";
  const std::string qim = dir.Escribir("b.qim", prueba::ArchivoQIM(2, 2, {0, 1, 2, 3}));
  Bytes corto = prueba::ArchivoQIM(2, 2, {0, 1, 2, 3});
  // Two of the four pixels are missing while the header stays whole, so reading fails only at the
  // pixels.
  corto.resize(corto.size() - 2);
  const std::string truncado = dir.Escribir("c.qim", corto);
  struct Caso {
    std::vector<std::string> args;
    std::string errores;
  };
  const Caso casos[] = {
      {{"info", raro}, "imagiro-cli: " + raro_escapado + ": No es un QIM.\n"},
      {{"render", truncado, dir / "c.ppm"}, "imagiro-cli: " + truncado + ": Read beyond end of file.\n"},
      {{"render", qim, dir / "falta/c.ppm"}, "imagiro-cli: " + dir / "falta/c.ppm" + ": File not found.\n"},
      {{"convert", raro, dir / "x.pcx"}, "imagiro-cli: " + raro_escapado + ": No es un QIM.\n"},
      {{"info", dir / "no\a.qim"}, "imagiro-cli: Can't open file - " + dir / "no\\a.qim" + "\n"},
      {{"info", dir / "\x1b.webp"}, "imagiro-cli: formato desconocido: " + dir / "\\033.webp" + "\n"},
  };
  for (const Caso& c : casos) {
    const auto r = Ejecutar(c.args);
    // An unknown format counts as wrong usage and exits with 2; the other cases fail on a file and
    // exit with 1.
    EXPECT_EQ(r.estado, c.errores.find("desconocido") != std::string::npos ? 2 : 1);
    EXPECT_EQ(r.errores.substr(0, r.errores.find('\n') + 1), c.errores);
  }
}

TEST(CliMensajes, AFullDiskNamesTheTarget) {
  prueba::CarpetaTemporal dir;
  const std::string qim = dir.Escribir("b.qim", prueba::ArchivoQIM(2, 2, {0, 1, 2, 3}));
  for (const char* destino : {"b.pcx", "b.png", "b.ppm"}) {
    // Makes writing fail for the one command that follows. It is set back to 0 before the checks,
    // so that later writes work again.
    prueba::FallarEscritura(1);
    const auto r = std::string(destino) == "b.pcx" ? Ejecutar({"convert", qim, dir / destino})
                                                   : Ejecutar({"render", qim, dir / destino});
    prueba::FallarEscritura(0);
    EXPECT_EQ(r.estado, 1);
    EXPECT_EQ(r.errores, "imagiro-cli: " + dir / destino + ": Disk full.\n");
    // The failed target must not remain, not even as an empty file.
    EXPECT_FALSE(prueba::Existe(dir / destino));
  }
}

TEST(CliMensajes, AListingFromTheFileIsEscapedToo) {
  prueba::CarpetaTemporal dir;
  Bytes gif = prueba::Muestra(Formato::GIF, 2, 2);
  // Bytes 3 to 5 of a GIF are its version. They are not checked by the listing, which prints them,
  // so they could carry a sequence to the terminal.
  gif[3] = 0x1b;  // the version: ESC [ 2
  gif[4] = '[';
  gif[5] = '2';
  const auto r = Ejecutar({"info", dir.Escribir("a.gif", gif)});
  ASSERT_EQ(r.estado, 0) << r.errores;
  EXPECT_NE(r.salida.find("\nVersión : \\033[2\n"), std::string::npos) << r.salida;
}

}  // namespace
}  // namespace imagiro
