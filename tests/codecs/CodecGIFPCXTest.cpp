// The PCX and GIF codecs on their own: listings as name, separator and
// value; pictures given back; no state shared between two decodings.
#include <gtest/gtest.h>

#include <thread>

#include "codecs/GIF.hpp"
#include "codecs/PCX.hpp"
#include "comun/Ayuda.hpp"
#include "formats/GIFPrueba.hpp"

namespace imagiro {
namespace {

using prueba::Bytes;
namespace gif = prueba::gif;

// A 256-colour PCX of ancho × alto (bytes per line = ancho), each pixel a
// literal, with the end palette entry i = (i, 2i, 3i).
Bytes PCX256(std::uint16_t ancho, std::uint16_t alto, const Bytes& pixeles) {
  Bytes b(128);
  b[0] = 10, b[1] = 5, b[2] = 1, b[3] = 8, b[65] = 1;
  // Xmax and Ymax are the last column and row, not counts: a width of 3 is stored as 2.
  prueba::PonerLE16(b, 8, static_cast<std::uint16_t>(ancho - 1));
  prueba::PonerLE16(b, 10, static_cast<std::uint16_t>(alto - 1));
  prueba::PonerLE16(b, 12, 300);
  prueba::PonerLE16(b, 66, ancho);
  // A byte with its two top bits set is a run count in its low six bits, so 0xC1 repeats the next
  // byte once. Writing every pixel this way lets values from 0xC0 up, such as 255, stand as pixels
  // without being taken for counts.
  for (std::uint8_t v : pixeles) b.insert(b.end(), {0xC1, v});
  // The byte 12 announces the 768 palette bytes that end the file.
  b.push_back(12);
  for (int i = 0; i < 256; ++i) {
    // The casts keep the value modulo 256: entry 255 is (255, 510 - 256, 765 - 512) = (255, 254,
    // 253).
    b.insert(b.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(2 * i), static_cast<std::uint8_t>(3 * i)});
  }
  return b;
}

Bytes Pixeles(const Bitmap& b) {
  Bytes p;
  // Copies Ancho() bytes of each row, so padding between rows, if there is any, stays out of the
  // comparison.
  for (std::int32_t y = 0; y < b.Alto(); ++y) p.insert(p.end(), b.Fila(y), b.Fila(y) + b.Ancho());
  return p;
}

std::vector<std::string> Lineas(const codec::Listado& l) {
  std::vector<std::string> v;
  for (const codec::Campo& c : l) v.push_back(c.Linea());
  return v;
}

// Opens the file on construction, so the file must have been written before. Each Fuente has its
// own Archivo and with it its own read position.
struct Fuente {
  explicit Fuente(const std::string& ruta) {
    archivo.Asignar(ruta);
    archivo.Abrir();
  }
  Archivo archivo;
};

TEST(CodecPCX, ListsSixteenFieldsWithTheirSeparators) {
  prueba::CarpetaTemporal dir;
  Fuente f(dir.Escribir("a.pcx", PCX256(3, 2, {1, 2, 3, 4, 5, 6})));
  const codec::Listado l = codec::pcx::Listar(f.archivo);
  ASSERT_EQ(l.size(), 16u);
  // The separator is part of the field: this one has no space before the colon, while the one
  // below has.
  EXPECT_EQ(l[8], (codec::Campo{"Resoluc. horiz.", "300", ": "}));
  EXPECT_EQ(l[0], (codec::Campo{"Tipo", "10", " : "}));
  EXPECT_EQ(Lineas(l), (std::vector<std::string>{
                           "Tipo : 10", "Versión : 5", "Codificación : 1", "Bits por pixel : 8", "X mínimo : 0",
                           "Y mínimo : 0", "X máximo : 2", "Y máximo : 1", "Resoluc. horiz.: 300",
                           "Resoluc. vertic.: 0", "Reservado : 0", "Planos : 1", "Bytes por linea por plano : 3",
                           "Información de la paleta: 0", "Num. pixels horz. : 0", "Num. pixels vert. : 0"}));
  // The listing reads the header and no more.
  EXPECT_EQ(f.archivo.Posicion(), 128u);
}

TEST(CodecPCX, GivesBackThePictureWithItsEndPalette) {
  prueba::CarpetaTemporal dir;
  Fuente f(dir.Escribir("a.pcx", PCX256(3, 2, {1, 2, 3, 4, 5, 255})));
  // The callback gets the number of rows done, counted from 1, so two rows give 1, 2.
  std::vector<std::int32_t> filas;
  const codec::Leido l = codec::pcx::Leer(f.archivo, [&](std::int32_t n) { filas.push_back(n); });
  EXPECT_EQ(l.formato, Formato::PCX);
  const Bitmap& b = std::get<Bitmap>(l.imagen);
  EXPECT_EQ(Pixeles(b), (Bytes{1, 2, 3, 4, 5, 255}));
  EXPECT_EQ(b.PaletaAdjunta()[255], (ColorRGB{255, 254, 253}));
  EXPECT_EQ(filas, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(l.cabecera.size(), 16u);

  // The planes are changed in an otherwise valid header, so the refusal comes from the combination
  // of 2 planes and 8 bits.
  Bytes malo = PCX256(3, 2, {});
  malo[65] = 2;  // 2 planes of 8 bits
  Fuente m(dir.Escribir("m.pcx", malo));
  EXPECT_THROW(codec::pcx::Leer(m.archivo, {}), EImagenNoValida);
}

TEST(CodecPCX, TwoDecodersKeepTheirOwnRuns) {
  prueba::CarpetaTemporal dir;
  // A run of 5 crosses from the first 3-byte line into the second.
  Bytes a = PCX256(3, 2, {});
  // Keeps the 128 header bytes and drops the marker and the palette, so that the runs can be
  // written by hand; the decoder is used directly here and only lines are read.
  a.resize(128);
  a.insert(a.end(), {0xC5, 7, 0xC1, 9});
  Fuente fa(dir.Escribir("a.pcx", a));
  Fuente fb(dir.Escribir("b.pcx", PCX256(3, 2, {1, 2, 3, 4, 5, 6})));
  const codec::pcx::Cabecera ca = codec::pcx::LeerCabecera(fa.archivo);
  const codec::pcx::Cabecera cb = codec::pcx::LeerCabecera(fb.archivo);
  codec::pcx::Decodificador da(fa.archivo, ca), db(fb.archivo, cb);
  // The two decoders take turns on purpose. The first line of a uses 3 of its five 7s and leaves 2
  // over; if that remainder were shared, b's lines would begin with 7s. The second line of a is
  // then the 2 left over and the 9.
  da.LeerLinea();
  db.LeerLinea();
  EXPECT_EQ(da.Arrastre(), 2);
  EXPECT_EQ(Bytes(db.Linea(), db.Linea() + 3), (Bytes{1, 2, 3}));
  da.LeerLinea();
  db.LeerLinea();
  EXPECT_EQ(Bytes(da.Linea(), da.Linea() + 3), (Bytes{7, 7, 9}));
  EXPECT_EQ(Bytes(db.Linea(), db.Linea() + 3), (Bytes{4, 5, 6}));
}

TEST(CodecGIF, ListsNineFields) {
  prueba::CarpetaTemporal dir;
  // Screen size, picture size and position all differ, so a field listed from the wrong place
  // would show.
  Bytes archivo = gif::Cabecera(300, 200, gif::Colores(4), 3, "87a");
  gif::Anadir(archivo, gif::Descriptor({2, 1, 10, 20, false, {}}));
  gif::Anadir(archivo, gif::Datos(2, gif::CodificarLZW({1, 2}, 2)));
  Fuente f(dir.Escribir("a.gif", archivo));
  EXPECT_EQ(Lineas(codec::gif::Listar(f.archivo)),
            (std::vector<std::string>{"Tipo : GIF", "Versión : 87a", "Posición izda.de la imagen : 10",
                                      "Posición superior de la imagen : 20", "Ancho de la imagen : 2",
                                      "Alto de la imagen : 1", "Ancho de la pantalla : 300",
                                      "Alto de la pantalla : 200", "Indice del color de fondo : 3"}));
}

TEST(CodecGIF, PicturesDecodedSideBySideOnTwoThreads) {
  prueba::CarpetaTemporal dir;
  Bytes pa(64 * 48), pb(64 * 48);
  // The two pictures have different patterns, so data leaking from one decoding into the other
  // would change the pixels compared at the end.
  for (std::size_t i = 0; i < pa.size(); ++i) {
    pa[i] = static_cast<std::uint8_t>(i * 7 % 256);
    pb[i] = static_cast<std::uint8_t>(i / 5 % 256);
  }
  const std::string ra = dir.Escribir("a.gif", gif::ArchivoGIF(64, 48, pa, 8, true));
  const std::string rb = dir.Escribir("b.gif", gif::ArchivoGIF(64, 48, pb, 8));
  Bytes leidos[2];
  const auto leer = [&](const std::string& ruta, Bytes& salida) {
    // Repeated so that the two threads overlap; the result kept is that of the last round.
    for (int vez = 0; vez < 20; ++vez) {
      Fuente f(ruta);
      salida = Pixeles(std::get<Bitmap>(codec::gif::Leer(f.archivo, {}).imagen));
    }
  };
  // std::thread copies its arguments, so std::ref is needed for leer to write into leidos. Each
  // thread has its own element, and both are read only after the joins.
  std::thread ta(leer, ra, std::ref(leidos[0]));
  std::thread tb(leer, rb, std::ref(leidos[1]));
  ta.join();
  tb.join();
  EXPECT_EQ(leidos[0], pa);
  EXPECT_EQ(leidos[1], pb);
}

TEST(CodecGIF, DamagedOrEmptyFilesAreRefusedNamingTheFile) {
  prueba::CarpetaTemporal dir;
  Bytes cortado = gif::ArchivoGIF(40, 40, Bytes(1600, 3), 8);
  // Without its last ten bytes the file stops early, and the codec must throw instead of giving
  // back the part it could decode.
  cortado.resize(cortado.size() - 10);
  const std::string rc = dir.Escribir("c.gif", cortado);
  Fuente fc(rc);
  try {
    codec::gif::Leer(fc.archivo, {});
    // Reached only if Leer returns. The try block is used because the message is compared too,
    // with the path at its end.
    ADD_FAILURE() << "no error";
  } catch (const EImagenNoValida& e) {
    EXPECT_EQ(std::string(e.what()), "El fichero GIF está dañado y solo se ha podido leer una parte - " + rc);
  }
  // A header and its colours followed at once by the trailer 0x3B: well formed, but with no image
  // descriptor, so the message differs from that of a damaged file.
  Bytes vacio = gif::Cabecera(2, 1, gif::Colores(2));
  vacio.push_back(0x3B);
  const std::string rv = dir.Escribir("v.gif", vacio);
  Fuente fv(rv);
  try {
    codec::gif::Leer(fv.archivo, {});
    ADD_FAILURE() << "no error";
  } catch (const EImagenNoValida& e) {
    EXPECT_EQ(std::string(e.what()), "El fichero GIF no contiene ninguna imagen - " + rv);
  }
}

}  // namespace
}  // namespace imagiro
