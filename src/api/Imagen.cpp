/*
 * Answers queries about a decoded picture from constant data behind a shared pointer, so copies of
 * an Imagen share their pixels. The picture holds either palette indices or true colour, and
 * asking for the other kind gives a null pointer, a zero step or a black palette. Pointers to
 * pixels last only while some Imagen still shares the data.
 */
#include <cstring>
#include <utility>

#include "api/Datos.hpp"
#include "imagen/FilasRGB.hpp"

namespace imagiro {

namespace {

const Bitmap* Indices(const codec::Picture& p) { return std::get_if<Bitmap>(&p); }
const ImagenColor* Color(const codec::Picture& p) { return std::get_if<ImagenColor>(&p); }

}  // namespace

std::vector<Campo> Campos(const codec::Listado& listado) {
  std::vector<Campo> campos;
  campos.reserve(listado.size());
  for (const codec::Campo& c : listado) campos.push_back({c.nombre, c.valor});
  return campos;
}

Imagen::Imagen(std::shared_ptr<const Datos> datos) : datos_(std::move(datos)) {}

Formato Imagen::formato() const { return datos_->formato; }

std::int32_t Imagen::ancho() const {
  return std::visit([](const auto& p) { return p.Ancho(); }, datos_->imagen);
}

std::int32_t Imagen::alto() const {
  return std::visit([](const auto& p) { return p.Alto(); }, datos_->imagen);
}

bool Imagen::indexada() const { return Indices(datos_->imagen) != nullptr; }

const Paleta& Imagen::paleta() const {
  // Static because a reference to it is returned and must outlive the call.
  static const Paleta negra{};
  const Bitmap* b = Indices(datos_->imagen);
  return b != nullptr ? b->PaletaAdjunta() : negra;
}

const std::uint8_t* Imagen::indices() const {
  const Bitmap* b = Indices(datos_->imagen);
  return b != nullptr ? b->Datos() : nullptr;
}

std::size_t Imagen::paso() const {
  const Bitmap* b = Indices(datos_->imagen);
  return b != nullptr ? b->Paso() : 0;
}

const std::uint32_t* Imagen::color() const {
  const ImagenColor* c = Color(datos_->imagen);
  // A picture of height 0 has no first row to point to.
  return c != nullptr && c->Alto() > 0 ? c->Fila(0) : nullptr;
}

void Imagen::rgb(std::uint8_t* destino) const {
  FilasRGB filas(datos_->imagen);
  if (filas.BytesFila() == 0) return;
  // Rows are written with no gap between them, so destino needs room for Alto() times BytesFila()
  // bytes.
  for (std::int32_t y = 0; y < filas.Alto(); ++y, destino += filas.BytesFila()) {
    std::memcpy(destino, filas.Fila(y), filas.BytesFila());
  }
}

const std::vector<Campo>& Imagen::cabecera() const { return datos_->cabecera; }

}  // namespace imagiro
