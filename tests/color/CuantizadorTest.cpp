#include "color/Cuantizador.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace imagiro {
namespace {

std::uint32_t Rgb(int r, int g, int b) {
  return ImagenColor::Rgb(static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                          static_cast<std::uint8_t>(b));
}

ColorRGB ComoColor(std::uint32_t p) {
  return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
          static_cast<std::uint8_t>(p)};
}

int Distancia2(const ColorRGB& a, const ColorRGB& b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

int DiferenciaMaxima(const ColorRGB& a, const ColorRGB& b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

ColorRGB Mostrado(const Bitmap& b, std::int32_t x, std::int32_t y) {
  return b.PaletaAdjunta()[b.Pixel(x, y)];
}

// The colours of the list one after another in rows of `ancho`, starting
// again from the first to fill the last row.
ImagenColor DeColores(const std::vector<std::uint32_t>& colores, std::int32_t ancho) {
  const auto alto = static_cast<std::int32_t>((colores.size() + ancho - 1) / ancho);
  ImagenColor im(ancho, alto);
  for (std::size_t i = 0; i < static_cast<std::size_t>(ancho) * alto; ++i) {
    im.PonerPixel(static_cast<std::int32_t>(i % ancho), static_cast<std::int32_t>(i / ancho),
                  colores[i % colores.size()]);
  }
  return im;
}

// Smooth waves of colour with some grain, like a photograph.
ImagenColor Fotografica(std::int32_t ancho, std::int32_t alto) {
  ImagenColor im(ancho, alto);
  std::mt19937 azar(7);
  std::uniform_int_distribution<int> grano(-6, 6);
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) {
      const double u = x / 37.0, v = y / 23.0;
      auto canal = [&](double fase) {
        const double onda = std::sin(u + fase) * std::cos(v * 0.7 - fase) + std::sin((u + v) * 0.3);
        return std::clamp(static_cast<int>(128 + 60 * onda) + grano(azar), 0, 255);
      };
      im.PonerPixel(x, y, Rgb(canal(0), canal(1.3), canal(2.9)));
    }
  }
  return im;
}

// Random colours everywhere: more than the histogram holds exactly.
ImagenColor Ruido(std::int32_t ancho, std::int32_t alto) {
  ImagenColor im(ancho, alto);
  std::mt19937 azar(3);
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) im.PonerPixel(x, y, 0xff000000u | (azar() & 0xffffff));
  }
  return im;
}

// `colores` random colours with their lowest `bits` bits per channel
// cleared, each pixel one of them with those bits random: more exact colours
// than the histogram holds, but few once those bits are dropped.
ImagenColor Granulada(std::int32_t ancho, std::int32_t alto, int colores, int bits) {
  std::mt19937 azar(11);
  const std::uint32_t canal = (0xffu << bits) & 0xff;
  const std::uint32_t mascara = canal << 16 | canal << 8 | canal;
  std::vector<std::uint32_t> base;
  for (int i = 0; i < colores; ++i) base.push_back(static_cast<std::uint32_t>(azar()) & mascara);
  ImagenColor im(ancho, alto);
  for (std::int32_t y = 0; y < alto; ++y) {
    for (std::int32_t x = 0; x < ancho; ++x) {
      im.PonerPixel(x, y, 0xff000000u | base[azar() % base.size()] | (static_cast<std::uint32_t>(azar()) & ~mascara & 0xffffff));
    }
  }
  return im;
}

// n different colours, one a pixel.
ImagenColor Distintos(int n) {
  std::vector<std::uint32_t> colores;
  for (int i = 0; i < n; ++i) colores.push_back(0xff000000u | ((static_cast<std::uint32_t>(i) * 127u) & 0xffffff));
  return DeColores(colores, 512);
}

// One pixel in each of n cells of 4 levels a side, then `repetidos` pixels of
// one colour of a cell of its own.
ImagenColor CeldasDistintas(int n, int repetidos) {
  std::vector<std::uint32_t> colores;
  for (int i = 0; i < n; ++i) {
    const auto c = static_cast<std::uint32_t>(i) * 2u;  // even cells only
    colores.push_back(0xff000000u | (c >> 12 & 63) << 18 | (c >> 6 & 63) << 10 | (c & 63) << 2);
  }
  for (int i = 0; i < repetidos; ++i) colores.push_back(0xff000000u | 1u << 2);  // cell 1: odd
  return DeColores(colores, 512);
}

