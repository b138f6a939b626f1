// QIM: a 512-byte header, a 768-byte palette, then one palette index per
// pixel, rows top first, each row exactly as wide as the picture. The common
// target of the conversions to QIM and the source of those to PCX and PIC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/BytesPaleta.hpp"
#include "codecs/Codec.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::codec::qim {

inline constexpr std::size_t kTamCabecera = 512;
inline constexpr std::size_t kTamPaleta = kBytesPaleta;
inline constexpr std::size_t kInicioPixeles = kTamCabecera + kTamPaleta;

// The header as stored, with its fields (little-endian, signed).
struct Cabecera {
  std::array<std::uint8_t, kTamCabecera> bytes{};

  char Tipo1() const { return static_cast<char>(bytes[0]); }
  char Tipo2() const { return static_cast<char>(bytes[1]); }
  std::int32_t Offset() const;
  std::int32_t Ancho() const;
  std::int32_t Alto() const;
  std::uint8_t BitsPorPixel() const { return bytes[14]; }
  // The letters "QI".
  bool EsQIM() const { return Tipo1() == 'Q' && Tipo2() == 'I'; }
};

// The 512 header bytes from the start of the file. Unchecked, a short file
// gives the bytes it has (the rest zero) and leaves its error pending.
Cabecera LeerCabecera(Archivo& fuente, Comprobacion c = Comprobacion::Automatica);
// The palette block (seek to byte 512, then 768 bytes).
Paleta LeerPaleta(Archivo& fuente);
// Refuses a size the limit does not allow, and a file too short for its
// pixels ("Read beyond end of file"), before anything is allocated.
void ComprobarPixeles(Archivo& fuente, const Cabecera& cabecera);
// Fills every row of `bitmap` from the current position of `fuente`.
void LeerPixeles(Archivo& fuente, Bitmap& bitmap, const Progreso& progreso);

// The six lines of the listing: "Tipo (1) : Q" ... "Bits por pixel : 8".
Listado Listar(const Cabecera& cabecera);

// A whole QIM file: "No es un QIM." (EImagenNoValida) for other letters.
Leido Leer(Archivo& fuente, const Progreso& progreso);
Listado Listar(Archivo& fuente);

// The 1280 bytes that start every QIM file written: "QI", data offset 1280,
// the size, the bits per pixel, 497 zeros, the palette.
std::array<std::uint8_t, kInicioPixeles> CabeceraYPaleta(std::int32_t ancho, std::int32_t alto,
                                                         std::uint8_t bits_por_pixel,
                                                         const Paleta& paleta);

// Writes a QIM file as a stream: the constructor creates the target and
// writes the header and palette, the rows follow top first, Terminar puts
// the file in place. A writer destroyed before Terminar (an exception on the
// way) leaves nothing behind and an existing target untouched.
class Escritor {
 public:
  // Refuses a size the limit does not allow before anything is created.
  // Unchecked, a target that cannot be created leaves its error pending and
  // the writer writes nothing.
  Escritor(const std::string& destino, std::int32_t ancho, std::int32_t alto,
           std::uint8_t bits_por_pixel, const Paleta& paleta,
           Comprobacion c = Comprobacion::Automatica);
  Escritor(const Escritor&) = delete;
  Escritor& operator=(const Escritor&) = delete;

  // One row of Ancho() bytes.
  void EscribirFila(const std::uint8_t* fila);
  // `filas` rows, `paso` bytes apart in memory (a Bitmap's Paso()).
  void EscribirFilas(const std::uint8_t* primera, std::int32_t filas, std::size_t paso);
  void Terminar();

  std::int32_t Ancho() const { return ancho_; }

 private:
  Archivo archivo_;
  std::int32_t ancho_;
};

// A whole picture with its attached palette, `progreso` after each row.
void Escribir(const std::string& destino, const Bitmap& bitmap, std::uint8_t bits_por_pixel = 8,
              const Progreso& progreso = {});

// A true-colour picture reduced to 256 colours as Cuantizar does, written
// as an 8-bit QIM file, `progreso` after each row mapped. Rows go to the
// file as soon as they are mapped, while the other threads map the next.
void EscribirCuantizada(const std::string& destino, const ImagenColor& imagen, const Progreso& progreso = {});

}  // namespace imagiro::codec::qim
