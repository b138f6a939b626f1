// The LZW decoder of GIF: codes of 3 to 12 bits, least significant bit
// first, across the sub-blocks of the image data.
#include <algorithm>
#include <bit>
#include <cstring>

#include "codecs/GIF.hpp"

namespace imagiro::codec::gif {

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

// Where the rows of the image go in the picture, in display order.
struct Filas {
  std::int32_t fila = 0;
  int pasada = 0;             // interlace pass, 0 to 3
  bool linea_directa = false;  // the current line is written in the picture itself
  bool completa = false;       // every row of the image has been placed
};

}  // namespace

struct Decodificador::Tablas {
  // The string table. A code's string is its prefix's string followed by
  // its suffix: the last 1 to 8 bytes, first byte lowest, so that strings
  // are written 8 bytes at a time. The prefix's length is a multiple of 8.
  std::array<std::uint16_t, kMaxCodigos> prefijo{};
  std::array<std::uint64_t, kMaxCodigos> sufijo{};
  std::array<std::uint16_t, kMaxCodigos> longitud{};  // string length of each code
  std::array<std::uint8_t, kMaxCodigos> primero{};    // first byte of each code's string
  // Output stack, for strings that cross the end of a line; 8 bytes more
  // for the last 8-byte write.
  std::array<std::uint8_t, kMaxCodigos + 8> pila{};
  // Sub-block buffer: up to 7 bytes still unread, then a sub-block, then
  // room for the 8-byte reads of the bit reader.
  std::array<std::uint8_t, 8 + kTamSubbloque + 8> bloque{};
  std::vector<std::uint8_t> linea;  // rows that do not go straight to the picture
};

