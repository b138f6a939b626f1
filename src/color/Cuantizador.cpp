#include "color/Cuantizador.hpp"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <span>
#include <thread>
#include <vector>

#include "color/BuscadorColor.hpp"
#include "color/EnParalelo.hpp"
#include "color/HistogramaColor.hpp"
#include "color/ReduccionColor.hpp"

namespace imagiro {

namespace {

// Below this many pixels a thread does not pay for itself.
constexpr std::int64_t kPixelesPorHilo = std::int64_t{1} << 18;
// Rows are mapped in blocks of about this many pixels.
constexpr std::int64_t kPixelesPorBloque = std::int64_t{1} << 16;

int ProcesadoresDisponibles() {
  cpu_set_t cpus;
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) return std::max(1, CPU_COUNT(&cpus));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int HilosPara(const ImagenColor& imagen, int pedidos) {
  const std::int64_t pixeles = std::int64_t{imagen.Ancho()} * imagen.Alto();
  const std::int64_t utiles = std::max<std::int64_t>(1, pixeles / kPixelesPorHilo);
  const int hilos = pedidos > 0 ? pedidos : ProcesadoresDisponibles();
  return static_cast<int>(std::min<std::int64_t>({hilos, utiles, imagen.Alto()}));
}

// Rows are mapped by at most this many threads: each one's searcher takes
// up to 2 MiB and its lists.
constexpr int kMaxBuscadores = 8;

// Every colour of the picture fits in the palette.
bool Exacta(HistogramaColor& histograma) {
  return histograma.BitsPerdidos() == 0 && histograma.Entradas().size() <= 256;
}

std::vector<ColorRGB> ElegirPaleta(HistogramaColor& histograma, int hilos) {
  const std::span<EntradaColor> entradas = histograma.Entradas();
  if (!Exacta(histograma)) return ReducirColores(entradas, 256, hilos);
  std::sort(entradas.begin(), entradas.end(),
            [](const EntradaColor& a, const EntradaColor& b) { return a.clave < b.clave; });
  std::vector<ColorRGB> paleta;
  for (const EntradaColor& e : entradas) {
    paleta.push_back({static_cast<std::uint8_t>(e.Canal(0)), static_cast<std::uint8_t>(e.Canal(1)),
                      static_cast<std::uint8_t>(e.Canal(2))});
  }
  return paleta;
}

// A palette that holds every colour of the picture, sorted by RGB value:
// each colour's index is its place there.
class BuscadorExacto {
 public:
  explicit BuscadorExacto(std::span<const ColorRGB> paleta) {
    for (const ColorRGB& p : paleta) claves_.push_back(ImagenColor::Rgb(p.r, p.g, p.b));
  }
  std::uint8_t Cercano(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    const std::uint32_t clave = ImagenColor::Rgb(r, g, b);
    return static_cast<std::uint8_t>(std::lower_bound(claves_.begin(), claves_.end(), clave) - claves_.begin());
  }

 private:
  std::vector<std::uint32_t> claves_;
};

// Neighbouring pixels often repeat a colour: the last answer is kept.
template <typename Buscador>
void MapearFila(const std::uint32_t* origen, std::uint8_t* destino, std::int32_t ancho,
                Buscador& buscador) {
  std::uint32_t anterior = origen[0] & 0xffffff;
  std::uint8_t indice = buscador.Cercano(static_cast<std::uint8_t>(anterior >> 16),
                                         static_cast<std::uint8_t>(anterior >> 8),
                                         static_cast<std::uint8_t>(anterior));
  for (std::int32_t x = 0; x < ancho; ++x) {
    const std::uint32_t color = origen[x] & 0xffffff;
    if (color != anterior) {
      anterior = color;
      indice = buscador.Cercano(static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
                                static_cast<std::uint8_t>(color));
    }
    destino[x] = indice;
  }
}

// Threads take blocks of rows in turn, each with a searcher of its own; this
// thread reports the rows done, in order, as the blocks before them finish.
template <typename Buscador>
void Mapear(const ImagenColor& imagen, const std::vector<ColorRGB>& paleta, Bitmap& bitmap, int hilos,
            const AvanceFilas& avance) {
  const std::int32_t alto = imagen.Alto();
  const auto filas_por_bloque = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(kPixelesPorBloque / std::max(1, imagen.Ancho()), 1, alto));
  const std::int32_t bloques = (alto + filas_por_bloque - 1) / filas_por_bloque;
  std::vector<std::atomic<bool>> hecho(static_cast<std::size_t>(bloques));
  std::atomic<std::int32_t> siguiente{0};
  std::int32_t informadas = 0;  // rows reported, by this thread only

  EnParalelo(std::min(hilos, kMaxBuscadores), [&](int hilo) {
    Buscador buscador(paleta);
    for (std::int32_t b; (b = siguiente.fetch_add(1)) < bloques;) {
      const std::int32_t desde = b * filas_por_bloque;
      const std::int32_t hasta = std::min(alto, desde + filas_por_bloque);
      for (std::int32_t y = desde; y < hasta; ++y) {
        MapearFila(imagen.Fila(y), bitmap.Fila(y), imagen.Ancho(), buscador);
      }
      hecho[static_cast<std::size_t>(b)].store(true, std::memory_order_release);
      if (hilo != 0 || !avance) continue;
      while (informadas < alto &&
             hecho[static_cast<std::size_t>(informadas / filas_por_bloque)].load(std::memory_order_acquire)) {
        avance(++informadas);
      }
    }
  });
  if (avance) {
    while (informadas < alto) avance(++informadas);
  }
}

}  // namespace

Bitmap Cuantizar(const ImagenColor& imagen, const AvanceFilas& avance, int hilos) {
  Bitmap bitmap(imagen.Ancho(), imagen.Alto());
  if (bitmap.Vacio()) return bitmap;
  const int usados = HilosPara(imagen, hilos);
  HistogramaColor histograma(imagen, usados);
  const std::vector<ColorRGB> paleta = ElegirPaleta(histograma, std::min(usados, kMaxBuscadores));
  std::copy(paleta.begin(), paleta.end(), bitmap.PaletaAdjunta().begin());
  if (Exacta(histograma)) {
    Mapear<BuscadorExacto>(imagen, paleta, bitmap, usados, avance);
  } else {
    Mapear<BuscadorColor>(imagen, paleta, bitmap, usados, avance);
  }
  return bitmap;
}

}  // namespace imagiro
