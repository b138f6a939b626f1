// The LZW decoder of the GIF module: codes of 3 to 12 bits, least
// significant bit first, across the sub-blocks of the image data.
#include <algorithm>
#include <bit>
#include <cstring>

#include "formats/FormatoGIF.hpp"
#include "pipeline/Estado.hpp"
#include "pipeline/Pantalla.hpp"
#include "real48/Real48.hpp"

namespace imagiro::FormatoGIF {

namespace {

constexpr unsigned kSinPrevio = 0xFFFF;
constexpr unsigned kAnchoMaximo = 12;

std::uint64_t Leer64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

void Poner64(std::uint8_t* p, std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  std::memcpy(p, &v, sizeof v);
}

// The code stream's bits not taken yet: `n` of them in `acc`, then the bytes
// from `p` to `fin` of the sub-block buffer.
struct Bits {
  const std::uint8_t* p = nullptr;
  const std::uint8_t* fin = nullptr;
  std::uint64_t acc = 0;
  unsigned n = 0;
};

// Refills `acc` when the buffer holds fewer than 8 bytes: the next sub-block
// is read only when the bytes left cannot complete the code. False when the
// data ends first.
[[gnu::always_inline]] inline bool RellenarLento(Bits& b, unsigned ancho, std::uint8_t* base) {
  b.acc &= (std::uint64_t{1} << b.n) - 1;
  while (b.n + 8 * static_cast<unsigned>(b.fin - b.p) < ancho) {
    const auto resto = static_cast<std::size_t>(b.fin - b.p);
    std::memmove(base, b.p, resto);
    const std::size_t n = detalle::LeerBloqueGIF(resto);
    if (n == 0) return false;
    b.p = base;
    b.fin = base + resto + n;
  }
  if (b.fin - b.p >= 8) {
    b.acc |= Leer64(b.p) << b.n;
    b.p += (63 - b.n) >> 3;
    b.n |= 56;
  } else {
    while (b.p < b.fin && b.n <= 56) {
      b.acc |= std::uint64_t{*b.p++} << b.n;
      b.n += 8;
    }
  }
  return true;
}

// The next code of `ancho` bits, or -1 when the data ends before it. The
// accumulator is refilled by 8-byte words; it may hold bits of bytes not
// counted yet, which are the same bits a later refill puts there.
[[gnu::always_inline]] inline int LeerCodigoGIF(Bits& b, unsigned ancho, std::uint8_t* base) {
  if (b.n < ancho) {
    if (b.fin - b.p >= 8) {
      b.acc |= Leer64(b.p) << b.n;
      b.p += (63 - b.n) >> 3;
      b.n |= 56;
    } else if (!RellenarLento(b, ancho, base)) {
      return -1;
    }
  }
  const auto codigo = static_cast<int>(b.acc & ((std::uint64_t{1} << ancho) - 1));
  b.acc >>= ancho;
  b.n -= ancho;
  return codigo;
}

void MoverIndicador(Real48 paso, std::int64_t filas) {
  const long double v = static_cast<long double>(paso.Valor()) * static_cast<long double>(filas);
  porciento().Progress(static_cast<std::int32_t>(std::min<std::int64_t>(RedondearPar(v), 101)));
}

// Decodes the code stream up to the end code, a corrupt code or the end of
// the data, placing each completed line.
void Descomprimir(Real48 paso) {
  Estado& g = estado();
  const unsigned minimo = g.minimo;
  const unsigned limpiar = 1u << minimo;
  const unsigned fin = limpiar + 1;
  std::uint16_t* const prefijo = g.prefijo.data();
  std::uint64_t* const sufijo = g.sufijo.data();
  std::uint16_t* const longitud = g.longitud.data();
  std::uint8_t* const primero = g.primero.data();
  std::uint8_t* const pila = g.pila.data();
  std::uint8_t* const base = g.bloque.data();
  // A code below the clear code stands for the byte of its own value.
  for (unsigned c = 0; c < limpiar; ++c) {
    sufijo[c] = primero[c] = static_cast<std::uint8_t>(c);
    longitud[c] = 1;
  }

  const std::size_t ancho_linea = g.DescriptorGIF.Ancho;
  g.linea.resize(ancho_linea);
  std::uint8_t* linea = detalle::DestinoLinea();
  std::size_t x = 0;
  std::int64_t contador = 1;
  bool completa = g.completa;

  Bits bits;
  bits.p = bits.fin = base;
  unsigned ancho = minimo + 1;
  unsigned limite = 1u << ancho;
  unsigned libre = limpiar + 2;
  unsigned previo = kSinPrevio;
  bool tras_limpiar = false;

  for (;;) {
    const int leido = LeerCodigoGIF(bits, ancho, base);
    if (leido < 0) break;
    auto codigo = static_cast<unsigned>(leido);
    if (codigo - limpiar <= 1u) [[unlikely]] {
      if (codigo == fin) {
        if (tras_limpiar) ErrorGIF(8);
        break;
      }
      ancho = minimo + 1;
      limite = 1u << ancho;
      libre = limpiar + 2;
      previo = kSinPrevio;
      tras_limpiar = true;
      continue;
    }
    tras_limpiar = false;
    if (codigo > libre) [[unlikely]] {
      ErrorGIF(8);
      break;
    }
    if (previo == kSinPrevio) [[unlikely]] {
      // The first code of a table has no string to extend.
      if (codigo == libre) codigo = 0;
    } else if (libre < kMaxCodigos) {
      // The new string: the previous one and the first byte of this one,
      // which for the code not yet in the table is the previous one's.
      const std::uint8_t byte = codigo < libre ? primero[codigo] : primero[previo];
      const unsigned en_sufijo = longitud[previo] & 7u;  // 0: the previous suffix is full
      sufijo[libre] = en_sufijo ? sufijo[previo] | std::uint64_t{byte} << (8 * en_sufijo) : byte;
      prefijo[libre] = static_cast<std::uint16_t>(en_sufijo ? prefijo[previo] : previo);
      longitud[libre] = static_cast<std::uint16_t>(longitud[previo] + 1);
      primero[libre] = primero[previo];
      if (++libre >= limite) {
        if (ancho < kAnchoMaximo) {
          ++ancho;
          limite <<= 1;
        } else {
          ErrorGIF(9);
        }
      }
    }
    previo = codigo;
    if (completa) continue;  // pixels past the last row are dropped

    // The string is written from its last suffix back to its first, 8 bytes
    // each time (the first write may spill up to 7 bytes past its end):
    // straight into the line when that stays inside it, else onto the stack.
    const std::size_t n = longitud[codigo];
    const bool cabe = x + ((n + 7) & ~std::size_t{7}) <= ancho_linea;
    std::uint8_t* const d = cabe ? linea + x : pila;
    std::size_t desde = (n - 1) & ~std::size_t{7};
    unsigned c = codigo;
    Poner64(d + desde, sufijo[c]);
    while (desde > 0) {
      desde -= 8;
      c = prefijo[c];
      Poner64(d + desde, sufijo[c]);
    }
    if (cabe) {
      x += n;
      if (x < ancho_linea) continue;
    }
    const std::uint8_t* resto = cabe ? nullptr : pila;
    std::size_t quedan = cabe ? 0 : n;
    for (;;) {
      const std::size_t k = std::min(ancho_linea - x, quedan);
      if (k > 0) std::memcpy(linea + x, resto, k);
      x += k;
      resto += k;
      quedan -= k;
      if (x < ancho_linea) break;
      EmitirLineaGIF();
      MoverIndicador(paso, contador++);
      if (g.completa) {
        completa = true;
        break;
      }
      linea = detalle::DestinoLinea();
      x = 0;
    }
  }
}

}  // namespace

void DecodificarGIF() {
  Estado& g = estado();
  if (g.escribiendo) {
    detalle::CrearLienzo();
  } else {
    PrepararGIF();
  }
  g.minimo = 0;
  if (g.hay_imagen) {
    g.fuente.LeerBloque(&g.minimo, 1);
    if (g.minimo < 2 || g.minimo > 9) ErrorGIF(7);
  }
  const Real48 paso = PasoProgreso(g.CabeceraGIF.AltoPantalla);
  porciento().Visible(true);
  porciento().Progress(0);
  g.fila = 0;
  g.filas_escritas = 0;
  g.completa = !g.hay_imagen || g.DescriptorGIF.Ancho == 0 || g.DescriptorGIF.Alto == 0;
  // Above 11 the table has no room for the codes.
  if (g.hay_imagen && g.minimo <= 11) Descomprimir(paso);
  if (g.escribiendo) detalle::EscribirFilas(g.bitmap.Alto());
}

namespace detalle {

std::size_t LeerBloqueGIF(std::size_t desde) {
  Estado& g = estado();
  std::uint8_t n = 0;
  g.fuente.LeerBloque(&n, 1);
  if (n == 0) {
    ErrorGIF(5);
    return 0;
  }
  g.fuente.LeerBloque(g.bloque.data() + desde, n);
  return n;
}

}  // namespace detalle

}  // namespace imagiro::FormatoGIF
