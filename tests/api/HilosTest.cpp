// Different pictures decoded and encoded on several threads at once through
// the library: each thread must get its own picture back, whole.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "comun/Ayuda.hpp"
#include "comun/Muestras.hpp"
#include "imagiro/imagiro.hpp"

namespace imagiro {
namespace {

constexpr int kHilos = 8;
constexpr int kVueltas = 6;
const std::vector<Formato> kLeibles = {Formato::QIM, Formato::BMP, Formato::TGA, Formato::PCX,
                                       Formato::GIF};

// What went wrong on one thread, or empty.
std::string Vueltas(const prueba::CarpetaTemporal& dir, int hilo) {
  for (int v = 0; v < kVueltas; ++v) {
    for (const Formato f : kLeibles) {
      // A size of each thread's own, so that a mix-up shows.
      const std::int32_t ancho = 40 + hilo * 9 + v;
      const std::int32_t alto = 30 + hilo * 5;
      const std::string nombre = "h" + std::to_string(hilo) + "-" + std::to_string(v);
      const std::string base = dir / nombre;
      const std::string origen =
          dir.Escribir(nombre + "." + prueba::ExtensionDe(f), prueba::Muestra(f, ancho, alto));
      const Imagen im = Leer(origen);
      if (im.ancho() != ancho || im.alto() != alto) return origen + ": wrong size";
      for (std::int32_t y = 0; y < alto; ++y) {
        for (std::int32_t x = 0; x < ancho; ++x) {
          if (im.indices()[static_cast<std::size_t>(y) * im.paso() + x] != prueba::IndiceDeMuestra(x, y)) {
            return origen + ": wrong pixel";
          }
        }
      }
      EscribirQIM(base + "-escrito.qim",
                  {.ancho = ancho, .alto = alto, .datos = im.indices(),
                   .paso = static_cast<std::ptrdiff_t>(im.paso())},
                  im.paleta());
      Convertir(origen, base + "-convertido.qim");
      if (prueba::LeerTodo(base + "-escrito.qim") != prueba::LeerTodo(base + "-convertido.qim")) {
        return origen + ": the written and the converted QIM differ";
      }
    }
  }
  return {};
}

TEST(Hilos, DifferentPicturesOnSeveralThreadsAtOnce) {
  prueba::CarpetaTemporal dir;
  std::vector<std::string> fallos(kHilos);
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h) {
    hilos.emplace_back([&, h] {
      try {
        fallos[h] = Vueltas(dir, h);
      } catch (const std::exception& e) {
        fallos[h] = e.what();
      }
    });
  }
  for (std::thread& t : hilos) t.join();
  for (int h = 0; h < kHilos; ++h) EXPECT_EQ(fallos[h], "") << "thread " << h;
}

}  // namespace
}  // namespace imagiro
