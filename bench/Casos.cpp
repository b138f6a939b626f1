/*
 * Registers benchmarks at run time from a table of file kinds, so that one row yields a read test
 * per size for our loader and for each available peer. RegistrarCasos goes through the table for
 * reads, again for conversions to QIM, then adds the encoders and the memcpy baseline. Nothing is
 * generated at that point: the first benchmark body that needs a file has Archivo write it and
 * record it in Hechos. ArchivosGrandes reads that record, so it has to be called after the run.
 * The registered lambdas hold references into the static table, which therefore must not be
 * replaced by a local one.
 */
#include "Casos.hpp"

#include <cstring>
#include <exception>
#include <functional>
#include <map>

#include "Comun.hpp"
#include "Escritores.hpp"
#include "Pares.hpp"
#include "Tabla.hpp"
#include "formats/FormatoQIM.hpp"
#include "formats/Formatos.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro::bench {

namespace {

// One kind of file. A new format adds its lines here and a writer.
struct Variante {
  // Goes into benchmark names and file names and is what VarianteDe searches for. It must be
  // unique, as two kinds with the same id and extension would share one stored file.
  const char* id;
  const char* titulo;
  Formato formato;
  const char* extension;
  Escritor escribir;
  std::vector<Par> pares;   // peers that read this kind
  Metas metas;
  std::size_t bytes_pixel;  // of the decoded picture: 1 indexed, 4 true colour
  bool a_qim;               // also measure the conversion to QIM
  bool solo_512;            // the format has that size only
};

// A function static, so the references that the lambdas capture are still valid when the
// benchmarks run, long after registration.
const std::vector<Variante>& Variantes() {
  static const std::vector<Variante> v = {
      {"QIM", "QIM", Formato::QIM, "qim", EscribirQIM, {}, {.memcpy = 0.4}, 1, false, false},
      {"PIC", "PIC", Formato::PIC, "pic", EscribirPIC, {}, {.memcpy = 0.4}, 1, true, true},
      {"BMP8", "BMP 8 bits", Formato::BMP, "bmp", EscribirBMP8, {Par::Qt, Par::Stb, Par::Magick},
       {.mejor_par = 1, .memcpy = 0.4}, 1, true, false},
      {"BMP24", "BMP 24 bits", Formato::BMP, "bmp", EscribirBMP24, {Par::Qt, Par::Stb, Par::Magick},
       {.mejor_par = 1}, 4, true, false},
      {"BMPRLE8", "BMP RLE8", Formato::BMP, "bmp", EscribirBMPRLE8, {Par::Qt, Par::Magick},
       {.mejor_par = 1}, 1, false, false},
      {"PCX8", "PCX 8 bits", Formato::PCX, "pcx", EscribirPCX8, {Par::Magick}, {.mejor_par = 2}, 1, true,
       false},
      {"GIF256", "GIF 256 colours", Formato::GIF, "gif", EscribirGIF256,
       {Par::Giflib, Par::Qt, Par::Stb, Par::Magick}, {.mejor_par = 1, .giflib = 1.5}, 1, true, false},
      {"GIF2", "GIF 2 colours", Formato::GIF, "gif", EscribirGIF2, {Par::Giflib, Par::Qt, Par::Stb, Par::Magick},
       {.mejor_par = 1, .giflib = 1.5}, 1, false, false},
      {"GIFi", "GIF interlaced", Formato::GIF, "gif", EscribirGIFEntrelazado,
       {Par::Giflib, Par::Qt, Par::Stb, Par::Magick}, {.mejor_par = 1, .giflib = 1.5}, 1, false, false},
      {"TGA1", "TGA type 1", Formato::TGA, "tga", EscribirTGA1, {Par::Stb, Par::Magick},
       {.mejor_par = 1, .memcpy = 0.4}, 1, true, false},
      {"TGA2", "TGA type 2, 24 bits", Formato::TGA, "tga", EscribirTGA2, {Par::Qt, Par::Stb, Par::Magick},
       {.mejor_par = 1}, 4, false, false},
      {"TGA10", "TGA type 10, 24 bits", Formato::TGA, "tga", EscribirTGA10, {Par::Stb, Par::Magick},
       {.mejor_par = 1}, 4, false, false},
  };
  return v;
}

// Files already written, by file name. A std::map does not move its elements on insertion, so the
// path returned by Archivo stays valid while further files are added.
std::map<std::string, ArchivoGrande>& Hechos() {
  static std::map<std::string, ArchivoGrande> h;
  return h;
}

// Returns the path of the file for this kind and size, such as "BMP8-512.bmp", writing it on first
// use. Callers ask for it before their timed loop, so generation is not measured.
const std::string& Archivo(const Variante& v, std::int32_t lado) {
  const std::string nombre = std::string(v.id) + "-" + std::to_string(lado) + "." + v.extension;
  auto it = Hechos().find(nombre);
  if (it == Hechos().end()) {
    const std::string ruta = ArchivoTemporal(nombre, v.escribir(EntradaDe(lado)));
    const auto pixeles = static_cast<std::size_t>(lado) * static_cast<std::size_t>(lado);
    // The size counted is that of the decoded picture, not of the file: TGA2 at 8192 gives
    // 67,108,864 * 4 = 268,435,456 bytes.
    it = Hechos().emplace(nombre, ArchivoGrande{v.titulo, ruta, pixeles * v.bytes_pixel}).first;
  }
  return it->second.ruta;
}

// Runs `cuerpo`, which holds the timed loop; an exception ends the benchmark
// as an error.
void Intentar(benchmark::State& s, std::int32_t lado, const std::function<void()>& cuerpo) {
  try {
    cuerpo();
  } catch (const std::exception& e) {
    s.SkipWithError(e.what());
  } catch (...) {
    // For thrown values that do not derive from std::exception and so carry no text.
    s.SkipWithError("failed");
  }
  // Reached after a failure as well, since both handlers fall through to it.
  Pixeles(s, lado);
}

// Also an error when the module stopped with a message of its own.
void Comprobar(benchmark::State& s, const EntornoSinPantalla& entorno) {
  // Looks at the message boxes recorded during the run, because a module may report a failure in a
  // box without throwing. Questions do not count; the text of the first other box becomes the
  // error.
  for (const CajasSinPantalla::Caja& c : entorno.cajas.Mostradas()) {
    if (c.tipo != CajasSinPantalla::Tipo::Pregunta) return s.SkipWithError(c.texto.c_str());
  }
}

// Builds a name such as "BMP8/read/512/Qt" and uses the same string for Anotar and for the
// benchmark, which ties the result to its row, size and column.
void Registrar(const std::string& fila_id, int fila, std::int32_t lado, Columna columna,
               std::function<void(benchmark::State&)> f) {
  // Indexed by the numeric value of Columna, so the order here must follow that of the
  // enumerators.
  static const char* kNombres[] = {"ours", "Qt", "stb", "Magick", "giflib", "memcpy"};
  const std::string nombre =
      fila_id + "/" + std::to_string(lado) + "/" + kNombres[static_cast<std::size_t>(columna)];
  Anotar(nombre, fila, lado, columna);
  auto* b = benchmark::RegisterBenchmark(nombre.c_str(), std::move(f));
  // A warm-up first, so that a single timed run at 8192² is not the first one.
  b->Unit(benchmark::kMillisecond)->UseRealTime()->MinWarmUpTime(0.1)->MinTime(lado >= 8192 ? 0.5 : 0.2);
}

// Adds one row and fills it with our loader and the peers at each size. The lambdas run later, so
// they take lado and p by value, while v may be a reference because the table is static.
void RegistrarLectura(const Variante& v) {
  const int fila = AnadirFila(std::string(v.titulo) + " read", v.metas);
  for (std::int32_t lado : kLados) {
    if (v.solo_512 && lado != 512) continue;
    Registrar(std::string(v.id) + "/read", fila, lado, Columna::Nuestro, [&v, lado](benchmark::State& s) {
      const std::string& ruta = Archivo(v, lado);
      // Declared outside Intentar so that its boxes are still there for Comprobar once the loop
      // has ended or thrown.
      EntornoSinPantalla entorno;
      Intentar(s, lado, [&] {
        for (auto _ : s) {
          ModuloDe(v.formato).Cargar(ruta);
          benchmark::DoNotOptimize(entorno.visor().Imagen());
        }
      });
      Comprobar(s, entorno);
    });
    for (Par p : v.pares) {
      // A peer that is not available gets no benchmark at all, rather than one that fails.
      if (!Disponible(p)) continue;
      Registrar(std::string(v.id) + "/read", fila, lado, ColumnaDe(p), [&v, lado, p](benchmark::State& s) {
        const std::string& ruta = Archivo(v, lado);
        Intentar(s, lado, [&] {
          for (auto _ : s) Leer(p, ruta);
        });
      });
    }
  }
}

// The loaded file converted again on every iteration.
void RegistrarAQIM(const Variante& v) {
  const int fila = AnadirFila(std::string(v.titulo) + " to QIM", {});
  for (std::int32_t lado : kLados) {
    if (v.solo_512 && lado != 512) continue;
    Registrar(std::string(v.id) + "/toQIM", fila, lado, Columna::Nuestro, [&v, lado](benchmark::State& s) {
      const std::string& ruta = Archivo(v, lado);
      // Called for the path; the empty file it creates is the target of each conversion, whatever
      // the kind or size.
      const std::string destino = ArchivoTemporal("salida.qim", {});
      EntornoSinPantalla entorno;
      // The loaded picture stays in the module between Cargar and AQIM, not in this lambda. The
      // reset here starts without one from an earlier benchmark, and the one at the end leaves
      // none behind.
      ReiniciarModulos();
      Intentar(s, lado, [&] {
        // Loaded once, ahead of the loop, so that only the conversion is timed.
        ModuloDe(v.formato).Cargar(ruta);
        for (auto _ : s) ModuloDe(v.formato).AQIM(destino);
      });
      Comprobar(s, entorno);
      ReiniciarModulos();
    });
  }
}

// Compares the text, not the pointers. An unknown id throws during registration, before any
// benchmark runs.
const Variante& VarianteDe(const char* id) {
  for (const Variante& v : Variantes()) {
    if (std::strcmp(v.id, id) == 0) return v;
  }
  throw std::logic_error(id);
}

// QIM to PCX beside Magick++ writing the same picture, read from our PCX
// file, as PCX; QIM to PIC (512² only) with no peer.
void RegistrarCodificadores() {
  // References to elements of the static table, so capturing them by reference below is valid
  // after this function returns.
  const Variante& qim = VarianteDe("QIM");
  const Variante& pcx = VarianteDe("PCX8");
  const int fila_pcx = AnadirFila("QIM to PCX", {.mejor_par = 2});
  const int fila_pic = AnadirFila("QIM to PIC", {});
  for (std::int32_t lado : kLados) {
    Registrar("QIM/toPCX", fila_pcx, lado, Columna::Nuestro, [&qim, lado](benchmark::State& s) {
      const std::string& ruta = Archivo(qim, lado);
      const std::string destino = ArchivoTemporal("nuestro.pcx", {});
      EntornoSinPantalla entorno;
      Intentar(s, lado, [&] {
        FormatoQIM::CargarQIM(ruta);
        for (auto _ : s) FormatoQIM::QIMaPCX(destino);
      });
      Comprobar(s, entorno);
      FormatoQIM::Reiniciar();
    });
    if (Disponible(Par::Magick)) {
      Registrar("QIM/toPCX", fila_pcx, lado, Columna::Magick, [&pcx, lado](benchmark::State& s) {
        const std::string destino = ArchivoTemporal("magick.pcx", {});
        Intentar(s, lado, [&] {
          // Done once before the loop, so reading our PCX file is not part of the time for
          // writing.
          PrepararEscritura(Archivo(pcx, lado));
          for (auto _ : s) EscribirMagick(destino);
        });
      });
    }
  }
  Registrar("QIM/toPIC", fila_pic, 512, Columna::Nuestro, [&qim](benchmark::State& s) {
    const std::string& ruta = Archivo(qim, 512);
    // Zero bytes except for the "PIC" mark at offset 9, the same place where EscribirPIC puts it.
    Octetos plantilla(512);
    std::memcpy(&plantilla[9], "PIC", 3);
    const std::string destino = ArchivoTemporal("salida.pic", {});
    EntornoSinPantalla entorno;
    Intentar(s, 512, [&] {
      FormatoQIM::CargarQIM(ruta);
      // The template file is written here, before the loop; the iterations only receive its path.
      const FormatoQIM::OpcionesPIC opciones{std::nullopt, ArchivoTemporal("plantilla.era", plantilla)};
      for (auto _ : s) FormatoQIM::QIMaPIC(destino, opciones);
    });
    Comprobar(s, entorno);
    FormatoQIM::Reiniciar();
  });
}

}  // namespace

