// 2,000 loads in a row through the open dialog, cycling through small files
// of every format, some of which fail: the resident memory must stop growing.
#include <unistd.h>

#include <QtTest>
#include <fstream>

#include "Prueba.hpp"
#include "formats/GIFPrueba.hpp"
#include "pipeline/Estado.hpp"

// Under AddressSanitizer freed memory is held back for a while, so the
// resident size keeps growing; the sanitizer's count of live heap bytes
// stands in for it there.
#if defined(__SANITIZE_ADDRESS__)
#define IMAGIRO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMAGIRO_ASAN 1
#endif
#endif
#ifdef IMAGIRO_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace imagiro {

using prueba::Bytes;

namespace {

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Resident memory of this process in bytes; under AddressSanitizer, the
// bytes of the heap in use.
long Memoria() {
#ifdef IMAGIRO_ASAN
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  std::ifstream statm("/proc/self/statm");
  long total = 0, residente = 0;
  statm >> total >> residente;
  return residente * ::sysconf(_SC_PAGESIZE);
#endif
}

// 8-bit BMP of 3 × 2 with a 256-entry table; rows bottom first, padded to 4.
Bytes BMP8() {
  Bytes b(54);
  b[0] = 'B';
  b[1] = 'M';
  prueba::PonerLE32(b, 14, 40);
  prueba::PonerLE32(b, 18, 3);
  prueba::PonerLE32(b, 22, 2);
  prueba::PonerLE16(b, 26, 1);
  prueba::PonerLE16(b, 28, 8);
  for (int i = 0; i < 256; ++i) b = b + Bytes{static_cast<std::uint8_t>(i), 0, 0, 0};
  prueba::PonerLE32(b, 10, static_cast<std::uint32_t>(b.size()));
  b = b + Bytes{1, 2, 3, 0, 4, 5, 6, 0};
  prueba::PonerLE32(b, 2, static_cast<std::uint32_t>(b.size()));
  return b;
}

// 24-bit Targa of 4 × 2, first row on top.
Bytes TGA24() {
  Bytes b(18);
  b[2] = 2;
  prueba::PonerLE16(b, 12, 4);
  prueba::PonerLE16(b, 14, 2);
  b[16] = 24;
  b[17] = 0x20;
  for (int i = 0; i < 8; ++i) b = b + Bytes{static_cast<std::uint8_t>(i * 30), 50, 200};
  return b;
}

// 256-colour PCX of 4 × 2: literal bytes (all below 192), then the palette.
Bytes PCX8() {
  Bytes b(128);
  b[0] = 10;
  b[1] = 5;
  b[2] = 1;
  b[3] = 8;
  prueba::PonerLE16(b, 8, 3);   // Xmax
  prueba::PonerLE16(b, 10, 1);  // Ymax
  b[65] = 1;
  prueba::PonerLE16(b, 66, 4);  // bytes per line
  b = b + Bytes{1, 2, 3, 4, 5, 6, 7, 8, 12};
  for (int i = 0; i < 256; ++i) b = b + Bytes{static_cast<std::uint8_t>(i), 9, 9};
  return b;
}

// The course's PIC: a 512-byte header with its letters, 512 × 512 grey levels.
Bytes PIC() {
  Bytes b(512 + 512 * 512, 77);
  b[9] = 'P';
  b[10] = 'I';
  b[11] = 'C';
  return b;
}

struct Caso {
  std::string nombre;
  std::optional<Formato> carga;  // the format loaded; nothing when it fails
};

}  // namespace

class CargasSeguidasTest : public QObject {
  Q_OBJECT

 private slots:
  void MemoryStopsGrowingOver2000Loads() {
    prueba::Escena e;
    e.QIM("A.QIM", 40, 30);
    e.carpeta.Escribir("B.BMP", BMP8());
    e.carpeta.Escribir("C.TGA", TGA24());
    e.carpeta.Escribir("D.PCX", PCX8());
    e.carpeta.Escribir("E.GIF", prueba::gif::ArchivoGIF(6, 5, Bytes(30, 3), 2));
    e.carpeta.Escribir("F.PIC", PIC());
    const Bytes qim = prueba::LeerTodo(e.QIM("G.QIM", 20, 20));
    e.carpeta.Escribir("CORTO.QIM", Bytes(qim.begin(), qim.end() - 100));
    e.carpeta.Escribir("NOQIM.QIM", Bytes(2000, 'X'));
    e.carpeta.Escribir("MALO.PCX", Bytes(200, 10));
    const Bytes gif = prueba::gif::ArchivoGIF(6, 5, Bytes(30, 1), 2);
    e.carpeta.Escribir("CORTO.GIF", Bytes(gif.begin(), gif.begin() + 30));
    e.carpeta.Escribir("MALO.BMP", Bytes{'B', 'M', 0, 0});
    const Caso casos[] = {
        {"A.QIM", Formato::QIM}, {"B.BMP", Formato::BMP}, {"C.TGA", Formato::TGA},
        {"D.PCX", Formato::PCX}, {"E.GIF", Formato::GIF}, {"F.PIC", Formato::PIC},
        {"CORTO.QIM", {}},       {"NOQIM.QIM", {}},       {"MALO.PCX", {}},
        {"CORTO.GIF", {}},       {"MALO.BMP", {}},        {"NOESTA.TGA", {}},
    };

    constexpr int kCargas = 2000;
    constexpr int kCalentamiento = 200;
    long mitad = 0;
    std::vector<long> muestras;
    for (int i = 0; i < kCargas; ++i) {
      const Caso& c = casos[static_cast<std::size_t>(i) % std::size(casos)];
      e.entorno.cajas.Olvidar();
      e.Cargar(c.nombre);
      // What the event loop does between two commands: the old viewers go.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();

      if (c.carga) {
        QVERIFY2(FormatoCargado[*c.carga], c.nombre.c_str());
        QVERIFY2(e.entorno.cajas.Mostradas().empty(), c.nombre.c_str());
        QVERIFY(e.menu.FVerimagen->isVisible());
      } else {
        QVERIFY2(!e.entorno.cajas.Mostradas().empty(), c.nombre.c_str());
      }
      if (i + 1 >= kCalentamiento && (i + 1) % 100 == 0) muestras.push_back(Memoria());
      if (i + 1 == kCargas / 2) mitad = Memoria();
    }

    const long crecimiento = Memoria() - mitad;
    QString texto = QStringLiteral("memory every 100 loads after warm-up (KiB):");
    for (long m : muestras) texto += QStringLiteral(" %1").arg(m / 1024);
    qInfo().noquote() << texto;
    // A leak of even 1 KiB per load would add about 1 MiB over the last half.
    QVERIFY2(crecimiento < 512 * 1024, qPrintable(texto));
  }
};

}  // namespace imagiro

QTEST_MAIN(imagiro::CargasSeguidasTest)
#include "CargasSeguidasTest.moc"