// Nine equal grids of 32 × 32 colours, apart in red, 64 pixels each colour:
// their boxes gain exactly as much as their likes in the other grids, and
// the cuts run out in the middle of a round of them.
ImagenColor Racimos() {
  std::vector<std::uint32_t> colores;
  for (int r = 0; r < 9 * 28; r += 28) {
    for (int g = 0; g < 64; g += 2) {
      for (int b = 0; b < 64; b += 2) colores.insert(colores.end(), 64, 0xff000000u | Rgb(r, g, b));
    }
  }
  return DeColores(colores, 768);
}

double Psnr(const ImagenColor& origen, const Bitmap& b) {
  double error = 0;
  for (std::int32_t y = 0; y < origen.Alto(); ++y) {
    for (std::int32_t x = 0; x < origen.Ancho(); ++x) {
      error += Distancia2(ComoColor(origen.Pixel(x, y)), Mostrado(b, x, y));
    }
  }
  const double mse = error / (3.0 * origen.Ancho() * origen.Alto());
  return 10 * std::log10(255.0 * 255.0 / mse);
}

TEST(Cuantizar, UpTo256ColoursGetAnExactPaletteSortedByValue) {
  std::vector<std::uint32_t> colores;
  for (int i = 255; i >= 0; --i) colores.push_back(Rgb(i, (i * 7) & 0xff, 255 - i));
  const ImagenColor im = DeColores(colores, 16);
  const Bitmap b = Cuantizar(im);

  ASSERT_EQ(b.Ancho(), 16);
  ASSERT_EQ(b.Alto(), 16);
  for (std::int32_t y = 0; y < 16; ++y) {
    for (std::int32_t x = 0; x < 16; ++x) EXPECT_EQ(Mostrado(b, x, y), ComoColor(im.Pixel(x, y)));
  }
  const Paleta& p = b.PaletaAdjunta();
  for (int i = 1; i < 256; ++i) {
    EXPECT_LT(std::make_tuple(p[i - 1].r, p[i - 1].g, p[i - 1].b), std::make_tuple(p[i].r, p[i].g, p[i].b));
  }
}

TEST(Cuantizar, OneColourTakesTheFirstEntryAndTheRestIsBlack) {
  ImagenColor im(5, 3);
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 5; ++x) im.PonerPixel(x, y, Rgb(10, 200, 30));
  }
  const Bitmap b = Cuantizar(im);
  for (std::int32_t y = 0; y < 3; ++y) {
    for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(b.Pixel(x, y), 0);
  }
  EXPECT_EQ(b.PaletaAdjunta()[0], (ColorRGB{10, 200, 30}));
  for (int i = 1; i < 256; ++i) EXPECT_EQ(b.PaletaAdjunta()[i], ColorRGB{}) << i;
}

TEST(Cuantizar, AlphaIsIgnored) {
  ImagenColor im(2, 1);
  im.PonerPixel(0, 0, 0x00123456);
  im.PonerPixel(1, 0, 0xff123456);
  const Bitmap b = Cuantizar(im);
  EXPECT_EQ(b.Pixel(0, 0), b.Pixel(1, 0));
  EXPECT_EQ(Mostrado(b, 0, 0), (ColorRGB{0x12, 0x34, 0x56}));
}

// Pictures with a few colours too many: each colour must stay close.
TEST(Cuantizar, AFewColoursTooManyStayClose) {
  struct Caso {
    const char* nombre;
    std::vector<std::uint32_t> colores;
    int diferencia;  // largest channel difference allowed
  };
  std::vector<std::uint32_t> rejilla, gris, rampa;
  for (int i = 0; i < 256; ++i) rejilla.push_back(Rgb((i % 16) * 17, (i / 16) * 17, 90));
  rejilla.push_back(Rgb(1, 0, 90));
  for (int i = 0; i < 256; ++i) gris.push_back(Rgb(i, i, i));
  gris.push_back(Rgb(100, 101, 100));
  // 766 colours on a line: three to a palette entry.
  for (int k = 0; k < 766; ++k) rampa.push_back(Rgb((k + 2) / 3, (k + 1) / 3, k / 3));
  const Caso casos[] = {
      {"257 on a grid", rejilla, 1},
      {"257 greys", gris, 1},
      {"766 on a gradient", rampa, 1},
  };
  for (const Caso& caso : casos) {
    const ImagenColor im = DeColores(caso.colores, 32);
    const Bitmap b = Cuantizar(im);
    int peor = 0;
    for (std::int32_t y = 0; y < im.Alto(); ++y) {
      for (std::int32_t x = 0; x < im.Ancho(); ++x) {
        peor = std::max(peor, DiferenciaMaxima(Mostrado(b, x, y), ComoColor(im.Pixel(x, y))));
      }
    }
    EXPECT_LE(peor, caso.diferencia) << caso.nombre;
  }
}