// Two passes over the table, so that the rows for reading are all added before the first row for
// conversion.
void RegistrarCasos() {
  for (const Variante& v : Variantes()) RegistrarLectura(v);
  for (const Variante& v : Variantes()) {
    if (v.a_qim) RegistrarAQIM(v);
  }
  RegistrarCodificadores();
  for (std::int32_t lado : kLados) {
    // Belongs to no row of the table, hence -1 instead of an index from AnadirFila. It copies one
    // byte per pixel: 262,144 bytes at 512.
    Registrar("memcpy", -1, lado, Columna::Memcpy, [lado](benchmark::State& s) {
      const auto n = static_cast<std::size_t>(lado) * static_cast<std::size_t>(lado);
      // Constructing both vectors writes to all their bytes, so the first touch of the memory
      // falls outside the timed loop.
      std::vector<std::uint8_t> origen(n, 1), destino(n);
      for (auto _ : s) {
        std::memcpy(destino.data(), origen.data(), n);
        benchmark::DoNotOptimize(destino.data());
        benchmark::ClobberMemory();
      }
      Pixeles(s, lado);
    });
  }
}

std::vector<ArchivoGrande> ArchivosGrandes() {
  std::vector<ArchivoGrande> r;
  for (const auto& [nombre, a] : Hechos()) {
    // Selects by file name: "QIM-8192.qim" matches and "BMP8-512.bmp" does not. The list comes in
    // name order and is empty if no benchmark of that size ran.
    if (nombre.find("-8192.") != std::string::npos) r.push_back(a);
  }
  return r;
}

}  // namespace imagiro::bench