namespace {

// Refills `acc` when the buffer holds fewer than 8 bytes: the next sub-block
// is read only when the bytes left cannot complete the code. False when the
// data ends first.
template <typename Bloque>
[[gnu::always_inline]] inline bool RellenarLento(Bits& b, unsigned ancho, std::uint8_t* base,
                                                 const Bloque& leer_bloque) {
  b.acc &= (std::uint64_t{1} << b.n) - 1;
  while (b.n + 8 * static_cast<unsigned>(b.fin - b.p) < ancho) {
    const auto resto = static_cast<std::size_t>(b.fin - b.p);
    std::memmove(base, b.p, resto);
    const std::size_t n = leer_bloque(resto);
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
template <typename Bloque>
[[gnu::always_inline]] inline int LeerCodigo(Bits& b, unsigned ancho, std::uint8_t* base,
                                             const Bloque& leer_bloque) {
  if (b.n < ancho) {
    if (b.fin - b.p >= 8) {
      b.acc |= Leer64(b.p) << b.n;
      b.p += (63 - b.n) >> 3;
      b.n |= 56;
    } else if (!RellenarLento(b, ancho, base, leer_bloque)) {
      return -1;
    }
  }
  const auto codigo = static_cast<int>(b.acc & ((std::uint64_t{1} << ancho) - 1));
  b.acc >>= ancho;
  b.n -= ancho;
  return codigo;
}

// Where the pixels of the current line go: the picture row itself when the
// whole line lands there, else the line buffer.
std::uint8_t* DestinoLinea(Filas& f, Bitmap& lienzo, std::size_t ancho_linea, std::uint8_t* buffer) {
  f.linea_directa = f.fila < lienzo.Alto() && ancho_linea <= static_cast<std::size_t>(lienzo.Ancho());
  return f.linea_directa ? lienzo.Fila(f.fila) : buffer;
}

// The completed line into its row, and the next row.
void EmitirLinea(Filas& f, Bitmap& lienzo, const std::vector<std::uint8_t>& linea, bool entrelazada,
                 std::int32_t alto) {
  if (!f.linea_directa && f.fila < lienzo.Alto()) {
    const auto n = std::min<std::size_t>(linea.size(), static_cast<std::size_t>(lienzo.Ancho()));
    std::memcpy(lienzo.Fila(f.fila), linea.data(), n);
  }
  if (entrelazada) {
    static constexpr std::int32_t kSalto[4] = {8, 8, 4, 2};
    static constexpr std::int32_t kPrimera[4] = {0, 4, 2, 1};
    f.fila += kSalto[f.pasada];
    while (f.fila >= alto && f.pasada < 3) {
      ++f.pasada;
      f.fila = kPrimera[f.pasada];
    }
  } else {
    ++f.fila;
  }
  f.completa = f.fila >= alto;
}

}  // namespace

Decodificador::Decodificador(Aviso aviso) : aviso_(std::move(aviso)), t_(std::make_unique<Tablas>()) {}
Decodificador::~Decodificador() = default;

bool Decodificador::LeerMinimo(Archivo& fuente) {
  minimo_ = 0;
  if (fuente.LeerHasta(&minimo_, 1) != 1) {
    cortada_ = true;
    return false;
  }
  if (minimo_ < 2 || minimo_ > 9) aviso_(7);
  return true;
}

std::size_t Decodificador::LeerBloque(Archivo& fuente, std::size_t desde) {
  std::uint8_t n = 0;
  if (fuente.LeerHasta(&n, 1) != 1) {
    cortada_ = true;
    return 0;
  }
  if (n == 0) {
    aviso_(5);
    cortada_ = true;
    return 0;
  }
  // A sub-block cut short by the end of the file still gives its bytes.
  const std::size_t leidos = fuente.LeerHasta(t_->bloque.data() + desde, n);
  if (leidos != n) cortada_ = true;
  return leidos;
}

bool Decodificador::Decodificar(Archivo& fuente, const Encabezados& e, Bitmap& lienzo, const Progreso& progreso) {
  Tablas& t = *t_;
  Filas filas;
  // An image without pixels has nothing to spoil; above 11 the table has no
  // room for the codes.
  if (e.descriptor.Ancho == 0 || e.descriptor.Alto == 0) return true;
  if (minimo_ > 11) return false;
  const bool entrelazada = e.entrelazada;
  const std::int32_t alto = e.descriptor.Alto;
  const unsigned minimo = minimo_;
  const unsigned limpiar = 1u << minimo;
  const unsigned fin = limpiar + 1;
  std::uint16_t* const prefijo = t.prefijo.data();
  std::uint64_t* const sufijo = t.sufijo.data();
  std::uint16_t* const longitud = t.longitud.data();
  std::uint8_t* const primero = t.primero.data();
  std::uint8_t* const pila = t.pila.data();
  std::uint8_t* const base = t.bloque.data();
  // A code below the clear code stands for the byte of its own value.
  for (unsigned c = 0; c < limpiar; ++c) {
    sufijo[c] = primero[c] = static_cast<std::uint8_t>(c);
    longitud[c] = 1;
  }
  const auto leer_bloque = [&](std::size_t desde) { return LeerBloque(fuente, desde); };

  const std::size_t ancho_linea = e.descriptor.Ancho;
  t.linea.resize(ancho_linea);
  std::uint8_t* linea = DestinoLinea(filas, lienzo, ancho_linea, t.linea.data());
  std::size_t x = 0;
  std::int32_t contador = 1;
  bool completa = false;
  bool rota = false;

  Bits bits;
  bits.p = bits.fin = base;
  unsigned ancho = minimo + 1;
  unsigned limite = 1u << ancho;
  unsigned libre = limpiar + 2;
  unsigned previo = kSinPrevio;
  bool tras_limpiar = false;

  for (;;) {
    const int leido = LeerCodigo(bits, ancho, base, leer_bloque);
    if (leido < 0) break;
    auto codigo = static_cast<unsigned>(leido);
    if (codigo - limpiar <= 1u) [[unlikely]] {
      if (codigo == fin) {
        if (tras_limpiar) aviso_(8);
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
      aviso_(8);
      rota = true;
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
          aviso_(9);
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
      EmitirLinea(filas, lienzo, t.linea, entrelazada, alto);
      if (progreso) progreso(contador);
      ++contador;
      if (filas.completa) {
        completa = true;
        break;
      }
      linea = DestinoLinea(filas, lienzo, ancho_linea, t.linea.data());
      x = 0;
    }
  }
  // Once every row is placed, what follows cannot spoil the picture.
  return completa || (!rota && !cortada_);
}

}  // namespace imagiro::codec::gif
