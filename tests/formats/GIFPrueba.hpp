// GIF files built in code for the tests and the benchmark: the blocks of the
// format, a packer for hand-chosen codes and an LZW encoder.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "imagen/Imagen.hpp"

namespace imagiro::prueba::gif {

using Bytes = std::vector<std::uint8_t>;

inline void Anadir(Bytes& b, const Bytes& mas) { b.insert(b.end(), mas.begin(), mas.end()); }
inline void Anadir16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Bits packed least significant first.
class Empaquetador {
 public:
  void Poner(unsigned codigo, unsigned ancho) {
    acc_ |= std::uint64_t{codigo} << n_;
    n_ += ancho;
    while (n_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(acc_));
      acc_ >>= 8;
      n_ -= 8;
    }
  }
  Bytes Terminar() {
    if (n_ > 0) bytes_.push_back(static_cast<std::uint8_t>(acc_));
    acc_ = 0;
    n_ = 0;
    return std::move(bytes_);
  }

 private:
  Bytes bytes_;
  std::uint64_t acc_ = 0;
  unsigned n_ = 0;
};

// Codes given with their widths, as the encoder of a test chose them.
inline Bytes Codigos(const std::vector<std::pair<unsigned, unsigned>>& codigos) {
  Empaquetador e;
  for (auto [c, ancho] : codigos) e.Poner(c, ancho);
  return e.Terminar();
}

// LZW of `pixeles` (each below 2^minimo): a clear code first, the end code
// last. When the table is full it sends a clear code, or, with
// `limpiar_al_llenar` false, goes on with the full table.
inline Bytes CodificarLZW(const Bytes& pixeles, unsigned minimo, bool limpiar_al_llenar = true) {
  const unsigned limpiar = 1u << minimo;
  Empaquetador salida;
  // Trie of the table: child of (code, byte), stamped with the table's generation.
  std::vector<std::uint32_t> hijo(4096u * 256u, 0);
  std::uint32_t generacion = 0;
  unsigned siguiente = 0, ancho = 0, limite = 0, libre_lector = 0;
  bool primero = true;
  auto reiniciar = [&] {
    ++generacion;
    siguiente = limpiar + 2;
    ancho = minimo + 1;
    limite = 1u << ancho;
    libre_lector = limpiar + 2;
    primero = true;
  };
  // The width follows the decoder's table, one entry behind ours.
  auto emitir = [&](unsigned codigo) {
    salida.Poner(codigo, ancho);
    if (!primero && libre_lector < 4096 && ++libre_lector >= limite && ancho < 12) {
      ++ancho;
      limite <<= 1;
    }
    primero = false;
  };
  reiniciar();
  salida.Poner(limpiar, ancho);
  if (!pixeles.empty()) {
    unsigned prefijo = pixeles[0];
    for (std::size_t i = 1; i < pixeles.size(); ++i) {
      const unsigned k = pixeles[i];
      std::uint32_t& h = hijo[prefijo * 256u + k];
      if ((h >> 12) == generacion) {
        prefijo = h & 0xFFF;
        continue;
      }
      emitir(prefijo);
      if (siguiente < 4096) {
        h = (generacion << 12) | siguiente++;
        if (siguiente == 4096 && limpiar_al_llenar) {
          salida.Poner(limpiar, ancho);
          reiniciar();
        }
      }
      prefijo = k;
    }
    emitir(prefijo);
  }
  salida.Poner(limpiar + 1, ancho);
  return salida.Terminar();
}

// The rows of an interlaced image in the order they are stored.
inline std::vector<int> OrdenEntrelazado(int alto) {
  std::vector<int> filas;
  const int inicio[4] = {0, 4, 2, 1}, paso[4] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p) {
    for (int y = inicio[p]; y < alto; y += paso[p]) filas.push_back(y);
  }
  return filas;
}

inline Bytes FilasEntrelazadas(const Bytes& pixeles, int ancho, int alto) {
  Bytes b;
  for (int y : OrdenEntrelazado(alto)) {
    const auto desde = pixeles.begin() + static_cast<std::ptrdiff_t>(y) * ancho;
    b.insert(b.end(), desde, desde + ancho);
  }
  return b;
}

