// Threads kept for the parts of one job: made once, given work in turns,
// joined when the job ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace imagiro {

// The processors this process may run on.
int ProcesadoresDisponibles();

class Cuadrilla {
 public:
  // This thread and up to hilos - 1 others: fewer when no more can be made.
  explicit Cuadrilla(int hilos);
  ~Cuadrilla();
  Cuadrilla(const Cuadrilla&) = delete;
  Cuadrilla& operator=(const Cuadrilla&) = delete;

  int Hilos() const { return static_cast<int>(otros_.size()) + 1; }

  // Runs trabajo(trozo, hilo) once for each trozo in [0, trozos), on this
  // thread (hilo 0) and on those of the others (hilo 1 to Hilos() - 1) that
  // wake while trozos remain, never two at once with the same hilo. It
  // returns when the last trozo is done, not when the last thread has woken:
  // a thread the system keeps waiting holds up no one. The exception of the
  // lowest trozo that threw one is thrown again then.
  template <typename Trabajo>
  void PorTrozos(std::size_t trozos, const Trabajo& trabajo) {
    Repartir(trozos, std::cref(trabajo));
  }

  // Work with no turn of its own, from this thread between turns: the
  // threads of the next turn take each piece before its trozos, and the
  // turn ends once they are done too. A piece must not throw.
  void Encargar(std::function<void()> pieza) { encargos_.push_back(std::move(pieza)); }
  // Does the pieces still waiting, in a turn of their own.
  void Cumplir() {
    if (!encargos_.empty()) PorTrozos(0, [](std::size_t, int) {});
  }

 private:
  using Trabajo = std::function<void(std::size_t trozo, int hilo)>;
  // Each thread waits on a number of its own, the turn it is called to: a
  // turn wakes each thread with one call, and none waits on a lock.
  struct alignas(64) Buzon {
    std::atomic<std::uint32_t> turno{0};
  };

  void Repartir(std::size_t trozos, const Trabajo& trabajo);
  void Trabajar(int yo);
  void Hacer(int hilo);

  std::unique_ptr<Buzon[]> buzones_;  // by thread, 1 to Hilos() - 1
  // The turn open: others join it while abierto_, and it ends once none is
  // at it. Its fields are written only while no thread is.
  std::atomic<std::uint32_t> turno_{0};
  std::atomic<bool> abierto_{false};
  std::atomic<int> activos_{0};
  const Trabajo* trabajo_ = nullptr;
  std::size_t trozos_ = 0;
  std::vector<std::function<void()>> encargos_;  // taken first, as trozos 0 to size - 1
  std::atomic<std::size_t> siguiente_{0};
  std::mutex fallo_m_;
  std::size_t trozo_fallido_ = 0;
  std::exception_ptr fallo_;
  std::atomic<bool> fin_{false};
  std::vector<std::thread> otros_;
};

}  // namespace imagiro
