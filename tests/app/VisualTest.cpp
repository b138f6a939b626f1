/*
 * Checks the picture window and the adapter that gives Qt a view of the program's pictures. Most
 * tests go through PrepararVisor and CompletarVisor, which reach the window installed by init, and
 * then read back its image, geometry and painted pixels. The window is one member shared by the
 * whole run, so a test must set whatever state it relies on.
 */
#include <QScrollBar>
#include <QtTest>

#include "pipeline/Estado.hpp"
#include "qt/ImagenQt.hpp"
#include "qt/Visual.hpp"

namespace imagiro {

class VisualTest : public QObject {
  Q_OBJECT

 private slots:
  // Only the first of the four entries is set, so the pipeline has a window to show pictures in
  // and nothing else. cleanup takes it out again after each test.
  void init() { InstalarEntorno({&visor_, nullptr, nullptr, nullptr}); }
  void cleanup() { InstalarEntorno({}); }

  void StartsHiddenWithItsDesign() {
    TFVerimagen v;
    QCOMPARE(v.windowTitle(), QStringLiteral("Visualización"));
    QCOMPARE(v.size(), QSize(435, 300));
    QCOMPARE(v.Imagen->geometry(), QRect(5, 5, 369, 249));
    QVERIFY(v.isHidden());
  }

  void ShowsTheBitmapOverItsOwnBytes() {
    PrepararVisor("/fotos/gato.qim", 100, 50);
    Bitmap b(100, 50);
    b.PaletaAdjunta()[7] = {10, 20, 30};
    b.PonerPixel(99, 49, 7);
    // The address is taken before the move. Finding it again in the QImage shows that the pixels
    // were neither copied on the way to the window nor when it wrapped them.
    const std::uint8_t* bytes = b.Datos();
    CompletarVisor(std::move(b));

    const QImage& imagen = visor_.Imagen->Imagen();
    QCOMPARE(imagen.format(), QImage::Format_Indexed8);
    QCOMPARE(imagen.constBits(), bytes);
    QCOMPARE(imagen.pixel(99, 49), qRgb(10, 20, 30));
    QCOMPARE(imagen.pixel(0, 0), qRgb(0, 0, 0));
    QCOMPARE(visor_.windowTitle(), QStringLiteral("/FOTOS/GATO.QIM"));
    QCOMPARE(visor_.Imagen->geometry(), QRect(5, 5, 100, 50));
    QCOMPARE(visor_.size(), QSize(135, 85));
    QVERIFY(visor_.isVisible());
    // The image starts at (5, 5) in the window, so its last pixel (99, 49) is painted at (104,
    // 54).
    QCOMPARE(visor_.grab().toImage().pixel(5 + 99, 5 + 49), qRgb(10, 20, 30));
    QCOMPARE(visor_.grab().toImage().pixel(2, 2), qRgb(0, 0, 0));  // black around the image
  }

  void ShowsTheTrueColourPictureAsIs() {
    ImagenColor c(3, 2);
    c.PonerPixel(2, 1, ImagenColor::Rgb(1, 2, 3));
    CompletarVisor(std::move(c));
    const QImage& imagen = visor_.Imagen->Imagen();
    QCOMPARE(imagen.format(), QImage::Format_RGB32);
    QCOMPARE(imagen.pixel(2, 1), qRgb(1, 2, 3));
  }

  void TheAdapterReadsThePicturesOwnBytes() {
    Bitmap b(3, 2);  // rows padded to 4 bytes
    b.PaletaAdjunta()[5] = {1, 2, 3};
    b.PaletaAdjunta()[255] = {250, 251, 252};
    b.PonerPixel(2, 0, 5);
    b.PonerPixel(0, 1, 255);
    const QImage q = ImagenQt(b);
    QCOMPARE(q.format(), QImage::Format_Indexed8);
    QCOMPARE(q.size(), QSize(3, 2));
    QCOMPARE(q.constBits(), b.Datos());
    // Three one-byte pixels fill a stride of 4. With a stride of 3, the second row would be read
    // one byte too early.
    QCOMPARE(q.bytesPerLine(), qsizetype{4});
    QCOMPARE(q.colorCount(), 256);
    QCOMPARE(q.pixel(2, 0), qRgb(1, 2, 3));
    QCOMPARE(q.pixel(0, 1), qRgb(250, 251, 252));

    ImagenColor c(2, 1);
    c.PonerPixel(1, 0, ImagenColor::Rgb(9, 8, 7));
    const QImage qc = ImagenQt(c);
    QCOMPARE(qc.format(), QImage::Format_RGB32);
    // The colour picture is shared in the same way: the QImage points at the first row itself.
    QCOMPARE(qc.constBits(), reinterpret_cast<const uchar*>(c.Fila(0)));
    QCOMPARE(qc.pixel(1, 0), qRgb(9, 8, 7));
    // Pictures without pixels.
    QVERIFY(ImagenQt(ImagenColor(4, 0)).isNull());
    QVERIFY(ImagenQt(Bitmap(0, 3)).isNull());
  }

  void ScrollsWhenTheImageIsLargerThanTheWindow() {
    PrepararVisor("grande.qim", 640, 480);
    CompletarVisor(Bitmap(640, 480));
    // The window stays smaller than the 640 × 480 image in both directions, which is what gives
    // both scroll bars a range.
    QCOMPARE(visor_.size(), QSize(615, 390));
    QVERIFY(visor_.horizontalScrollBar()->maximum() > 0);
    QVERIFY(visor_.verticalScrollBar()->maximum() > 0);
  }

  void ClosingHidesAndRunsFormClose() {
    int cerrado = 0;
    visor_.AlCerrar([&] { ++cerrado; });
    visor_.Mostrar();
    visor_.close();
    QCOMPARE(cerrado, 1);
    QVERIFY(visor_.isHidden());
  }

 private:
  TFVerimagen visor_;
};

}  // namespace imagiro

QTEST_MAIN(imagiro::VisualTest)
#include "VisualTest.moc"
