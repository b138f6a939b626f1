// The splash window Fportada, shown at start-up until its timer closes it.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QTimer>

namespace imagiro {

class TFportada final : public QDialog {
 public:
  explicit TFportada(QWidget* parent = nullptr) : TFportada(parent, 5000) {}

  void Timer1Timer();

  QLabel* Image1;
  QFrame* Bevel1;
  QLabel* Label1;
  QLabel* Label2;
  QTimer Timer1;

 private:
  // The tests give a shorter interval.
  TFportada(QWidget* parent, int intervalo_ms);
  friend class PruebaPpio;
};

}  // namespace imagiro
