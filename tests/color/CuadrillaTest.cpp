#include "color/Cuadrilla.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace imagiro {
namespace {

// Turn after turn, with fewer parts than threads too, every part runs once,
// part 0 on the calling thread and each other on a thread of its own.
TEST(Cuadrilla, EveryPartRunsOnceEachTurnOnThreadsOfItsOwn) {
  Cuadrilla cuadrilla(6);
  ASSERT_EQ(cuadrilla.Hilos(), 6);
  for (int turno = 0; turno < 200; ++turno) {
    const int partes = 1 + turno % 6;
    std::vector<std::atomic<int>> veces(static_cast<std::size_t>(partes));
    std::vector<std::thread::id> hilo(static_cast<std::size_t>(partes));
    cuadrilla.EnParalelo(partes, [&](int i) {
      ++veces[static_cast<std::size_t>(i)];
      hilo[static_cast<std::size_t>(i)] = std::this_thread::get_id();
    });
    for (int i = 0; i < partes; ++i) ASSERT_EQ(veces[static_cast<std::size_t>(i)].load(), 1) << turno;
    EXPECT_EQ(hilo[0], std::this_thread::get_id());
    EXPECT_EQ(std::set<std::thread::id>(hilo.begin(), hilo.end()).size(), static_cast<std::size_t>(partes));
  }
}

TEST(Cuadrilla, ThrowsTheLowestPartsExceptionAfterAllHaveRun) {
  Cuadrilla cuadrilla(4);
  std::atomic<int> corridas{0};
  try {
    cuadrilla.EnParalelo(4, [&](int i) {
      ++corridas;
      if (i >= 2) throw std::runtime_error("parte " + std::to_string(i));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "parte 2");
  }
  EXPECT_EQ(corridas.load(), 4);
  // The threads are still there for the next turn.
  cuadrilla.EnParalelo(4, [&](int) { ++corridas; });
  EXPECT_EQ(corridas.load(), 8);
}

}  // namespace
}  // namespace imagiro
