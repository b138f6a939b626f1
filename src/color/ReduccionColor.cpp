#include "color/ReduccionColor.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include "color/BuscadorColor.hpp"
#include "color/Cuadrilla.hpp"

namespace imagiro {

namespace {

constexpr int kPasadasKMedias = 4;

// Pixel count and channel sums of a group of entries.
struct Suma {
  std::uint64_t cuenta = 0;
  std::array<std::uint64_t, 3> s{};

  static Suma De(const EntradaColor& e) {
    Suma r;
    r.cuenta = e.cuenta;
    for (int c = 0; c < 3; ++c) r.s[c] = std::uint64_t{e.cuenta} * static_cast<std::uint64_t>(e.Canal(c));
    return r;
  }
  void Sumar(const Suma& o) {
    cuenta += o.cuenta;
    for (int c = 0; c < 3; ++c) s[c] += o.s[c];
  }
  Suma Menos(const Suma& o) const {
    Suma r;
    r.cuenta = cuenta - o.cuenta;
    for (int c = 0; c < 3; ++c) r.s[c] = s[c] - o.s[c];
    return r;
  }
  // |sums|² / count: the squared error of the group is the sum of its
  // pixels' squared values less this.
  double Energia() const {
    if (cuenta == 0) return 0;
    double e = 0;
    for (const std::uint64_t v : s) e += static_cast<double>(v) * static_cast<double>(v);
    return e / static_cast<double>(cuenta);
  }
  ColorRGB Media() const {
    auto m = [&](int c) { return static_cast<std::uint8_t>((s[c] + cuenta / 2) / cuenta); };
    return {m(0), m(1), m(2)};
  }
};

struct Caja {
  std::size_t inicio = 0, fin = 0;  // range of entries
  Suma total;
  int canal = -1;         // of the best cut; -1 when the box cannot be cut
  int valor = 0;          // the entries with that channel up to this go first
  double ganancia = 0;    // squared error the cut removes
};

// Pixel counts and sums of a box's entries by level of each channel, with
// the lowest and highest levels met. All zero between boxes: Limpiar clears
// only the levels a box met.
struct Niveles {
  std::array<std::array<Suma, 256>, 3> por_valor{};
  std::array<int, 3> menor{255, 255, 255};
  std::array<int, 3> mayor{0, 0, 0};
  Suma total;

  // The total and the ends are kept apart while counting: in memory beside
  // the levels, every entry would wait for them.
  void Anadir(std::span<const EntradaColor> entradas) {
    Suma suma = total;
    std::array<int, 3> bajo = menor, alto = mayor;
    for (const EntradaColor& e : entradas) {
      const Suma una = Suma::De(e);
      suma.Sumar(una);
      for (int c = 0; c < 3; ++c) {
        const int v = e.Canal(c);
        por_valor[c][v].Sumar(una);
        bajo[c] = std::min(bajo[c], v);
        alto[c] = std::max(alto[c], v);
      }
    }
    total = suma;
    menor = bajo;
    mayor = alto;
  }
  // Takes away the counts of some of the entries; the levels met stay those
  // of all, some of them now empty.
  void Quitar(const Niveles& o) {
    total = total.Menos(o.total);
    for (int c = 0; c < 3; ++c) {
      for (int v = o.menor[c]; v <= o.mayor[c]; ++v) por_valor[c][v] = por_valor[c][v].Menos(o.por_valor[c][v]);
    }
  }
  void Limpiar() {
    for (int c = 0; c < 3; ++c) {
      for (int v = menor[c]; v <= mayor[c]; ++v) por_valor[c][v] = Suma{};
    }
    menor = {255, 255, 255};
    mayor = {0, 0, 0};
    total = Suma{};
  }
};

// Only the levels from the lowest to the highest of each channel are tried;
// an empty level gives the same cut as the last.
Caja HacerCaja(std::size_t inicio, std::size_t fin, const Niveles& n) {
  Caja caja;
  caja.inicio = inicio;
  caja.fin = fin;
  caja.total = n.total;
  if (fin - inicio < 2) return caja;
  const double base = caja.total.Energia();
  for (int c = 0; c < 3; ++c) {
    Suma abajo;
    for (int v = n.menor[c]; v <= std::min(n.mayor[c], 254); ++v) {
      if (n.por_valor[c][v].cuenta == 0) continue;
      abajo.Sumar(n.por_valor[c][v]);
      const Suma arriba = caja.total.Menos(abajo);
      if (arriba.cuenta == 0) break;
      const double ganancia = abajo.Energia() + arriba.Energia() - base;
      if (caja.canal < 0 || ganancia > caja.ganancia) {
        caja.canal = c;
        caja.valor = v;
        caja.ganancia = ganancia;
      }
    }
  }
  return caja;
}

// The levels of boxes of this many entries or more are kept until the box is
// cut: the larger half is then the box less the smaller, and only the
// smaller is counted.
constexpr std::size_t kGuardarDesde = 4096;

// Levels to count into, all zero, used again once given back.
class Reserva {
 public:
  std::unique_ptr<Niveles> Tomar() {
    if (libres_.empty()) return std::make_unique<Niveles>();
    std::unique_ptr<Niveles> n = std::move(libres_.back());
    libres_.pop_back();
    return n;
  }
  void Devolver(std::unique_ptr<Niveles> n) {
    if (!n) return;
    n->Limpiar();
    libres_.push_back(std::move(n));
  }

