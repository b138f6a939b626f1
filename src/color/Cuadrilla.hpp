// Threads kept for the parts of one job: made once, given work in turns,
// joined when the job ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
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
  void Repartir(int n, const std::function<void(int)>& trabajo);
  void Trabajar(int yo);

  std::mutex m_;
  std::condition_variable hay_turno_;
  std::condition_variable terminado_;
  const std::function<void(int)>* trabajo_ = nullptr;
  int pedidos_ = 0;
  int pendientes_ = 0;
  std::uint64_t turno_ = 0;
  bool fin_ = false;
  std::vector<std::exception_ptr> fallos_;
  std::vector<std::thread> otros_;
};

}  // namespace imagiro
