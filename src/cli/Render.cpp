/*
 * Writes the displayed picture as PPM or PNG, one row at a time. FilasRGB supplies the size and
 * the RGB rows, and Archivo receives the bytes. For PNG, libspng stands between the two and calls
 * EscribirBytes for its output, so each of its results goes through Comprobar, which brings back
 * an exception caught in the callback.
 */
#include "cli/Render.hpp"

#include <spng.h>

#include <exception>
#include <memory>

#include "imagen/FilasRGB.hpp"
#include "runtime/Archivo.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

// The encoder writes through this callback; an error of the file is kept
// and thrown again once the encoder has returned.
struct SalidaPNG {
  Archivo archivo;
  std::exception_ptr error;
};

// A C++ exception must not cross the C code of the encoder, so it is stored and an error code
// returned in its place.
int EscribirBytes(spng_ctx*, void* usuario, void* datos, std::size_t n) {
  auto* salida = static_cast<SalidaPNG*>(usuario);
  try {
    salida->archivo.EscribirBloque(datos, n);
    return 0;
  } catch (...) {
    salida->error = std::current_exception();
    return SPNG_IO_ERROR;
  }
}

struct LiberarContexto {
  void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

void Comprobar(int codigo, const SalidaPNG& salida) {
  // The stored exception comes first because it tells the real cause; the encoder's code would say
  // only that I/O failed.
  if (salida.error) std::rethrow_exception(salida.error);
  // SPNG_EOI is the normal answer to the last row, not a failure.
  if (codigo != 0 && codigo != SPNG_EOI) {
    throw EImagenNoValida(std::string("No se pudo codificar el PNG: ") + spng_strerror(codigo));
  }
}

}  // namespace

void EscribirPPM(const ImagenMostrada& imagen, const std::string& destino) {
  FilasRGB filas(imagen);
  Archivo f;
  f.Asignar(destino);
  f.Crear();
  const std::string cabecera =
      "P6\n" + std::to_string(filas.Ancho()) + " " + std::to_string(filas.Alto()) + "\n255\n";
  f.EscribirBloque(cabecera.data(), cabecera.size());
  for (std::int32_t y = 0; y < filas.Alto(); ++y) f.EscribirBloque(filas.Fila(y), filas.BytesFila());
  f.Cerrar();
}

void EscribirPNG(const ImagenMostrada& imagen, const std::string& destino) {
  FilasRGB filas(imagen);
  const Bitmap* indexada = std::get_if<Bitmap>(&imagen);
  SalidaPNG salida;
  salida.archivo.Asignar(destino);
  salida.archivo.Crear();
  // Declared after salida and therefore freed before it, so the context never outlives the object
  // its callback writes to.
  std::unique_ptr<spng_ctx, LiberarContexto> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
  if (!ctx) throw std::bad_alloc();
  Comprobar(spng_set_png_stream(ctx.get(), EscribirBytes, &salida), salida);
  spng_ihdr ihdr{};
  ihdr.width = static_cast<std::uint32_t>(filas.Ancho());
  ihdr.height = static_cast<std::uint32_t>(filas.Alto());
  ihdr.bit_depth = 8;
  ihdr.color_type = indexada ? SPNG_COLOR_TYPE_INDEXED : SPNG_COLOR_TYPE_TRUECOLOR;
  Comprobar(spng_set_ihdr(ctx.get(), &ihdr), salida);
  if (indexada) {
    spng_plte plte{};
    plte.n_entries = 256;
    for (std::size_t i = 0; i < 256; ++i) {
      const ColorRGB& c = indexada->PaletaAdjunta()[i];
      // The file stores only red, green and blue; the fourth value is not part of a PNG palette
      // colour.
      plte.entries[i] = {c.r, c.g, c.b, 0};
    }
    Comprobar(spng_set_plte(ctx.get(), &plte), salida);
  }
  // Only prepares the encoding: the null buffer with the progressive flag means that rows follow
  // one by one, and the finalize flag ends the file after the last of them.
  Comprobar(spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                              SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE),
            salida);
  for (std::int32_t y = 0; y < filas.Alto(); ++y) {
    // A Bitmap gives its indexes as they are, one byte per pixel to match the depth of 8.
    const void* fila = indexada ? static_cast<const void*>(indexada->Fila(y)) : filas.Fila(y);
    const std::size_t n = indexada ? static_cast<std::size_t>(filas.Ancho()) : filas.BytesFila();
    Comprobar(spng_encode_row(ctx.get(), fila, n), salida);
  }
  salida.archivo.Cerrar();
}

}  // namespace imagiro
