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
// Rows go to the threads in trozos of about this many pixels.
constexpr std::int64_t kPixelesPorTrozo = std::int64_t{1} << 16;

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

// The rows of a picture in trozos, any thread taking any of them: one the
// system keeps waiting holds up no more than a trozo.
class Trozos {
 public:
  explicit Trozos(const ImagenColor& imagen)
      : alto_(imagen.Alto()),
        filas_(static_cast<std::int32_t>(
            std::clamp<std::int64_t>(kPixelesPorTrozo / std::max(1, imagen.Ancho()), 1, imagen.Alto()))) {}

  std::size_t Cuantos() const { return static_cast<std::size_t>((alto_ + filas_ - 1) / filas_); }
  std::int32_t Desde(std::size_t t) const { return static_cast<std::int32_t>(t) * filas_; }
  std::int32_t Hasta(std::size_t t) const { return std::min(alto_, Desde(t) + filas_); }

 private:
  std::int32_t alto_;
  std::int32_t filas_;
};

// Calls f(color) for each pixel of rows [desde, hasta), alpha dropped.
// Neighbouring pixels often add to the same count, each waiting on the one
// before: four rows apart are walked side by side, so that four counts go at
// once.
template <typename F>
[[gnu::always_inline]] inline void PorPixel(const ImagenColor& imagen, std::int32_t desde, std::int32_t hasta,
                                            const F& f) {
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

// Adds the counts of every thread that counted into the first's, a part of
// the cells at a time.
std::vector<std::uint32_t> Sumar(std::vector<std::vector<std::uint32_t>>& por_hilo, Cuadrilla& cuadrilla) {
  std::erase_if(por_hilo, [](const std::vector<std::uint32_t>& v) { return v.empty(); });
  std::vector<std::uint32_t>& total = por_hilo[0];
  const int n = cuadrilla.Hilos();
  cuadrilla.PorTrozos(static_cast<std::size_t>(n), [&](std::size_t trozo, int) {
    const int i = static_cast<int>(trozo);
    for (std::size_t h = 1; h < por_hilo.size(); ++h) {
      for (std::size_t k = Parte(total.size(), i, n); k < Parte(total.size(), i + 1, n); ++k) total[k] += por_hilo[h][k];
    }
  });
  return std::move(total);
}

// A bit per cell: whether a pixel falls in it.
using Presencia = std::vector<std::uint64_t>;
using Marcas = std::span<const std::uint64_t>;

// One thread's counts in a byte a cell, each overflow of a byte written
// down: a quarter of the fresh memory that counts of 4 bytes would take.
struct CuentaCorta {
  std::span<std::uint8_t> bajas;
  std::vector<std::uint32_t> desbordes;  // a cell for every 256 pixels past its byte

  void Contar(std::size_t celda) {
    if (++bajas[celda] == 0) desbordes.push_back(static_cast<std::uint32_t>(celda));
  }
};

// What the threads counted, joined in one turn of them, into `celdas` and
// `sin_uno` (all zero): the cells, the marks of the colours with a bit
// dropped, and the cells used in each of n parts of the cells, one a thread.
std::vector<std::size_t> Juntar(const std::vector<CuentaCorta>& cuentas, const std::vector<Marcas>& marcas,
                                std::span<std::uint32_t> celdas, std::span<std::uint64_t> sin_uno,
                                Cuadrilla& cuadrilla) {
  const int n = cuadrilla.Hilos();
  std::vector<std::size_t> usadas(static_cast<std::size_t>(n), 0);
  cuadrilla.PorTrozos(static_cast<std::size_t>(n), [&](std::size_t trozo, int) {
    const int i = static_cast<int>(trozo);
    const std::size_t desde = Parte(celdas.size(), i, n), hasta = Parte(celdas.size(), i + 1, n);
    std::uint32_t* suma = celdas.data();
    for (const CuentaCorta& c : cuentas) {
      const std::uint8_t* bajas = c.bajas.data();
      for (std::size_t k = desde; k < hasta; ++k) suma[k] += bajas[k];
    }
    std::size_t mias = 0;
    for (std::size_t k = desde; k < hasta; ++k) mias += suma[k] != 0;
    usadas[static_cast<std::size_t>(i)] = mias;
    const std::size_t primera = Parte(sin_uno.size(), i, n), ultima = Parte(sin_uno.size(), i + 1, n);
    std::uint64_t* bits = sin_uno.data();
    for (const Marcas m : marcas) {
      for (std::size_t k = primera; k < ultima; ++k) bits[k] |= m[k];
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

// The exact colours of the picture, marked by the threads in one table: a
// mark is set only where it is missing, so the threads mostly read it.
Presencia Exactos(const ImagenColor& imagen, Cuadrilla& cuadrilla) {
  Presencia marcas(NumeroDeCeldas(0) / 64, 0);
  const Trozos trozos(imagen);
  cuadrilla.PorTrozos(trozos.Cuantos(), [&](std::size_t t, int) {
    PorPixel(imagen, trozos.Desde(t), trozos.Hasta(t), [&](std::uint32_t color) {
      std::atomic_ref<std::uint64_t> palabra(marcas[color >> 6]);
      const std::uint64_t bit = std::uint64_t{1} << (color & 63);
      if ((palabra.load(std::memory_order_relaxed) & bit) == 0) palabra.fetch_or(bit, std::memory_order_relaxed);
    });
  });
  return marcas;
}

// Adds each pixel of rows [desde, hasta) to the count of its cell's place
// among the cells present: its rank in the bits.
[[gnu::always_inline]] inline void ContarFilas(const ImagenColor& imagen, std::int32_t desde, std::int32_t hasta,
                                               Marcas presencia, const std::vector<std::uint32_t>& antes,
                                               int perdidos, std::vector<std::uint32_t>& cuentas) {
  PorPixel(imagen, desde, hasta, [&](std::uint32_t color) {
    const std::size_t celda = Celda(color, perdidos);
    const std::uint64_t debajo = (std::uint64_t{1} << (celda & 63)) - 1;
    ++cuentas[antes[celda >> 6] + static_cast<std::uint32_t>(std::popcount(presencia[celda >> 6] & debajo))];
  });
}

#if defined(__x86_64__)
// The same with the processor's bit count, where it has one.
__attribute__((target("popcnt"))) void ContarFilasPopcnt(const ImagenColor& imagen, std::int32_t desde,
                                                         std::int32_t hasta, Marcas presencia,
                                                         const std::vector<std::uint32_t>& antes, int perdidos,
                                                         std::vector<std::uint32_t>& cuentas) {
  ContarFilas(imagen, desde, hasta, presencia, antes, perdidos, cuentas);
}

bool ConPopcnt() {
  static const bool si = (__builtin_cpu_init(), __builtin_cpu_supports("popcnt"));
  return si;
}
#endif

// Counts the pixels of each cell present.
std::vector<EntradaColor> ContarPresentes(const ImagenColor& imagen, Marcas presencia, int perdidos,
                                         Cuadrilla& cuadrilla) {
  std::vector<std::uint32_t> antes(presencia.size());
  std::uint32_t total = 0;
  for (std::size_t w = 0; w < presencia.size(); ++w) {
    antes[w] = total;
    total += static_cast<std::uint32_t>(std::popcount(presencia[w]));
  }
  std::vector<std::vector<std::uint32_t>> cuentas(static_cast<std::size_t>(cuadrilla.Hilos()));
  const Trozos trozos(imagen);
  cuadrilla.PorTrozos(trozos.Cuantos(), [&](std::size_t t, int hilo) {
    std::vector<std::uint32_t>& mias = cuentas[static_cast<std::size_t>(hilo)];
    if (mias.empty()) mias.assign(total, 0);
#if defined(__x86_64__)
    if (ConPopcnt()) return ContarFilasPopcnt(imagen, trozos.Desde(t), trozos.Hasta(t), presencia, antes, perdidos, mias);
#endif
    ContarFilas(imagen, trozos.Desde(t), trozos.Hasta(t), presencia, antes, perdidos, mias);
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

// Each thread counts the cells of 4 levels a side of the rows it takes, and
// marks the colours with a bit dropped that it meets, in tables of its own.
// Only when few enough of those differ are the exact colours marked, and the
// pixels of each colour counted, in passes of their own.
HistogramaColor::HistogramaColor(const ImagenColor& imagen, Cuadrilla& cuadrilla) {
  if (std::int64_t{imagen.Ancho()} * imagen.Alto() <= kPocosPixeles) {
    ContarPocos(imagen);
    return;
  }
  const auto hilos = static_cast<std::size_t>(cuadrilla.Hilos());
  // The threads' counts and marks, then the cells and marks they add up to,
  // and room for as many entries as the cells can give, lie in one block of
  // huge pages.
  const std::size_t celdas = NumeroDeCeldas(kBitsCeldas);
  const std::size_t palabras_marcas = NumeroDeCeldas(1) / 64;
  const std::size_t por_hilo = celdas + palabras_marcas * sizeof(std::uint64_t);
  const std::size_t bytes_hilos = por_hilo * hilos;
  const std::size_t bytes_juntos =
      celdas * sizeof(std::uint32_t) + palabras_marcas * sizeof(std::uint64_t) + kMaxColores * sizeof(EntradaColor);
  tablas_ = ReservarTabla(bytes_hilos + bytes_juntos);
  celdas_ = std::span(reinterpret_cast<std::uint32_t*>(tablas_.get() + bytes_hilos), celdas);
  const std::span con_uno(reinterpret_cast<std::uint64_t*>(celdas_.data() + celdas), palabras_marcas);
  std::vector<CuentaCorta> cuentas(hilos);
  std::vector<Marcas> sin_uno(hilos);
  const Trozos trozos(imagen);
  cuadrilla.PorTrozos(trozos.Cuantos(), [&](std::size_t t, int hilo) {
    const auto h = static_cast<std::size_t>(hilo);
    CuentaCorta& mias = cuentas[h];
    // This thread makes the pages of what the threads add up to next, while
    // the others count.
    if (hilo == 0 && mias.bajas.empty()) TocarPaginas(celdas_.data(), bytes_juntos);
    if (mias.bajas.empty()) {
      std::uint8_t* suyas = tablas_.get() + por_hilo * h;
      mias.bajas = std::span(suyas, celdas);
      sin_uno[h] = std::span(reinterpret_cast<const std::uint64_t*>(suyas + celdas), palabras_marcas);
    }
    std::uint64_t* marcas = reinterpret_cast<std::uint64_t*>(mias.bajas.data() + celdas);
    PorPixel(imagen, trozos.Desde(t), trozos.Hasta(t), [&](std::uint32_t color) {
      mias.Contar(Celda(color, kBitsCeldas));
      const std::size_t celda = Celda(color, 1);
      marcas[celda >> 6] |= std::uint64_t{1} << (celda & 63);
    });
  });
  // Only the threads that took rows counted.
  std::erase_if(cuentas, [](const CuentaCorta& c) { return c.bajas.empty(); });
  std::erase_if(sin_uno, [](Marcas m) { return m.empty(); });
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
  const Presencia exactos = Exactos(imagen, cuadrilla);
  if (Contadas(exactos) <= kMaxColores) {
    lista_ = ContarPresentes(imagen, exactos, 0, cuadrilla);
  } else {
    bits_perdidos_ = 1;
    lista_ = ContarPresentes(imagen, con_uno, 1, cuadrilla);
  }
  entradas_ = lista_;
}

}  // namespace imagiro
