// What the GUI tests share: the main window over headless boxes, and a way
// to act on a modal window while its command waits for it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QString>
#include <QTimer>

#include "app/Menuppal.hpp"
#include "comun/Ayuda.hpp"
#include "pipeline/SinPantalla.hpp"

namespace imagiro::prueba {

// The program as after start-up, with boxes that the tests answer, working
// in a fresh temporary folder that is the current directory.
class Escena {
 public:
  Escena();
  ~Escena();

  // Writes a QIM file of `ancho` × `alto` pixels (index x + y) into the folder.
  std::string QIM(const std::string& nombre, std::int32_t ancho = 4, std::int32_t alto = 3);
  // Loads `nombre` of the folder through the open dialog, as typed.
  void Cargar(const std::string& nombre);

  EntornoSinPantalla entorno;
  CarpetaTemporal carpeta;
  TFMenuPPal menu;

 private:
  QString anterior_;
};

// Types `texto` into `w` key by key, letters of every script included.
void Teclear(QWidget* w, const QString& texto);

// Looks for its window from the event loop until it has found it or is
// destroyed.
class [[nodiscard]] Espera {
 public:
  explicit Espera(std::function<bool()> accion);
  ~Espera() { *activa_ = false; }
  Espera(const Espera&) = delete;
  Espera& operator=(const Espera&) = delete;

 private:
  std::shared_ptr<bool> activa_ = std::make_shared<bool>(true);
};

// Runs `accion` on the first modal window of type T, once it is showing.
template <class T>
Espera CuandoAparezca(std::function<void(T&)> accion) {
  return Espera([accion] {
    auto* w = dynamic_cast<T*>(QApplication::activeModalWidget());
    if (!w || !w->isVisible()) return false;
    accion(*w);
    return true;
  });
}

}  // namespace imagiro::prueba