TEST(Cuantizar, AGradientKeepsItsOrder) {
  ImagenColor im(766, 4);
  for (std::int32_t y = 0; y < 4; ++y) {
    for (int k = 0; k < 766; ++k) im.PonerPixel(k, y, Rgb((k + 2) / 3, (k + 1) / 3, k / 3));
  }
  const Bitmap b = Cuantizar(im);
  for (int k = 1; k < 766; ++k) EXPECT_LE(b.Pixel(k - 1, 2), b.Pixel(k, 2)) << k;
  EXPECT_EQ(b.Pixel(0, 0), 0);
  EXPECT_EQ(b.Pixel(765, 3), 255);
}

TEST(Cuantizar, EveryPixelTakesTheNearestPaletteColour) {
  const ImagenColor foto = Fotografica(300, 200);
  const ImagenColor ruido = Ruido(400, 400);
  for (const ImagenColor* im : {&foto, &ruido}) {
    const Bitmap b = Cuantizar(*im);
    const Paleta& p = b.PaletaAdjunta();
    for (std::int32_t y = 0; y < im->Alto(); ++y) {
      for (std::int32_t x = 0; x < im->Ancho(); ++x) {
        const ColorRGB c = ComoColor(im->Pixel(x, y));
        int mejor = 0;
        for (int i = 1; i < 256; ++i) {
          if (Distancia2(c, p[i]) < Distancia2(c, p[mejor])) mejor = i;
        }
        ASSERT_EQ(b.Pixel(x, y), mejor) << x << "," << y;
      }
    }
  }
}

TEST(Cuantizar, APhotographLikePictureKeepsItsDetail) {
  const ImagenColor im = Fotografica(512, 512);
  EXPECT_GT(Psnr(im, Cuantizar(im)), 34.0);
}

TEST(Cuantizar, TheSamePictureGivesTheSameBytes) {
  const ImagenColor ruido = Ruido(400, 400);
  const ImagenColor foto = Fotografica(300, 200);
  for (const ImagenColor* im : {&ruido, &foto}) {
    const Bitmap a = Cuantizar(*im);
    const Bitmap b = Cuantizar(*im);
    EXPECT_EQ(a.PaletaAdjunta(), b.PaletaAdjunta());
    EXPECT_EQ(std::memcmp(a.Datos(), b.Datos(), a.Paso() * static_cast<std::size_t>(a.Alto())), 0);
  }
}

// FNV-1a over the palette and the indices, row by row.
std::uint64_t Huella(const Bitmap& b) {
  std::uint64_t h = 14695981039346656037ull;
  auto mezclar = [&](std::uint8_t v) { h = (h ^ v) * 1099511628211ull; };
  for (const ColorRGB& c : b.PaletaAdjunta()) {
    mezclar(c.r);
    mezclar(c.g);
    mezclar(c.b);
  }
  for (std::int32_t y = 0; y < b.Alto(); ++y) {
    for (std::int32_t x = 0; x < b.Ancho(); ++x) mezclar(b.Pixel(x, y));
  }
  return h;
}

