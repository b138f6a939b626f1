#include "color/Cuantizador.hpp"

#include <algorithm>
#include <vector>

#include "color/BuscadorColor.hpp"
#include "color/HistogramaColor.hpp"
#include "color/ReduccionColor.hpp"

namespace imagiro {

namespace {

std::vector<ColorRGB> ElegirPaleta(const ImagenColor& imagen) {
  HistogramaColor histograma(imagen);
  const std::span<EntradaColor> entradas = histograma.Entradas();
  if (histograma.BitsPerdidos() > 0 || entradas.size() > 256) return ReducirColores(entradas, 256);
  std::sort(entradas.begin(), entradas.end(),
            [](const EntradaColor& a, const EntradaColor& b) { return a.clave < b.clave; });
  std::vector<ColorRGB> paleta;
  for (const EntradaColor& e : entradas) {
    paleta.push_back({static_cast<std::uint8_t>(e.Canal(0)), static_cast<std::uint8_t>(e.Canal(1)),
                      static_cast<std::uint8_t>(e.Canal(2))});
  }
  return paleta;
}

}  // namespace

Bitmap Cuantizar(const ImagenColor& imagen, const AvanceFilas& avance) {
  Bitmap bitmap(imagen.Ancho(), imagen.Alto());
  if (bitmap.Vacio()) return bitmap;
  const std::vector<ColorRGB> paleta = ElegirPaleta(imagen);
  std::copy(paleta.begin(), paleta.end(), bitmap.PaletaAdjunta().begin());

  // Neighbouring pixels often repeat a colour: the last answer is kept.
  BuscadorColor buscador(paleta);
  for (std::int32_t y = 0; y < imagen.Alto(); ++y) {
    const std::uint32_t* origen = imagen.Fila(y);
    std::uint8_t* destino = bitmap.Fila(y);
    std::uint32_t anterior = origen[0] & 0xffffff;
    std::uint8_t indice = buscador.Cercano(static_cast<std::uint8_t>(anterior >> 16),
                                           static_cast<std::uint8_t>(anterior >> 8),
                                           static_cast<std::uint8_t>(anterior));
    for (std::int32_t x = 0; x < imagen.Ancho(); ++x) {
      const std::uint32_t color = origen[x] & 0xffffff;
      if (color != anterior) {
        anterior = color;
        indice = buscador.Cercano(static_cast<std::uint8_t>(color >> 16),
                                  static_cast<std::uint8_t>(color >> 8),
                                  static_cast<std::uint8_t>(color));
      }
      destino[x] = indice;
    }
    if (avance) avance(y + 1);
  }
  return bitmap;
}

}  // namespace imagiro
