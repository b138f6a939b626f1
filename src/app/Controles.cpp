/*
 * Links the controls with which a dialog picks a folder and a file name. A change of drive or
 * folder runs down through TDirectoryListBox to TFileListBox, and a change of filter goes straight
 * to TFileListBox, which lists again and puts the mask back into the edit. The edit shows names
 * upper-cased while the list remembers the name as it is on disk, and RutaElegida decides between
 * the two. The chosen folder is also the current directory of the whole process.
 */
#include "app/Controles.hpp"

#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QValidator>
#include <QVBoxLayout>

namespace imagiro {

namespace {

// "*.*" means every file, with or without a dot.
QString PatronDeMascara(const QString& mascara) {
  return mascara == QStringLiteral("*.*") ? QStringLiteral("*") : mascara;
}

// The path travels beside the item's text, which is indented and holds only the last part of it.
enum { kRolRuta = Qt::UserRole };

// Gives the bytes the file system uses for the name, which is what the std::string paths carry.
std::string ALocal(const QString& texto) { return QFile::encodeName(texto).toStdString(); }

// Every letter upper-cased, one by one (a letter whose capital is two
// letters stays as it is).
QString MayusculasTodas(const QString& texto) {
  QString mayusculas;
  mayusculas.reserve(texto.size());
  // Going by code points keeps surrogate pairs whole. "ñ" gives "Ñ", while "ß" stays, where
  // QString::toUpper would write "SS".
  for (const uint c : texto.toUcs4()) mayusculas.append(QChar::fromUcs4(QChar::toUpper(c)));
  return mayusculas;
}

// Letters a to z become A to Z; every other character is kept.
QString MayusculasAZ(QString texto) {
  for (QChar& c : texto) {
    // "año.qim" becomes "AñO.QIM".
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  }
  return texto;
}

// Upper-case entry: the edit's text by the rule of its use.
class ValidadorMayusculas final : public QValidator {
 public:
  explicit ValidadorMayusculas(TEditArchivo* edit) : QValidator(edit), edit_(edit) {}
  // Rewrites the text in place and accepts it, so no entry is refused. The cursor position needs
  // no change because a letter is replaced by a single letter.
  State validate(QString& texto, int&) const override {
    texto = edit_->EnMayusculas(texto);
    return Acceptable;
  }

 private:
  TEditArchivo* edit_;
};

}  // namespace

TEditArchivo::TEditArchivo(Uso uso, QWidget* parent) : QLineEdit(parent), uso_(uso) {
  // setValidator takes no ownership; the validator is freed as a child of the edit.
  setValidator(new ValidadorMayusculas(this));
}

// Validation, Elegido and RutaElegida share this rule, so that their texts can be compared.
QString TEditArchivo::EnMayusculas(const QString& texto) const {
  return uso_ == Uso::Abrir ? MayusculasTodas(texto) : MayusculasAZ(texto);
}

void TEditArchivo::PonerMascara(const QString& mascara) {
  setText(mascara);
  selectAll();
}

// By the keyboard, QLineEdit selects its whole text itself.
void TEditArchivo::focusInEvent(QFocusEvent* evento) {
  QLineEdit::focusInEvent(evento);
  // The focus arrives before the press that caused it, so the flag is ready for mousePressEvent.
  primer_clic_ = evento->reason() == Qt::MouseFocusReason;
}

void TEditArchivo::mousePressEvent(QMouseEvent* evento) {
  QLineEdit::mousePressEvent(evento);
  // The base handler has just placed the cursor and dropped any selection, so selecting must come
  // after it. A second click finds the flag cleared and only moves the cursor.
  if (primer_clic_) selectAll();
  primer_clic_ = false;
}

TFileListBox::TFileListBox(TEditArchivo* edit, QWidget* parent) : QListWidget(parent), edit_(edit) {
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> elegidos = selectedItems();
    // Losing the selection leaves the edit and the remembered name alone.
    if (elegidos.isEmpty()) return;
    elegido_ = elegidos.front()->text();
    edit_->setText(edit_->EnMayusculas(elegido_));
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
    if (al_doble_clic_) al_doble_clic_();
  });
}

void TFileListBox::PonerMascara(const QString& mascara) {
  mascara_ = mascara;
  Actualizar();
}

void TFileListBox::PonerDirectorio(const QString& directorio) {
  directorio_ = directorio;
  Actualizar();
}

