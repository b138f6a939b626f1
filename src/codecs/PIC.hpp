// PIC, the course's grey-level format: a 512-byte header with "PIC" at bytes
// 9 to 11, then 512 rows of 512 grey levels, top row first. Each row is
// stored turned by 75 columns: stored byte k holds image column
// (k − 75) mod 512. Shown through the grey palette (entry i is i, i, i).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "codecs/Codec.hpp"
#include "real48/Real48.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::codec::pic {

inline constexpr std::size_t kTamCabecera = 512;
inline constexpr std::int32_t kLado = 512;
inline constexpr std::size_t kFila = 512;
inline constexpr std::size_t kGiro = 75;
// Written wherever the picture has no pixel.
inline constexpr std::uint8_t kRelleno = 126;

using Cabecera = std::array<std::uint8_t, kTamCabecera>;

// The 512 header bytes from the start of the file. Unchecked, a short file
// gives the bytes it has (the rest zero) and leaves its error pending.
Cabecera LeerCabecera(Archivo& fuente, Comprobacion c = Comprobacion::Automatica);
// The letters "PIC" at bytes 9 to 11, in upper case.
bool EsPIC(const Cabecera& cabecera);

// A row in image column order into stored order, and back.
void AplicarGiro(const std::uint8_t* imagen, std::uint8_t* guardada);
void DeshacerGiro(const std::uint8_t* guardada, std::uint8_t* imagen);

// The 512 rows from the current position of `fuente` into a 512 × 512
// bitmap, in image column order.
void LeerFilas(Archivo& fuente, Bitmap& bitmap, const Progreso& progreso);

// A whole PIC file: "No es un PIC." (EImagenNoValida) for other letters.
// PIC has no header listing.
Leido Leer(Archivo& fuente, const Progreso& progreso);
Listado Listar(Archivo& fuente);

// The two luminance formulas: American 0.299, 0.587, 0.114; European 0.222,
// 0.707, 0.071; each coefficient the nearest 6-byte real to the decimal.
enum class Formula { Americana, Europea };
struct Coeficientes {
  Real48 rojo, verde, azul;
};
const Coeficientes& CoeficientesDe(Formula formula);

// One grey level per palette index: Round((R × cR + G × cG) + B × cB) in
// 6-byte reals, each product rounded, then the sums in this order.
std::array<std::uint8_t, 256> TablaGrises(const Paleta& paleta, Formula formula);

struct Opciones {
  Formula formula = Formula::Europea;
  Cabecera plantilla{};  // the header, copied as it is
};

// Writes a PIC file as a stream: the constructor creates the target and
// writes the template, rows of palette indices follow top first, each turned
// to grey, cut or filled with 126 to 512; rows past the 512th are dropped.
// Terminar fills the rows not given with 126 and puts the file in place. A
// writer destroyed before Terminar leaves nothing behind.
class Escritor {
 public:
  // Unchecked, a target that cannot be created leaves its error pending
  // and the writer writes nothing.
  Escritor(const std::string& destino, const Paleta& paleta, const Opciones& opciones,
           Comprobacion c = Comprobacion::Automatica);
  Escritor(const Escritor&) = delete;
  Escritor& operator=(const Escritor&) = delete;

  void EscribirFila(const std::uint8_t* indices, std::int32_t ancho);
  void Terminar();

 private:
  Archivo archivo_;
  std::array<std::uint8_t, 256> grises_;
  std::int32_t filas_ = 0;
};

// A whole picture with its attached palette, `progreso` after each row
// written (at most 512).
void Escribir(const std::string& destino, const Bitmap& bitmap, const Opciones& opciones,
              const Progreso& progreso = {});

}  // namespace imagiro::codec::pic
