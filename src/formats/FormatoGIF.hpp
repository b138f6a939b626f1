// GIF pictures, decoded with LZW; the first image is shown over the logical
// screen, which is filled with the background index first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Archivo.hpp"
#include "imagen/Imagen.hpp"

namespace imagiro::FormatoGIF {

// The 6-byte header and the 7-byte logical screen descriptor.
struct TCabeceraGIF {
  std::array<char, 3> Tipo{};
  std::array<char, 3> Version{};
  std::uint16_t AnchoPantalla = 0;
  std::uint16_t AltoPantalla = 0;
  std::uint8_t Campos = 0;  // bit 7: global table; bits 0-2: its size
  std::uint8_t Fondo = 0;   // background colour index
  std::uint8_t Aspecto = 0;
};

// The 10-byte image descriptor, from its separator on.
struct TDescriptorGIF {
  std::uint8_t Separador = 0;
  std::uint16_t Izquierda = 0;
  std::uint16_t Arriba = 0;
  std::uint16_t Ancho = 0;
  std::uint16_t Alto = 0;
  std::uint8_t Campos = 0;  // bit 7: local table; bit 6: interlaced; bits 0-2: size
};

inline constexpr int kMaxCodigos = 4096;
inline constexpr std::size_t kTamSubbloque = 255;

struct Estado {
  TCabeceraGIF CabeceraGIF;
  TDescriptorGIF DescriptorGIF;
  Paleta TablaGlobalGIF{};
  Paleta TablaLocalGIF{};
  int colores = 0;           // entries of the last table read
  bool tabla_local = false;
  bool hay_imagen = false;   // an image descriptor was found
  bool entrelazada = false;
  int pasada = 0;            // interlace pass, 0 to 3
  std::string NombreFuente;  // up to 255 characters
  Archivo fuente;

  // Decoder state.
  std::uint8_t minimo = 0;   // LZW minimum code size of the last image
  int ultimo_error = 0;      // number of the last check reported to ErrorGIF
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
  std::int32_t fila = 0;            // row the current line goes to
  bool linea_directa = false;       // the current line is written in the picture itself
  bool completa = false;            // every row of the image has been placed

  // The picture: the logical screen, one palette index per pixel.
  Bitmap bitmap;
  bool escribiendo = false;         // rows go to the QIM target too
  Archivo* destino = nullptr;       // the QIM target while writing
  std::int32_t filas_escritas = 0;  // picture rows already in the target
};
Estado& estado();
void Reiniciar();

void CargarGIF(const std::string& nombre);
void AbrirGIF(const std::string& nombre);
void DecodificarGIF();
void PrepararGIF();
Paleta CrearPaletaGIF();
void EmitirLineaGIF();
void ErrorGIF(int numero);
void InfoGIF();
void GIFaQIM(const std::string& destino);
// Rows go to the viewer's bitmap again (the open dialog calls it on showing).
void SalidaAlVisor();

// Internals shared by the files of the module.
namespace detalle {
// The picture: the logical screen filled with the background index.
void CrearLienzo();
// Reads the next sub-block into the sub-block buffer at `desde`; returns its
// length (0 for the block that ends the data).
std::size_t LeerBloqueGIF(std::size_t desde);
// Where the pixels of the current line go: the picture row itself when the
// whole line lands there, else the line buffer.
std::uint8_t* DestinoLinea();
// Writes the picture rows before `hasta` that are not in the target yet.
void EscribirFilas(std::int32_t hasta);
}  // namespace detalle

}  // namespace imagiro::FormatoGIF
