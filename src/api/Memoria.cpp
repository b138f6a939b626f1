// Pictures from and to memory, for programs that hold the bytes themselves
// (image plugins, loaders), and the colour reducer.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "api/Datos.hpp"
#include "api/Filas.hpp"
#include "codecs/Codecs.hpp"
#include "codecs/QIM.hpp"
#include "color/Cuantizador.hpp"
#include "runtime/Archivo.hpp"
#include "runtime/Errores.hpp"

namespace imagiro {

namespace {

// An unnamed file in memory holding the bytes, read by the codecs as any
// other file.
class ArchivoEnMemoria {
 public:
  ArchivoEnMemoria(const void* datos, std::size_t bytes) : fd_(::memfd_create("imagiro", MFD_CLOEXEC)) {
    // Any failure to create the file is reported with this one code, whatever errno says.
    if (fd_ < 0) throw EInOutError(codigo_es::kDemasiadosArchivos);
    const auto* p = static_cast<const char*>(datos);
    // write may accept fewer bytes than it was offered, so the loop continues from where it
    // stopped.
    while (bytes > 0) {
      const ssize_t n = ::write(fd_, p, bytes);
      if (n < 0 && errno == EINTR) continue;
      // Zero counts as a failure too; otherwise a write that makes no progress would loop forever.
      if (n <= 0) throw EInOutError(codigo_es::kDiscoLleno);
      p += n;
      bytes -= static_cast<std::size_t>(n);
    }
  }
  ~ArchivoEnMemoria() { ::close(fd_); }
  // A copy would close the same descriptor a second time.
  ArchivoEnMemoria(const ArchivoEnMemoria&) = delete;
  ArchivoEnMemoria& operator=(const ArchivoEnMemoria&) = delete;

  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Imagen LeerMemoria(const void* datos, std::size_t bytes, Formato formato) {
  if (datos == nullptr && bytes != 0) throw EImagenNoValida("no hay bytes que leer");
  // Declared before fuente, so it is destroyed after it and the descriptor stays open while the
  // codec reads.
  const ArchivoEnMemoria memoria(datos, bytes);
  Archivo fuente;
  fuente.AbrirDescriptor(memoria.Descriptor());
  codec::Leido leido = codec::Leer(formato, fuente);
  return Imagen(std::make_shared<const Imagen::Datos>(
      Imagen::Datos{leido.formato, std::move(leido.imagen), Campos(leido.cabecera)}));
}

std::vector<std::uint8_t> CodificarQIM(const Pixeles& indices, const Paleta& paleta) {
  ComprobarFilas(indices);
  const auto ancho = static_cast<std::size_t>(indices.ancho);
  const auto inicio = codec::qim::CabeceraYPaleta(indices.ancho, indices.alto, 8, paleta);
  // The rows follow the header and palette without padding: a 4 by 3 picture adds 12 bytes.
  std::vector<std::uint8_t> bytes(inicio.size() + ancho * static_cast<std::size_t>(indices.alto));
  std::copy(inicio.begin(), inicio.end(), bytes.begin());
  std::uint8_t* fila = bytes.data() + inicio.size();
  for (std::int32_t y = 0; y < indices.alto; ++y, fila += ancho) {
    // The step may be negative, which walks backwards through the caller's memory. At width 0 the
    // pointer may be null, which memcpy doesn't allow even for zero bytes.
    if (ancho != 0) std::memcpy(fila, indices.datos + y * indices.paso, ancho);
  }
  return bytes;
}

ImagenReducida ReducirColores(const PixelesColor& color) {
  ComprobarFilas(color);
  ImagenColor imagen(color.ancho, color.alto);
  const auto ancho = static_cast<std::size_t>(color.ancho);
  for (std::int32_t y = 0; y < color.alto; ++y) {
    // paso counts bytes, so the address is worked out on a byte pointer. Adding it to a 32-bit
    // pointer would move four times too far.
    const auto* fila = reinterpret_cast<const std::uint8_t*>(color.datos) + y * color.paso;
    if (ancho != 0) std::memcpy(imagen.Fila(y), fila, ancho * 4);
  }
  const Bitmap bitmap = Cuantizar(imagen);
  ImagenReducida r;
  r.paleta = bitmap.PaletaAdjunta();
  r.indices.resize(ancho * static_cast<std::size_t>(color.alto));
  for (std::int32_t y = 0; y < color.alto; ++y) {
    // Rows are copied one at a time because the bitmap may space them wider than ancho, while the
    // result is packed: pixel (x, y) is at y * ancho + x.
    if (ancho != 0) std::memcpy(r.indices.data() + static_cast<std::size_t>(y) * ancho, bitmap.Fila(y), ancho);
  }
  return r;
}

}  // namespace imagiro
