// The helper of scripts/capturas: starts IMAGIRO's windows as the program
// does, loads a sample picture through the open dialog's load dispatch and
// opens the information window. Twice it stops so that the caller can grab
// the screen: it writes "principal" or "informacion" on a line and goes on
// when it reads a line.
#include <functional>
#include <iostream>
#include <string>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "Paisaje.hpp"
#include "app/Archivos.hpp"
#include "app/Cajas.hpp"
#include "app/Infor.hpp"
#include "app/Menuppal.hpp"

namespace {

constexpr int kPlazo = 15000;   // ms to wait for a window before giving up
constexpr int kAsiento = 800;   // ms for the window manager and the painting

bool Expuesta(const QWidget* w) {
  return w != nullptr && w->windowHandle() != nullptr && w->windowHandle()->isExposed();
}

// Runs the event loop until `listo` holds, then a little longer; false when
// it did not hold in time.
bool Esperar(const std::function<bool()>& listo) {
  QEventLoop bucle;
  QTimer sondeo;
  QObject::connect(&sondeo, &QTimer::timeout, &bucle, [&] {
    if (listo()) bucle.quit();
  });
  sondeo.start(50);
  QTimer::singleShot(kPlazo, &bucle, [&] { bucle.exit(1); });
  if (bucle.exec() != 0) return false;
  QTimer::singleShot(kAsiento, &bucle, &QEventLoop::quit);
  bucle.exec();
  return true;
}

// Tells the caller that the screen is ready and waits for its answer.
bool Pausa(const char* nombre) {
  std::cout << nombre << std::endl;
  std::string respuesta;
  return static_cast<bool>(std::getline(std::cin, respuesta));
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication aplicacion(argc, argv);
  if (argc != 2) {
    std::cerr << "Uso: imagiro-capturas CARPETA\n";
    return 2;
  }
  const QString carpeta = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const QString nombre = QStringLiteral("PAISAJE.BMP");
  if (!imagiro::capturas::Paisaje(480, 320).save(carpeta + u'/' + nombre, "BMP")) {
    std::cerr << "imagiro-capturas: no se pudo escribir " << nombre.toStdString() << '\n';
    return 1;
  }

  imagiro::CajasQt cajas;
  imagiro::Entorno entorno = imagiro::EntornoInstalado();
  entorno.cajas = &cajas;
  imagiro::InstalarEntorno(entorno);

  imagiro::TFMenuPPal FMenuPPal;
  FMenuPPal.Timer1Timer();  // the clock as it is once the splash has gone
  FMenuPPal.NuevoVisor();
  FMenuPPal.setGeometry(FMenuPPal.screen()->availableGeometry());
  FMenuPPal.showMaximized();
  if (!Esperar([&] { return Expuesta(&FMenuPPal); })) return 1;

  {
    imagiro::TFArchivos FArchivos(FMenuPPal);
    FArchivos.DirectoryListBox1->PonerDirectorio(carpeta);
    FArchivos.EArchivo->setText(nombre);
    FArchivos.SpeedButton1Click();
  }
  if (!Esperar([&] { return Expuesta(FMenuPPal.FVerimagen); }) || !Pausa("principal")) return 1;

  bool bien = false;
  QTimer::singleShot(0, [&] {
    imagiro::Tfinformacion* f = nullptr;
    bien = Esperar([&] {
      f = dynamic_cast<imagiro::Tfinformacion*>(QApplication::activeModalWidget());
      return Expuesta(f);
    }) && Pausa("informacion");
    if (f != nullptr) f->BitBtn1->click();
  });
  FMenuPPal.InformacindelaImagen1Click();
  return bien ? 0 : 1;
}
