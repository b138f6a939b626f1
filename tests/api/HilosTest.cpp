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
constexpr int kVueltas = 4;
const std::vector<Formato> kFormatos = {Formato::QIM, Formato::PIC, Formato::BMP,
                                        Formato::TGA, Formato::PCX, Formato::GIF};

// One picture of the thread's own size (PIC is always 512 × 512) read, then
// written by each writer and converted to each target: what went wrong, or
// empty.
std::string UnaVuelta(const prueba::CarpetaTemporal& dir, Formato f, const std::string& nombre,
                      std::int32_t ancho, std::int32_t alto) {
  if (f == Formato::PIC) ancho = alto = 512;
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
  const Pixeles p{.ancho = ancho, .alto = alto, .datos = im.indices(),
                  .paso = static_cast<std::ptrdiff_t>(im.paso())};
  const std::string base = dir / nombre;
  EscribirQIM(base + "-escrito.qim", p, im.paleta());
  EscribirPCX(base + "-escrito.pcx", p, im.paleta());
  EscribirPIC(base + "-escrito.pic", p);
  for (const char* destino : {".qim", ".pcx"}) {
    Convertir(origen, base + "-convertido" + destino);
    if (prueba::LeerTodo(base + "-escrito" + destino) != prueba::LeerTodo(base + "-convertido" + destino)) {
      return origen + ": written and converted " + destino + " differ";
    }
  }
  Convertir(origen, base + "-convertido.pic");
  if (Leer(base + "-escrito.pic").alto() != 512 || Leer(base + "-convertido.pic").alto() != 512) {
    return origen + ": a PIC of another size";
  }
  return {};
}

std::string Vueltas(const prueba::CarpetaTemporal& dir, int hilo) {
  for (int v = 0; v < kVueltas; ++v) {
    for (const Formato f : kFormatos) {
      // A size of each thread's own, so that a mix-up shows.
      const std::string nombre = "h" + std::to_string(hilo) + "-" + std::to_string(v);
      const std::string fallo = UnaVuelta(dir, f, nombre, 40 + hilo * 9 + v, 30 + hilo * 5);
      if (!fallo.empty()) return fallo;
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
