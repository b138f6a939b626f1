#include "color/ReduccionColor.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <new>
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

// The box cuts' working memory, in one block of huge pages (small fresh
// pages would cost a fault each): room for one side of a partition, and
// levels to count into, all zero, used again once given back.
class Reserva {
 public:
  // For `entradas` entries and at most `niveles` levels in use at once.
  Reserva(std::size_t entradas, std::size_t niveles)
      : bloque_(ReservarTabla(alignof(Niveles) + entradas * sizeof(EntradaColor) + niveles * sizeof(Niveles))),
        aparte_(reinterpret_cast<EntradaColor*>(bloque_.get()), entradas),
        niveles_(bloque_.get() + entradas * sizeof(EntradaColor)),
        maximo_(niveles) {
    const std::size_t resto = reinterpret_cast<std::uintptr_t>(niveles_) % alignof(Niveles);
    if (resto != 0) niveles_ += alignof(Niveles) - resto;
  }

  std::span<EntradaColor> Aparte() { return aparte_; }
  Niveles* Tomar() {
    if (!libres_.empty()) {
      Niveles* n = libres_.back();
      libres_.pop_back();
      return n;
    }
    assert(hechos_ < maximo_);
    return new (niveles_ + hechos_++ * sizeof(Niveles)) Niveles();
  }
  void Devolver(Niveles* n) {
    if (n == nullptr) return;
    n->Limpiar();
    libres_.push_back(n);
  }

 private:
  detalle::Bloque bloque_;
  std::span<EntradaColor> aparte_;
  std::uint8_t* niveles_;
  std::size_t maximo_;
  std::size_t hechos_ = 0;
  std::vector<Niveles*> libres_;
};

Niveles* Contar(std::span<const EntradaColor> entradas, std::size_t inicio, std::size_t fin, Reserva& reserva) {
  Niveles* n = reserva.Tomar();
  n->Anadir(entradas.subspan(inicio, fin - inicio));
  return n;
}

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

// Levels are kept only for boxes of kGuardarDesde entries or more, which
// are disjoint; a cut holds two more.
std::vector<Caja> Cortar(std::span<EntradaColor> entradas, std::size_t maximo) {
  Reserva reserva(entradas.size(), std::min(maximo, entradas.size() / kGuardarDesde) + 2);
  std::vector<Caja> cajas;
  std::vector<Niveles*> guardados;  // by box, or none
  cajas.reserve(maximo);
  // Keeps a box's levels if it is large, else gives them back.
  auto guardar = [&](std::size_t k, Niveles* n) {
    const Caja& caja = cajas[k];
    if (caja.fin - caja.inicio >= kGuardarDesde && caja.canal >= 0) {
      guardados[k] = n;
    } else {
      reserva.Devolver(n);
    }
  };
  {
    Niveles* todas = Contar(entradas, 0, entradas.size(), reserva);
    cajas.push_back(HacerCaja(0, entradas.size(), *todas));
    guardados.push_back(nullptr);
    guardar(0, todas);
  }
  while (cajas.size() < maximo) {
    std::size_t k = cajas.size();
    for (std::size_t i = 0; i < cajas.size(); ++i) {
      if (cajas[i].canal >= 0 && (k == cajas.size() || cajas[i].ganancia > cajas[k].ganancia)) k = i;
    }
    if (k == cajas.size()) break;
    const Caja caja = cajas[k];
    const std::size_t corte = Partir(entradas, caja, reserva.Aparte());
    Niveles* izquierda = nullptr;
    Niveles* derecha = nullptr;
    if (Niveles* padre = std::exchange(guardados[k], nullptr)) {
      const bool izquierda_menor = corte - caja.inicio <= caja.fin - corte;
      Niveles* menor = izquierda_menor ? Contar(entradas, caja.inicio, corte, reserva)
                                       : Contar(entradas, corte, caja.fin, reserva);
      padre->Quitar(*menor);
      izquierda = izquierda_menor ? menor : padre;
      derecha = izquierda_menor ? padre : menor;
    } else {
      izquierda = Contar(entradas, caja.inicio, corte, reserva);
      derecha = Contar(entradas, corte, caja.fin, reserva);
    }
    cajas[k] = HacerCaja(caja.inicio, corte, *izquierda);
    cajas.push_back(HacerCaja(corte, caja.fin, *derecha));
    guardados.push_back(nullptr);
    guardar(k, izquierda);
    guardar(cajas.size() - 1, derecha);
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
