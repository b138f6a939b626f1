// PCX: a 128-byte header, run-length encoded scan lines and, in version 5
// files of 256 colours, a 768-byte palette after the marker byte 12 at the
// end. Reads one plane of 1, 2, 4 or 8 bits, two to four planes of 1 bit
// (indexed), and three or four planes of 8 bits (true colour; a fourth
// plane is not shown).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codecs/Codec.hpp"
#include "runtime/Archivo.hpp"

namespace imagiro::codec::pcx {

inline constexpr std::size_t kTamCabecera = 128;
// Bytes of the end palette with its marker.
inline constexpr std::size_t kTamPaletaFinal = 769;
inline constexpr std::uint8_t kMarcaPaleta = 12;
// A run stores up to 63 bytes, so a line may be overrun by up to 62.
inline constexpr std::size_t kMaxExceso = 62;

inline constexpr const char* kNoValido = "This is not a valid PCX image file.";
inline constexpr const char* kFormatoErroneo =
    "PCX file is in wrong format - It must be a CGA, EGA, VGA, or MCGA image";

// The header as stored, with its fields (16-bit fields signed).
struct Cabecera {
  std::array<std::uint8_t, kTamCabecera> bytes{};

  std::uint8_t Manufacturer() const { return bytes[0]; }
  std::uint8_t Version() const { return bytes[1]; }
  std::uint8_t Encoding() const { return bytes[2]; }
  std::uint8_t BitsPerPixel() const { return bytes[3]; }
  std::int16_t Xmin() const;
  std::int16_t Ymin() const;
  std::int16_t Xmax() const;
  std::int16_t Ymax() const;
  std::int16_t HDpi() const;
  std::int16_t VDpi() const;
  const std::uint8_t* Colormap() const { return &bytes[16]; }
  std::uint8_t Reserved() const { return bytes[64]; }
  std::uint8_t NPlanes() const { return bytes[65]; }
  std::int16_t BytesPerLine() const;
  std::int16_t PaletteInfo() const;
  std::int16_t HscreenSize() const;
  std::int16_t VscreenSize() const;

  // Xmax − Xmin + 1 and Ymax − Ymin + 1; a window that ends below its start
  // wraps round 65536, as other readers take it, so that every size up to
  // 65535 has a window from 0.
  std::int32_t Ancho() const { return Lado(Xmin(), Xmax()); }
  std::int32_t Alto() const { return Lado(Ymin(), Ymax()); }
  static std::int32_t Lado(std::int16_t desde, std::int16_t hasta) {
    const std::int32_t lado = std::int32_t{hasta} - desde + 1;
    return lado >= 0 ? lado : lado + 65536;
  }
  // BytesPerLine as an unsigned count, so that planes of 32768 bytes and
  // more decode; and NPlanes × that, the bytes of a decoded scan line.
  std::int32_t BytesPorPlano() const;
  std::int32_t BytesPorLinea() const { return NPlanes() * BytesPorPlano(); }
  // Bits of a palette index (indexed layouts).
  int BitsPorIndice() const { return BitsPerPixel() * NPlanes(); }

  friend bool operator==(const Cabecera&, const Cabecera&) = default;
};

enum class Disposicion {
  Indexada,        // 1 plane of 1, 2, 4 or 8 bits; 2, 3 or 4 planes of 1 bit
  ColorVerdadero,  // 3 or 4 planes of 8 bits
  Rechazada,
};

// The layout of a header whose Manufacturer and Encoding are right.
Disposicion DisposicionDe(const Cabecera& c);
// Null when the file can be read; else the message that refuses it.
const char* Rechazo(const Cabecera& c);

// Reads the 128 header bytes (a short file is "Read beyond end of file").
Cabecera LeerCabecera(Archivo& fuente);
// The end palette: seeks to size − 769, and when the marker is there reads
// the 768 bytes; then seeks to byte 128 in both cases.
std::optional<Paleta> LeerPaletaFinal(Archivo& fuente);
// The colours of an index layout of at most 16 colours: black and white for
// one bit, else the header's Colormap.
Paleta PaletaDeCabecera(const Cabecera& c);

// Refuses, with a clear message, a header whose picture cannot be read:
// width or height below 1 (a height of 0 is left to the caller), beyond
// the project's limit, lines shorter than the width, or a file of
// `tamano` bytes too short for the lines it promises.
void ComprobarImagen(const Cabecera& c, std::uint64_t tamano);

// The scan lines of one file, decoded from where the file stands (byte 128
// after the header and the end palette). Runs may cross into the next line.
class Decodificador {
 public:
  Decodificador(Archivo& fuente, const Cabecera& c);

  // The next scan line; a file that ends first is "Read beyond end of file".
  void LeerLinea();
  // The decoded line, NPlanes × BytesPerLine bytes, plane after plane.
  const std::uint8_t* Linea() const { return linea_.data(); }
  // Bytes of the last run that start the next line.
  std::int32_t Arrastre() const { return arrastre_; }
  // The line as `ancho` palette indices (indexed layouts).
  void Indices(std::uint8_t* fila, std::int32_t ancho) const;
  // The line as `ancho` colours (true colour).
  void Colores(std::uint32_t* fila, std::int32_t ancho) const;

 private:
  void Rellenar();
  std::uint8_t Tomar();

  Archivo& fuente_;
  Cabecera cabecera_;
  std::vector<std::uint8_t> lectura_;  // lectura_[pos_, usados_) not taken yet
  std::size_t pos_ = 0;
  std::size_t usados_ = 0;
  std::vector<std::uint8_t> linea_;
  std::int32_t arrastre_ = 0;
  std::uint8_t ultimo_ = 0;  // the byte the carried bytes repeat
};

// The 16 lines of the header listing.
Listado ListadoDe(const Cabecera& c);

// A whole file: indexed pictures with the end palette, the header's colours
// or, for 256 colours without an end palette, a grey ramp.
Leido Leer(Archivo& fuente, const Progreso& progreso);
// The listing of a file the reader would take; others are refused as it does.
Listado Listar(Archivo& fuente);

}  // namespace imagiro::codec::pcx
