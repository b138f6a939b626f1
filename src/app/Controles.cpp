#include "app/Controles.hpp"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QStorageInfo>
#include <QVBoxLayout>

#include "imagen/Ruta.hpp"

namespace imagiro {

namespace {

QString MayusculasAsciiQ(QString texto) {
  for (QChar& c : texto) {
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - u'a' + u'A');
  }
  return texto;
}

// "*.*" means every file, with or without a dot.
QString PatronDeMascara(const QString& mascara) {
  return mascara == QStringLiteral("*.*") ? QStringLiteral("*") : mascara;
}

enum { kRolRuta = Qt::UserRole };

std::string ALocal(const QString& texto) { return QFile::encodeName(texto).toStdString(); }

std::string NombreDelEdit(const QLineEdit& edit, const TFileListBox& archivos) {
  const QString elegido = archivos.Elegido();
  return elegido.isEmpty() ? MayusculasAscii(ALocal(edit.text())) : ALocal(elegido);
}

}  // namespace

QValidator::State ValidadorMayusculas::validate(QString& texto, int&) const {
  texto = MayusculasAsciiQ(texto);
  return Acceptable;
}

TFileListBox::TFileListBox(QLineEdit* edit, QWidget* parent) : QListWidget(parent), edit_(edit) {
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> elegidos = selectedItems();
    if (elegidos.isEmpty()) return;
    elegido_ = elegidos.front()->text();
    edit_->setText(MayusculasAsciiQ(elegido_));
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

QString TFileListBox::Elegido() const {
  return !elegido_.isEmpty() && edit_->text() == MayusculasAsciiQ(elegido_) ? elegido_ : QString();
}

void TFileListBox::Actualizar() {
  clear();
  elegido_.clear();
  edit_->setText(mascara_);
  if (directorio_.isEmpty() || mascara_.isEmpty()) return;
  const QDir dir(directorio_);
  // A mask may list several patterns, as "*.JPG;*.JPEG".
  QStringList patrones;
  for (const QString& m : mascara_.split(u';', Qt::SkipEmptyParts)) patrones << PatronDeMascara(m);
  addItems(dir.entryList(patrones, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase));
}

TDirectoryListBox::TDirectoryListBox(QLabel* etiqueta, TFileListBox* archivos, QWidget* parent)
    : QListWidget(parent), etiqueta_(etiqueta), archivos_(archivos) {
  connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    PonerDirectorio(item->data(kRolRuta).toString());
  });
  PonerDirectorio(QDir::currentPath());
}

void TDirectoryListBox::PonerDirectorio(const QString& directorio) {
  const QString ruta = QDir(directorio).absolutePath();
  if (!QDir::setCurrent(ruta)) return;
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
  raices.removeDuplicates();
  addItems(raices);
  setCurrentText(QStorageInfo(directorios->Directorio()).rootPath());
  connect(this, &QComboBox::activated, this,
          [this, directorios](int i) { directorios->PonerDirectorio(itemText(i)); });
}

TFilterComboBox::TFilterComboBox(TFileListBox* archivos, QWidget* parent)
    : QComboBox(parent), archivos_(archivos) {
  connect(this, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i >= 0) archivos_->PonerMascara(itemData(i).toString());
  });
}

void TFilterComboBox::PonerFiltro(const QString& filtro) {
  filtro_ = filtro;
  clear();
  const QStringList partes = filtro.split(u'|');
  for (qsizetype i = 0; i + 1 < partes.size(); i += 2) addItem(partes[i], partes[i + 1]);
}

std::string ConstruirRuta(const std::string& directorio, const std::string& nombre) {
  if (!directorio.empty() && directorio.back() == '/') return directorio + nombre;
  return directorio + '/' + nombre;
}


void ControlesArchivo::CrearControlesArchivo(QWidget* dialogo, const QString& filtro) {
  GroupBox1 = new QGroupBox(dialogo);
  EArchivo = new QLineEdit(GroupBox1);
  EArchivo->setValidator(new ValidadorMayusculas(EArchivo));
  FileListBox1 = new TFileListBox(EArchivo, GroupBox1);
  Lruta = new QLabel(GroupBox1);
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
  return ConstruirRuta(ALocal(DirectoryListBox1->Directorio()),
                       NombreDelEdit(*EArchivo, *FileListBox1));
}

void ControlesArchivo::Disponer(QWidget* dialogo, QPushButton* orden, QPushButton* salir) const {
  auto* botones = new QHBoxLayout;
  botones->addWidget(orden);
  botones->addStretch();
  botones->addWidget(salir);
  auto* capa = new QVBoxLayout(dialogo);
  capa->addWidget(GroupBox1);
  capa->addLayout(botones);
}

}  // namespace imagiro
