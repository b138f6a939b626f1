/*
 * Shows a list of text lines in a window with fixed positions; the lines are added through the
 * ListaInfo interface, between the making of the window and its exec().
 */
#include "app/Infor.hpp"

#include "app/Recursos.hpp"

namespace imagiro {

TListaInfo::TListaInfo(QWidget* parent) : QListWidget(parent) {
  QPalette p = palette();
  // Gives the list the colour of the button face instead of that of an entry field.
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  setPalette(p);
  // The view measures one row for all, which holds because Agregar gives each the same height.
  setUniformItemSizes(true);
}

void TListaInfo::Limpiar() { clear(); }

void TListaInfo::Agregar(const std::string& linea) {
  // Passing the list as parent appends the item and hands over its ownership.
  auto* item = new QListWidgetItem(QString::fromStdString(linea), this);
  item->setSizeHint(QSize(0, 16));
}

QStringList TListaInfo::Lineas() const {
  QStringList lineas;
  for (int i = 0; i < count(); ++i) lineas << item(i)->text();
  return lineas;
}

Tfinformacion::Tfinformacion(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Información..."));
  setFont(FuenteConRespaldo(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), 12));
  setGeometry(135, 64, 316, 336);
  info = new TListaInfo(this);
  info->setGeometry(16, 8, 273, 249);
  BitBtn1 = new QPushButton(Glifo(QStringLiteral("aceptar")), QStringLiteral("&Aceptar"), this);
  BitBtn1->setGeometry(108, 272, 89, 33);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
}

void Tfinformacion::BitBtn1Click() { close(); }

}  // namespace imagiro
