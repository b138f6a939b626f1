// A GdkPixbuf program and the GNOME thumbnailer read QIM and PIC through the
// loaders named in GDK_PIXBUF_MODULE_FILE.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Bytes.hpp"

namespace {

// A temporary folder that lives as long as the object. The object's address in the name keeps two
// live folders of one process apart. Do not copy it: the first copy destroyed would delete the
// folder under the other.
struct Carpeta {
  std::filesystem::path ruta = std::filesystem::temp_directory_path() /
                               ("pixbuf-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  Carpeta() { std::filesystem::create_directories(ruta); }
  ~Carpeta() { std::filesystem::remove_all(ruta); }
  std::string Escribir(const std::string& nombre, const std::vector<std::uint8_t>& b) const {
    const std::string r = (ruta / nombre).string();
    // The stream is a temporary, closed at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(r, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                             static_cast<std::streamsize>(b.size()));
    return r;
  }
};

struct Pixbuf {
  // Must stay declared before p: p's initializer fills error through its address, and in the other
  // order the nullptr here would overwrite the reported error.
  GError* error = nullptr;
  GdkPixbuf* p = nullptr;
  explicit Pixbuf(const std::string& ruta) : p(gdk_pixbuf_new_from_file(ruta.c_str(), &error)) {}
  ~Pixbuf() {
    if (p != nullptr) g_object_unref(p);
    if (error != nullptr) g_error_free(error);
  }
  // Steps by the rowstride, since rows may be padded, and by the channel count, since there may be
  // an alpha byte. Needs a loaded picture and coordinates inside it.
  std::array<int, 3> Pixel(int x, int y) const {
    const guchar* q = gdk_pixbuf_get_pixels(p) + y * gdk_pixbuf_get_rowstride(p) +
                      x * gdk_pixbuf_get_n_channels(p);
    return {q[0], q[1], q[2]};
  }
};

TEST(CargadorPixbuf, ReadsQimInItsColours) {
  Carpeta dir;
  // Named .dat: the loader is chosen by the bytes.
  for (const char* nombre : {"gato.qim", "gato.dat"}) {
    Pixbuf pb(dir.Escribir(nombre, prueba_plugins::QIM(5, 3)));
    ASSERT_NE(pb.p, nullptr) << (pb.error ? pb.error->message : "");
    EXPECT_EQ(gdk_pixbuf_get_width(pb.p), 5);
    EXPECT_EQ(gdk_pixbuf_get_height(pb.p), 3);
    // Pixel (4, 2) holds index 4 + 3 x 2 = 10, whose palette entry is (10, 245, 7).
    EXPECT_EQ(pb.Pixel(4, 2), (std::array<int, 3>{10, 245, 7}));
  }
}

TEST(CargadorPixbuf, ReadsPicInGrey) {
  Carpeta dir;
  Pixbuf pb(dir.Escribir("x.pic", prueba_plugins::PIC()));
  ASSERT_NE(pb.p, nullptr) << (pb.error ? pb.error->message : "");
  EXPECT_EQ(gdk_pixbuf_get_width(pb.p), 512);
  EXPECT_EQ(pb.Pixel(0, 0), (std::array<int, 3>{0, 0, 0}));
  // 75 + 1 = 76 only if the loader undoes the turn of the rows; the byte stored at column 75 of
  // row 1 is 1.
  EXPECT_EQ(pb.Pixel(75, 1), (std::array<int, 3>{76, 76, 76}));
}

TEST(CargadorPixbuf, ADamagedFileIsAnErrorWithTheReason) {
  Carpeta dir;
  std::vector<std::uint8_t> b = prueba_plugins::QIM(100, 100);
  // Keeps the 1280 bytes before the pixels and 720 of the 10000 pixels, so the data ends inside
  // the eighth row.
  b.resize(2000);
  Pixbuf pb(dir.Escribir("corto.qim", b));
  EXPECT_EQ(pb.p, nullptr);
  ASSERT_NE(pb.error, nullptr);
  EXPECT_TRUE(std::string(pb.error->message).ends_with(": Read beyond end of file")) << pb.error->message;
}

TEST(CargadorPixbuf, TheThumbnailerMakesAPngOfTheAskedSize) {
  Carpeta dir;
  const std::string qim = dir.Escribir("grande.qim", prueba_plugins::QIM(300, 150));
  const std::string png = (dir.ruta / "miniatura.png").string();
  const std::string orden = "gdk-pixbuf-thumbnailer -s 64 '" + qim + "' '" + png + "'";
  ASSERT_EQ(std::system(orden.c_str()), 0) << orden;
  Pixbuf pb(png);
  ASSERT_NE(pb.p, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(pb.p), 64);
  // The longer side becomes 64 and the 2 to 1 proportion is kept.
  EXPECT_EQ(gdk_pixbuf_get_height(pb.p), 32);
}

}  // namespace
