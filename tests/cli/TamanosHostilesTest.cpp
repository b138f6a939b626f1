// A file of about 100 bytes that claims 65535 × 65535 pixels, in every
// format, is refused with a message before its picture is allocated.
#include <gtest/gtest.h>

#include <zlib.h>

#include <sstream>

#include "cli/Cli.hpp"
#include "comun/Ayuda.hpp"
#include "comun/Muestras.hpp"
#include "comun/Proceso.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;

struct Hostil {
  const char* caso;
  Formato formato;
  Bytes archivo;
};

Bytes Rellenar(Bytes b, std::size_t hasta) {
  b.resize(std::max(b.size(), hasta), 0);
  return b;
}

Bytes CabeceraQIM() {
  Bytes b(14, 0);
  b[0] = 'Q';                       // type letters
  b[1] = 'I';
  prueba::PonerLE32(b, 2, 1280);    // data offset
  prueba::PonerLE32(b, 6, 65535);   // width
  prueba::PonerLE32(b, 10, 65535);  // height
  b.push_back(8);                   // bits per pixel
  return b;
}

Bytes CabeceraBMP(std::uint16_t bits, std::uint32_t colores) {
  Bytes b(54, 0);
  b[0] = 'B';                         // bfType
  b[1] = 'M';
  prueba::PonerLE32(b, 2, 100);       // bfSize
  prueba::PonerLE32(b, 10, 62);       // bfOffBits
  prueba::PonerLE32(b, 14, 40);       // biSize
  prueba::PonerLE32(b, 18, 65535);    // biWidth
  prueba::PonerLE32(b, 22, 65535);    // biHeight
  prueba::PonerLE16(b, 26, 1);        // biPlanes
  prueba::PonerLE16(b, 28, bits);     // biBitCount
  prueba::PonerLE32(b, 46, colores);  // biClrUsed
  return b;
}

Bytes CabeceraTGA(std::uint8_t tipo_paleta, std::uint16_t entradas) {
  Bytes b(18, 0);
  b[1] = tipo_paleta;                   // colour map type
  b[2] = 1;                             // image type: colour-mapped
  prueba::PonerLE16(b, 5, entradas);    // colour map length
  b[7] = 24;                            // colour map entry size
  prueba::PonerLE16(b, 12, 65535);      // width
  prueba::PonerLE16(b, 14, 65535);      // height
  b[16] = 8;                            // pixel depth
  return b;
}

Bytes CabeceraPCX(std::uint8_t version) {
  Bytes b(128, 0);
  b[0] = 10;                         // manufacturer
  b[1] = version;                    // 5: palette at the end
  b[2] = 1;                          // run-length
  b[3] = 8;                          // bits per pixel
  prueba::PonerLE16(b, 8, 65534);    // Xmax: 65535 columns from Xmin 0
  prueba::PonerLE16(b, 10, 65534);   // Ymax: 65535 rows from Ymin 0
  b[65] = 1;                         // planes
  prueba::PonerLE16(b, 66, 65535);   // bytes per line
  prueba::PonerLE16(b, 68, 1);       // palette information
  b.insert(b.end(), {0xC3, 0x07});   // a run of three 7s
  return b;
}

Bytes ArchivoGIF() {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xFF});     // logical screen 65535 × 65535
  b.insert(b.end(), {0x80, 0, 0});                 // global table of 2 entries
  b.insert(b.end(), {0, 0, 0, 255, 255, 255});     // black, white
  b.insert(b.end(), {0x2C, 0, 0, 0, 0});           // separator, left, top
  b.insert(b.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0});  // image 65535 × 65535, flat
  b.push_back(2);                                  // LZW minimum code size
  b.insert(b.end(), {2, 0x44, 0x01, 0});           // clear, 0, end; terminator
  b.push_back(0x3B);                               // trailer
  return b;
}

