#include "color/ReduccionColor.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <optional>

#include "color/BuscadorColor.hpp"
#include "color/Cuadrilla.hpp"

namespace imagiro {

namespace {

constexpr int kPasadasKMedias = 4;

// Four counts side by side: added as one.
typedef std::uint64_t Cuatro __attribute__((vector_size(32)));

// Pixel count and channel sums of a group of entries.
struct Suma {
  Cuatro v{};  // the count, then the sums of red, green and blue

  static Suma De(const EntradaColor& e) {
    const std::uint64_t cuenta = e.cuenta;
    return {Cuatro{cuenta, cuenta * static_cast<std::uint64_t>(e.Canal(0)),
                   cuenta * static_cast<std::uint64_t>(e.Canal(1)), cuenta * static_cast<std::uint64_t>(e.Canal(2))}};
  }
  std::uint64_t Cuenta() const { return v[0]; }
  void Sumar(const Suma& o) { v += o.v; }
  Suma Menos(const Suma& o) const { return {v - o.v}; }
  // |sums|² / count: the squared error of the group is the sum of its
  // pixels' squared values less this.
  double Energia() const {
    if (Cuenta() == 0) return 0;
    double e = 0;
    for (int c = 1; c < 4; ++c) e += static_cast<double>(v[c]) * static_cast<double>(v[c]);
    return e / static_cast<double>(Cuenta());
  }
  ColorRGB Media() const {
    auto m = [&](int c) { return static_cast<std::uint8_t>((v[1 + c] + Cuenta() / 2) / Cuenta()); };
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

  // The entries of a box keep the order of their RGB values, so red and
  // green levels come in runs: each run is added to its level once, as the
  // total at its end less the total at its start. Any order gives the same
  // counts.
  void Anadir(std::span<const EntradaColor> entradas) {
    if (entradas.empty()) return;
    std::uint64_t cuenta = total.v[0], rojo = total.v[1], verde = total.v[2], azul = total.v[3];
    Suma desde_rojo = total, desde_verde = total;
    std::uint32_t rojo_verde = entradas[0].clave >> 8 & 0xffff;
    for (const EntradaColor& e : entradas) {
      if ((e.clave >> 8 & 0xffff) != rojo_verde) {
        const Suma suma{Cuatro{cuenta, rojo, verde, azul}};
        Cerrar(1, static_cast<int>(rojo_verde & 0xff), suma.Menos(desde_verde));
        desde_verde = suma;
        if ((e.clave >> 16 & 0xff) != rojo_verde >> 8) {
          Cerrar(0, static_cast<int>(rojo_verde >> 8), suma.Menos(desde_rojo));
          desde_rojo = suma;
        }
        rojo_verde = e.clave >> 8 & 0xffff;
      }
      const std::uint64_t n = e.cuenta;
      const std::uint64_t r = n * (e.clave >> 16 & 0xff), g = n * (e.clave >> 8 & 0xff);
      const int v = e.Canal(2);
      const std::uint64_t b = n * static_cast<std::uint64_t>(v);
      Cuatro& nivel = por_valor[2][v].v;
      nivel[0] += n;
      nivel[1] += r;
      nivel[2] += g;
      nivel[3] += b;
      cuenta += n;
      rojo += r;
      verde += g;
      azul += b;
    }
    total = Suma{Cuatro{cuenta, rojo, verde, azul}};
    Cerrar(1, static_cast<int>(rojo_verde & 0xff), total.Menos(desde_verde));
    Cerrar(0, static_cast<int>(rojo_verde >> 8), total.Menos(desde_rojo));
    // The blue levels met, found afterwards: in the loop they would take
    // registers its sums need.
    int bajo = 0, alto = 255;
    while (bajo < menor[2] && por_valor[2][bajo].Cuenta() == 0) ++bajo;
    while (alto > mayor[2] && por_valor[2][alto].Cuenta() == 0) --alto;
    menor[2] = bajo;
    mayor[2] = alto;
  }
  void Cerrar(int c, int v, const Suma& corrida) {
    por_valor[c][v].Sumar(corrida);
    menor[c] = std::min(menor[c], v);
    mayor[c] = std::max(mayor[c], v);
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
      if (n.por_valor[c][v].Cuenta() == 0) continue;
      abajo.Sumar(n.por_valor[c][v]);
      const Suma arriba = caja.total.Menos(abajo);
      if (arriba.Cuenta() == 0) break;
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
constexpr std::size_t kGuardarDesde = 512;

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

// Puts the entries of `caja` whose channel is at most the cut's level first,
// each side in the order it had, and gives where the second side starts.
// `aparte` holds the second side meanwhile: written on every entry, it is
// kept only where its end moves on.
std::size_t Partir(std::span<EntradaColor> entradas, const Caja& caja, std::vector<EntradaColor>& aparte) {
  std::size_t izquierda = caja.inicio, derecha = 0;
  for (std::size_t i = caja.inicio; i < caja.fin; ++i) {
    const EntradaColor e = entradas[i];
    const bool abajo = e.Canal(caja.canal) <= caja.valor;
    entradas[izquierda] = e;
    aparte[derecha] = e;
    izquierda += abajo;
    derecha += !abajo;
  }
  std::copy(aparte.begin(), aparte.begin() + static_cast<std::ptrdiff_t>(derecha),
            entradas.begin() + static_cast<std::ptrdiff_t>(izquierda));
  return izquierda;
}

// The greedy cutting of the boxes of one range of entries: next always the
// box that gains most, the lowest index on a tie; a cut box keeps its index
// and its second half is appended.
class Cortes {
 public:
  // The first box, of the range, with its levels.
  Cortes(std::span<EntradaColor> entradas, const Caja& caja, std::unique_ptr<Niveles> niveles, Reserva& reserva)
      : entradas_(entradas), reserva_(reserva), aparte_(caja.fin - caja.inicio) {
    cajas_.push_back(caja);
    guardados_.emplace_back();
    Guardar(0, std::move(niveles));
  }

  const std::vector<Caja>& Cajas() const { return cajas_; }
  // The kept levels of a box, or none.
  std::unique_ptr<Niveles> Soltar(std::size_t k) { return std::move(guardados_[k]); }

  // The box to cut next: Cajas().size() when none can be cut.
  std::size_t Mejor() const {
    std::size_t k = cajas_.size();
    for (std::size_t i = 0; i < cajas_.size(); ++i) {
      if (cajas_[i].canal >= 0 && (k == cajas_.size() || cajas_[i].ganancia > cajas_[k].ganancia)) k = i;
    }
    return k;
  }

  void CortarCaja(std::size_t k) {
    const Caja caja = cajas_[k];
    const std::size_t corte = Partir(entradas_, caja, aparte_);
    std::unique_ptr<Niveles> izquierda, derecha;
    if (std::unique_ptr<Niveles> padre = std::move(guardados_[k])) {
      const bool izquierda_menor = corte - caja.inicio <= caja.fin - corte;
      std::unique_ptr<Niveles> menor = izquierda_menor ? Contar(entradas_, caja.inicio, corte, reserva_)
                                                       : Contar(entradas_, corte, caja.fin, reserva_);
      padre->Quitar(*menor);
      izquierda = izquierda_menor ? std::move(menor) : std::move(padre);
      derecha = izquierda_menor ? std::move(padre) : std::move(menor);
    } else {
      izquierda = Contar(entradas_, caja.inicio, corte, reserva_);
      derecha = Contar(entradas_, corte, caja.fin, reserva_);
    }
    cajas_[k] = HacerCaja(caja.inicio, corte, *izquierda);
    cajas_.push_back(HacerCaja(corte, caja.fin, *derecha));
    guardados_.emplace_back();
    Guardar(k, std::move(izquierda));
    Guardar(cajas_.size() - 1, std::move(derecha));
  }

 private:
  // Keeps a box's levels if it is large, else gives them back.
  void Guardar(std::size_t k, std::unique_ptr<Niveles> n) {
    const Caja& caja = cajas_[k];
    if (caja.fin - caja.inicio >= kGuardarDesde && caja.canal >= 0) {
      guardados_[k] = std::move(n);
    } else {
      reserva_.Devolver(std::move(n));
    }
  }

  std::span<EntradaColor> entradas_;
  Reserva& reserva_;
  std::vector<Caja> cajas_;
  std::vector<std::unique_ptr<Niveles>> guardados_;  // by box
  std::vector<EntradaColor> aparte_;
};

// With this many threads or more, the boxes under the first kRamas boxes
// are cut on the threads, each first box on one.
constexpr int kHilosParaRamas = 4;
constexpr std::size_t kRamas = 12;
// Each is first cut its share of the cuts that remain, at least this many.
constexpr std::size_t kCortesPorRama = 8;

// The cuts under one of the first boxes, cut as if it were alone, in the
// order of its own greedy cutting; more are made when all have been taken.
class Rama {
 public:
  // A cut of a box, by its index under the first box.
  struct Corte {
    std::size_t caja = 0;
    Caja izquierda, derecha;
  };

  Rama(std::span<EntradaColor> entradas, const Caja& caja, std::unique_ptr<Niveles> niveles, Reserva& reserva)
      : cortes_(entradas, caja, std::move(niveles), reserva) {}

  // Up to n more cuts.
  void Ampliar(std::size_t n) {
    for (; n > 0; --n) {
      const std::size_t k = cortes_.Mejor();
      if (k == cortes_.Cajas().size()) {
        abierta_ = false;
        return;
      }
      cortes_.CortarCaja(k);
      hechos_.push_back({k, cortes_.Cajas()[k], cortes_.Cajas().back()});
    }
  }
  const std::vector<Corte>& Hechos() const { return hechos_; }
  // More cuts can be made.
  bool Abierta() const { return abierta_; }

 private:
  Cortes cortes_;
  std::vector<Corte> hechos_;
  bool abierta_ = true;
};

// Each of the first boxes is cut on some thread as if it were alone, each a
// share of the cuts that remain. The boxes' cuts are then taken in the order
// the greedy cutting of all the boxes would take them: the cut of the box
// that gains most first. The indices of the boxes under one first box rise
// in the order they were made, there and among all, so ties go the same way.
// A first box whose cuts have all been taken is cut further on this thread.
std::vector<Caja> CortarRamas(std::span<EntradaColor> entradas, Cortes& primeras, std::size_t maximo,
                              Cuadrilla& cuadrilla) {
  const std::vector<Caja> raices = primeras.Cajas();
  const std::size_t n = raices.size();
  std::vector<std::unique_ptr<Niveles>> niveles;
  for (std::size_t r = 0; r < n; ++r) niveles.push_back(primeras.Soltar(r));
  // The largest first: they take longest.
  std::vector<std::size_t> orden(n);
  for (std::size_t r = 0; r < n; ++r) orden[r] = r;
  std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) {
    return raices[a].fin - raices[a].inicio > raices[b].fin - raices[b].inicio;
  });
  const std::size_t quedan = maximo - n;
  const std::size_t parte = std::max<std::size_t>(kCortesPorRama, quedan / n);
  std::vector<std::optional<Rama>> ramas(n);
  const int hilos = static_cast<int>(std::min<std::size_t>(n, static_cast<std::size_t>(cuadrilla.Hilos())));
  std::vector<Reserva> reservas(static_cast<std::size_t>(hilos));
  std::atomic<std::size_t> siguiente{0};
  cuadrilla.EnParalelo(hilos, [&](int hilo) {
    for (std::size_t t; (t = siguiente.fetch_add(1)) < n;) {
      const std::size_t r = orden[t];
      if (raices[r].canal < 0) continue;
      ramas[r].emplace(entradas, raices[r], std::move(niveles[r]), reservas[static_cast<std::size_t>(hilo)]);
      ramas[r]->Ampliar(std::min(parte, quedan));
    }
  });
  std::vector<Caja> cajas = raices;
  cajas.reserve(maximo);
  std::vector<std::vector<std::size_t>> indices(n);  // of each branch's boxes among all
  for (std::size_t r = 0; r < n; ++r) indices[r].push_back(r);
  std::vector<std::size_t> tomados(n, 0);
  while (cajas.size() < maximo) {
    std::size_t mejor = n, k = 0;
    for (std::size_t r = 0; r < n; ++r) {
      if (!ramas[r]) continue;
      if (tomados[r] == ramas[r]->Hechos().size() && ramas[r]->Abierta()) {
        ramas[r]->Ampliar(std::min(parte, quedan - tomados[r]));
      }
      if (tomados[r] == ramas[r]->Hechos().size()) continue;
      const std::size_t i = indices[r][ramas[r]->Hechos()[tomados[r]].caja];
      if (mejor == n || cajas[i].ganancia > cajas[k].ganancia || (cajas[i].ganancia == cajas[k].ganancia && i < k)) {
        mejor = r;
        k = i;
      }
    }
    if (mejor == n) break;
    const Rama::Corte& corte = ramas[mejor]->Hechos()[tomados[mejor]++];
    cajas[k] = corte.izquierda;
    indices[mejor].push_back(cajas.size());
    cajas.push_back(corte.derecha);
  }
  return cajas;
}

std::vector<Caja> Cortar(std::span<EntradaColor> entradas, std::size_t maximo, Cuadrilla& cuadrilla) {
  Reserva reserva;
  std::unique_ptr<Niveles> todas = Contar(entradas, 0, entradas.size(), reserva);
  const Caja caja = HacerCaja(0, entradas.size(), *todas);
  Cortes cortes(entradas, caja, std::move(todas), reserva);
  const std::size_t antes = cuadrilla.Hilos() >= kHilosParaRamas ? std::min(maximo, kRamas) : maximo;
  while (cortes.Cajas().size() < antes) {
    const std::size_t k = cortes.Mejor();
    if (k == cortes.Cajas().size()) return cortes.Cajas();
    cortes.CortarCaja(k);
  }
  if (antes == maximo) return cortes.Cajas();
  return CortarRamas(entradas, cortes, maximo, cuadrilla);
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
      if (grupos[k].Cuenta() == 0) continue;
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
  for (const Caja& caja : Cortar(entradas, static_cast<std::size_t>(maximo), cuadrilla)) {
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
