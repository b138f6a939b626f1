#include "color/HistogramaColor.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <numeric>

#include "runtime/Cuadrilla.hpp"

namespace imagiro {

namespace {

// Past this many colours, a bit is dropped.
constexpr std::size_t kMaxColores = std::size_t{1} << 17;
// The cells of 4 levels a side have two bits dropped.
constexpr int kBitsCeldas = 2;
// Pictures of at most this many pixels have their colours sorted and
// counted: fewer than the exact colours the histogram holds, and less work
// than its tables.
constexpr std::int64_t kPocosPixeles = std::int64_t{1} << 14;
// Bands counted apart, by at most this many threads: each band's cells and
// marks take 512 KiB.
constexpr int kMaxBandas = 8;

std::size_t NumeroDeCeldas(int perdidos) { return std::size_t{1} << (3 * (8 - perdidos)); }

// A colour with `perdidos` bits dropped, as an index: its channels side by side.
std::size_t Celda(std::uint32_t color, int perdidos) {
  const int lado = 8 - perdidos;
  const std::uint32_t r = ((color >> 16) & 0xff) >> perdidos;
  const std::uint32_t g = ((color >> 8) & 0xff) >> perdidos;
  const std::uint32_t b = (color & 0xff) >> perdidos;
  return std::size_t{r} << (2 * lado) | std::size_t{g} << lado | b;
}

// The lowest colour of cell i.
std::uint32_t ColorDeCelda(std::size_t i, int perdidos) {
  const int lado = 8 - perdidos;
  const std::uint32_t canal = (1u << lado) - 1;
  const auto r = static_cast<std::uint32_t>(i >> (2 * lado)) & canal;
  const auto g = static_cast<std::uint32_t>(i >> lado) & canal;
  const auto b = static_cast<std::uint32_t>(i) & canal;
  return (r << 16 | g << 8 | b) << perdidos;
}

// The key of cell i: its lowest colour plus the middle of the bits dropped.
std::uint32_t ClaveDeCelda(std::size_t i, int perdidos) {
  const std::uint32_t medio = ((1u << perdidos) - 1) / 2;
  return ColorDeCelda(i, perdidos) | medio * 0x010101u;
}

std::int32_t Limite(const ImagenColor& imagen, int banda, int bandas) {
  return static_cast<std::int32_t>(std::int64_t{imagen.Alto()} * banda / bandas);
}

// Calls f(color) for each pixel of a band, alpha dropped. Neighbouring
// pixels often add to the same count, each waiting on the one before: four
// rows far apart are walked side by side, so that four counts go at once.
template <typename F>
[[gnu::always_inline]] inline void PorPixel(const ImagenColor& imagen, int banda, int bandas, const F& f) {
  const std::int32_t desde = Limite(imagen, banda, bandas);
  const std::int32_t hasta = Limite(imagen, banda + 1, bandas);
  const std::int32_t cuarto = (hasta - desde) / 4;
  const std::int32_t ancho = imagen.Ancho();
  for (std::int32_t y = desde; y < desde + cuarto; ++y) {
    const std::uint32_t* a = imagen.Fila(y);
    const std::uint32_t* b = imagen.Fila(y + cuarto);
    const std::uint32_t* c = imagen.Fila(y + 2 * cuarto);
    const std::uint32_t* d = imagen.Fila(y + 3 * cuarto);
    for (std::int32_t x = 0; x < ancho; ++x) {
      f(a[x] & 0xffffff);
      f(b[x] & 0xffffff);
      f(c[x] & 0xffffff);
      f(d[x] & 0xffffff);
    }
  }
  for (std::int32_t y = desde + 4 * cuarto; y < hasta; ++y) {
    const std::uint32_t* fila = imagen.Fila(y);
    for (std::int32_t x = 0; x < ancho; ++x) f(fila[x] & 0xffffff);
  }
}

// Where part i of n of [0, total) starts.
std::size_t Parte(std::size_t total, int i, int n) {
  return total * static_cast<std::size_t>(i) / static_cast<std::size_t>(n);
}

// Adds the counts of every band into the first, a part of the cells at a time.
std::vector<std::uint32_t> Sumar(std::vector<std::vector<std::uint32_t>>& bandas, Cuadrilla& cuadrilla) {
  std::vector<std::uint32_t>& total = bandas[0];
  const auto n = static_cast<int>(bandas.size());
  cuadrilla.PorTrozos(static_cast<std::size_t>(n), [&](std::size_t trozo, int) {
    const int i = static_cast<int>(trozo);
    for (std::size_t b = 1; b < bandas.size(); ++b) {
      for (std::size_t k = Parte(total.size(), i, n); k < Parte(total.size(), i + 1, n); ++k) total[k] += bandas[b][k];
    }
  });
  return std::move(total);
}

// A bit per cell: whether a pixel falls in it.
using Presencia = std::vector<std::uint64_t>;
using Marcas = std::span<const std::uint64_t>;

// Counts of a band in a byte a cell, each overflow of a byte written down:
// a quarter of the fresh memory that counts of 4 bytes would take.
struct CuentaCorta {
  std::span<std::uint8_t> bajas;
  std::vector<std::uint32_t> desbordes;  // a cell for every 256 pixels past its byte

