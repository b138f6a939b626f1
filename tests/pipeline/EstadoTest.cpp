/*
 * Exercises the state the commands share and the helpers that read file names. The first test
 * leaves a file error pending and follows it through ComprobarES into the message boxes that
 * EntornoSinPantalla records. The remaining tests need no such environment: they pass plain values
 * to the loaded-format flags, the choice by extension and the ASCII upper casing, and compare the
 * results.
 */
#include "pipeline/Estado.hpp"

#include <gtest/gtest.h>

#include "runtime/Archivo.hpp"
#include "imagen/Ruta.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro {
namespace {

TEST(ComprobarES, ComposesOneMessagePerCodeAndConsumesTheError) {
  EntornoSinPantalla e;
  const std::string nombre(80, 'N');
  const std::pair<int, std::string> casos[] = {
      {1, "Can't open file - " + nombre},
      {2, "Error closing file - " + nombre + " - disk may be full"},
      {3, "Error reading file - " + nombre},
      {7, "Error doing file I/O - " + nombre},
  };
  for (const auto& [codigo, mensaje] : casos) {
    e.cajas.Olvidar();
    Archivo f;
    f.Asignar("/nada/de/esto");
    // With the check off the failed open stays pending for ComprobarES to find. The same failure
    // serves all four codes, since the code only picks the wording.
    f.Abrir(Comprobacion::Desactivada);
    EXPECT_TRUE(ComprobarES(codigo, nombre));
    EXPECT_FALSE(ComprobarES(codigo, nombre));  // consumed
    ASSERT_EQ(e.cajas.Mostradas().size(), 1u);
    EXPECT_EQ(e.cajas.Mostradas()[0].tipo, CajasSinPantalla::Tipo::Advertencia);
    EXPECT_EQ(e.cajas.Mostradas()[0].texto, mensaje);  // whole, not cut to 80
  }
  e.cajas.Olvidar();
  EXPECT_FALSE(ComprobarES(1, nombre));
  EXPECT_TRUE(e.cajas.Mostradas().empty());
}

TEST(FormatoCargado, FirstSetFlagInAGivenOrder) {
  TFormatoCargado f;
  EXPECT_FALSE(f.Primero({Formato::BMP, Formato::QIM}).has_value());
  f[Formato::QIM] = true;
  // PCX comes first in the list but is not set, so the search goes on to QIM.
  EXPECT_EQ(f.Primero({Formato::PCX, Formato::QIM}), Formato::QIM);
  EXPECT_EQ(f.bandera, (std::array<bool, 8>{false, false, false, false, false, true, false, false}));
  f.Limpiar();
  EXPECT_FALSE(f[Formato::QIM]);
}

TEST(FormatoDeRuta, ChosenByTheExtensionOfTheFileName) {
  // Only the last extension counts and folder names are ignored; a bare ".BMP" still counts as an
  // extension.
  const std::pair<const char*, std::optional<Formato>> casos[] = {
      {"/d/GATO.PCX", Formato::PCX},     {"/d/gato.pcx", Formato::PCX},
      {"/d/FOTO.PCX.BMP", Formato::BMP}, {"/DATOS.PCX/FOTO.BMP", Formato::BMP},
      {"/d/A.TGA", Formato::TGA},        {"/d/A.QIM", Formato::QIM},
      {"/d/A.GIF", Formato::GIF},        {"/d/A.PIC", Formato::PIC},
      {"/d/A.PNG", Formato::PNG},        {"/d/a.jpg", Formato::JPEG},
      {"/d/A.JPEG", Formato::JPEG},      {"/d/A.JPE", std::nullopt},
      {"/DATOS.PCX/SALIDA", std::nullopt},
      {"/d/PCX", std::nullopt},          {"/d/A.PCX.", std::nullopt},
      {"/d/.BMP", Formato::BMP},         {"", std::nullopt},
  };
  for (const auto& [ruta, formato] : casos) EXPECT_EQ(FormatoDeRuta(ruta), formato) << ruta;
}

TEST(MayusculasAscii, OnlyLettersAToZChange) {
  EXPECT_EQ(MayusculasAscii("c:/fotos/gato.qim"), "C:/FOTOS/GATO.QIM");
  EXPECT_EQ(MayusculasAscii("año-ü_9"), "AñO-ü_9");
}

}  // namespace
}  // namespace imagiro
