#include "color/Cuadrilla.hpp"

#include <algorithm>
#include <system_error>

namespace imagiro {

Cuadrilla::Cuadrilla(int hilos) {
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
  {
    const std::lock_guard<std::mutex> l(m_);
    fin_ = true;
  }
  hay_turno_.notify_all();
  for (std::thread& t : otros_) t.join();
}

void Cuadrilla::Repartir(int n, const std::function<void(int)>& trabajo) {
  n = std::clamp(n, 1, Hilos());
  if (n == 1) {
    trabajo(0);
    return;
  }
  {
    const std::lock_guard<std::mutex> l(m_);
    trabajo_ = &trabajo;
    pedidos_ = n;
    pendientes_ = n - 1;
    fallos_.assign(static_cast<std::size_t>(n), nullptr);
    ++turno_;
  }
  hay_turno_.notify_all();
  std::exception_ptr mio;
  try {
    trabajo(0);
  } catch (...) {
    mio = std::current_exception();
  }
  std::unique_lock<std::mutex> l(m_);
  terminado_.wait(l, [this] { return pendientes_ == 0; });
  trabajo_ = nullptr;
  if (mio) std::rethrow_exception(mio);
  for (const std::exception_ptr& f : fallos_) {
    if (f) std::rethrow_exception(f);
  }
}

// A turn ends only once every thread it asks for has run, so none of those
// misses it; the others may.
void Cuadrilla::Trabajar(int yo) {
  std::uint64_t visto = 0;
  std::unique_lock<std::mutex> l(m_);
  for (;;) {
    hay_turno_.wait(l, [&] { return fin_ || turno_ != visto; });
    if (fin_) return;
    visto = turno_;
    if (yo >= pedidos_) continue;
    const std::function<void(int)>& trabajo = *trabajo_;
    l.unlock();
    std::exception_ptr fallo;
    try {
      trabajo(yo);
    } catch (...) {
      fallo = std::current_exception();
    }
    l.lock();
    fallos_[static_cast<std::size_t>(yo)] = fallo;
    if (--pendientes_ == 0) terminado_.notify_one();
  }
}

}  // namespace imagiro
