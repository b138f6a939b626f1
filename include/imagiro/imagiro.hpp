// IMAGIRO's image library: reads BMP, PCX, GIF, Targa, PIC and QIM files
// into pictures, writes QIM, PCX and PIC, and converts between them as the
// program does.
//
// Limits: a picture is at most 65535 pixels a side and 268,435,456 pixels in
// all; a file that promises more is refused before anything is allocated.
// Errors: every failure throws an imagiro::Error. A file that cannot be
// opened, read or written throws imagiro::ErrorES with the run time's code and
// standard text ("File not found", "Read beyond end of file", ...); a file
// that is not a picture of its format, or that the library cannot read as it
// stands, throws imagiro::ErrorImagen saying why. A file is written whole or
// not at all. Every function may be called from several threads at once on
// different files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imagiro/tipos.hpp"

namespace imagiro {

// One line of a file's header listing ("Ancho", "320").
struct Campo {
  std::string nombre;
  std::string valor;
};

// A picture read from a file: palette indices with a palette, or true
// colour. Cheap to copy (the pixels are shared).
class IMAGIRO_API Imagen {
 public:
  Formato formato() const;
  std::int32_t ancho() const;
  std::int32_t alto() const;
  // Palette indices (BMP of 1 to 8 bits, PCX, GIF, Targa types 1, 3, 9, 11,
  // PIC, QIM); false for true colour.
  bool indexada() const;
  // The palette of an indexed picture; all black for true colour.
  const Paleta& paleta() const;
  // Indexed: row y starts at indices() + y * paso(); null and 0 for true
  // colour.
  const std::uint8_t* indices() const;
  std::size_t paso() const;
  // True colour: row y starts at color() + y * ancho(), each 0xffRRGGBB;
  // null for an indexed picture.
  const std::uint32_t* color() const;
  // Every picture as red, green, blue bytes, alto() × ancho() × 3, into
  // `destino`.
  void rgb(std::uint8_t* destino) const;
  // The header listing, as the program's information window shows it;
  // empty for PIC.
  const std::vector<Campo>& cabecera() const;

  struct Datos;
  explicit Imagen(std::shared_ptr<const Datos> datos);

 private:
  std::shared_ptr<const Datos> datos_;
};

// Reads a file, its format taken from its extension or given.
IMAGIRO_API Imagen Leer(const std::string& ruta);
IMAGIRO_API Imagen Leer(const std::string& ruta, Formato formato);
// Only the header listing, without decoding the pixels.
IMAGIRO_API std::vector<Campo> LeerCabecera(const std::string& ruta);

// Rows of one byte a pixel: row y starts at datos + y * paso (paso may be
// negative, for rows kept bottom first). Rows that overlap (|paso| below the
// width) are refused.
struct Pixeles {
  std::int32_t ancho = 0;
  std::int32_t alto = 0;
  const std::uint8_t* datos = nullptr;
  std::ptrdiff_t paso = 0;
};

// Palette indices with their palette.
IMAGIRO_API void EscribirQIM(const std::string& ruta, const Pixeles& indices, const Paleta& paleta);
IMAGIRO_API void EscribirPCX(const std::string& ruta, const Pixeles& indices, const Paleta& paleta);
// Grey levels, cut or filled with grey 126 to 512 × 512. The 512-byte
// header is copied from the file `plantilla`, or when empty from the
// piccabec.era installed with the programs beside the library
// (share/imagiro of its prefix; the imagiro package in Debian).
IMAGIRO_API void EscribirPIC(const std::string& ruta, const Pixeles& grises,
                             const std::string& plantilla = {});

// The same from bytes in memory (a file read whole, a buffer of another
// program), the format given.
IMAGIRO_API Imagen LeerMemoria(const void* datos, std::size_t bytes, Formato formato);

// The bytes of a QIM file of those indices and palette.
IMAGIRO_API std::vector<std::uint8_t> CodificarQIM(const Pixeles& indices, const Paleta& paleta);

// True colour, 0xffRRGGBB (alpha ignored): row y starts at
// reinterpret_cast<const uint8_t*>(datos) + y * paso. Rows that overlap
// (|paso| below 4 bytes × the width) are refused.
struct PixelesColor {
  std::int32_t ancho = 0;
  std::int32_t alto = 0;
  const std::uint32_t* datos = nullptr;
  std::ptrdiff_t paso = 0;
};
// Reduced to 256 colours as the conversions to QIM do: exact with 256
// distinct colours or fewer. The indices are ancho × alto bytes, rows end to
// end.
struct ImagenReducida {
  std::vector<std::uint8_t> indices;
  Paleta paleta{};
};
IMAGIRO_API ImagenReducida ReducirColores(const PixelesColor& color);

// The luminance formula of a conversion to PIC: 0.299 R + 0.587 G + 0.114 B,
// or 0.222 R + 0.707 G + 0.071 B.
enum class Formula { Americana, Europea };
struct OpcionesConversion {
  Formula formula = Formula::Europea;
  std::string plantilla;  // PIC header template; empty: as EscribirPIC
};
// Converts any of the six formats to QIM, PCX or PIC, the formats from the
// extensions: the picture is read, true colour reduced to 256 colours (exact
// when it has no more), and written as EscribirQIM, EscribirPCX or, each
// colour made grey by the formula, EscribirPIC do. A QIM file converted to
// PCX or PIC gives the files that imagiro-cli convert writes.
IMAGIRO_API void Convertir(const std::string& origen, const std::string& destino,
                           const OpcionesConversion& opciones = {});

IMAGIRO_API std::string_view Version();

}  // namespace imagiro