void BE32(Bytes& b, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// A chunk: length, type, data, and the checksum of type and data.
void TrozoPNG(Bytes& b, const char* tipo, const Bytes& datos) {
  BE32(b, static_cast<std::uint32_t>(datos.size()));
  const std::size_t inicio = b.size();
  b.insert(b.end(), tipo, tipo + 4);
  b.insert(b.end(), datos.begin(), datos.end());
  BE32(b, static_cast<std::uint32_t>(crc32(0, &b[inicio], static_cast<uInt>(b.size() - inicio))));
}

Bytes ArchivoPNG(std::uint32_t lado) {
  Bytes b{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes ihdr;
  BE32(ihdr, lado);                     // width
  BE32(ihdr, lado);                     // height
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter 0, not interlaced
  TrozoPNG(b, "IHDR", ihdr);
  TrozoPNG(b, "IDAT", {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});  // one zero byte
  TrozoPNG(b, "IEND", {});
  return b;
}

Bytes ArchivoJPEG(std::uint16_t lado) {
  const auto alto = static_cast<std::uint8_t>(lado >> 8), bajo = static_cast<std::uint8_t>(lado);
  Bytes b{0xFF, 0xD8};                                     // start of image
  b.insert(b.end(), {0xFF, 0xC0, 0, 11, 8});               // baseline frame, 8 bits
  b.insert(b.end(), {alto, bajo, alto, bajo});             // rows, columns
  b.insert(b.end(), {1, 1, 0x11, 0});                      // one component, 1 × 1, table 0
  b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0});  // scan of that component
  b.insert(b.end(), {0x00, 0x00, 0xFF, 0xD9});             // data, end of image
  return b;
}

// A whole small JPEG whose frame is made to promise `lado` × `lado`: its
// tables are complete, so a decoder would fill the whole picture.
Bytes JPEGAgrandado(std::uint16_t lado) {
  Bytes b = prueba::Muestra(Formato::JPEG, 16, 16);
  for (std::size_t i = 2; i + 9 < b.size(); ++i) {
    if (b[i] == 0xFF && b[i + 1] == 0xC0) {
      for (std::size_t k : {i + 5, i + 7}) {
        b[k] = static_cast<std::uint8_t>(lado >> 8);
        b[k + 1] = static_cast<std::uint8_t>(lado);
      }
      break;
    }
  }
  return b;
}

std::vector<Hostil> Casos() {
  Bytes tga16 = CabeceraTGA(1, 16);
  tga16.resize(18 + 48, 0x40);  // 16 entries of blue, green, red
  return {
      {"QIM header cut at 100 bytes", Formato::QIM, Rellenar(CabeceraQIM(), 100)},
      {"QIM header and palette, no pixels", Formato::QIM, Rellenar(CabeceraQIM(), 1280)},
      {"PIC of 100 bytes (its size is fixed)", Formato::PIC,
       Rellenar(Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 'P', 'I', 'C'}, 100)},
      {"BMP 1 bit", Formato::BMP, Rellenar(CabeceraBMP(1, 0), 100)},
      {"BMP 8 bits, all 256 colours", Formato::BMP, Rellenar(CabeceraBMP(8, 0), 100)},
      {"BMP 8 bits, 2 colours", Formato::BMP, Rellenar(CabeceraBMP(8, 2), 100)},
      {"BMP 24 bits", Formato::BMP, Rellenar(CabeceraBMP(24, 0), 100)},
      {"TGA with a 16-entry colour map", Formato::TGA, Rellenar(tga16, 100)},
      {"TGA without a colour map", Formato::TGA, Rellenar(CabeceraTGA(0, 0), 100)},
      {"PCX version 5", Formato::PCX, CabeceraPCX(5)},
      {"PCX version 3, no end palette", Formato::PCX, CabeceraPCX(3)},
      {"GIF", Formato::GIF, Rellenar(ArchivoGIF(), 100)},
      {"PNG", Formato::PNG, Rellenar(ArchivoPNG(65535), 100)},
      {"JPEG", Formato::JPEG, Rellenar(ArchivoJPEG(65535), 100)},
      // Within the size limit, but far too short for what they promise.
      {"PNG of 16000 × 16000", Formato::PNG, Rellenar(ArchivoPNG(16000), 100)},
      {"JPEG of 16000 × 16000", Formato::JPEG, JPEGAgrandado(16000)},
  };
}