// The bytes this reducer gave before it was shared among threads: a change
// of the palette chosen or of any index shows here.
TEST(Cuantizar, OneThreadKeepsTheBytesItAlwaysGave) {
  struct Caso {
    ImagenColor imagen;
    std::uint64_t huella;
  };
  const Caso casos[] = {
      {Ruido(1024, 600), 12779399324611246093ull},
      {Fotografica(1024, 600), 12306100365170846103ull},
      {Fotografica(128, 128), 443842102636970384ull},  // small: its colours sorted
      {Granulada(1200, 900, 60000, 1), 13711987631455450661ull},
      {Distintos(131072), 432468819787890254ull},
      {Distintos(131073), 11154289191952173957ull},
      // 2^17 cells, and one more whose 256 pixels overflow a byte.
      {CeldasDistintas(131072, 256), 4241419498981321399ull},
      {CeldasDistintas(131071, 256), 17796877017256697820ull},
  };
  for (const Caso& caso : casos) {
    EXPECT_EQ(Huella(Cuantizar(caso.imagen, {}, 1)), caso.huella);
    EXPECT_EQ(Huella(Cuantizar(caso.imagen, {}, 6)), caso.huella);
  }
}

TEST(Cuantizar, ReportsEveryRowOnceInOrder) {
  const ImagenColor im = Fotografica(40, 30);
  std::vector<std::int32_t> filas;
  Cuantizar(im, [&](const Bitmap&, std::int32_t n) { filas.push_back(n); });
  ASSERT_EQ(filas.size(), 30u);
  for (std::int32_t i = 0; i < 30; ++i) EXPECT_EQ(filas[i], i + 1);
}

// Large enough to be shared among threads: noise that drops bits in the
// histogram, a photograph, grain that drops one bit, few colours, and boxes
// that tie.
TEST(Cuantizar, ManyThreadsGiveTheBytesOfOne) {
  std::vector<std::uint32_t> pocos;
  for (int i = 0; i < 200; ++i) pocos.push_back(Rgb(i, 255 - i, i * 7));
  const ImagenColor casos[] = {Ruido(1500, 1100), Fotografica(1200, 900), Granulada(1200, 900, 60000, 1),
                               DeColores(pocos, 1000), Racimos()};
  for (const ImagenColor& im : casos) {
    const Bitmap uno = Cuantizar(im, {}, 1);
    for (const int hilos : {2, 5, 16}) {
      const Bitmap varios = Cuantizar(im, {}, hilos);
      EXPECT_EQ(varios.PaletaAdjunta(), uno.PaletaAdjunta()) << hilos << " threads";
      EXPECT_EQ(std::memcmp(varios.Datos(), uno.Datos(), uno.Paso() * static_cast<std::size_t>(uno.Alto())), 0)
          << hilos << " threads";
    }
  }
}

// A row reported is already mapped, and the palette attached: what the
// callback sees of it then is what the result holds.
TEST(Cuantizar, ManyThreadsReportEveryRowOnceInOrderOnTheCallingThread) {
  const ImagenColor im = Fotografica(2000, 700);
  std::vector<std::int32_t> filas;
  std::vector<std::vector<std::uint8_t>> vistas;
  Paleta paleta{};
  bool otro_hilo = false;
  const auto yo = std::this_thread::get_id();
  const Bitmap b = Cuantizar(im, [&](const Bitmap& parcial, std::int32_t n) {
    filas.push_back(n);
    vistas.emplace_back(parcial.Fila(n - 1), parcial.Fila(n - 1) + parcial.Ancho());
    paleta = parcial.PaletaAdjunta();
    otro_hilo = otro_hilo || std::this_thread::get_id() != yo;
  }, 8);
  EXPECT_FALSE(otro_hilo);
  ASSERT_EQ(filas.size(), 700u);
  for (std::int32_t i = 0; i < 700; ++i) {
    ASSERT_EQ(filas[i], i + 1);
    ASSERT_EQ(vistas[i], std::vector<std::uint8_t>(b.Fila(i), b.Fila(i) + b.Ancho())) << "row " << i;
  }
  EXPECT_EQ(paleta, b.PaletaAdjunta());
}

TEST(Cuantizar, AnEmptyPictureGivesAnEmptyBitmap) {
  int llamadas = 0;
  const Bitmap b = Cuantizar(ImagenColor(0, 7), [&](const Bitmap&, std::int32_t) { ++llamadas; });
  EXPECT_TRUE(b.Vacio());
  EXPECT_EQ(b.Alto(), 7);
  EXPECT_EQ(llamadas, 0);
}

}  // namespace
}  // namespace imagiro
