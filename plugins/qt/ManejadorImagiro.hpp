// Reads QIM and PIC pictures and writes QIM ones for QImageReader and
// QImageWriter.
#pragma once

#include <QImageIOHandler>

class ManejadorImagiro : public QImageIOHandler {
 public:
  bool canRead() const override;
  bool read(QImage* imagen) override;
  bool write(const QImage& imagen) override;

  // Which of the two the bytes at the device's position are: "qim", "pic",
  // or empty for neither. The device is left where it was.
  static QByteArray FormatoDe(QIODevice* dispositivo);
};
