// Every input the fuzzers found, kept in fuzz/regresiones/<FORMAT>/, run
// through the harness again: each must end without breaking a rule (the
// harness aborts) or a sanitizer's check. Each runs in a child process of its
// own, since the harness sets limits for the whole process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "Arnes.hpp"
#include "comun/Ayuda.hpp"

namespace imagiro {
namespace {

TEST(RegresionesFuzz, EveryFoundInputRunsCleanly) {
  namespace fs = std::filesystem;
  const fs::path carpeta = IMAGIRO_REGRESIONES;
  int vistas = 0;
  for (Formato f : {Formato::QIM, Formato::PIC, Formato::BMP, Formato::TGA, Formato::PCX, Formato::GIF}) {
    const fs::path dir = carpeta / std::string(NombreDeFormato(f));
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::directory_iterator(dir)) {
      const prueba::Bytes datos = prueba::LeerTodo(e.path().string());
      EXPECT_EXIT(
          {
            fuzz::Probar(f, datos.data(), datos.size());
            std::exit(0);
          },
          testing::ExitedWithCode(0), "")
          << e.path();
      ++vistas;
    }
  }
  EXPECT_GT(vistas, 0) << "no inputs in " << carpeta;
}

}  // namespace
}  // namespace imagiro
