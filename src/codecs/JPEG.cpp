#include "codecs/JPEG.hpp"

#include <libexif/exif-data.h>
#include <turbojpeg.h>

#include <cstring>
#include <memory>
#include <string>

#include "codecs/Contenido.hpp"
#include "codecs/Orientacion.hpp"
#include "codecs/RampaGris.hpp"
#include "runtime/Errores.hpp"

namespace imagiro::codec::jpeg {

namespace {

struct CerrarTj {
  void operator()(void* h) const { tjDestroy(h); }
};
using Manejador = std::unique_ptr<void, CerrarTj>;

Manejador Descompresor() {
  Manejador h(tjInitDecompress());
  if (!h) throw std::bad_alloc();
  return h;
}

[[noreturn]] void Fallo(void* h) {
  throw EImagenNoValida(std::string("JPEG no válido: ") + tjGetErrorStr2(h));
}

// The first start-of-frame marker: its size, its component count and whether
// it is progressive, which TurboJPEG does not say. Only marker lengths are
// followed; nothing is read past the buffer.
struct Marco {
  bool hallado = false;
  int ancho = 0, alto = 0, componentes = 0;
  bool progresivo = false;
  bool aritmetico = false;
};

Marco LeerMarco(const std::vector<std::uint8_t>& b) {
  std::size_t i = 2;
  while (i + 4 <= b.size()) {
    if (b[i] != 0xFF) return {};
    const std::uint8_t m = b[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {  // markers without a length
      i += 2;
      continue;
    }
    if (m == 0xDA || m == 0xD9) return {};  // the scan or the end, and no frame yet
    const bool marco = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (marco) {
      if (i + 9 >= b.size()) return {};
      return {true, (b[i + 7] << 8) | b[i + 8], (b[i + 5] << 8) | b[i + 6], b[i + 9],
              m == 0xC2 || m == 0xC6 || m == 0xCA || m == 0xCE, m >= 0xC9};
    }
    i += 2 + ((std::size_t{b[i + 2]} << 8) | b[i + 3]);
  }
  return {};
}


// The orientation tag of the first IFD of the EXIF block; 1 without one.
int LeerOrientacion(const std::vector<std::uint8_t>& b) {
  ExifData* exif = exif_data_new_from_data(b.data(), static_cast<unsigned int>(b.size()));
  if (exif == nullptr) return 1;
  int orientacion = 1;
  if (ExifEntry* e = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
      e != nullptr && e->format == EXIF_FORMAT_SHORT && e->components >= 1 && e->size >= 2) {
    const int v = exif_get_short(e->data, exif_data_get_byte_order(exif));
    if (v >= 1 && v <= 8) orientacion = v;
  }
  exif_data_unref(exif);
  return orientacion;
}

// Adobe's CMYK as libjpeg gives it (255 is no ink) to red, green, blue.
void CMYKaRGB(ImagenColor& imagen) {
  for (std::int32_t y = 0; y < imagen.Alto(); ++y) {
    std::uint32_t* fila = imagen.Fila(y);
    for (std::int32_t x = 0; x < imagen.Ancho(); ++x) {
      std::uint8_t p[4];
      std::memcpy(p, &fila[x], 4);
      auto canal = [&](std::uint8_t v) { return static_cast<std::uint8_t>((v * p[3] + 127) / 255); };
      fila[x] = ImagenColor::Rgb(canal(p[0]), canal(p[1]), canal(p[2]));
    }
  }
}

void Descomprimir(const std::vector<std::uint8_t>& b, std::int32_t ancho, std::int32_t alto,
                  std::uint8_t* destino, std::size_t paso, int formato) {
  Manejador h = Descompresor();
  // Warnings (a truncated file, say) leave what could be decoded.
  if (tjDecompress2(h.get(), b.data(), b.size(), destino, ancho, static_cast<int>(paso), alto, formato,
                    TJFLAG_LIMITSCANS) != 0 &&
      tjGetErrorCode(h.get()) == TJERR_FATAL) {
    Fallo(h.get());
  }
}

}  // namespace

Origen::Origen(Archivo& fuente) : bytes_(LeerContenido(fuente)) {
  Manejador h = Descompresor();
  const Marco marco = LeerMarco(bytes_);
  int ancho = 0, alto = 0, submuestreo = -1, espacio = TJCS_YCbCr;
  if (tjDecompressHeader3(h.get(), bytes_.data(), bytes_.size(), &ancho, &alto, &submuestreo, &espacio) != 0) {
    // TurboJPEG refuses the header of a colour picture whose subsampling is
    // none of the six it names, but decodes it all the same: the frame says
    // its size, and its colour space is told from its components.
    if (!marco.hallado || marco.componentes < 3) Fallo(h.get());
    ancho = marco.ancho;
    alto = marco.alto;
    submuestreo = -1;
    espacio = marco.componentes == 4 ? TJCS_CMYK : TJCS_YCbCr;
  }
  ComprobarDimensiones(ancho, alto);
  // With Huffman codes every 8 × 8 block takes at least one bit; arithmetic
  // coding may take less.
  if (marco.hallado && !marco.aritmetico) {
    const std::uint64_t bloques = (std::uint64_t(ancho) + 7) / 8 * ((std::uint64_t(alto) + 7) / 8);
    ComprobarTamanoMinimo(bytes_.size(), bloques / 8, ancho, alto);
  }
  cabecera_.ancho = ancho;
  cabecera_.alto = alto;
  cabecera_.espacio = espacio;
  cabecera_.submuestreo = submuestreo;
  cabecera_.componentes = marco.hallado ? marco.componentes : (espacio == TJCS_GRAY ? 1 : 3);
  cabecera_.progresivo = marco.progresivo;
  cabecera_.orientacion = LeerOrientacion(bytes_);
}

Picture Origen::Decodificar(const Progreso& progreso) const {
  const CabeceraJPEG& c = cabecera_;
  Picture imagen;
  if (c.espacio == TJCS_GRAY) {
    Bitmap b(c.ancho, c.alto);
    b.PaletaAdjunta() = RampaGris();
    Descomprimir(bytes_, c.ancho, c.alto, b.Datos(), b.Paso(), TJPF_GRAY);
    imagen = std::move(b);
  } else {
    ImagenColor color(c.ancho, c.alto);
    const bool cmyk = c.espacio == TJCS_CMYK || c.espacio == TJCS_YCCK;
    Descomprimir(bytes_, c.ancho, c.alto, reinterpret_cast<std::uint8_t*>(color.Fila(0)), color.Paso(),
                 cmyk ? TJPF_CMYK : TJPF_BGRX);
    if (cmyk) CMYKaRGB(color);
    imagen = std::move(color);
  }
  imagen = Orientar(std::move(imagen), c.orientacion);
  if (progreso) progreso(AltoMostrado(c));
  return imagen;
}

std::int32_t AnchoMostrado(const CabeceraJPEG& c) { return c.orientacion >= 5 ? c.alto : c.ancho; }
std::int32_t AltoMostrado(const CabeceraJPEG& c) { return c.orientacion >= 5 ? c.ancho : c.alto; }

Listado ListadoDe(const CabeceraJPEG& c) {
  static const char* const kEspacios[] = {"RGB", "YCbCr", "grises", "CMYK", "YCCK"};
  static const char* const kSubmuestreos[] = {"4:4:4", "4:2:2", "4:2:0", "sin croma (grises)", "4:4:0",
                                              "4:1:1"};
  static const char* const kOrientaciones[] = {
      "",           "normal",     "espejo horizontal",       "girada 180°",
      "espejo vertical", "traspuesta", "girada 90° a la derecha", "transversa",
      "girada 90° a la izquierda"};
  const std::string espacio = c.espacio >= 0 && c.espacio < 5 ? kEspacios[c.espacio] : "otro";
  const std::string submuestreo =
      c.submuestreo >= 0 && c.submuestreo < 6 ? kSubmuestreos[c.submuestreo] : "otro";
  return {
      {"Ancho", std::to_string(c.ancho)},
      {"Alto", std::to_string(c.alto)},
      {"Componentes", std::to_string(c.componentes)},
      {"Espacio de color", espacio},
      {"Progresivo", c.progresivo ? "sí" : "no"},
      {"Submuestreo de croma", submuestreo},
      {"Orientación", std::to_string(c.orientacion) + " (" + kOrientaciones[c.orientacion] + ")"},
  };
}

Leido Leer(Archivo& fuente, const Progreso& progreso) {
  const Origen origen(fuente);
  return {Formato::JPEG, origen.Decodificar(progreso), ListadoDe(origen.Cabecera())};
}

Listado Listar(Archivo& fuente) { return ListadoDe(Origen(fuente).Cabecera()); }

}  // namespace imagiro::codec::jpeg
