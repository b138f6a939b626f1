// IMAGIRO: the main window, the splash for five seconds, the first hidden
// viewer, then the message loop until the main window is closed. A file named
// on the command line is loaded once the main window is up.
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTimer>
#include <csignal>

#include "app/Cajas.hpp"
#include "app/Menuppal.hpp"
#include "app/Ppio.hpp"

int main(int argc, char* argv[]) {
  // A write past the file-size limit fails as on a full disk instead of
  // killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
  QApplication aplicacion(argc, argv);
  QApplication::setApplicationName(QStringLiteral("IMAGIRO"));
  QApplication::setApplicationVersion(QStringLiteral(IMAGIRO_VERSION));

  imagiro::CajasQt cajas;
  imagiro::Entorno entorno = imagiro::EntornoInstalado();
  entorno.cajas = &cajas;
  imagiro::InstalarEntorno(entorno);

  imagiro::TFMenuPPal FMenuPPal;
  imagiro::TFportada Fportada;
  Fportada.exec();
  FMenuPPal.NuevoVisor();
  // The whole screen also where no window manager maximises windows.
  FMenuPPal.setGeometry(FMenuPPal.screen()->availableGeometry());
  FMenuPPal.showMaximized();
  if (argc > 1) {
    const QString fichero = QFile::decodeName(argv[1]);
    QTimer::singleShot(0, &FMenuPPal, [&FMenuPPal, fichero] { FMenuPPal.AbrirFichero(fichero); });
  }
  return QApplication::exec();
}
