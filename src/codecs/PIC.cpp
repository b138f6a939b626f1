/*
 * Reads and writes grey pictures of a fixed 512 × 512 size behind a 512-byte header. Reading
 * checks the letters in the header, then undoes the column turn of each row and attaches a grey
 * ramp. Writing works the other way: a table built once from the palette turns each index into a
 * grey level, and the row is padded, turned and stored. The writer counts its rows, and Terminar
 * must come last to complete the 512 and close the file.
 */
#include "codecs/PIC.hpp"

#include <algorithm>
#include <cstring>

#include "codecs/RampaGris.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::pic {

namespace {

// The nearest 6-byte real to n / 1000: a quotient of exact integers,
// rounded once.
Real48 Milesimas(std::int64_t n) { return Real48::DeEntero(n) / Real48::DeEntero(1000); }

// The header of a PIC file: other letters are refused before a short file is.
Cabecera CabeceraValida(Archivo& fuente) {
  // Unchecked, a failed read returns and leaves its error pending, so the letters can be judged
  // first. IOResult takes that error before either throw.
  const Cabecera c = LeerCabecera(fuente, Comprobacion::Desactivada);
  const int error = IOResult();
  if (!EsPIC(c)) throw EImagenNoValida("No es un PIC.");
  if (error != 0) throw EInOutError(error);
  return c;
}

}  // namespace

Cabecera LeerCabecera(Archivo& fuente, Comprobacion c) {
  Cabecera cabecera{};
  fuente.Posicionar(0, c);
  fuente.LeerBloque(cabecera.data(), kTamCabecera, c);
  return cabecera;
}

bool EsPIC(const Cabecera& c) { return c[9] == 'P' && c[10] == 'I' && c[11] == 'C'; }

// With a turn of 75, image column 437 becomes stored byte 0 and column 0 becomes byte 75. The two
// rows must not overlap, as both parts are copied with memcpy.
void AplicarGiro(const std::uint8_t* imagen, std::uint8_t* guardada) {
  std::memcpy(guardada, imagen + (kFila - kGiro), kGiro);
  std::memcpy(guardada + kGiro, imagen, kFila - kGiro);
}

void DeshacerGiro(const std::uint8_t* guardada, std::uint8_t* imagen) {
  std::memcpy(imagen, guardada + kGiro, kFila - kGiro);
  std::memcpy(imagen + (kFila - kGiro), guardada, kGiro);
}

void LeerFilas(Archivo& fuente, Bitmap& bitmap, const Progreso& progreso) {
  std::uint8_t guardada[kFila];
  for (std::int32_t y = 0; y < kLado; ++y) {
    fuente.LeerBloque(guardada, kFila);
    DeshacerGiro(guardada, bitmap.Fila(y));
    if (progreso) progreso(y + 1);
  }
}

Leido Leer(Archivo& fuente, const Progreso& progreso) {
  // Called for its refusal and for leaving the file at byte 512, where the rows start; the header
  // itself is not kept.
  CabeceraValida(fuente);
  Bitmap bitmap(kLado, kLado);
  bitmap.PaletaAdjunta() = RampaGris();
  LeerFilas(fuente, bitmap, progreso);
  return {Formato::PIC, std::move(bitmap), {}};
}

Listado Listar(Archivo& fuente) {
  CabeceraValida(fuente);
  return {};
}

const Coeficientes& CoeficientesDe(Formula formula) {
  // Computed on the first call and shared afterwards, so the returned reference stays valid.
  static const Coeficientes americana{Milesimas(299), Milesimas(587), Milesimas(114)};
  static const Coeficientes europea{Milesimas(222), Milesimas(707), Milesimas(71)};
  return formula == Formula::Americana ? americana : europea;
}

// Pure green (0, 255, 0) with the European formula gives 255 × 0.707 = 180.285, stored as 180. The
// order of the sums matters, since each step rounds.
std::array<std::uint8_t, 256> TablaGrises(const Paleta& paleta, Formula formula) {
  const Coeficientes& c = CoeficientesDe(formula);
  std::array<std::uint8_t, 256> tabla{};
  for (std::size_t v = 0; v < paleta.size(); ++v) {
    const Real48 r = Real48::DeEntero(paleta[v].r) * c.rojo;
    const Real48 g = Real48::DeEntero(paleta[v].g) * c.verde;
    const Real48 b = Real48::DeEntero(paleta[v].b) * c.azul;
    // Each triple adds up to 1 within a few units of the 40th bit, so the
    // result lies in 0..255.
    tabla[v] = static_cast<std::uint8_t>(Round((r + g) + b));
  }
  return tabla;
}

Escritor::Escritor(const std::string& destino, const Paleta& paleta, const Opciones& opciones,
                   Comprobacion c)
    : grises_(TablaGrises(paleta, opciones.formula)) {
  archivo_.Asignar(destino);
  archivo_.Crear(c);
  // After an unchecked creation that failed, the header must not be written to a file that is not
  // open.
  if (archivo_.Abierto()) archivo_.EscribirBloque(opciones.plantilla.data(), opciones.plantilla.size());
}

void Escritor::EscribirFila(const std::uint8_t* indices, std::int32_t ancho) {
  if (filas_ == kLado) return;
  std::uint8_t fila[kFila];
  // A negative width counts as 0 and gives a row of filler; columns past 512 are cut.
  const auto w = static_cast<std::size_t>(std::clamp(ancho, 0, kLado));
  for (std::size_t x = 0; x < w; ++x) fila[x] = grises_[indices[x]];
  std::fill(fila + w, fila + kFila, kRelleno);
  std::uint8_t guardada[kFila];
  AplicarGiro(fila, guardada);
  archivo_.EscribirBloque(guardada, kFila);
  ++filas_;
}

// The rows not given are filled, one at a time through the file's buffer.
void Escritor::Terminar() {
  std::uint8_t relleno[kFila];
  std::fill(relleno, relleno + kFila, kRelleno);
  // Filler rows need no turn, as all their bytes are equal.
  for (; filas_ < kLado; ++filas_) archivo_.EscribirBloque(relleno, kFila);
  archivo_.Cerrar();
}

void Escribir(const std::string& destino, const Bitmap& bitmap, const Opciones& opciones,
              const Progreso& progreso) {
  Escritor escritor(destino, bitmap.PaletaAdjunta(), opciones);
  // Limits progress calls to rows really written: a picture of 600 rows reports 512, one of 100
  // reports 100.
  const std::int32_t filas = std::min(bitmap.Alto(), kLado);
  for (std::int32_t y = 0; y < filas; ++y) {
    escritor.EscribirFila(bitmap.Fila(y), bitmap.Ancho());
    if (progreso) progreso(y + 1);
  }
  escritor.Terminar();
}

}  // namespace imagiro::codec::pic
