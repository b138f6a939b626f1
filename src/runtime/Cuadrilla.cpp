/*
 * Splits a job among the calling thread and waiting ones through one atomic counter, from which
 * each takes its next index. A turn's fields are written first, then the turn is opened and the
 * mailboxes are rung. The caller works too, closes the turn and waits for the count of active
 * threads to reach 0 before it drops the work.
 */
#include "runtime/Cuadrilla.hpp"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <utility>

namespace imagiro {

int ProcesadoresDisponibles() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (::sched_getaffinity(0, sizeof cpus, &cpus) == 0) return std::max(1, CPU_COUNT(&cpus));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

Cuadrilla::Cuadrilla(int hilos) : buzones_(std::make_unique<Buzon[]>(static_cast<std::size_t>(std::max(1, hilos)))) {
  otros_.reserve(static_cast<std::size_t>(std::max(0, hilos - 1)));
  for (int yo = 1; yo < hilos; ++yo) {
    try {
      otros_.emplace_back([this, yo] { Trabajar(yo); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

Cuadrilla::~Cuadrilla() {
  // Set before the mailboxes change, so that a woken thread sees it and returns; otherwise join
  // would wait forever.
  fin_.store(true);
  for (std::size_t yo = 1; yo <= otros_.size(); ++yo) {
    buzones_[yo].turno.fetch_add(1);
    buzones_[yo].turno.notify_one();
  }
  for (std::thread& t : otros_) t.join();
}

void Cuadrilla::Hacer(int hilo) {
  const std::size_t encargos = encargos_.size();
  for (std::size_t i; (i = siguiente_.fetch_add(1)) < encargos + trozos_;) {
    if (i < encargos) {
      [&]() noexcept { encargos_[i](); }();
      continue;
    }
    const std::size_t t = i - encargos;
    try {
      (*trabajo_)(t, hilo);
    } catch (...) {
      const std::lock_guard<std::mutex> l(fallo_m_);
      // If trozo 5 fails first and trozo 2 later, 2 replaces it.
      if (!fallo_ || t < trozo_fallido_) {
        fallo_ = std::current_exception();
        trozo_fallido_ = t;
      }
    }
  }
}

// No thread is at a turn when the next one is written: each ends only once
// none is, and a thread that comes late finds it closed, or not its own.
void Cuadrilla::Repartir(std::size_t trozos, const Trabajo& trabajo) {
  trabajo_ = &trabajo;
  trozos_ = trozos;
  siguiente_.store(0);
  fallo_ = nullptr;
  std::uint32_t turno = turno_.load() + 1;
  if (turno == 0) turno = 1;  // a thread that saw no turn yet holds 0
  turno_.store(turno);
  abierto_.store(true);
  const std::size_t todos = encargos_.size() + trozos;
  // The caller takes one piece itself: 3 pieces with 7 other threads wake 2.
  const std::size_t llamados = std::min(otros_.size(), todos > 0 ? todos - 1 : 0);
  for (std::size_t yo = 1; yo <= llamados; ++yo) {
    buzones_[yo].turno.store(turno);
    buzones_[yo].turno.notify_one();
  }
  Hacer(0);
  abierto_.store(false);
  for (int quedan; (quedan = activos_.load()) != 0;) activos_.wait(quedan);
  trabajo_ = nullptr;
  encargos_.clear();
  if (fallo_) std::rethrow_exception(std::exchange(fallo_, nullptr));
}

void Cuadrilla::Trabajar(int yo) {
  std::atomic<std::uint32_t>& buzon = buzones_[static_cast<std::size_t>(yo)].turno;
  std::uint32_t visto = 0;
  for (;;) {
    buzon.wait(visto);
    visto = buzon.load();
    if (fin_.load()) return;
    activos_.fetch_add(1);
    // The thread counts itself in before it looks: either it finds the turn closed, or the caller
    // sees it counted and waits.
    if (abierto_.load() && turno_.load() == visto) Hacer(yo);
    if (activos_.fetch_sub(1) == 1) activos_.notify_one();
  }
}

}  // namespace imagiro
