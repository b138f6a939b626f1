#include "codecs/GIF.hpp"

#include <cstring>

#include "runtime/Bytes.hpp"

namespace imagiro::codec::gif {

namespace {

constexpr std::uint8_t kSeparador = 0x2C;
constexpr std::uint8_t kExtension = 0x21;

// Reads a colour table of 2^(s+1) entries; the entries past them are black.
int LeerTabla(Archivo& fuente, std::uint8_t campos, Paleta& tabla) {
  const int n = 2 << (campos & 7);
  std::array<std::uint8_t, 768> b{};
  fuente.LeerBloque(b.data(), static_cast<std::size_t>(3 * n));
  tabla = {};
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    tabla[k] = {b[3 * k], b[3 * k + 1], b[3 * k + 2]};
  }
  return n;
}

bool LeerTodo(Archivo& fuente, void* destino, std::size_t n) { return fuente.LeerHasta(destino, n) == n; }

// Skips the sub-blocks of an extension, up to the zero-length one; false
// when the file ends first.
bool SaltarSubbloques(Archivo& fuente) {
  std::array<std::uint8_t, kTamSubbloque> basura;
  std::uint8_t n = 0;
  for (;;) {
    if (!LeerTodo(fuente, &n, 1)) return false;
    if (n == 0) return true;
    if (!LeerTodo(fuente, basura.data(), n)) return false;
  }
}

// Reads blocks up to the first image descriptor. Extensions are skipped; any
// other byte (the trailer among them), or the end of the file, means the
// file has no image.
void BuscarImagen(Archivo& fuente, Encabezados& e, const Aviso& aviso) {
  for (;;) {
    std::uint8_t b = 0;
    if (!LeerTodo(fuente, &b, 1)) return;
    if (b == kExtension) {
      std::uint8_t etiqueta = 0;
      if (!LeerTodo(fuente, &etiqueta, 1) || !SaltarSubbloques(fuente)) return;
      continue;
    }
    if (b != kSeparador) {
      aviso(4);
      return;
    }
    std::array<std::uint8_t, 9> d{};
    if (!LeerTodo(fuente, d.data(), d.size())) return;
    e.descriptor = {b, LeerU16(&d[0]), LeerU16(&d[2]), LeerU16(&d[4]), LeerU16(&d[6]), d[8]};
    e.hay_imagen = true;
    return;
  }
}

}  // namespace

std::string MensajeSinImagen(const std::string& nombre) {
  return "El fichero GIF no contiene ninguna imagen - " + nombre;
}

std::string MensajeDanada(const std::string& nombre) {
  return "El fichero GIF está dañado y solo se ha podido leer una parte - " + nombre;
}

Encabezados LeerEncabezados(Archivo& fuente, const Aviso& aviso) {
  Encabezados e;
  std::array<std::uint8_t, 13> c{};
  const std::size_t leidos = fuente.LeerHasta(c.data(), 6);
  if (leidos < 3 || std::memcmp(&c[0], "GIF", 3) != 0) {
    aviso(2);
    throw ENoEsGIF();
  }
  if (leidos < 6) throw EInOutError(codigo_es::kLecturaTrasFin);
  fuente.LeerBloque(&c[6], 7);
  Cabecera& h = e.cabecera;
  std::memcpy(h.Tipo.data(), &c[0], 3);
  std::memcpy(h.Version.data(), &c[3], 3);
  h.AnchoPantalla = LeerU16(&c[6]);
  h.AltoPantalla = LeerU16(&c[8]);
  h.Campos = c[10];
  h.Fondo = c[11];
  h.Aspecto = c[12];

  // Without a global table the picture would take the colours of whatever
  // file came before; it is black instead.
  if (h.Campos & 0x80) {
    e.colores = LeerTabla(fuente, h.Campos, e.global);
  } else {
    aviso(3);
  }

  BuscarImagen(fuente, e, aviso);
  const std::uint8_t campos = e.descriptor.Campos;
  e.tabla_local = (campos & 0x80) != 0;
  if (e.tabla_local) e.colores = LeerTabla(fuente, campos, e.local);
  e.entrelazada = (campos & 0x40) != 0;
  if (e.hay_imagen && fuente.FinDeArchivo()) aviso(1);
  return e;
}

Fondo FondoDe(const Encabezados& e) {
  Fondo f{e.Tabla(), e.cabecera.Fondo};
  if (!e.tabla_local) return f;
  const ColorRGB color = (e.cabecera.Campos & 0x80) ? e.global[e.cabecera.Fondo] : ColorRGB{};
  // The colour where the local table has it; else in the first entry past
  // the table; else (a full table) the nearest entry.
  int mejor = 0;
  long distancia_mejor = -1;
  for (int i = 0; i < e.colores; ++i) {
    const ColorRGB& c = f.paleta[static_cast<std::size_t>(i)];
    const long dr = c.r - color.r, dg = c.g - color.g, db = c.b - color.b;
    const long d = dr * dr + dg * dg + db * db;
    if (distancia_mejor < 0 || d < distancia_mejor) {
      mejor = i;
      distancia_mejor = d;
    }
  }
  if (distancia_mejor != 0 && e.colores < 256) {
    mejor = e.colores;
    f.paleta[static_cast<std::size_t>(mejor)] = color;
  }
  f.indice = static_cast<std::uint8_t>(mejor);
  return f;
}

Bitmap Lienzo(const Encabezados& e) {
  const Fondo f = FondoDe(e);
  Bitmap b(e.cabecera.AnchoPantalla, e.cabecera.AltoPantalla);
  if (f.indice != 0) std::memset(b.Datos(), f.indice, b.Paso() * static_cast<std::size_t>(b.Alto()));
  b.PaletaAdjunta() = f.paleta;
  return b;
}

Listado ListadoDe(const Encabezados& e) {
  const Cabecera& c = e.cabecera;
  const Descriptor& d = e.descriptor;
  const auto n = [](unsigned v) { return std::to_string(v); };
  return {
      {"Tipo", std::string(c.Tipo.data(), 3)},
      {"Versión", std::string(c.Version.data(), 3)},
      {"Posición izda.de la imagen", n(d.Izquierda)},
      {"Posición superior de la imagen", n(d.Arriba)},
      {"Ancho de la imagen", n(d.Ancho)},
      {"Alto de la imagen", n(d.Alto)},
      {"Ancho de la pantalla", n(c.AnchoPantalla)},
      {"Alto de la pantalla", n(c.AltoPantalla)},
      {"Indice del color de fondo", n(c.Fondo)},
  };
}

Leido Leer(Archivo& fuente, const Progreso& progreso) {
  const Aviso nada = [](int) {};
  const Encabezados e = LeerEncabezados(fuente, nada);
  if (!e.hay_imagen) throw EImagenNoValida(MensajeSinImagen(fuente.Nombre()));
  Bitmap lienzo = Lienzo(e);
  Decodificador d(nada);
  if (!d.LeerMinimo(fuente) || !d.Decodificar(fuente, e, lienzo, progreso)) {
    throw EImagenNoValida(MensajeDanada(fuente.Nombre()));
  }
  return {Formato::GIF, std::move(lienzo), ListadoDe(e)};
}

Listado Listar(Archivo& fuente) { return ListadoDe(LeerEncabezados(fuente, [](int) {})); }

}  // namespace imagiro::codec::gif
