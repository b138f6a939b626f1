// Different pictures decoded and encoded through the codecs on several
// threads at once (the asan preset runs this under AddressSanitizer).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "codecs/PCXEscritor.hpp"
#include "codecs/PIC.hpp"
#include "codecs/QIM.hpp"
#include "comun/Ayuda.hpp"

namespace imagiro {
namespace {

namespace pic = codec::pic;
namespace qim = codec::qim;

// A picture of its own for each thread and round.
Bitmap Dibujo(int semilla) {
  // Sizes run from 300 x 200 to 600 x 560, so some pictures are wider or taller than the square a
  // PIC holds and get cut there; seed 1 gives 350 x 290.
  Bitmap b(300 + semilla % 7 * 50, 200 + semilla % 5 * 90);
  for (std::int32_t y = 0; y < b.Alto(); ++y) {
    for (std::int32_t x = 0; x < b.Ancho(); ++x) {
      b.PonerPixel(x, y, static_cast<std::uint8_t>(x / (1 + semilla % 9) + y * semilla));
    }
  }
  // The palette depends on the seed too, so entries mixed up between threads would show: seed 3
  // makes entry 2 {6, 253, 1}.
  for (std::size_t i = 0; i < 256; ++i) {
    b.PaletaAdjunta()[i] = {static_cast<std::uint8_t>(i * semilla), static_cast<std::uint8_t>(255 - i),
                            static_cast<std::uint8_t>(i ^ semilla)};
  }
  return b;
}

// Runs one codec's reader with no progress callback. A picture that is not a Bitmap makes std::get
// throw, which the thread's catch turns into a failure text.
Bitmap Leido(const std::string& ruta, codec::Leido (*leer)(Archivo&, const codec::Progreso&)) {
  Archivo f;
  f.Asignar(ruta);
  f.Abrir();
  return std::get<Bitmap>(leer(f, {}).imagen);
}

// Writes QIM, PIC and PCX and reads QIM and PIC back; empty when each came
// back as written, else what differed.
std::string Vuelta(const prueba::CarpetaTemporal& dir, int semilla) {
  // The seed names the files, so threads sharing the folder do not write over each other.
  const std::string base = dir / std::to_string(semilla);
  const Bitmap b = Dibujo(semilla);
  qim::Escribir(base + ".qim", b);
  const Bitmap q = Leido(base + ".qim", qim::Leer);
  if (q.Ancho() != b.Ancho() || q.Alto() != b.Alto() || q.PaletaAdjunta() != b.PaletaAdjunta()) return "QIM size";
  for (std::int32_t y = 0; y < b.Alto(); ++y) {
    for (std::int32_t x = 0; x < b.Ancho(); ++x) {
      if (q.Pixel(x, y) != b.Pixel(x, y)) return "QIM pixel";
    }
  }

  pic::Opciones o;
  o.formula = semilla % 2 ? pic::Formula::Americana : pic::Formula::Europea;
  // The PIC reader looks for these letters at byte 9 and refuses a file without them.
  std::copy_n("PIC", 3, o.plantilla.begin() + 9);
  // The picture just read back is written, not the one drawn, so the PIC depends on the QIM trip
  // as well.
  pic::Escribir(base + ".pic", q, o);
  const Bitmap g = Leido(base + ".pic", pic::Leer);
  const auto grises = pic::TablaGrises(b.PaletaAdjunta(), o.formula);
  for (std::int32_t y = 0; y < pic::kLado; ++y) {
    for (std::int32_t x = 0; x < pic::kLado; ++x) {
      // Outside the picture the PIC holds its fill value; what lies beyond its side is cut and not
      // compared.
      const bool dentro = x < b.Ancho() && y < b.Alto();
      if (g.Pixel(x, y) != (dentro ? grises[b.Pixel(x, y)] : pic::kRelleno)) return "PIC pixel";
    }
  }

  codec::pcx::Escribir(base + ".pcx", q);
  return prueba::Existe(base + ".pcx") ? "" : "PCX missing";
}

TEST(CodecsEnHilos, DecodeAndEncodeDifferentPicturesAtOnce) {
  prueba::CarpetaTemporal dir;
  constexpr int kHilos = 8;
  constexpr int kVueltas = 4;
  // Sized before any thread starts and never resized, so each thread writes its own elements
  // without a lock.
  std::vector<std::string> fallos(kHilos * kVueltas);
  std::vector<std::thread> hilos;
  for (int h = 0; h < kHilos; ++h) {
    hilos.emplace_back([&, h] {
      for (int v = 0; v < kVueltas; ++v) {
        // Seeds run from 1 to 32 without repeats: thread 2, round 3 gives 12 and slot 11.
        const int semilla = h * kVueltas + v + 1;
        try {
          fallos[static_cast<std::size_t>(semilla - 1)] = Vuelta(dir, semilla);
        } catch (const std::exception& e) {
          // An exception leaving a thread's function would end the whole program, so it is kept as
          // text.
          fallos[static_cast<std::size_t>(semilla - 1)] = e.what();
        }
      }
    });
  }
  // The results may be read only after the joins, which also keep the captured locals alive while
  // threads use them.
  for (std::thread& t : hilos) t.join();
  for (std::size_t i = 0; i < fallos.size(); ++i) EXPECT_EQ(fallos[i], "") << "picture " << i + 1;
}

}  // namespace
}  // namespace imagiro