std::vector<std::string> Lineas(const std::string& texto) {
  std::vector<std::string> r;
  std::istringstream s(texto);
  for (std::string l; std::getline(s, l);) r.push_back(l);
  return r;
}

// Peak memory allowed to a refusal: 50 MB, or under AddressSanitizer, whose
// own tables take about that much, 50 MB over what showing a 1 × 1 picture
// takes.
long LimiteKb([[maybe_unused]] const prueba::CarpetaTemporal& dir) {
#ifdef __SANITIZE_ADDRESS__
  const std::string minima = dir.Escribir("minima.qim", prueba::Muestra(Formato::QIM, 1, 1));
  return prueba::EjecutarCliHijo({"info", minima}).memoria_kb + 50 * 1024;
#else
  return 50 * 1024;
#endif
}

TEST(TamanosHostiles, EveryFormatRefusesTheClaimWithAMessageInLittleMemory) {
  prueba::CarpetaTemporal dir;
  const long limite_kb = LimiteKb(dir);
  for (const Hostil& c : Casos()) {
    const std::string ruta =
        dir.Escribir(std::string("hostil.") + prueba::ExtensionDe(c.formato), c.archivo);
    const prueba::Final f = prueba::EjecutarCliHijo({"render", ruta, dir / "salida.ppm"});
    EXPECT_FALSE(f.por_senal) << c.caso;
    EXPECT_EQ(f.estado, 1) << c.caso << "\n" << f.errores;
    EXPECT_LT(f.memoria_kb, limite_kb) << c.caso;
    const auto lineas = Lineas(f.errores);
    EXPECT_FALSE(lineas.empty()) << c.caso;
    for (const std::string& l : lineas) {
      EXPECT_TRUE(l.starts_with("imagiro-cli: ")) << c.caso << ": " << l;
      EXPECT_NE(l, "imagiro-cli: Not enough memory") << c.caso;
    }
  }
}

// A 100-byte file promising 65535 × 4096 pixels of true colour (1 GB
// decoded): info lists its header from the header alone.
TEST(TamanosHostiles, InfoListsAHugeClaimFromTheHeaderAloneInLittleMemory) {
  prueba::CarpetaTemporal dir;
  const std::string minima = dir.Escribir("minima.qim", prueba::Muestra(Formato::QIM, 1, 1));
  const long base_kb = prueba::EjecutarCliHijo({"info", minima}).memoria_kb;
  Bytes tga(18, 0);
  tga[2] = 2;                         // true colour
  prueba::PonerLE16(tga, 12, 65535);  // width
  prueba::PonerLE16(tga, 14, 4096);   // height
  tga[16] = 24;                       // bits per pixel
  Bytes rle = tga;
  rle[2] = 10;                        // the same, run-length encoded
  Bytes bmp = CabeceraBMP(24, 0);
  prueba::PonerLE32(bmp, 22, 4096);   // biHeight
  const std::pair<const char*, Bytes> casos[] = {
      {"tga", Rellenar(tga, 100)}, {"tga", Rellenar(rle, 100)}, {"bmp", Rellenar(bmp, 100)}};
  for (const auto& [ext, bytes] : casos) {
    const prueba::Final f = prueba::EjecutarCliHijo({"info", dir.Escribir(std::string("h.") + ext, bytes)});
    EXPECT_EQ(f.estado, 0) << ext << "\n" << f.errores;
    EXPECT_LT(f.memoria_kb, base_kb + 8 * 1024) << ext;
  }
  std::ostringstream salida, errores;
  ASSERT_EQ(EjecutarCli({"info", dir / "h.tga"}, salida, errores), 0) << errores.str();
  EXPECT_NE(salida.str().find("Ancho : 65535\nAlto : 4096\n"), std::string::npos) << salida.str();
}

}  // namespace
}  // namespace imagiro
