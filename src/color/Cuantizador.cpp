#include "color/Cuantizador.hpp"

#include <algorithm>
#include <atomic>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "color/BuscadorColor.hpp"
#include "color/HistogramaColor.hpp"
#include "color/ReduccionColor.hpp"
#include "runtime/Cuadrilla.hpp"

namespace imagiro {

namespace {

// Below this many pixels a thread does not pay for itself.
constexpr std::int64_t kPixelesPorHilo = std::int64_t{1} << 18;
// Rows are mapped in blocks of about this many pixels.
constexpr std::int64_t kPixelesPorBloque = std::int64_t{1} << 16;

int HilosPara(const ImagenColor& imagen, int pedidos) {
  const std::int64_t pixeles = std::int64_t{imagen.Ancho()} * imagen.Alto();
  const std::int64_t utiles = std::max<std::int64_t>(1, pixeles / kPixelesPorHilo);
  const int hilos = pedidos > 0 ? pedidos : ProcesadoresDisponibles();
  return static_cast<int>(std::min<std::int64_t>({hilos, utiles, imagen.Alto()}));
}

// Every colour of the picture fits in the palette.
bool Exacta(HistogramaColor& histograma) {
  return histograma.BitsPerdidos() == 0 && histograma.Entradas().size() <= 256;
}

std::vector<ColorRGB> ElegirPaleta(HistogramaColor& histograma, Cuadrilla& cuadrilla) {
  const std::span<EntradaColor> entradas = histograma.Entradas();
  if (!Exacta(histograma)) return ReducirColores(entradas, 256, cuadrilla);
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
  std::uint8_t Cercano(std::uint32_t color) const {
    const std::uint32_t clave = 0xff000000u | color;
    return static_cast<std::uint8_t>(std::lower_bound(claves_.begin(), claves_.end(), clave) - claves_.begin());
  }

 private:
  std::vector<std::uint32_t> claves_;
};

// A fresh output is first touched in runs of 2 MiB, one thread a run: a huge
// page of it is then made once, not by every thread whose rows meet it. The
// runs are given to the crew's next turn, which has other work.
void Tocar(Bitmap& bitmap, Cuadrilla& cuadrilla) {
  constexpr std::size_t kTramo = std::size_t{2} << 20;
  std::uint8_t* datos = bitmap.Datos();
  const std::size_t total = bitmap.Paso() * static_cast<std::size_t>(bitmap.Alto());
  for (std::size_t desde = 0; desde < total; desde += kTramo) {
    cuadrilla.Encargar([=] { TocarPaginas(datos + desde, std::min(kTramo, total - desde)); });
  }
}

// Threads take blocks of rows in turn, all asking one searcher that only
// reads; this thread reports the rows done, in order, as the blocks before
// them finish. fila(origen, destino, ancho) maps one row.
template <typename Fila>
void Mapear(const ImagenColor& imagen, const Fila& fila, Bitmap& bitmap, Cuadrilla& cuadrilla,
            const AvanceFilas& avance) {
  const std::int32_t alto = imagen.Alto();
  const auto filas_por_bloque = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(kPixelesPorBloque / std::max(1, imagen.Ancho()), 1, alto));
  const std::int32_t bloques = (alto + filas_por_bloque - 1) / filas_por_bloque;
  std::vector<std::atomic<bool>> hecho(static_cast<std::size_t>(bloques));
  std::int32_t informadas = 0;  // rows reported, by this thread only
  cuadrilla.Cumplir();  // the output's pages, if no turn has made them yet

  cuadrilla.PorTrozos(static_cast<std::size_t>(bloques), [&](std::size_t b, int hilo) {
    const std::int32_t desde = static_cast<std::int32_t>(b) * filas_por_bloque;
    const std::int32_t hasta = std::min(alto, desde + filas_por_bloque);
    for (std::int32_t y = desde; y < hasta; ++y) fila(imagen.Fila(y), bitmap.Fila(y), imagen.Ancho());
    hecho[b].store(true, std::memory_order_release);
    if (hilo != 0 || !avance) return;
    while (informadas < alto &&
           hecho[static_cast<std::size_t>(informadas / filas_por_bloque)].load(std::memory_order_acquire)) {
      avance(bitmap, ++informadas);
    }
  });
  if (avance) {
    while (informadas < alto) avance(bitmap, ++informadas);
  }
}

}  // namespace

Bitmap Cuantizar(const ImagenColor& imagen, const AvanceFilas& avance, int hilos) {
  Bitmap bitmap(imagen.Ancho(), imagen.Alto());
  if (bitmap.Vacio()) return bitmap;
  // The threads end before the tables are freed: the system takes memory
  // back from a process of one thread for less.
  std::optional<Cuadrilla> cuadrilla(std::in_place, HilosPara(imagen, hilos));
  Tocar(bitmap, *cuadrilla);
  BuscadorColor::Tablas tablas(*cuadrilla);  // their pages made while the threads count
  HistogramaColor histograma(imagen, *cuadrilla);
  const std::vector<ColorRGB> paleta = ElegirPaleta(histograma, *cuadrilla);
  std::copy(paleta.begin(), paleta.end(), bitmap.PaletaAdjunta().begin());
  if (Exacta(histograma)) {
    const BuscadorExacto exacto(paleta);
    const auto cercano = [&](std::uint32_t c) { return exacto.Cercano(c); };
    Mapear(
        imagen, [&](const std::uint32_t* o, std::uint8_t* d, std::int32_t n) { MapearFila(o, d, n, cercano); },
        bitmap, *cuadrilla, avance);
    cuadrilla.reset();
  } else {
    const BuscadorColor buscador(paleta, histograma.PixelesPorCelda(), *cuadrilla, std::move(tablas));
    Mapear(
        imagen, [&](const std::uint32_t* o, std::uint8_t* d, std::int32_t n) { buscador.MapearFila(o, d, n); },
        bitmap, *cuadrilla, avance);
    cuadrilla.reset();
  }
  return bitmap;
}

}  // namespace imagiro
