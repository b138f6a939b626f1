// Work shared among threads that the caller waits for.
#pragma once

#include <exception>
#include <thread>
#include <vector>

namespace imagiro {

// Runs trabajo(i) for i in [0, hilos): i = 0 on this thread, the others on
// threads of their own. The first exception thrown is thrown again here.
template <typename Trabajo>
void EnParalelo(int hilos, const Trabajo& trabajo) {
  std::vector<std::exception_ptr> fallos(static_cast<std::size_t>(hilos));
  std::vector<std::thread> otros;
  otros.reserve(static_cast<std::size_t>(hilos - 1));
  auto protegido = [&](int i) {
    try {
      trabajo(i);
    } catch (...) {
      fallos[static_cast<std::size_t>(i)] = std::current_exception();
    }
  };
  for (int i = 1; i < hilos; ++i) otros.emplace_back(protegido, i);
  protegido(0);
  for (std::thread& t : otros) t.join();
  for (const std::exception_ptr& f : fallos) {
    if (f) std::rethrow_exception(f);
  }
}

}  // namespace imagiro
