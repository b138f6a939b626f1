#include "runtime/Mayusculas.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "comun/Ayuda.hpp"
#include "runtime/Archivo.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
using prueba::CarpetaTemporal;

TEST(Mayusculas, LettersOfEveryScriptMatchWithoutRegardToCase) {
  const std::tuple<std::string, std::string, bool> casos[] = {
      {"gato.bmp", "GATO.BMP", true},
      {"Árbol.bmp", "ÁRBOL.BMP", true},
      {"árbol.bmp", "ÁRBOL.BMP", true},
      {"ñandú", "ÑANDÚ", true},
      {"Ωμέγα", "ΩΜΈΓΑ", true},
      {"дом", "ДОМ", true},
      {"arbol.bmp", "ÁRBOL.BMP", false},  // an accent is not a case
      {"straße", "STRASSE", false},       // letter by letter
      {"gato", "GATOS", false},
      {"", "", true},
      {"a\xff", "A\xff", true},  // bytes that are not UTF-8 match themselves
      {"\xe1", "\xc1", false},   // Latin-1 bytes are not letters
      {"\xc3", "\xc3\x81", false},
  };
  for (const auto& [a, b, iguales] : casos) {
    EXPECT_EQ(IgualSinMayusculas(a, b), iguales) << a << " / " << b;
    EXPECT_EQ(IgualSinMayusculas(b, a), iguales) << b << " / " << a;
  }
}

std::uint8_t PrimerByte(const std::string& ruta) {
  Archivo f;
  f.Asignar(ruta);
  f.Abrir();
  std::uint8_t b = 0;
  f.LeerBloque(&b, 1);
  return b;
}

TEST(Mayusculas, TheOpenMatchesEachComponentExactMatchFirst) {
  CarpetaTemporal dir;
  std::filesystem::create_directories(dir.Ruta() / "Fotos" / "Año");
  dir.Escribir("Fotos/Año/Árbol.bmp", Bytes{1});
  EXPECT_EQ(PrimerByte(dir / "FOTOS/AÑO/ÁRBOL.BMP"), 1);
  EXPECT_EQ(ResolverMayusculas(dir / "FOTOS/AÑO/ÁRBOL.BMP"), dir / "Fotos/Año/Árbol.bmp");

  // An exact match wins, in each component.
  std::filesystem::create_directories(dir.Ruta() / "FOTOS" / "AÑO");
  dir.Escribir("FOTOS/AÑO/árbol.bmp", Bytes{2});
  EXPECT_EQ(PrimerByte(dir / "FOTOS/AÑO/ÁRBOL.BMP"), 2);
  EXPECT_EQ(PrimerByte(dir / "Fotos/AÑO/ÁRBOL.BMP"), 1);
  dir.Escribir("FOTOS/AÑO/ÁRBOL.BMP", Bytes{3});
  EXPECT_EQ(PrimerByte(dir / "FOTOS/AÑO/ÁRBOL.BMP"), 3);

  // A component that matches nothing: the file is not found by its own name.
  Archivo f;
  f.Asignar(dir / "FOTOS/OTRO/ÁRBOL.BMP");
  try {
    f.Abrir();
    ADD_FAILURE() << "opened";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Codigo(), 2);
  }
  EXPECT_EQ(ResolverMayusculas(dir / "FOTOS/OTRO/ÁRBOL.BMP"), dir / "FOTOS/OTRO/ÁRBOL.BMP");
}

}  // namespace
}  // namespace imagiro
