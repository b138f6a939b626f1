// The main window FMenuPPal: the menu, the toolbar with its buttons, the
// gauge porciento and the clock. It owns the commands and the newest viewer.
#pragma once

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "app/Gauge.hpp"
#include "qt/Visual.hpp"

namespace imagiro {

// The long time format without the time zone, which the clock has no room
// for.
QString FormatoHora(const QLocale& local);

class TFMenuPPal final : public QMainWindow {
 public:
  TFMenuPPal();
  ~TFMenuPPal() override;

  // Replaces the viewer by a new, hidden one that FVerimagen designates.
  void NuevoVisor();
  // Loads a file as if it had been chosen in the open dialog: its folder
  // becomes the current directory, and the load dispatch runs on its path.
  void AbrirFichero(const QString& fichero);
  // Makes the menu's shortcuts and access keys work while `ventana`, a
  // window of the program that is not modal, has the focus.
  void AtenderAtajos(QWidget* ventana);

  // Commands.
  void Abrir1Click();
  void SpeedButton3Click();
  void SpeedButton4Click();
  void SpeedButton5Click();
  void SpeedButton6Click();
  void SpeedButton2Click();
  void verpic1Click();
  void Cerrar1Click();
  void Guardarcomo1Click();
  void Guardar1Click();
  void salvarapic1Click();
  void InformacindelaImagen1Click();
  void Acercade1Click();
  void Salir1Click();
  void Timer1Timer();

  QAction* Abrir1;
  QAction* Cerrar1;
  QAction* Guardar1;
  QAction* Guardarcomo1;
  QAction* Salir1;
  QAction* InformacindelaImagen1;
  QAction* Acercade1;

  QWidget* Panel1;
  QToolButton* SpeedButton1;
  QToolButton* btnsaveqim;
  QToolButton* btnsavepcx;
  QToolButton* btnsavepic;
  QToolButton* SpeedButton3;
  QToolButton* SpeedButton4;
  QToolButton* SpeedButton5;
  QToolButton* SpeedButton6;
  QToolButton* SpeedButton2;
  QToolButton* SpeedButton9;
  QToolButton* bhelp;
  QToolButton* SpeedButton7;
  TGauge* porciento;
  QFrame* Bevel1;
  QLabel* Label1;
  QLabel* Label2;
  QTimer Timer1;

  QPointer<TFVerimagen> FVerimagen;
  QMenu* MenuArchivo;
  QMenu* MenuAyuda;

 protected:
  // A file dropped on the window is loaded as AbrirFichero does.
  void dragEnterEvent(QDragEnterEvent* evento) override;
  void dropEvent(QDropEvent* evento) override;

 private:
  void AbrirArchivos(const QString& filtro);
  void AbrirGuardar(const QString& filtro, const QString& titulo);
  // The viewer's FormClose: the six commands are disabled.
  void VisorCerrado();
};

}  // namespace imagiro
