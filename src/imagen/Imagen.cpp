#include "imagen/Imagen.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <string>

#include "runtime/Errores.hpp"

namespace imagiro {

namespace {
thread_local std::int64_t g_max_pixeles = kMaxPixeles;
}  // namespace

namespace prueba {
void LimitarPixeles(std::int64_t n) { g_max_pixeles = n > 0 ? std::min(n, kMaxPixeles) : kMaxPixeles; }
}  // namespace prueba

void ComprobarDimensiones(std::int64_t ancho, std::int64_t alto) {
  if (ancho < 0 || alto < 0 || ancho > kMaxLado || alto > kMaxLado ||
      ancho * alto > g_max_pixeles) {
    throw EImagenNoValida(MensajeDimensiones(ancho, alto));
  }
}

std::string MensajeDimensiones(std::int64_t ancho, std::int64_t alto) {
  return "Dimensiones de imagen no admitidas: " + std::to_string(ancho) + " x " +
         std::to_string(alto) + " pixeles";
}

std::size_t BytesPorFila(std::int64_t ancho, int bits, std::size_t alineacion) {
  const auto bytes = static_cast<std::size_t>((ancho * bits + 7) / 8);
  return (bytes + alineacion - 1) / alineacion * alineacion;
}

namespace detalle {

namespace {
// Pictures from this size up get a mapping of their own, in huge pages where
// the system offers them: fresh pages come zeroed, and few faults fill them.
constexpr std::size_t kMapeoPropio = 4u << 20;
constexpr std::size_t kPaginaGrande = 2u << 20;
// The last mapping freed, up to this size, is kept for the next picture of
// its size: loading the same large file again then takes no page faults and
// no wait for the system to find huge pages, only the zeroing, if asked for.
constexpr std::size_t kMaxGuardado = 64u << 20;

struct Guardado {
  std::mutex cerrojo;
  std::uint8_t* base = nullptr;
  std::size_t largo = 0;
  ~Guardado() {
    if (base != nullptr) ::munmap(base, largo);
  }
};
Guardado& guardado() {
  static Guardado g;
  return g;
}

std::uint8_t* TomarGuardado(std::size_t largo) {
  Guardado& g = guardado();
  const std::lock_guard<std::mutex> cerrojo(g.cerrojo);
  if (g.base == nullptr || g.largo != largo) return nullptr;
  return std::exchange(g.base, nullptr);
}

void Guardar(std::uint8_t* base, std::size_t largo) {
  if (largo <= kMaxGuardado) {
    Guardado& g = guardado();
    const std::lock_guard<std::mutex> cerrojo(g.cerrojo);
    std::swap(base, g.base);
    std::swap(largo, g.largo);
  }
  if (base != nullptr) ::munmap(base, largo);
}

std::size_t EnPaginasGrandes(std::size_t bytes) { return (bytes + kPaginaGrande - 1) / kPaginaGrande * kPaginaGrande; }

// A fresh mapping of `largo` bytes, whole huge pages on a huge-page
// boundary, so that the system can back all of it with them.
std::uint8_t* Mapear(std::size_t largo) {
  void* p = ::mmap(nullptr, largo + kPaginaGrande, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  auto* base = static_cast<std::uint8_t*>(p);
  const std::size_t resto = reinterpret_cast<std::uintptr_t>(base) % kPaginaGrande;
  const std::size_t delante = resto == 0 ? 0 : kPaginaGrande - resto;
  if (delante != 0) ::munmap(base, delante);
  ::munmap(base + delante + largo, kPaginaGrande - delante);
  ::madvise(base + delante, largo, MADV_HUGEPAGE);
  return base + delante;
}

Bloque DelMonton(std::size_t bytes, Contenido contenido) {
  const std::size_t n = bytes == 0 ? 1 : bytes;
  void* p = contenido == Contenido::Ceros ? std::calloc(n, 1) : std::malloc(n);
  if (p == nullptr) throw std::bad_alloc();
  return Bloque(static_cast<std::uint8_t*>(p));
}
}  // namespace

void Liberar::operator()(std::uint8_t* p) const {
  if (bytes == 0) {
    std::free(p);
  } else if (guardar) {
    Guardar(p, bytes);
  } else {
    ::munmap(p, bytes);
  }
}

Bloque Reservar(std::size_t bytes, Contenido contenido) {
  if (bytes < kMapeoPropio) return DelMonton(bytes, contenido);
  const std::size_t largo = EnPaginasGrandes(bytes);
  if (std::uint8_t* reusado = TomarGuardado(largo)) {
    if (contenido == Contenido::Ceros) std::memset(reusado, 0, largo);
    return Bloque(reusado, Liberar{largo});
  }
  return Bloque(Mapear(largo), Liberar{largo});
}

}  // namespace detalle

detalle::Bloque ReservarTabla(std::size_t bytes) {
  if (bytes < detalle::kMapeoPropio) return detalle::DelMonton(bytes, Contenido::Ceros);
  const std::size_t largo = detalle::EnPaginasGrandes(bytes);
  return detalle::Bloque(detalle::Mapear(largo), detalle::Liberar{largo, false});
}

// The writes are volatile: the compiler could drop stores of a zero to
// memory it knows to be zero.
void TocarPaginas(void* datos, std::size_t bytes) {
  constexpr std::size_t kPagina = 4096;
  auto* p = static_cast<volatile std::uint8_t*>(datos);
  for (std::size_t i = 0; i < bytes; i += kPagina) p[i] = 0;
}

Bitmap::Bitmap(std::int32_t ancho, std::int32_t alto, Contenido contenido) {
  ComprobarDimensiones(ancho, alto);
  ancho_ = ancho;
  alto_ = alto;
  paso_ = BytesPorFila(ancho, 8, 4);
  datos_ = detalle::Reservar(paso_ * static_cast<std::size_t>(alto), contenido);
}

ImagenColor::ImagenColor(std::int32_t ancho, std::int32_t alto, Contenido contenido) {
  ComprobarDimensiones(ancho, alto);
  ancho_ = ancho;
  alto_ = alto;
  bloque_ = detalle::Reservar(static_cast<std::size_t>(ancho) * static_cast<std::size_t>(alto) * 4, contenido);
  datos_ = reinterpret_cast<std::uint32_t*>(bloque_.get());
}

}  // namespace imagiro
