// JPEG against Pillow: files that Pillow and ImageMagick write at several
// qualities and subsamplings, progressive and not, grey and CMYK, decode to
// what Pillow reads within 2 levels (IDCTs may differ); every EXIF
// orientation is shown upright.
#include <gtest/gtest.h>

#include <filesystem>

#include "codecs/JPEG.hpp"
#include "comun/Ayuda.hpp"
#include "comun/Pillow.hpp"

namespace imagiro {
namespace {

namespace fs = std::filesystem;

codec::Picture Decodificar(const std::string& ruta) {
  Archivo fuente;
  fuente.Asignar(ruta);
  fuente.Abrir();
  return codec::jpeg::Origen(fuente).Decodificar({});
}

class ConformidadJPEG : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!prueba::HayPillow()) GTEST_SKIP() << "Pillow is not installed";
    ASSERT_TRUE(prueba::Pillow({"jpeg", dir.Ruta().string()}));
    std::vector<std::string> args{"leer", ref.Ruta().string()};
    for (const auto& e : fs::directory_iterator(dir.Ruta())) args.push_back(e.path().string());
    ASSERT_TRUE(prueba::Pillow(args));
  }
  prueba::ImagenRGB Referencia(const std::string& nombre) const {
    return prueba::LeerPPM(ref / (fs::path(nombre).stem().string() + ".ppm"));
  }
  prueba::CarpetaTemporal dir, ref;
};

TEST_F(ConformidadJPEG, FilesOfPillowAndImageMagickAreWhatPillowReadsWithinTwoLevels) {
  int vistos = 0;
  for (const auto& e : fs::directory_iterator(dir.Ruta())) {
    const std::string nombre = e.path().filename().string();
    if (nombre.starts_with("orientacion")) continue;
    SCOPED_TRACE(nombre);
    ++vistos;
    const codec::Picture imagen = Decodificar(e.path().string());
    const int diferencia = prueba::DiferenciaMaxima(prueba::RGBDe(imagen), Referencia(nombre));
    EXPECT_GE(diferencia, 0);
    EXPECT_LE(diferencia, 2);
    EXPECT_EQ(std::holds_alternative<Bitmap>(imagen), nombre.find("gris") != std::string::npos);
  }
  EXPECT_GE(vistos, 22);  // Pillow's files at least
}

TEST_F(ConformidadJPEG, EveryExifOrientationIsShownUpright) {
  // Stored: red top left, green top right, blue bottom left, yellow bottom
  // right, 16 × 8. The colour shown at the top left for orientations 1 to 8:
  const std::uint8_t esquina[9][3] = {{},          {255, 0, 0}, {0, 255, 0},   {255, 255, 0}, {0, 0, 255},
                                      {255, 0, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 0}};
  for (int o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    const std::string nombre = "orientacion-" + std::to_string(o) + ".jpg";
    const prueba::ImagenRGB nuestra = prueba::RGBDe(Decodificar(dir / nombre));
    EXPECT_EQ(nuestra.ancho, o >= 5 ? 8 : 16);
    EXPECT_EQ(nuestra.alto, o >= 5 ? 16 : 8);
    EXPECT_LE(prueba::DiferenciaMaxima(nuestra, Referencia(nombre)), 2);
    ASSERT_FALSE(nuestra.rgb.empty());
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(nuestra.rgb[c], esquina[o][c], 4) << c;
  }
}

}  // namespace
}  // namespace imagiro
