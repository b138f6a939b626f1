// QImageReader and QImageWriter with nothing of IMAGIRO but the plugin in
// QT_PLUGIN_PATH.
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

#include "Bytes.hpp"

namespace {
// The QFile closes on return, so the bytes are on disk before a reader opens the returned path.
// The file lasts only as long as dir, and a failed open ends the whole run through qFatal.
QString Escribir(const QTemporaryDir& dir, const QString& nombre, const std::vector<std::uint8_t>& b) {
  const QString ruta = dir.filePath(nombre);
  QFile f(ruta);
  if (!f.open(QIODevice::WriteOnly)) qFatal("no se pudo escribir %s", qPrintable(ruta));
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size()));
  return ruta;
}
}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and the slot of
// the same name runs once per row, taking its values with QFETCH.
class PluginQtTest : public QObject {
  Q_OBJECT

 private slots:
  void TheFormatsAreListed() {
    QVERIFY(QImageReader::supportedImageFormats().contains("qim"));
    QVERIFY(QImageReader::supportedImageFormats().contains("pic"));
    QVERIFY(QImageWriter::supportedImageFormats().contains("qim"));
    QVERIFY(!QImageWriter::supportedImageFormats().contains("pic"));
  }

  void ReadsQimAsIndexed8WithItsPalette_data() {
    QTest::addColumn<QString>("nombre");
    QTest::newRow("by its extension") << "gato.qim";
    QTest::newRow("by its bytes, whatever the name") << "gato.dat";
  }
  void ReadsQimAsIndexed8WithItsPalette() {
    QFETCH(QString, nombre);
    QTemporaryDir dir;
    QImageReader lector(Escribir(dir, nombre, prueba_plugins::QIM(5, 3)));
    // Asked before read(), so for gato.dat the format has to come from the content: its extension
    // names no plugin format.
    QCOMPARE(lector.format(), QByteArray("qim"));
    QImage q = lector.read();
    QVERIFY2(!q.isNull(), qPrintable(lector.errorString()));
    QCOMPARE(q.format(), QImage::Format_Indexed8);
    QCOMPARE(q.size(), QSize(5, 3));
    QCOMPARE(q.pixelIndex(4, 2), 10);
    // Index and colour are checked apart: palette entry 10 holds red 10, green 245 and blue 7.
    QCOMPARE(q.pixel(4, 2), qRgb(10, 245, 7));
    QCOMPARE(q.colorCount(), 256);
  }

  void ReadsPicInGreyWithItsRowsTurnedBack() {
    QTemporaryDir dir;
    QImageReader lector(Escribir(dir, "x.pic", prueba_plugins::PIC()));
    const QImage q = lector.read();
    QVERIFY2(!q.isNull(), qPrintable(lector.errorString()));
    QCOMPARE(q.format(), QImage::Format_Grayscale8);
    QCOMPARE(q.size(), QSize(512, 512));
    // Pixel (511, 511) must be 1022 mod 256 = 254. Were the rows left upside down, (0, 0) would
    // show row 511's value, 255, instead of 0.
    for (const QPoint p : {QPoint(0, 0), QPoint(74, 0), QPoint(75, 1), QPoint(511, 511)}) {
      QCOMPARE(qGray(q.pixel(p)), (p.x() + p.y()) % 256);
    }
  }

  void ReadsFromAnyDevice() {
    const std::vector<std::uint8_t> b = prueba_plugins::QIM(2, 2);
    QByteArray bytes(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // A QBuffer has no file name, so only the bytes can tell the format.
    QImageReader lector(&buffer);
    QCOMPARE(lector.read().pixelIndex(1, 1), 4);
  }

  void RefusesADamagedFile() {
    std::vector<std::uint8_t> b = prueba_plugins::QIM(100, 100);
    // By the size that WritesQimThatReadsBack expects, a whole file takes 1280 + 10000 bytes; 2000
    // leave 720 past the first 1280.
    b.resize(2000);
    QTemporaryDir dir;
    QImageReader lector(Escribir(dir, "corto.qim", b));
    QVERIFY(lector.read().isNull());
    QVERIFY(!QImageReader(Escribir(dir, "nada.qim", {'X', 'Y', 0, 0})).canRead());
  }

  void WritesQimThatReadsBack_data() {
    QTest::addColumn<QImage>("imagen");
    QImage rgb(7, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x) rgb.setPixel(x, y, qRgb(x * 30, y * 60, 9));
    QTest::newRow("true colour, 28 colours") << rgb;
    QImage muchos(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) muchos.setPixel(x, y, qRgb(x * 4, y * 4, (x ^ y) * 4));
    // Each (x, y) gives its own red and green, so 64 × 64 pixels are 4096 colours, more than a
    // palette of 256 can hold.
    QTest::newRow("true colour, 4096 colours") << muchos;
    QImage gris(3, 2, QImage::Format_Grayscale8);
    gris.fill(77);
    QTest::newRow("grey") << gris;
    QTest::newRow("indexed") << rgb.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
  }
  void WritesQimThatReadsBack() {
    QFETCH(QImage, imagen);
    QTemporaryDir dir;
    const QString ruta = dir.filePath("salida.qim");
    QImageWriter escritor(ruta);
    QVERIFY2(escritor.write(imagen), qPrintable(escritor.errorString()));
    QFile f(ruta);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // One byte per pixel and no row padding: 7 × 4 gives 1308 bytes. QImage aligns its rows to 4
    // bytes, so copying whole scan lines would write 8 per row.
    QCOMPARE(b.size(), 1280 + imagen.width() * imagen.height());
    QCOMPARE(b.left(2), QByteArray("QI"));
    const QImage leida = QImage(ruta).convertToFormat(QImage::Format_RGB32);
    const QImage original = imagen.convertToFormat(QImage::Format_RGB32);
    // The number of pixels bounds the number of colours, and an image with a colour table has at
    // most 256.
    const bool pocos = imagen.width() * imagen.height() <= 256 || imagen.colorCount() > 0;
    for (int y = 0; y < imagen.height(); ++y) {
      for (int x = 0; x < imagen.width(); ++x) {
        const QRgb a = leida.pixel(x, y), o = original.pixel(x, y);
        if (pocos) {
          QCOMPARE(a, o);  // at most 256 colours: exact
        } else {
          // The three differences are added: 15 in each channel passes with 45, 16 in each fails
          // with 48.
          QVERIFY(std::abs(qRed(a) - qRed(o)) + std::abs(qGreen(a) - qGreen(o)) + std::abs(qBlue(a) - qBlue(o)) < 48);
        }
      }
    }
  }
};

QTEST_GUILESS_MAIN(PluginQtTest)
#include "PluginQtTest.moc"