// With "foto.jpg" picked, the edit shows "FOTO.JPG" and the disk name is returned. Once the user
// types "FOTO2.JPG" the texts differ and the result is empty, so the typed name counts.
QString TFileListBox::Elegido() const {
  return !elegido_.isEmpty() && edit_->text() == edit_->EnMayusculas(elegido_) ? elegido_ : QString();
}

void TFileListBox::keyPressEvent(QKeyEvent* evento) {
  // Returning here keeps the key from the base class and the dialog, so the command runs once.
  if ((evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter) && al_intro_) {
    al_intro_();
    return;
  }
  QListWidget::keyPressEvent(evento);
}

// Also runs on a change of folder, so a name typed or picked before is replaced by the mask.
void TFileListBox::Actualizar() {
  clear();
  elegido_.clear();
  edit_->PonerMascara(mascara_);
  // While the controls are being built the folder is set before there is a mask. Going on without
  // a mask would list every file, because QDir takes an empty pattern list as no filter.
  if (directorio_.isEmpty() || mascara_.isEmpty()) return;
  const QDir dir(directorio_);
  // A mask may list several patterns, as "*.JPG;*.JPEG".
  QStringList patrones;
  for (const QString& m : mascara_.split(u';', Qt::SkipEmptyParts)) patrones << PatronDeMascara(m);
  // QDir matches the patterns without regard to case, so *.JPG also finds "foto.jpg".
  addItems(dir.entryList(patrones, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase));
}

TDirectoryListBox::TDirectoryListBox(QLabel* etiqueta, TFileListBox* archivos, QWidget* parent)
    : QListWidget(parent), etiqueta_(etiqueta), archivos_(archivos) {
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    PonerDirectorio(item->data(kRolRuta).toString());
  });
  // Fills the label and the file list at once, so both must exist before this constructor runs.
  PonerDirectorio(QDir::currentPath());
}

void TDirectoryListBox::PonerDirectorio(const QString& directorio) {
  const QString ruta = QDir(directorio).absolutePath();
  // A folder that cannot be entered leaves the lists, the label and directorio_ as they were.
  if (!QDir::setCurrent(ruta)) return;
  // Read back from the system, so that the list shows the directory really in force.
  directorio_ = QDir::currentPath();

  clear();
  // The directory's ancestors from the root, then its subdirectories.
  QStringList partes = directorio_.split(u'/', Qt::SkipEmptyParts);
  QString camino = QStringLiteral("/");
  auto agregar = [this](const QString& texto, const QString& destino, int nivel) {
    auto* item = new QListWidgetItem(QString(nivel * 2, u' ') + texto, this);
    item->setData(kRolRuta, destino);
    return item;
  };
  // For "/home/fotos" the rows are "/" at level 0, "home" at 1 and "fotos" at 2, and the
  // subdirectories follow at 3, two spaces per level. At the root itself the loop adds nothing and
  // `actual` stays on "/".
  QListWidgetItem* actual = agregar(QStringLiteral("/"), camino, 0);
  int nivel = 0;
  for (const QString& parte : partes) {
    camino = QDir(camino).filePath(parte);
    actual = agregar(parte, camino, ++nivel);
  }
  const QDir dir(directorio_);
  for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                          QDir::Name | QDir::IgnoreCase)) {
    agregar(sub, dir.filePath(sub), nivel + 1);
  }
  // Marks the open folder. This does not activate the item, so PonerDirectorio is not entered
  // again.
  setCurrentItem(actual);

  etiqueta_->setText(directorio_);
  archivos_->PonerDirectorio(directorio_);
}

TDriveComboBox::TDriveComboBox(TDirectoryListBox* directorios, QWidget* parent)
    : QComboBox(parent) {
  QStringList raices;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (v.isValid() && v.isReady() && QFileInfo(v.rootPath()).isDir()) raices << v.rootPath();
  }
  raices.sort();
  // Several volumes can be mounted on one point; sorting has put equal paths side by side.
  raices.removeDuplicates();
  addItems(raices);
  setCurrentText(QStorageInfo(directorios->Directorio()).rootPath());
  connect(this, &QComboBox::activated, this,
          [this, directorios](int i) { directorios->PonerDirectorio(itemText(i)); });
}

TFilterComboBox::TFilterComboBox(TFileListBox* archivos, QWidget* parent)
    : QComboBox(parent), archivos_(archivos) {
  connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
    // clear() reports index -1, which carries no mask.
    if (i >= 0) archivos_->PonerMascara(itemData(i).toString());
  });
}

