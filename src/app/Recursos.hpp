// Pictures from the program's resources and fonts asked for by name.
#pragma once

#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace imagiro {

// The picture :/imagenes/<nombre>.svg drawn at its own size, or at `tamano`.
QPixmap Dibujo(const QString& nombre, QSize tamano = {});

// A toolbar glyph with its normal and disabled pictures.
QIcon Glifo(const QString& nombre);

// The font `familia`, or `respaldo` where the system lacks it.
QFont FuenteConRespaldo(const QString& familia, const QString& respaldo, int pixeles,
                        bool negrita = false);

}  // namespace imagiro
