// The viewer window FVerimagen: the picture of the last load on black, at
// (5, 5), scrolled when it is larger than the window. The only part of the
// pipeline that knows Qt.
#pragma once

#include <functional>
#include <variant>

#include <QImage>
#include <QScrollArea>
#include <QWidget>

#include "pipeline/Pantalla.hpp"

namespace imagiro {

// The image control Imagen: draws its picture at (0, 0), clipped to its own
// size, with no stretching.
class TImage final : public QWidget {
 public:
  explicit TImage(QWidget* parent);
  void PonerImagen(const QImage& imagen);
  const QImage& Imagen() const { return imagen_; }

 protected:
  void paintEvent(QPaintEvent* evento) override;

 private:
  QImage imagen_;
};

class TFVerimagen final : public QScrollArea, public Visor {
 public:
  explicit TFVerimagen(QWidget* parent = nullptr);

  // What closing the window does besides hiding it (FormClose).
  void AlCerrar(std::function<void()> accion) { al_cerrar_ = std::move(accion); }

  void PonerTitulo(const std::string& titulo) override;
  void DimensionarImagen(std::int32_t ancho, std::int32_t alto) override;
  void CopiarImagen(Bitmap bitmap) override;
  void CopiarImagen(ImagenColor imagen) override;
  void FijarTamano(int ancho, int alto) override;
  void Mostrar() override;

  TImage* Imagen;

 protected:
  void closeEvent(QCloseEvent* evento) override;

 private:
  void FormClose();

  QWidget* lienzo_;
  // The picture Imagen shows; its QImage reads these bytes.
  std::variant<std::monostate, Bitmap, ImagenColor> fuente_;
  std::function<void()> al_cerrar_;
};

}  // namespace imagiro
