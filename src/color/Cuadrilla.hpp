// Threads kept for the parts of one job: made once, given work in turns,
// joined when the job ends.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace imagiro {

class Cuadrilla {
 public:
  // This thread and up to hilos - 1 others: fewer when no more can be made.
  explicit Cuadrilla(int hilos);
  ~Cuadrilla();
  Cuadrilla(const Cuadrilla&) = delete;
  Cuadrilla& operator=(const Cuadrilla&) = delete;

  int Hilos() const { return static_cast<int>(otros_.size()) + 1; }

  // Runs trabajo(i) for i in [0, n), n at most Hilos(): i = 0 on this
  // thread, each other on a thread of its own, and waits for them. The
  // exception of the lowest i that threw one is thrown again here.
  template <typename Trabajo>
  void EnParalelo(int n, const Trabajo& trabajo) {
    Repartir(n, std::cref(trabajo));
  }

 private:
  // Each thread waits on a turn number of its own: a turn wakes only the
  // threads it asks for, with one call each, and none of them waits on a
  // lock to start.
  struct alignas(64) Buzon {
    std::atomic<std::uint32_t> turno{0};
  };

  void Repartir(int n, const std::function<void(int)>& trabajo);
  void Trabajar(int yo);

  std::unique_ptr<Buzon[]> buzones_;  // by thread, 1 to Hilos() - 1
  const std::function<void(int)>* trabajo_ = nullptr;
  std::atomic<int> pendientes_{0};
  std::atomic<bool> fin_{false};
  std::vector<std::exception_ptr> fallos_;
  std::vector<std::thread> otros_;
};

}  // namespace imagiro
