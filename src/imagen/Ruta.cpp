/*
 * Chooses a picture's format from the extension of its path, ignoring the case of ASCII letters,
 * and names a format from the same table. The file itself is not opened, and an extension outside
 * the table gives no format.
 */
#include "imagen/Ruta.hpp"

#include <array>
#include <utility>

namespace imagiro {

std::string MayusculasAscii(std::string_view texto) {
  std::string r(texto);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

std::string ExtensionDeRuta(std::string_view ruta) {
  const auto barra = ruta.rfind('/');
  // Cutting at the last slash first keeps a folder's dot from counting: "a.b/foto" has no
  // extension.
  const std::string_view hoja = barra == std::string_view::npos ? ruta : ruta.substr(barra + 1);
  const auto punto = hoja.rfind('.');
  if (punto == std::string_view::npos) return {};
  return MayusculasAscii(hoja.substr(punto + 1));
}

namespace {
// A format's name is its first extension here.
constexpr std::array<std::pair<std::string_view, Formato>, 9> kFormatos{{
    {"BMP", Formato::BMP},
    {"PIC", Formato::PIC},
    {"TGA", Formato::TGA},
    {"PCX", Formato::PCX},
    {"GIF", Formato::GIF},
    {"QIM", Formato::QIM},
    {"PNG", Formato::PNG},
    {"JPEG", Formato::JPEG},
    {"JPG", Formato::JPEG},
}};
}  // namespace

std::optional<Formato> FormatoDeRuta(std::string_view ruta) {
  const std::string ext = ExtensionDeRuta(ruta);
  for (const auto& [nombre, formato] : kFormatos) {
    if (ext == nombre) return formato;
  }
  return std::nullopt;
}

std::string_view NombreDeFormato(Formato f) {
  // The first match wins: JPEG stands before JPG in the table, so Formato::JPEG is named "JPEG".
  for (const auto& [nombre, formato] : kFormatos) {
    if (formato == f) return nombre;
  }
  return {};
}

}  // namespace imagiro
