// PCX: a 128-byte header, run-length encoded scan lines and, in version 5
// files of 256 colours, a 768-byte palette after the marker byte 12 at the
// end. Draws 256-colour images (one plane of 8 bits) and 16-colour images
// (four planes of 1 bit); every other layout is rejected.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Archivo.hpp"
#include "imagen/Imagen.hpp"

namespace imagiro::FormatoPCX {

inline constexpr std::size_t kTamCabecera = 128;
// Bytes of the end palette with its marker.
inline constexpr std::size_t kTamPaletaFinal = 769;
inline constexpr std::uint8_t kMarcaPaleta = 12;
// A run stores up to 63 bytes, so a line may be overrun by up to 62.
inline constexpr std::size_t kMaxExceso = 62;

// The header as stored, with its fields (16-bit fields signed).
struct TCabeceraPCX {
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
  bool Colores16() const { return NPlanes() == 4 && BitsPerPixel() == 1; }

  friend bool operator==(const TCabeceraPCX&, const TCabeceraPCX&) = default;
};

enum class Disposicion { Colores256, Colores16, Rechazada };

struct Estado {
  TCabeceraPCX CabeceraPCX;
  TCabeceraPCX dibujada;  // the header of the image last drawn, for PCXaQIM
  Archivo fuente;
  std::string NombreFuente;

  // The read buffer: lectura[pos, usados) not taken yet.
  std::vector<std::uint8_t> lectura;
  std::size_t pos = 0;
  std::size_t usados = 0;
  // One decoded scan line, plane after plane, plus room for the overrun.
  std::vector<std::uint8_t> linea;
  std::int32_t arrastre = 0;  // bytes of the last run that start the next line
  std::uint8_t ultimo = 0;    // the byte those carried bytes repeat
};
Estado& estado();
void Reiniciar();

void CargarPCX(const std::string& nombre);
// Reads and checks CabeceraPCX from the start of the open file, reads the end
// palette of a version 5, 256-colour file, and leaves the decoder at byte
// 128. A rejected file (or one whose header cannot be read) has been closed
// and its message given to InformarES when it returns.
Disposicion LeerCabeceraPCX();
void LeerPaletaPCX();
// Decodes the next scan line into estado().linea; runs may cross into the
// next line. A file that ends first is "Read beyond end of file".
void LeerLineaPCX();
void DibujarPCX();
void InfoPCX();
void PCXaQIM(const std::string& destino);

// Refuses, with a clear message, a header whose picture cannot be drawn:
// width or height below 1 (a height of 0 is left to the progress step),
// beyond the project's limit, lines shorter than the width, or a file too
// short for the lines it promises.
void ComprobarImagen();
// The decoded line as `ancho` palette indices.
void PixelesDeLinea(std::uint8_t* fila, std::int32_t ancho);
// The 16 colours of the header's Colormap as entries 0 to 15.
Paleta PaletaDeCabecera(const TCabeceraPCX& c);

}  // namespace imagiro::FormatoPCX
