#include "color/ReduccionColor.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>

#include "color/BuscadorColor.hpp"
#include "runtime/Cuadrilla.hpp"
#include "imagen/Imagen.hpp"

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

// The levels a run of cuts over n entries, up to `maximo` boxes, holds at
// once: those of its boxes of kGuardarDesde entries or more, which are
// disjoint, and two more while a box is cut.
std::size_t NivelesPara(std::size_t n, std::size_t maximo) { return std::min(maximo, n / kGuardarDesde) + 2; }

// The box cuts' working memory, in one block of huge pages (small fresh
// pages would cost a fault each): room for one side of a partition, and
// levels to count into, all zero, handed out from the start to the runs of
// cuts on every thread, so that few pages are touched.
class Almacen {
 public:
  // For `entradas` entries and at most `niveles` levels handed out.
  Almacen(std::size_t entradas, std::size_t niveles)
      : bloque_(ReservarTabla(entradas * sizeof(EntradaColor) + alignof(Niveles) + niveles * sizeof(Niveles))),
        aparte_(reinterpret_cast<EntradaColor*>(bloque_.get()), entradas),
        niveles_(Alinear(bloque_.get() + entradas * sizeof(EntradaColor))),
        maximo_(niveles) {}

  std::span<EntradaColor> Aparte() const { return aparte_; }
  // Fresh levels, from any thread.
  Niveles* Nuevos() {
    const std::size_t i = dados_.fetch_add(1, std::memory_order_relaxed);
    assert(i < maximo_);
    return new (niveles_ + i * sizeof(Niveles)) Niveles();
  }

 private:
  static std::uint8_t* Alinear(std::uint8_t* p) {
    const std::size_t resto = reinterpret_cast<std::uintptr_t>(p) % alignof(Niveles);
    return resto == 0 ? p : p + (alignof(Niveles) - resto);
  }

  detalle::Bloque bloque_;
  std::span<EntradaColor> aparte_;
  std::uint8_t* niveles_;
  std::size_t maximo_;
  std::atomic<std::size_t> dados_{0};
};

// One run's levels to count into, all zero: those given back are used again.
class Reserva {
 public:
  explicit Reserva(Almacen& almacen) : almacen_(&almacen) {}

  Niveles* Tomar() {
    if (libres_.empty()) return almacen_->Nuevos();
    Niveles* n = libres_.back();
    libres_.pop_back();
    return n;
  }
  void Devolver(Niveles* n) {
    if (n == nullptr) return;
    n->Limpiar();
    libres_.push_back(n);
  }

 private:
  Almacen* almacen_;
  std::vector<Niveles*> libres_;
};