 private:
  std::vector<std::unique_ptr<Niveles>> libres_;
};

std::unique_ptr<Niveles> Contar(std::span<const EntradaColor> entradas, std::size_t inicio, std::size_t fin,
                                Reserva& reserva) {
  std::unique_ptr<Niveles> n = reserva.Tomar();
  n->Anadir(entradas.subspan(inicio, fin - inicio));
  return n;
}

std::vector<Caja> Cortar(std::span<EntradaColor> entradas, std::size_t maximo) {
  Reserva reserva;
  std::vector<Caja> cajas;
  std::vector<std::unique_ptr<Niveles>> guardados;  // by box
  cajas.reserve(maximo);
  // Keeps a box's levels if it is large, else gives them back.
  auto guardar = [&](std::size_t k, std::unique_ptr<Niveles> n) {
    const Caja& caja = cajas[k];
    if (caja.fin - caja.inicio >= kGuardarDesde && caja.canal >= 0) {
      guardados[k] = std::move(n);
    } else {
      reserva.Devolver(std::move(n));
    }
  };
  {
    std::unique_ptr<Niveles> todas = Contar(entradas, 0, entradas.size(), reserva);
    cajas.push_back(HacerCaja(0, entradas.size(), *todas));
    guardados.emplace_back();
    guardar(0, std::move(todas));
  }
  while (cajas.size() < maximo) {
    std::size_t k = cajas.size();
    for (std::size_t i = 0; i < cajas.size(); ++i) {
      if (cajas[i].canal >= 0 && (k == cajas.size() || cajas[i].ganancia > cajas[k].ganancia)) k = i;
    }
    if (k == cajas.size()) break;
    const Caja caja = cajas[k];
    const auto medio = std::partition(
        entradas.begin() + static_cast<std::ptrdiff_t>(caja.inicio),
        entradas.begin() + static_cast<std::ptrdiff_t>(caja.fin),
        [&](const EntradaColor& e) { return e.Canal(caja.canal) <= caja.valor; });
    const auto corte = static_cast<std::size_t>(medio - entradas.begin());
    std::unique_ptr<Niveles> izquierda, derecha;
    if (std::unique_ptr<Niveles> padre = std::move(guardados[k])) {
      const bool izquierda_menor = corte - caja.inicio <= caja.fin - corte;
      std::unique_ptr<Niveles> menor = izquierda_menor ? Contar(entradas, caja.inicio, corte, reserva)
                                                       : Contar(entradas, corte, caja.fin, reserva);
      padre->Quitar(*menor);
      izquierda = izquierda_menor ? std::move(menor) : std::move(padre);
      derecha = izquierda_menor ? std::move(padre) : std::move(menor);
    } else {
      izquierda = Contar(entradas, caja.inicio, corte, reserva);
      derecha = Contar(entradas, corte, caja.fin, reserva);
    }
    cajas[k] = HacerCaja(caja.inicio, corte, *izquierda);
    cajas.push_back(HacerCaja(corte, caja.fin, *derecha));
    guardados.emplace_back();
    guardar(k, std::move(izquierda));
    guardar(cajas.size() - 1, std::move(derecha));
  }
  return cajas;
}

// The k-means passes share the entries among threads in runs of this many.
// The box cuts left neighbouring entries near in colour: a run's colours lie
// in a small region, and only the palette colours that can be nearest there
// are searched.
constexpr std::size_t kEntradasPorTrozo = 256;

Region RegionDe(std::span<const EntradaColor> entradas) {
  Region region;
  for (const EntradaColor& e : entradas) {
    for (int c = 0; c < 3; ++c) {
      region.menor[c] = std::min(region.menor[c], e.Canal(c));
      region.mayor[c] = std::max(region.mayor[c], e.Canal(c));
    }
  }
  return region;
}

// The pixel counts and sums of the entries nearest to each colour. Threads
// take runs of entries in turn, each adding into sums of its own; the sums
// are integers, so adding them up gives what one thread would.
std::vector<Suma> Agrupar(std::span<const EntradaColor> entradas, const std::vector<ColorRGB>& paleta,
                          Cuadrilla& cuadrilla) {
  const std::vector<std::uint32_t> colores = ColoresDe(paleta);
  const std::size_t trozos = (entradas.size() + kEntradasPorTrozo - 1) / kEntradasPorTrozo;
  const auto hilos =
      static_cast<int>(std::clamp<std::size_t>(trozos, 1, static_cast<std::size_t>(cuadrilla.Hilos())));
  std::vector<std::vector<Suma>> grupos(static_cast<std::size_t>(hilos), std::vector<Suma>(paleta.size()));
  std::atomic<std::size_t> siguiente{0};
  cuadrilla.EnParalelo(hilos, [&](int hilo) {
    std::vector<Suma>& mios = grupos[static_cast<std::size_t>(hilo)];
    CercanosEnRegion buscador;
    for (std::size_t t; (t = siguiente.fetch_add(1)) < trozos;) {
      const std::size_t desde = t * kEntradasPorTrozo;
      const std::span<const EntradaColor> trozo =
          entradas.subspan(desde, std::min(kEntradasPorTrozo, entradas.size() - desde));
      buscador.Elegir(colores, RegionDe(trozo));
      for (const EntradaColor& e : trozo) mios[buscador.Cercano(e.clave)].Sumar(Suma::De(e));
    }
  });
  for (std::size_t i = 1; i < grupos.size(); ++i) {
    for (std::size_t k = 0; k < paleta.size(); ++k) grupos[0][k].Sumar(grupos[i][k]);
  }
  return std::move(grupos[0]);
}

// Moves each colour to the mean of the entries nearest to it, until nothing
// moves or the passes run out.
void Refinar(std::span<const EntradaColor> entradas, std::vector<ColorRGB>& paleta, Cuadrilla& cuadrilla) {
  for (int pasada = 0; pasada < kPasadasKMedias; ++pasada) {
    const std::vector<Suma> grupos = Agrupar(entradas, paleta, cuadrilla);
    bool movido = false;
    for (std::size_t k = 0; k < paleta.size(); ++k) {
      if (grupos[k].cuenta == 0) continue;
      const ColorRGB nuevo = grupos[k].Media();
      movido = movido || !(nuevo == paleta[k]);
      paleta[k] = nuevo;
    }
    if (!movido) break;
  }
}

}  // namespace

std::vector<ColorRGB> ReducirColores(std::span<EntradaColor> entradas, int maximo, Cuadrilla& cuadrilla) {
  std::vector<ColorRGB> paleta;
  for (const Caja& caja : Cortar(entradas, static_cast<std::size_t>(maximo))) {
    paleta.push_back(caja.total.Media());
  }
  Refinar(entradas, paleta, cuadrilla);
  std::sort(paleta.begin(), paleta.end(), [](const ColorRGB& a, const ColorRGB& b) {
    return ImagenColor::Rgb(a.r, a.g, a.b) < ImagenColor::Rgb(b.r, b.g, b.b);
  });
  paleta.erase(std::unique(paleta.begin(), paleta.end()), paleta.end());
  return paleta;
}

}  // namespace imagiro
