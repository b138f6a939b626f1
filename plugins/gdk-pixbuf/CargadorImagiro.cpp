// A gdk-pixbuf loader for one of the course's formats (QIM or PIC, chosen
// when built), over the public library, so that GTK programs and the
// thumbnailers show them.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf-io.h>
#include <gmodule.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "imagiro/imagiro.hpp"

namespace {

#if defined(IMAGIRO_CARGADOR_QIM)
constexpr imagiro::Formato kFormato = imagiro::Formato::QIM;
#else
constexpr imagiro::Formato kFormato = imagiro::Formato::PIC;
#endif

// One incremental load, from Empezar to Terminar. gdk-pixbuf carries it between calls as an opaque
// pointer. The bytes pile up here because LeerMemoria wants the whole file at once.
struct Carga {
  GdkPixbufModuleSizeFunc tamano;
  GdkPixbufModulePreparedFunc preparada;
  GdkPixbufModuleUpdatedFunc actualizada;
  gpointer datos;
  std::vector<std::uint8_t> bytes;
};

// Shared by both ways of loading. Returns a new pixbuf that the caller must release, or null with
// `error` set; the library's errors stop here because the callers above are C.
GdkPixbuf* Decodificar(const std::vector<std::uint8_t>& bytes, GError** error) {
  try {
    const imagiro::Imagen imagen = imagiro::LeerMemoria(bytes.data(), bytes.size(), kFormato);
    const auto ancho = static_cast<std::size_t>(imagen.ancho());
    const auto alto = static_cast<std::size_t>(imagen.alto());
    // Tested before allocating: g_try_malloc(0) returns null, which would be reported as lack of
    // memory.
    if (ancho == 0 || alto == 0) {
      g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "La imagen esta vacia");
      return nullptr;
    }
    // The library's limit of 268,435,456 pixels keeps this at 805,306,368 bytes at most. The g_try
    // form returns null on failure where g_malloc would end the host program.
    auto* pixeles = static_cast<guchar*>(g_try_malloc(ancho * alto * 3));
    if (pixeles == nullptr) {
      g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "Not enough memory");
      return nullptr;
    }
    imagen.rgb(pixeles);
    // Rows are packed as rgb() leaves them, so 5 pixels take 15 bytes with no padding. The pixbuf
    // adopts the buffer and frees it with g_free, the pair of g_try_malloc.
    return gdk_pixbuf_new_from_data(
        pixeles, GDK_COLORSPACE_RGB, FALSE, 8, imagen.ancho(), imagen.alto(), imagen.ancho() * 3,
        [](guchar* p, gpointer) { g_free(p); }, nullptr);
  } catch (const imagiro::Error& e) {
    g_set_error_literal(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, e.what());
    return nullptr;
  }
}

GdkPixbuf* CargarFichero(FILE* f, GError** error) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t bloque[65536];
  for (std::size_t n; (n = std::fread(bloque, 1, sizeof bloque, f)) > 0;) bytes.insert(bytes.end(), bloque, bloque + n);
  return Decodificar(bytes, error);
}

gpointer Empezar(GdkPixbufModuleSizeFunc tamano, GdkPixbufModulePreparedFunc preparada,
                 GdkPixbufModuleUpdatedFunc actualizada, gpointer datos, GError**) {
  return new Carga{tamano, preparada, actualizada, datos, {}};
}

// Copies the chunk and decodes nothing, so a bad file is reported by Terminar and not here.
gboolean Anadir(gpointer contexto, const guchar* bytes, guint n, GError**) {
  auto* carga = static_cast<Carga*>(contexto);
  carga->bytes.insert(carga->bytes.end(), bytes, bytes + n);
  return TRUE;
}

// Decodes everything at once, then makes the callbacks in the order gdk-pixbuf expects: size,
// prepared, updated, the last one covering the whole picture.
gboolean Terminar(gpointer contexto, GError** error) {
  auto* carga = static_cast<Carga*>(contexto);
  GdkPixbuf* pixbuf = Decodificar(carga->bytes, error);
  const bool bien = pixbuf != nullptr;
  if (bien) {
    int ancho = gdk_pixbuf_get_width(pixbuf);
    int alto = gdk_pixbuf_get_height(pixbuf);
    // The callback may overwrite both numbers. A zero means the caller wants no pixels and skips
    // the other callbacks, still with success; other values do not scale the picture.
    if (carga->tamano != nullptr) carga->tamano(&ancho, &alto, carga->datos);
    if (ancho != 0 && alto != 0) {
      if (carga->preparada != nullptr) carga->preparada(pixbuf, nullptr, carga->datos);
      if (carga->actualizada != nullptr) {
        carga->actualizada(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                           carga->datos);
      }
    }
    // Drops the reference Decodificar returned; a caller that keeps the picture takes its own in
    // the prepared callback.
    g_object_unref(pixbuf);
  }
  // Frees the state after success and failure alike, so the context must not be used again.
  delete carga;
  return bien ? TRUE : FALSE;
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* modulo) {
  modulo->load = CargarFichero;
  modulo->begin_load = Empezar;
  modulo->load_increment = Anadir;
  modulo->stop_load = Terminar;
}

// In a signature mask a space asks for an exact match, 'x' accepts any byte and 'z' asks for zero.
// 1280 is 0x500, stored low byte first as 0, 5, 0, 0, hence "z zz" after "QI". The arrays are
// static because `info` keeps pointers to them.
G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
#if defined(IMAGIRO_CARGADOR_QIM)
  // "QI", then the offset of the pixels' palette, 1280, as QIM files have it.
  static GdkPixbufModulePattern firma[] = {
      {const_cast<char*>("QIx\005xx"), const_cast<char*>("  z zz"), 100},
      {const_cast<char*>("QI"), nullptr, 50},
      {nullptr, nullptr, 0}};
  static const gchar* tipos[] = {"image/x-qim", nullptr};
  static const gchar* extensiones[] = {"qim", nullptr};
  info->name = const_cast<gchar*>("qim");
  info->description = const_cast<gchar*>("Imagen QIM");
#else
  // "PIC" at bytes 9 to 11.
  static GdkPixbufModulePattern firma[] = {
      {const_cast<char*>("xxxxxxxxxPIC"), const_cast<char*>("xxxxxxxxx   "), 100}, {nullptr, nullptr, 0}};
  static const gchar* tipos[] = {"image/x-imagiro-pic", nullptr};
  static const gchar* extensiones[] = {"pic", nullptr};
  info->name = const_cast<gchar*>("imagiro-pic");
  info->description = const_cast<gchar*>("Imagen PIC");
#endif
  info->signature = firma;
  info->mime_types = const_cast<gchar**>(tipos);
  info->extensions = const_cast<gchar**>(extensiones);
  // Holds because each load has its own Carga and the library accepts calls from several threads.
  info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
  info->license = const_cast<gchar*>("MIT");
}

}  // extern "C"
