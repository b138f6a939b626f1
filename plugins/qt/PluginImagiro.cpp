// The plugin Qt finds in its imageformats folder.
#include <QImageIOPlugin>

#include "ManejadorImagiro.hpp"

// The format answers come from a name when Qt gives one and from the device's bytes when it
// doesn't.
class PluginImagiro : public QImageIOPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "imagiro.json")

 public:
  Capabilities capabilities(QIODevice* dispositivo, const QByteArray& formato) const override {
    if (formato == "qim") return CanRead | CanWrite;
    if (formato == "pic") return CanRead;
    // An unknown name stops here without touching the device. The checks before isReadable() also
    // keep a null or closed device from being used below.
    if (!formato.isEmpty() || dispositivo == nullptr || !dispositivo->isOpen()) return {};
    Capabilities c;
    // Bytes found on a device can only promise reading. Writing has to be asked for by name.
    if (dispositivo->isReadable() && !ManejadorImagiro::FormatoDe(dispositivo).isEmpty()) c |= CanRead;
    return c;
  }

  QImageIOHandler* create(QIODevice* dispositivo, const QByteArray& formato) const override {
    auto* manejador = new ManejadorImagiro;
    manejador->setDevice(dispositivo);
    manejador->setFormat(formato);
    return manejador;
  }
};

#include "PluginImagiro.moc"
