// PNG written by libspng with its defaults (zlib level 6, adaptive filters),
// as most programs write it; JPEG by TurboJPEG at quality 90 with 4:2:0, as
// cameras and editors usually save photographs.
#include <spng.h>
#include <turbojpeg.h>

#include <cstdlib>
#include <stdexcept>

#include "Escritores.hpp"

namespace imagiro::bench {

namespace {

// The pixel buffer must already match the picture type, because SPNG_FMT_PNG tells the library to
// take it as it stands: at lado 512, 786,432 bytes of RGB or 262,144 palette indices.
Octetos PNG(const Entrada& e, std::uint8_t tipo, const std::vector<std::uint8_t>& pixeles) {
  spng_ctx* c = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(c, SPNG_ENCODE_TO_BUFFER, 1);
  const auto lado = static_cast<std::uint32_t>(e.lado);
  spng_ihdr ihdr{lado, lado, 8, tipo, 0, 0, 0};
  spng_set_ihdr(c, &ihdr);
  // An indexed picture needs its palette set before the encoding starts, since PLTE precedes the
  // image data in the file.
  if (tipo == SPNG_COLOR_TYPE_INDEXED) {
    spng_plte plte{};
    plte.n_entries = 256;
    for (std::size_t i = 0; i < 256; ++i) plte.entries[i] = {e.paleta[i].r, e.paleta[i].g, e.paleta[i].b, 0};
    spng_set_plte(c, &plte);
  }
  const int r = spng_encode_image(c, pixeles.data(), pixeles.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  std::size_t n = 0;
  int error = 0;
  // With SPNG_ENCODE_TO_BUFFER the finished buffer passes to the caller, so it outlives the
  // context freed next and is released with free, not by the library.
  auto* datos = static_cast<std::uint8_t*>(spng_get_png_buffer(c, &n, &error));
  spng_ctx_free(c);
  if (r != 0 || datos == nullptr) throw std::runtime_error("libspng could not write the PNG");
  Octetos b(datos, datos + n);
  std::free(datos);
  return b;
}

}  // namespace

Octetos EscribirPNG24(const Entrada& e) { return PNG(e, SPNG_COLOR_TYPE_TRUECOLOR, e.rgb); }
Octetos EscribirPNG8(const Entrada& e) { return PNG(e, SPNG_COLOR_TYPE_INDEXED, e.indices); }

Octetos EscribirJPEG(const Entrada& e) {
  tjhandle h = tjInitCompress();
  unsigned char* datos = nullptr;
  unsigned long n = 0;
  // Starting from a null pointer and size 0 lets TurboJPEG allocate the output, hence tjFree
  // below. A pitch of 0 means rows packed without padding, 3 × lado bytes each.
  const int r = tjCompress2(h, e.rgb.data(), e.lado, 0, e.lado, TJPF_RGB, &datos, &n, TJSAMP_420, 90, 0);
  tjDestroy(h);
  if (r != 0) throw std::runtime_error("TurboJPEG could not write the JPEG");
  Octetos b(datos, datos + n);
  tjFree(datos);
  return b;
}

}  // namespace imagiro::bench