// Puts the entries of `caja` whose channel is at most the cut's level first,
// each side in the order it had, and gives where the second side starts.
// `aparte` holds the second side meanwhile: written on every entry, it is
// kept only where its end moves on.
std::size_t Partir(std::span<EntradaColor> entradas, const Caja& caja, std::span<EntradaColor> aparte) {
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

// The cuts of the entries of one box, up to `maximo` boxes: next always the
// box that gains most, the first of them on a tie. A box cut keeps its
// place with its lower side, and the upper side goes last.
class Cortes {
 public:
  // `aparte`: room for as many entries as the box has.
  Cortes(std::span<EntradaColor> entradas, std::size_t inicio, std::size_t fin, std::size_t maximo,
         std::span<EntradaColor> aparte, Reserva reserva)
      : entradas_(entradas), aparte_(aparte), maximo_(maximo), reserva_(std::move(reserva)) {
    cajas_.reserve(maximo);
    Niveles* todas = Contar(inicio, fin);
    cajas_.push_back(HacerCaja(inicio, fin, *todas));
    guardados_.push_back(nullptr);
    Guardar(0, todas);
  }

  const std::vector<Caja>& Cajas() const { return cajas_; }

  // The box to cut next; none when there are `maximo` or none can be cut.
  std::optional<std::size_t> Siguiente() const {
    if (cajas_.size() >= maximo_) return std::nullopt;
    std::optional<std::size_t> k;
    for (std::size_t i = 0; i < cajas_.size(); ++i) {
      if (cajas_[i].canal >= 0 && (!k || cajas_[i].ganancia > cajas_[*k].ganancia)) k = i;
    }
    return k;
  }

  void Cortar(std::size_t k) {
    const Caja caja = cajas_[k];
    const std::size_t corte = Partir(entradas_, caja, aparte_);
    Niveles* izquierda = nullptr;
    Niveles* derecha = nullptr;
    if (Niveles* padre = std::exchange(guardados_[k], nullptr)) {
      const bool izquierda_menor = corte - caja.inicio <= caja.fin - corte;
      Niveles* menor = izquierda_menor ? Contar(caja.inicio, corte) : Contar(corte, caja.fin);
      padre->Quitar(*menor);
      izquierda = izquierda_menor ? menor : padre;
      derecha = izquierda_menor ? padre : menor;
    } else {
      izquierda = Contar(caja.inicio, corte);
      derecha = Contar(corte, caja.fin);
    }
    cajas_[k] = HacerCaja(caja.inicio, corte, *izquierda);
    cajas_.push_back(HacerCaja(corte, caja.fin, *derecha));
    guardados_.push_back(nullptr);
    Guardar(k, izquierda);
    Guardar(cajas_.size() - 1, derecha);
  }

 private:
  Niveles* Contar(std::size_t inicio, std::size_t fin) {
    Niveles* n = reserva_.Tomar();
    n->Anadir(std::span<const EntradaColor>(entradas_).subspan(inicio, fin - inicio));
    return n;
  }
  // Keeps a box's levels if it is large, else gives them back.
  void Guardar(std::size_t k, Niveles* n) {
    const Caja& caja = cajas_[k];
    if (caja.fin - caja.inicio >= kGuardarDesde && caja.canal >= 0) {
      guardados_[k] = n;
    } else {
      reserva_.Devolver(n);
    }
  }

  std::span<EntradaColor> entradas_;
  std::span<EntradaColor> aparte_;
  std::size_t maximo_;
  Reserva reserva_;
  std::vector<Caja> cajas_;
  std::vector<Niveles*> guardados_;  // by box, or none
};

// One cut as a run made it: the box, as the run numbers them, what the cut
// gained, and the two boxes it gave.
struct Corte {
  std::size_t caja = 0;
  double ganancia = 0;
  Caja abajo, arriba;
};

// A run of cuts over one box that writes down its cuts as it goes.
class Rama {
 public:
  explicit Rama(Cortes cortes) : cortes_(std::move(cortes)) {}

  // Cut i of the run, made now if it is not yet; none when the run ends
  // before it.
  const Corte* Cortada(std::size_t i) {
    while (hechos_.size() <= i) {
      const std::optional<std::size_t> k = cortes_.Siguiente();
      if (!k) return nullptr;
      const double ganancia = cortes_.Cajas()[*k].ganancia;
      cortes_.Cortar(*k);
      hechos_.push_back({*k, ganancia, cortes_.Cajas()[*k], cortes_.Cajas().back()});
    }
    return &hechos_[i];
  }

 private:
  Cortes cortes_;
  std::vector<Corte> hechos_;
};

// Entries from which the boxes left by the first cuts are cut on the
// threads, and how many boxes those first cuts leave.
constexpr std::size_t kRamasDesde = 8192;
constexpr std::size_t kRamas = 8;

// The first cuts are made here, one at a time. Each box they leave is then
// cut on its own by the threads, as far as the whole could take from it,
// and the runs are merged in the order one run over all would cut: next the
// cut that gains most among the runs' next, the first box in the whole's
// numbering on a tie. Within a run the boxes keep the order they have in
// the whole, so the run's own choice among them is the whole's.
std::vector<Caja> Cortar(std::span<EntradaColor> entradas, std::size_t maximo, Cuadrilla& cuadrilla) {
  const std::size_t n = entradas.size();
  const bool en_ramas = cuadrilla.Hilos() > 1 && n >= kRamasDesde && maximo > kRamas;
  const std::size_t primeras = en_ramas ? kRamas : maximo;
  // The runs over the boxes left keep the levels of disjoint boxes, and two
  // more each while a box is cut.
  Almacen almacen(n, NivelesPara(n, primeras) + (en_ramas ? n / kGuardarDesde + 2 * kRamas : 0));
  const std::span<EntradaColor> aparte = almacen.Aparte();
  std::vector<Caja> cajas;
  {
    Cortes tronco(entradas, 0, n, primeras, aparte, Reserva(almacen));
    while (const std::optional<std::size_t> k = tronco.Siguiente()) tronco.Cortar(*k);
    cajas = tronco.Cajas();
  }
  if (!en_ramas || cajas.size() < primeras) return cajas;

  // Each run may give as many boxes as the whole still takes, and makes
  // about twice its share of them on the threads.
  const std::size_t cuantas = cajas.size();
  const std::size_t por_rama = maximo - cuantas + 1;
  const std::size_t previstas = 2 * (maximo - cuantas) / cuantas + 1;
  std::vector<std::optional<Rama>> ramas(cuantas);
  cuadrilla.PorTrozos(cuantas, [&](std::size_t i, int) {
    const Caja& caja = cajas[i];
    ramas[i].emplace(Cortes(entradas, caja.inicio, caja.fin, por_rama,
                            aparte.subspan(caja.inicio, caja.fin - caja.inicio), Reserva(almacen)));
    ramas[i]->Cortada(previstas - 1);
  });

  std::vector<std::vector<std::size_t>> numeros(cuantas);  // each run's boxes, by their place in the whole
  for (std::size_t i = 0; i < cuantas; ++i) numeros[i].push_back(i);
  std::vector<std::size_t> tomadas(cuantas, 0);
  while (cajas.size() < maximo) {
    std::size_t elegida = 0;
    const Corte* corte = nullptr;
    for (std::size_t i = 0; i < cuantas; ++i) {
      const Corte* c = ramas[i]->Cortada(tomadas[i]);
      if (c == nullptr) continue;
      if (corte == nullptr || c->ganancia > corte->ganancia ||
          (c->ganancia == corte->ganancia && numeros[i][c->caja] < numeros[elegida][corte->caja])) {
        elegida = i;
        corte = c;
      }
    }
    if (corte == nullptr) break;
    cajas[numeros[elegida][corte->caja]] = corte->abajo;
    numeros[elegida].push_back(cajas.size());
    cajas.push_back(corte->arriba);
    ++tomadas[elegida];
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
  std::vector<std::vector<Suma>> grupos(static_cast<std::size_t>(cuadrilla.Hilos()));
  std::vector<CercanosEnRegion> buscadores(grupos.size());
  cuadrilla.PorTrozos(trozos, [&](std::size_t t, int hilo) {
    std::vector<Suma>& mios = grupos[static_cast<std::size_t>(hilo)];
    CercanosEnRegion& buscador = buscadores[static_cast<std::size_t>(hilo)];
    if (mios.empty()) mios.resize(paleta.size());
    const std::size_t desde = t * kEntradasPorTrozo;
    const std::span<const EntradaColor> trozo =
        entradas.subspan(desde, std::min(kEntradasPorTrozo, entradas.size() - desde));
    buscador.Elegir(colores, RegionDe(trozo));
    for (const EntradaColor& e : trozo) mios[buscador.Cercano(e.clave)].Sumar(Suma::De(e));
  });
  std::vector<Suma> total(paleta.size());
  for (const std::vector<Suma>& mios : grupos) {
    for (std::size_t k = 0; k < mios.size(); ++k) total[k].Sumar(mios[k]);
  }
  return total;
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
