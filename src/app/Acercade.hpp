// The about window Facercade: name, version, a short description, and the
// credit line of the author whose portrait is under the mouse.
#pragma once

#include <functional>

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace imagiro {

// A picture that reports the mouse moving over it.
class TImagenRaton final : public QLabel {
 public:
  TImagenRaton(QWidget* parent, std::function<void()> al_mover);

 protected:
  void mouseMoveEvent(QMouseEvent* evento) override;

 private:
  std::function<void()> al_mover_;
};

class TFacercade final : public QDialog {
 public:
  explicit TFacercade(QWidget* parent);

  void FormMouseMove();
  void Image5MouseMove();
  void Image1MouseMove();
  void Image3MouseMove();
  void Image2MouseMove();
  void Image4MouseMove();
  void BitBtn1Click();

  TImagenRaton* Image5;
  QFrame* Bevel5;
  QLabel* Label2;
  TImagenRaton* Image1;
  TImagenRaton* Image3;
  TImagenRaton* Image2;
  TImagenRaton* Image4;
  QFrame* Panel1;
  QLabel* Label4;
  QLabel* Label5;
  QLabel* Label1;
  QPlainTextEdit* Memo1;
  QPushButton* BitBtn1;

 protected:
  void mouseMoveEvent(QMouseEvent* evento) override;
};

// The four credit lines, in the order of the authors.
extern const char* const kCreditos[4];

}  // namespace imagiro
