// GIF: the first image of a file, decoded with LZW over its logical screen,
// which is filled with the background first. Extension blocks before the
// image are skipped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codecs/Codec.hpp"
#include "runtime/Archivo.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::gif {

// The 6-byte header and the 7-byte logical screen descriptor.
struct Cabecera {
  std::array<char, 3> Tipo{};
  std::array<char, 3> Version{};
  std::uint16_t AnchoPantalla = 0;
  std::uint16_t AltoPantalla = 0;
  std::uint8_t Campos = 0;  // bit 7: global table; bits 0-2: its size
  std::uint8_t Fondo = 0;   // background colour index
  std::uint8_t Aspecto = 0;
};

// The 10-byte image descriptor, from its separator on.
struct Descriptor {
  std::uint8_t Separador = 0;
  std::uint16_t Izquierda = 0;
  std::uint16_t Arriba = 0;
  std::uint16_t Ancho = 0;
  std::uint16_t Alto = 0;
  std::uint8_t Campos = 0;  // bit 7: local table; bit 6: interlaced; bits 0-2: size
};

inline constexpr int kMaxCodigos = 4096;
inline constexpr std::size_t kTamSubbloque = 255;

// A file that does not start with "GIF".
inline constexpr const char* kNoEsGIF = "No es un GIF.";
class ENoEsGIF : public EImagenNoValida {
 public:
  ENoEsGIF() : EImagenNoValida(kNoEsGIF) {}
};
// A file whose screen has no image after it.
std::string MensajeSinImagen(const std::string& nombre);
// A file whose image data is broken or cut short.
std::string MensajeDanada(const std::string& nombre);

// The number of a failed check, as the module reports it: 1 the file ends
// after the colour tables, 2 not "GIF", 3 no global table, 4 no image
// separator, 5 the data end before the end code, 7 a minimum code size out
// of 2 to 9, 8 a code above the next free code or the end code right after
// a clear code, 9 the table full at 12 bits.
using Aviso = std::function<void(int numero)>;

// Everything up to and including the local colour table.
struct Encabezados {
  Cabecera cabecera;
  Descriptor descriptor;
  Paleta global{};  // black when the file has none
  Paleta local{};
  int colores = 0;  // entries of the last table read
  bool tabla_local = false;
  bool hay_imagen = false;  // an image descriptor was found
  bool entrelazada = false;

  // The table the image is drawn with.
  const Paleta& Tabla() const { return tabla_local ? local : global; }
};

// Reads from the start of the open file up to the image data (throws
// ENoEsGIF for a wrong signature).
Encabezados LeerEncabezados(Archivo& fuente, const Aviso& aviso);

// The screen's palette and the index its background is filled with: the
// colour of the background entry of the global table (black when there is
// none), found in or added to the table the image is drawn with.
struct Fondo {
  Paleta paleta{};
  std::uint8_t indice = 0;
};
Fondo FondoDe(const Encabezados& e);

// The logical screen filled with the background, its palette attached.
Bitmap Lienzo(const Encabezados& e);

// The LZW decoder of one image, with its tables; one per decoding.
class Decodificador {
 public:
  explicit Decodificador(Aviso aviso);
  ~Decodificador();
  Decodificador(const Decodificador&) = delete;
  Decodificador& operator=(const Decodificador&) = delete;

  // Reads the minimum code size; false when the file ends first.
  bool LeerMinimo(Archivo& fuente);
  std::uint8_t Minimo() const { return minimo_; }
  // Decodes the image data into `lienzo` up to the end code, a corrupt code
  // or the end of the data; `progreso` after each completed row, with the
  // rows done. False when the picture is damaged: the data cut short or
  // broken before its last row, or a code size the table has no room for
  // (the rows decoded so far are in the picture).
  bool Decodificar(Archivo& fuente, const Encabezados& e, Bitmap& lienzo, const Progreso& progreso);

 private:
  struct Tablas;
  std::size_t LeerBloque(Archivo& fuente, std::size_t desde);

  Aviso aviso_;
  std::unique_ptr<Tablas> t_;
  std::uint8_t minimo_ = 0;
  bool cortada_ = false;  // the data ended before the end code
};

// The 9 lines of the header listing.
Listado ListadoDe(const Encabezados& e);

// A whole file; a damaged one or one with no image is refused with its
// message.
Leido Leer(Archivo& fuente, const Progreso& progreso);
Listado Listar(Archivo& fuente);

}  // namespace imagiro::codec::gif
