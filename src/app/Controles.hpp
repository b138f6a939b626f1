// The linked file-system controls of the open and save dialogs: the drive
// list sets the directory list's directory, the directory list makes it the
// program's current directory and shows it in its label and file list, the
// filter list sets the file list's mask, and choosing a file puts its name,
// upper-cased, into the file-name edit.
#pragma once

#include <functional>
#include <string>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace imagiro {

// What a dialog's name is for. To open: every letter is upper-cased, and a
// name that begins with "/" is a whole path. To write: the letters a to z are
// upper-cased, and the name is always joined to the folder.
enum class Uso { Abrir, Guardar };

// The file-name edit EArchivo: upper-case entry by the rule of its use. It
// selects its whole text when a mask is placed in it and when it gets the
// focus by the keyboard or by a first click, so that typing replaces the
// mask.
class TEditArchivo final : public QLineEdit {
 public:
  TEditArchivo(Uso uso, QWidget* parent);

  Uso Para() const { return uso_; }
  QString EnMayusculas(const QString& texto) const;
  void PonerMascara(const QString& mascara);

 protected:
  void focusInEvent(QFocusEvent* evento) override;
  void mousePressEvent(QMouseEvent* evento) override;

 private:
  Uso uso_;
  bool primer_clic_ = false;
};

class TFileListBox final : public QListWidget {
 public:
  TFileListBox(TEditArchivo* edit, QWidget* parent);

  void PonerMascara(const QString& mascara);
  void PonerDirectorio(const QString& directorio);
  // The name of the file chosen in the list, as it is on disk, while the
  // edit still shows it; otherwise empty.
  QString Elegido() const;
  void AlDobleClic(std::function<void()> accion) { al_doble_clic_ = std::move(accion); }
  void AlIntro(std::function<void()> accion) { al_intro_ = std::move(accion); }

 protected:
  void keyPressEvent(QKeyEvent* evento) override;

 private:
  void Actualizar();

  TEditArchivo* edit_;
  QString mascara_;
  QString directorio_;
  QString elegido_;
  std::function<void()> al_doble_clic_;
  std::function<void()> al_intro_;
};

class TDirectoryListBox final : public QListWidget {
 public:
  TDirectoryListBox(QLabel* etiqueta, TFileListBox* archivos, QWidget* parent);

  const QString& Directorio() const { return directorio_; }
  // Makes `directorio` the program's current directory and shows it.
  void PonerDirectorio(const QString& directorio);

 private:
  QLabel* etiqueta_;
  TFileListBox* archivos_;
  QString directorio_;
};

// The mounted volumes.
class TDriveComboBox final : public QComboBox {
 public:
  TDriveComboBox(TDirectoryListBox* directorios, QWidget* parent);
};

// Entries of description and mask, given as "desc|mask|desc|mask...".
class TFilterComboBox final : public QComboBox {
 public:
  TFilterComboBox(TFileListBox* archivos, QWidget* parent);
  void PonerFiltro(const QString& filtro);
  const QString& Filtro() const { return filtro_; }

 private:
  TFileListBox* archivos_;
  QString filtro_;
};

// The directory, a separator unless the directory ends with one, and the
// name.
std::string ConstruirRuta(const std::string& directorio, const std::string& nombre);

// The group box that both dialogs share, with its controls linked and laid
// out; row 3 of `Rejilla`, column 0, is left for the filter list's label.
struct ControlesArchivo {
  QGroupBox* GroupBox1 = nullptr;
  QGridLayout* Rejilla = nullptr;
  QLabel* Label1 = nullptr;  // "&Nombre de archivo"
  QLabel* Label2 = nullptr;  // "&Carpetas"
  QLabel* Lruta = nullptr;
  QLabel* Label6 = nullptr;  // "Uni&dad Origen"
  TEditArchivo* EArchivo = nullptr;
  TFileListBox* FileListBox1 = nullptr;
  TDirectoryListBox* DirectoryListBox1 = nullptr;
  TDriveComboBox* DriveComboBox1 = nullptr;
  TFilterComboBox* FilterComboBox1 = nullptr;

  void CrearControlesArchivo(QWidget* dialogo, const QString& filtro, Uso uso);
  // The dialog's layout: the group box, then the command button on the left
  // and the exit button on the right. Enter in the edit or in the file list
  // presses the command button.
  void Disponer(QWidget* dialogo, QPushButton* orden, QPushButton* salir) const;
  // The full path the dialog's command works on: the directory and the file
  // chosen in the list, or else the edit's text upper-cased (to open, a text
  // that begins with "/" alone).
  std::string RutaElegida() const;
};

}  // namespace imagiro