  void Contar(std::size_t celda) {
    if (++bajas[celda] == 0) desbordes.push_back(static_cast<std::uint32_t>(celda));
  }
};

// What the bands counted, joined in one turn of the threads, into `celdas`
// and `sin_uno` (all zero): the cells, the marks of the colours with a bit
// dropped, and the cells used in each of n parts of the cells.
std::vector<std::size_t> Juntar(const std::vector<CuentaCorta>& cuentas, const std::vector<Marcas>& marcas,
                                std::span<std::uint32_t> celdas, std::span<std::uint64_t> sin_uno,
                                Cuadrilla& cuadrilla) {
  const auto n = static_cast<int>(cuentas.size());
  std::vector<std::size_t> usadas(static_cast<std::size_t>(n), 0);
  cuadrilla.PorTrozos(static_cast<std::size_t>(n), [&](std::size_t trozo, int) {
    const int i = static_cast<int>(trozo);
    for (std::size_t k = Parte(celdas.size(), i, n); k < Parte(celdas.size(), i + 1, n); ++k) {
      std::uint32_t suma = 0;
      for (const CuentaCorta& c : cuentas) suma += c.bajas[k];
      celdas[k] = suma;
      usadas[static_cast<std::size_t>(i)] += suma != 0;
    }
    for (std::size_t k = Parte(sin_uno.size(), i, n); k < Parte(sin_uno.size(), i + 1, n); ++k) {
      std::uint64_t bits = 0;
      for (const Marcas m : marcas) bits |= m[k];
      sin_uno[k] = bits;
    }
  });
  for (const CuentaCorta& c : cuentas) {
    for (const std::uint32_t celda : c.desbordes) {
      if (celdas[celda] == 0) {
        int i = 0;
        while (Parte(celdas.size(), i + 1, n) <= celda) ++i;
        ++usadas[static_cast<std::size_t>(i)];
      }
      celdas[celda] += 256;
    }
  }
  return usadas;
}

std::size_t Usadas(std::span<const std::uint32_t> celdas) {
  return static_cast<std::size_t>(std::count_if(celdas.begin(), celdas.end(), [](std::uint32_t c) { return c != 0; }));
}

// The cells of one bit more dropped: each adds up eight.
std::vector<std::uint32_t> Plegar(std::span<const std::uint32_t> celdas, int perdidos) {
  std::vector<std::uint32_t> mas(NumeroDeCeldas(perdidos + 1), 0);
  for (std::size_t i = 0; i < celdas.size(); ++i) {
    if (celdas[i] != 0) mas[Celda(ColorDeCelda(i, perdidos), perdidos + 1)] += celdas[i];
  }
  return mas;
}

// The entries of the cells used, into `entradas` (as many as are used), by
// part on the threads: each part's go after those of the parts before it.
// `usadas`: the cells used in each part.
void EntradasDeCeldas(std::span<const std::uint32_t> celdas, int perdidos, const std::vector<std::size_t>& usadas,
                      std::span<EntradaColor> entradas, Cuadrilla& cuadrilla) {
  const auto n = static_cast<int>(usadas.size());
  std::vector<std::size_t> antes(usadas.size() + 1, 0);
  for (std::size_t i = 0; i < usadas.size(); ++i) antes[i + 1] = antes[i] + usadas[i];
  assert(antes.back() == entradas.size());
  cuadrilla.PorTrozos(static_cast<std::size_t>(n), [&](std::size_t trozo, int) {
    const int i = static_cast<int>(trozo);
    EntradaColor* e = entradas.data() + antes[static_cast<std::size_t>(i)];
    for (std::size_t k = Parte(celdas.size(), i, n); k < Parte(celdas.size(), i + 1, n); ++k) {
      if (celdas[k] != 0) *e++ = {ClaveDeCelda(k, perdidos), celdas[k]};
    }
  });
}

std::size_t Contadas(Marcas p) {
  std::size_t n = 0;
  for (const std::uint64_t w : p) n += static_cast<std::size_t>(std::popcount(w));
  return n;
}

// The exact colours of the picture, marked by the bands in one table: a
// mark is set only where it is missing, so the bands mostly read it.
Presencia Exactos(const ImagenColor& imagen, int bandas, Cuadrilla& cuadrilla) {
  Presencia marcas(NumeroDeCeldas(0) / 64, 0);
  cuadrilla.PorTrozos(static_cast<std::size_t>(bandas), [&](std::size_t trozo, int) {
    const int i = static_cast<int>(trozo);
    PorPixel(imagen, i, bandas, [&](std::uint32_t color) {
      std::atomic_ref<std::uint64_t> palabra(marcas[color >> 6]);
      const std::uint64_t bit = std::uint64_t{1} << (color & 63);
      if ((palabra.load(std::memory_order_relaxed) & bit) == 0) palabra.fetch_or(bit, std::memory_order_relaxed);
    });
  });
  return marcas;
}

// Adds each pixel of a band to the count of its cell's place among the cells
// present: its rank in the bits.
[[gnu::always_inline]] inline void ContarBanda(const ImagenColor& imagen, int banda, int bandas,
                                               Marcas presencia, const std::vector<std::uint32_t>& antes,
                                               int perdidos, std::vector<std::uint32_t>& cuentas) {
  PorPixel(imagen, banda, bandas, [&](std::uint32_t color) {
    const std::size_t celda = Celda(color, perdidos);
    const std::uint64_t debajo = (std::uint64_t{1} << (celda & 63)) - 1;
    ++cuentas[antes[celda >> 6] + static_cast<std::uint32_t>(std::popcount(presencia[celda >> 6] & debajo))];
  });
}

#if defined(__x86_64__)
// The same with the processor's bit count, where it has one.
__attribute__((target("popcnt"))) void ContarBandaPopcnt(const ImagenColor& imagen, int banda, int bandas,
                                                         Marcas presencia,
                                                         const std::vector<std::uint32_t>& antes, int perdidos,
                                                         std::vector<std::uint32_t>& cuentas) {
  ContarBanda(imagen, banda, bandas, presencia, antes, perdidos, cuentas);
}

bool ConPopcnt() {
  static const bool si = (__builtin_cpu_init(), __builtin_cpu_supports("popcnt"));
  return si;
}
#endif

// Counts the pixels of each cell present.
std::vector<EntradaColor> ContarPresentes(const ImagenColor& imagen, Marcas presencia, int perdidos,
                                         int bandas, Cuadrilla& cuadrilla) {
  std::vector<std::uint32_t> antes(presencia.size());
  std::uint32_t total = 0;
  for (std::size_t w = 0; w < presencia.size(); ++w) {
    antes[w] = total;
    total += static_cast<std::uint32_t>(std::popcount(presencia[w]));
  }
  std::vector<std::vector<std::uint32_t>> cuentas(static_cast<std::size_t>(bandas));
  cuadrilla.PorTrozos(static_cast<std::size_t>(bandas), [&](std::size_t trozo, int) {
    const int i = static_cast<int>(trozo);
    std::vector<std::uint32_t>& mias = cuentas[static_cast<std::size_t>(i)];
    mias.assign(total, 0);
#if defined(__x86_64__)
    if (ConPopcnt()) return ContarBandaPopcnt(imagen, i, bandas, presencia, antes, perdidos, mias);
#endif
    ContarBanda(imagen, i, bandas, presencia, antes, perdidos, mias);
  });
  const std::vector<std::uint32_t> suma = Sumar(cuentas, cuadrilla);
  std::vector<EntradaColor> entradas;
  entradas.reserve(total);
  for (std::size_t w = 0; w < presencia.size(); ++w) {
    for (std::uint64_t bits = presencia[w]; bits != 0; bits &= bits - 1) {
      const std::size_t celda = w << 6 | static_cast<std::size_t>(std::countr_zero(bits));
      entradas.push_back({ClaveDeCelda(celda, perdidos), suma[entradas.size()]});
    }
  }
  return entradas;
}

}  // namespace

// Every colour of a small picture, sorted, with its pixels; and its cells.
void HistogramaColor::ContarPocos(const ImagenColor& imagen) {
  std::vector<std::uint32_t> colores;
  colores.reserve(static_cast<std::size_t>(imagen.Ancho()) * static_cast<std::size_t>(imagen.Alto()));
  for (std::int32_t y = 0; y < imagen.Alto(); ++y) {
    const std::uint32_t* fila = imagen.Fila(y);
    for (std::int32_t x = 0; x < imagen.Ancho(); ++x) colores.push_back(fila[x] & 0xffffff);
  }
  std::sort(colores.begin(), colores.end());
  for (std::size_t i = 0; i < colores.size();) {
    std::size_t fin = i + 1;
    while (fin < colores.size() && colores[fin] == colores[i]) ++fin;
    lista_.push_back({colores[i], static_cast<std::uint32_t>(fin - i)});
    i = fin;
  }
  tablas_ = ReservarTabla(NumeroDeCeldas(kBitsCeldas) * sizeof(std::uint32_t));
  celdas_ = std::span(reinterpret_cast<std::uint32_t*>(tablas_.get()), NumeroDeCeldas(kBitsCeldas));
  entradas_ = lista_;
  for (const EntradaColor& e : entradas_) celdas_[Celda(e.clave, kBitsCeldas)] += e.cuenta;
}

// Each band counts its cells of 4 levels a side and marks the colours with
// a bit dropped that it meets. Only when few enough of those differ are the
// exact colours marked, and the pixels of each colour counted, in passes of
// their own.
HistogramaColor::HistogramaColor(const ImagenColor& imagen, Cuadrilla& cuadrilla) {
  if (std::int64_t{imagen.Ancho()} * imagen.Alto() <= kPocosPixeles) {
    ContarPocos(imagen);
    return;
  }
  const int bandas = std::min(cuadrilla.Hilos(), kMaxBandas);
  // The bands' counts and marks, then the cells and marks they add up to,
  // and room for as many entries as the cells can give, lie in one block of
  // huge pages.
  const std::size_t celdas = NumeroDeCeldas(kBitsCeldas);
  const std::size_t palabras_marcas = NumeroDeCeldas(1) / 64;
  const std::size_t por_banda = celdas + palabras_marcas * sizeof(std::uint64_t);
  const std::size_t bytes_bandas = por_banda * static_cast<std::size_t>(bandas);
  tablas_ = ReservarTabla(bytes_bandas + celdas * sizeof(std::uint32_t) + palabras_marcas * sizeof(std::uint64_t) +
                          kMaxColores * sizeof(EntradaColor));
  celdas_ = std::span(reinterpret_cast<std::uint32_t*>(tablas_.get() + bytes_bandas), celdas);
  const std::span con_uno(reinterpret_cast<std::uint64_t*>(celdas_.data() + celdas), palabras_marcas);
  std::vector<CuentaCorta> cuentas(static_cast<std::size_t>(bandas));
  std::vector<Marcas> sin_uno(static_cast<std::size_t>(bandas));
  cuadrilla.PorTrozos(static_cast<std::size_t>(bandas), [&](std::size_t trozo, int) {
    const int i = static_cast<int>(trozo);
    std::uint8_t* suyas = tablas_.get() + por_banda * static_cast<std::size_t>(i);
    CuentaCorta& mias = cuentas[static_cast<std::size_t>(i)];
    mias.bajas = std::span(suyas, celdas);
    const std::span marcas(reinterpret_cast<std::uint64_t*>(suyas + celdas), palabras_marcas);
    sin_uno[static_cast<std::size_t>(i)] = marcas;
    PorPixel(imagen, i, bandas, [&](std::uint32_t color) {
      mias.Contar(Celda(color, kBitsCeldas));
      const std::size_t celda = Celda(color, 1);
      marcas[celda >> 6] |= std::uint64_t{1} << (celda & 63);
    });
  });
  const std::vector<std::size_t> usadas = Juntar(cuentas, sin_uno, celdas_, con_uno, cuadrilla);
  cuentas.clear();

  const std::size_t cuantas = std::accumulate(usadas.begin(), usadas.end(), std::size_t{0});
  if (cuantas > kMaxColores) {
    bits_perdidos_ = kBitsCeldas + 1;
    std::vector<std::uint32_t> plegadas = Plegar(celdas_, kBitsCeldas);
    std::size_t usadas_plegadas = 0;
    while ((usadas_plegadas = Usadas(plegadas)) > kMaxColores) plegadas = Plegar(plegadas, bits_perdidos_++);
    lista_.resize(usadas_plegadas);
    entradas_ = lista_;
    EntradasDeCeldas(plegadas, bits_perdidos_, {lista_.size()}, entradas_, cuadrilla);
    return;
  }
  if (Contadas(con_uno) > kMaxColores) {
    bits_perdidos_ = kBitsCeldas;
    entradas_ = std::span(reinterpret_cast<EntradaColor*>(con_uno.data() + palabras_marcas), cuantas);
    EntradasDeCeldas(celdas_, kBitsCeldas, usadas, entradas_, cuadrilla);
    return;
  }
  const Presencia exactos = Exactos(imagen, bandas, cuadrilla);
  if (Contadas(exactos) <= kMaxColores) {
    lista_ = ContarPresentes(imagen, exactos, 0, bandas, cuadrilla);
  } else {
    bits_perdidos_ = 1;
    lista_ = ContarPresentes(imagen, con_uno, 1, bandas, cuadrilla);
  }
  entradas_ = lista_;
}

}  // namespace imagiro
