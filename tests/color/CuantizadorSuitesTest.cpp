// The public suites' true-colour pictures through the colour reducer on one
// thread and on many. Each is small, so they are laid side by side in one
// picture large enough for every part to be shared among threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/Codecs.hpp"
#include "color/Cuantizador.hpp"
#include "comun/Ayuda.hpp"

namespace imagiro {
namespace {

// The suites' true-colour pictures, by path, in rows of a picture of side
// `lado` until it is full; the rest stays black.
ImagenColor Mosaico(const std::string& datos, std::int32_t lado, int& puestas) {
  std::vector<std::string> rutas;
  for (const auto& f : std::filesystem::recursive_directory_iterator(datos)) {
    if (f.is_regular_file() && FormatoDeRuta(f.path().string())) rutas.push_back(f.path().string());
  }
  std::sort(rutas.begin(), rutas.end());
  ImagenColor mosaico(lado, lado);
  std::int32_t x = 0, y = 0, alto_fila = 0;
  puestas = 0;
  for (const std::string& ruta : rutas) {
    codec::Leido leido;
    try {
      leido = codec::Leer(*FormatoDeRuta(ruta), ruta);
    } catch (...) {
      continue;  // the suites hold broken files too
    }
    const auto* im = std::get_if<ImagenColor>(&leido.imagen);
    if (im == nullptr || im->Ancho() > lado || im->Alto() > lado) continue;
    if (x + im->Ancho() > lado) {
      x = 0;
      y += alto_fila;
      alto_fila = 0;
    }
    if (y + im->Alto() > lado) break;
    for (std::int32_t f = 0; f < im->Alto(); ++f) {
      std::memcpy(mosaico.Fila(y + f) + x, im->Fila(f), static_cast<std::size_t>(im->Ancho()) * 4);
    }
    x += im->Ancho();
    alto_fila = std::max(alto_fila, im->Alto());
    ++puestas;
  }
  return mosaico;
}

TEST(CuantizarSuites, ManyThreadsGiveTheBytesOfOneOnTheSuitesTrueColourPictures) {
  const std::string datos = prueba::CarpetaDatosPrueba();
  if (datos.empty()) GTEST_SKIP() << "the public test suites are absent";
  int puestas = 0;
  const ImagenColor mosaico = Mosaico(datos, 2048, puestas);
  ASSERT_GT(puestas, 100);
  const Bitmap uno = Cuantizar(mosaico, {}, 1);
  const Bitmap varios = Cuantizar(mosaico, {}, 16);
  EXPECT_EQ(varios.PaletaAdjunta(), uno.PaletaAdjunta());
  EXPECT_EQ(std::memcmp(varios.Datos(), uno.Datos(), uno.Paso() * static_cast<std::size_t>(uno.Alto())), 0);
}

}  // namespace
}  // namespace imagiro
