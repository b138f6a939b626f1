#include "runtime/Cuadrilla.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace imagiro {
namespace {

// Turn after turn, with fewer trozos than threads too, every trozo runs
// once; the calling thread is hilo 0, and no hilo is at two trozos at once.
TEST(Cuadrilla, EveryTrozoRunsOnceEachTurnAndNoHiloTwiceAtOnce) {
  Cuadrilla cuadrilla(6);
  ASSERT_EQ(cuadrilla.Hilos(), 6);
  const auto yo = std::this_thread::get_id();
  for (int turno = 0; turno < 300; ++turno) {
    const std::size_t trozos = static_cast<std::size_t>(turno % 40);
    std::vector<std::atomic<int>> veces(trozos);
    std::vector<std::atomic<int>> dentro(6);
    std::atomic<bool> encima{false}, fuera{false}, ajeno{false};
    cuadrilla.PorTrozos(trozos, [&](std::size_t t, int hilo) {
      if (hilo < 0 || hilo >= 6) {
        fuera = true;
        return;
      }
      if (dentro[static_cast<std::size_t>(hilo)]++ != 0) encima = true;
      if ((hilo == 0) != (std::this_thread::get_id() == yo)) ajeno = true;
      ++veces[t];
      if (t % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
      --dentro[static_cast<std::size_t>(hilo)];
    });
    for (std::size_t t = 0; t < trozos; ++t) ASSERT_EQ(veces[t].load(), 1) << "turn " << turno << ", trozo " << t;
    ASSERT_FALSE(fuera.load());
    ASSERT_FALSE(encima.load());
    ASSERT_FALSE(ajeno.load());
  }
}

// The turn ends once its last trozo is done, even one that another thread
// took and is slow to finish.
TEST(Cuadrilla, ATurnEndsWhenItsLastTrozoIsDone) {
  Cuadrilla cuadrilla(4);
  std::vector<std::atomic<bool>> hecho(12);
  cuadrilla.PorTrozos(12, [&](std::size_t t, int hilo) {
    if (hilo != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    hecho[t] = true;
  });
  for (std::size_t t = 0; t < 12; ++t) EXPECT_TRUE(hecho[t].load()) << t;
}

// Pieces given between turns are done once, by the next turn, before it
// ends; Cumplir does those still waiting.
TEST(Cuadrilla, PiecesGoWithTheNextTurn) {
  Cuadrilla cuadrilla(4);
  std::atomic<int> piezas{0}, trozos{0};
  for (int i = 0; i < 3; ++i) cuadrilla.Encargar([&] { ++piezas; });
  cuadrilla.PorTrozos(5, [&](std::size_t, int) { ++trozos; });
  EXPECT_EQ(piezas.load(), 3);
  EXPECT_EQ(trozos.load(), 5);
  cuadrilla.PorTrozos(5, [&](std::size_t, int) { ++trozos; });
  EXPECT_EQ(piezas.load(), 3);
  cuadrilla.Encargar([&] { ++piezas; });
  cuadrilla.Cumplir();
  EXPECT_EQ(piezas.load(), 4);
  cuadrilla.Cumplir();
  EXPECT_EQ(piezas.load(), 4);
  EXPECT_EQ(trozos.load(), 10);
}

TEST(Cuadrilla, ThrowsTheLowestTrozosExceptionAfterAllHaveRun) {
  Cuadrilla cuadrilla(4);
  std::atomic<int> corridas{0};
  try {
    cuadrilla.PorTrozos(9, [&](std::size_t t, int) {
      ++corridas;
      if (t >= 5) throw std::runtime_error("trozo " + std::to_string(t));
    });
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "trozo 5");
  }
  EXPECT_EQ(corridas.load(), 9);
  // The threads are still there for the next turn.
  cuadrilla.PorTrozos(4, [&](std::size_t, int) { ++corridas; });
  EXPECT_EQ(corridas.load(), 13);
}

}  // namespace
}  // namespace imagiro
