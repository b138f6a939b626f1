/*
 * Gives four image libraries one interface: a Par value selects the library, and Leer decodes a
 * file with it, throwing on failure. Qt is always compiled in, while the others depend on their
 * IMAGIRO_PEER macros, which Disponible reports. PrepararPares has to run before Magick++ is first
 * used, because that library is initialised lazily and reads its policy then. For writing,
 * PrepararEscritura decodes a picture once into a shared static that EscribirMagick then saves, so
 * reading stays out of the write timings.
 */
#include "Pares.hpp"

#include <QImage>
#include <QImageReader>
#include <QString>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "Comun.hpp"

#ifdef IMAGIRO_PEER_STB
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#endif
#ifdef IMAGIRO_PEER_GIFLIB
#include <gif_lib.h>
#endif
#ifdef IMAGIRO_PEER_MAGICK
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wconversion"
#include <Magick++.h>
#pragma GCC diagnostic pop
#endif

namespace imagiro::bench {

namespace {

void Qt(const std::string& ruta) {
  // The plugins are found without an application object. No cap on the
  // picture's size: the default one refuses 8192² in 32 bits.
  static const bool sin_limite = (QImageReader::setAllocationLimit(0), true);
  (void)sin_limite;
  QImageReader lector(QString::fromStdString(ruta));
  const QImage imagen = lector.read();
  if (imagen.isNull()) throw std::runtime_error("Qt: " + lector.errorString().toStdString());
  benchmark::DoNotOptimize(imagen.constBits());
}

#ifdef IMAGIRO_PEER_STB
// The last argument, 0, keeps the file's own number of channels, so no conversion is added to the
// decoding.
void Stb(const std::string& ruta) {
  int w = 0, h = 0, n = 0;
  stbi_uc* p = stbi_load(ruta.c_str(), &w, &h, &n, 0);
  if (p == nullptr) throw std::runtime_error(std::string("stb_image: ") + stbi_failure_reason());
  benchmark::DoNotOptimize(p);
  stbi_image_free(p);
}
#endif

#ifdef IMAGIRO_PEER_GIFLIB
void Giflib(const std::string& ruta) {
  int error = 0;
  GifFileType* f = DGifOpenFileName(ruta.c_str(), &error);
  if (f == nullptr) throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
  // The result is kept rather than thrown at once, so that the file is closed on both paths.
  // SavedImages is read only after a successful slurp, and its RasterBits are palette indices, not
  // RGB.
  const bool bien = DGifSlurp(f) == GIF_OK;
  if (bien) benchmark::DoNotOptimize(f->SavedImages[0].RasterBits);
  DGifCloseFile(f, &error);
  if (!bien) throw std::runtime_error("giflib: DGifSlurp");
}
#endif

#ifdef IMAGIRO_PEER_MAGICK
// One thread, as our decoders use.
void IniciarMagick() {
  // The static runs the lambda on the first call only, so reading and writing can both call this
  // freely.
  static const bool hecho = [] {
    Magick::InitializeMagick(nullptr);
    Magick::ResourceLimits::thread(1);
    return true;
  }();
  (void)hecho;
}

void Magick(const std::string& ruta) {
  IniciarMagick();
  Magick::Image imagen;
  imagen.read(ruta);
  benchmark::DoNotOptimize(imagen.getConstPixels(0, 0, 1, 1));
}

// Empty until PrepararEscritura fills it; EscribirMagick dereferences it without a check, so that
// call must come first.
std::unique_ptr<Magick::Image>& ParaEscribir() {
  static std::unique_ptr<Magick::Image> imagen;
  return imagen;
}
#endif

}  // namespace

void PrepararPares() {
  // Magick++ limits that keep an 8192² picture in memory: Debian's policy
  // caps memory at 256 MiB and sends the rest to a disk cache, or fails.
  if (std::getenv("MAGICK_CONFIGURE_PATH") != nullptr) return;
  // A policy directory already chosen in the environment wins. Otherwise the stream is a
  // temporary, closed at the end of its statement, so the file is complete before the variable
  // points to its folder.
  const std::string carpeta = CarpetaTemporal().string();
  std::ofstream(carpeta + "/policy.xml") << "<policymap>\n"
      "  <policy domain=\"resource\" name=\"memory\" value=\"8GiB\"/>\n"
      "  <policy domain=\"resource\" name=\"map\" value=\"8GiB\"/>\n"
      "  <policy domain=\"resource\" name=\"area\" value=\"1GP\"/>\n"
      "  <policy domain=\"resource\" name=\"disk\" value=\"8GiB\"/>\n"
      "</policymap>\n";
  ::setenv("MAGICK_CONFIGURE_PATH", carpeta.c_str(), 1);
}

const char* NombreDePar(Par p) {
  switch (p) {
    case Par::Qt: return "Qt";
    case Par::Stb: return "stb_image";
    case Par::Magick: return "Magick++";
    case Par::Giflib: return "giflib";
  }
  return "";
}

bool Disponible(Par p) {
  switch (p) {
    case Par::Qt: return true;
#ifdef IMAGIRO_PEER_STB
    case Par::Stb: return true;
#endif
#ifdef IMAGIRO_PEER_MAGICK
    case Par::Magick: return true;
#endif
#ifdef IMAGIRO_PEER_GIFLIB
    case Par::Giflib: return true;
#endif
    default: return false;
  }
}

void Leer(Par p, const std::string& ruta) {
  switch (p) {
    case Par::Qt: return Qt(ruta);
#ifdef IMAGIRO_PEER_STB
    case Par::Stb: return Stb(ruta);
#endif
#ifdef IMAGIRO_PEER_MAGICK
    case Par::Magick: return Magick(ruta);
#endif
#ifdef IMAGIRO_PEER_GIFLIB
    case Par::Giflib: return Giflib(ruta);
#endif
    // Reached by a peer whose case was compiled out; ask Disponible first to avoid the exception.
    default: throw std::runtime_error(std::string(NombreDePar(p)) + " is not in this build");
  }
}

void PrepararEscritura([[maybe_unused]] const std::string& origen) {
#ifdef IMAGIRO_PEER_MAGICK
  IniciarMagick();
  ParaEscribir() = std::make_unique<Magick::Image>(origen);
#else
  throw std::runtime_error("Magick++ is not in this build");
#endif
}

void EscribirMagick([[maybe_unused]] const std::string& destino) {
#ifdef IMAGIRO_PEER_MAGICK
  ParaEscribir()->write(destino);
#endif
}

}  // namespace imagiro::bench