// The first entry added to the emptied box becomes current, and that signal gives its mask to the
// file list. The whole filter is kept because the save dialog chooses its conversion by it.
void TFilterComboBox::PonerFiltro(const QString& filtro) {
  filtro_ = filtro;
  clear();
  const QStringList partes = filtro.split(u'|');
  // Five parts give two entries; a last part without a partner is dropped.
  for (qsizetype i = 0; i + 1 < partes.size(); i += 2) addItem(partes[i], partes[i + 1]);
}

// "/" and "A.PCX" give "/A.PCX", "/home" and "A.PCX" give "/home/A.PCX". An empty directory also
// gives "/A.PCX".
std::string ConstruirRuta(const std::string& directorio, const std::string& nombre) {
  if (!directorio.empty() && directorio.back() == '/') return directorio + nombre;
  return directorio + '/' + nombre;
}

// The order of creation matters: each list needs the controls it drives, and the filter comes last
// because it fills the file list.
void ControlesArchivo::CrearControlesArchivo(QWidget* dialogo, const QString& filtro, Uso uso) {
  GroupBox1 = new QGroupBox(dialogo);
  EArchivo = new TEditArchivo(uso, GroupBox1);
  FileListBox1 = new TFileListBox(EArchivo, GroupBox1);
  Lruta = new QLabel(GroupBox1);
  // Lets a long path be cut off instead of widening the dialog.
  Lruta->setMinimumWidth(1);
  DirectoryListBox1 = new TDirectoryListBox(Lruta, FileListBox1, GroupBox1);
  DriveComboBox1 = new TDriveComboBox(DirectoryListBox1, GroupBox1);
  FilterComboBox1 = new TFilterComboBox(FileListBox1, GroupBox1);
  FilterComboBox1->PonerFiltro(filtro);

  Label1 = new QLabel(QStringLiteral("&Nombre de archivo"), GroupBox1);
  Label1->setBuddy(FileListBox1);
  Label2 = new QLabel(QStringLiteral("&Carpetas"), GroupBox1);
  Label2->setBuddy(DirectoryListBox1);
  Label6 = new QLabel(QStringLiteral("Uni&dad Origen"), GroupBox1);
  Label6->setBuddy(DriveComboBox1);

  Rejilla = new QGridLayout(GroupBox1);
  Rejilla->addWidget(Label1, 0, 0);
  Rejilla->addWidget(EArchivo, 1, 0);
  Rejilla->addWidget(FileListBox1, 2, 0);
  Rejilla->addWidget(FilterComboBox1, 4, 0);
  Rejilla->addWidget(Label2, 0, 1);
  Rejilla->addWidget(Lruta, 1, 1);
  Rejilla->addWidget(DirectoryListBox1, 2, 1);
  Rejilla->addWidget(Label6, 3, 1);
  Rejilla->addWidget(DriveComboBox1, 4, 1);
  Rejilla->setColumnStretch(0, 1);
  Rejilla->setColumnStretch(1, 1);
}

std::string ControlesArchivo::RutaElegida() const {
  const QString elegido = FileListBox1->Elegido();
  // The name from the list goes first, since its letters may be lower-case on disk and the edit no
  // longer shows that.
  if (!elegido.isEmpty()) return ConstruirRuta(ALocal(DirectoryListBox1->Directorio()), ALocal(elegido));
  const QString nombre = EArchivo->EnMayusculas(EArchivo->text());
  if (EArchivo->Para() == Uso::Abrir && nombre.startsWith(u'/')) return ALocal(nombre);
  return ConstruirRuta(ALocal(DirectoryListBox1->Directorio()), ALocal(nombre));
}

// Needs CrearControlesArchivo to have run, because the pointers used here are null until then.
void ControlesArchivo::Disponer(QWidget* dialogo, QPushButton* orden, QPushButton* salir) const {
  QObject::connect(EArchivo, &QLineEdit::returnPressed, orden, &QPushButton::click);
  FileListBox1->AlIntro([orden] { orden->click(); });
  auto* botones = new QHBoxLayout;
  botones->addWidget(orden);
  botones->addStretch();
  botones->addWidget(salir);
  auto* capa = new QVBoxLayout(dialogo);
  capa->addWidget(GroupBox1);
  capa->addLayout(botones);
}

}  // namespace imagiro