// n distinct colours: entry i is (i, 255 - i, i * 7).
inline std::vector<ColorRGB> Colores(int n) {
  std::vector<ColorRGB> c;
  for (int i = 0; i < n; ++i) {
    c.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                 static_cast<std::uint8_t>(i * 7)});
  }
  return c;
}

inline unsigned BitsDeTabla(std::size_t n) {
  unsigned s = 0;
  while ((2u << s) < n) ++s;
  return s;
}

inline Bytes Tabla(const std::vector<ColorRGB>& colores) {
  Bytes b;
  for (const ColorRGB& c : colores) b.insert(b.end(), {c.r, c.g, c.b});
  return b;
}

// Header and logical screen descriptor, then the global table if any (its
// size must be a power of two from 2 to 256).
inline Bytes Cabecera(std::uint16_t ancho, std::uint16_t alto, const std::vector<ColorRGB>& global,
                      std::uint8_t fondo = 0, const std::string& version = "89a") {
  Bytes b{'G', 'I', 'F'};
  for (char c : version) b.push_back(static_cast<std::uint8_t>(c));
  Anadir16(b, ancho);
  Anadir16(b, alto);
  b.push_back(global.empty() ? 0x00 : static_cast<std::uint8_t>(0x80 | 0x70 | BitsDeTabla(global.size())));
  b.push_back(fondo);
  b.push_back(0);  // aspect ratio
  Anadir(b, Tabla(global));
  return b;
}

// Data cut into sub-blocks of up to `tam` bytes, then the zero-length one.
inline Bytes Subbloques(const Bytes& datos, std::size_t tam = 255) {
  Bytes b;
  for (std::size_t i = 0; i < datos.size(); i += tam) {
    const std::size_t n = std::min(tam, datos.size() - i);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), datos.begin() + static_cast<std::ptrdiff_t>(i),
             datos.begin() + static_cast<std::ptrdiff_t>(i + n));
  }
  b.push_back(0);
  return b;
}

inline Bytes Extension(std::uint8_t etiqueta, const Bytes& contenido) {
  Bytes b{0x21, etiqueta};
  Anadir(b, Subbloques(contenido));
  return b;
}

struct Imagen {
  std::uint16_t ancho = 0, alto = 0;
  std::uint16_t izquierda = 0, arriba = 0;
  bool entrelazada = false;
  std::vector<ColorRGB> local;  // empty: no local table
};

// Image descriptor and local table.
inline Bytes Descriptor(const Imagen& i) {
  Bytes b{0x2C};
  Anadir16(b, i.izquierda);
  Anadir16(b, i.arriba);
  Anadir16(b, i.ancho);
  Anadir16(b, i.alto);
  std::uint8_t campos = i.entrelazada ? 0x40 : 0x00;
  if (!i.local.empty()) campos = static_cast<std::uint8_t>(campos | 0x80 | BitsDeTabla(i.local.size()));
  b.push_back(campos);
  Anadir(b, Tabla(i.local));
  return b;
}

// Minimum code size and the code stream in sub-blocks.
inline Bytes Datos(std::uint8_t minimo, const Bytes& lzw, std::size_t tam = 255) {
  Bytes b{minimo};
  Anadir(b, Subbloques(lzw, tam));
  return b;
}

// A whole file: one image filling the screen, `pixeles` in display order,
// a global table of 2^minimo colours.
inline Bytes ArchivoGIF(std::uint16_t ancho, std::uint16_t alto, const Bytes& pixeles, unsigned minimo,
                        bool entrelazada = false) {
  Bytes b = Cabecera(ancho, alto, Colores(1 << minimo));
  Anadir(b, Descriptor({ancho, alto, 0, 0, entrelazada, {}}));
  const Bytes orden = entrelazada ? FilasEntrelazadas(pixeles, ancho, alto) : pixeles;
  Anadir(b, Datos(static_cast<std::uint8_t>(minimo), CodificarLZW(orden, minimo)));
  b.push_back(0x3B);
  return b;
}

}  // namespace imagiro::prueba::gif
