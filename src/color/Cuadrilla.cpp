/*
 * Runs one callable on the calling thread and on sleeping workers at once. Repartir publishes the
 * job, raises the turn of each worker needed, does part 0 itself and sleeps until pendientes_
 * reaches zero; Trabajar wakes, runs its part and counts itself out. One job slot is shared, so
 * calls must not overlap.
 */
#include "color/Cuadrilla.hpp"

#include <algorithm>
#include <system_error>

namespace imagiro {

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
  // Set before the turns rise, since a woken worker reads it to choose between leaving and running
  // a job.
  fin_.store(true);
  for (std::size_t yo = 1; yo <= otros_.size(); ++yo) {
    buzones_[yo].turno.fetch_add(1);
    buzones_[yo].turno.notify_one();
  }
  for (std::thread& t : otros_) t.join();
}

// The job is written before the turns that announce it, and not touched
// again until every thread asked has finished it.
void Cuadrilla::Repartir(int n, const std::function<void(int)>& trabajo) {
  n = std::clamp(n, 1, Hilos());
  if (n == 1) {
    trabajo(0);
    return;
  }
  trabajo_ = &trabajo;
  fallos_.assign(static_cast<std::size_t>(n), nullptr);
  pendientes_.store(n - 1);
  for (int yo = 1; yo < n; ++yo) {
    buzones_[static_cast<std::size_t>(yo)].turno.fetch_add(1);
    buzones_[static_cast<std::size_t>(yo)].turno.notify_one();
  }
  std::exception_ptr mio;
  try {
    trabajo(0);
  } catch (...) {
    // Held until the wait below ends: the workers may still be using trabajo, which belongs to the
    // caller.
    mio = std::current_exception();
  }
  for (int quedan; (quedan = pendientes_.load()) != 0;) pendientes_.wait(quedan);
  trabajo_ = nullptr;
  if (mio) std::rethrow_exception(mio);
  for (const std::exception_ptr& f : fallos_) {
    if (f) std::rethrow_exception(f);
  }
}

void Cuadrilla::Trabajar(int yo) {
  std::atomic<std::uint32_t>& turno = buzones_[static_cast<std::size_t>(yo)].turno;
  // Turns start at 0 too, so one raised before this thread first waits is not lost: 1 differs from
  // 0 and the wait returns at once.
  std::uint32_t visto = 0;
  for (;;) {
    turno.wait(visto);
    visto = turno.load();
    if (fin_.load()) return;
    std::exception_ptr fallo;
    try {
      (*trabajo_)(yo);
    } catch (...) {
      fallo = std::current_exception();
    }
    fallos_[static_cast<std::size_t>(yo)] = fallo;
    if (pendientes_.fetch_sub(1) == 1) pendientes_.notify_one();
  }
}

}  // namespace imagiro
