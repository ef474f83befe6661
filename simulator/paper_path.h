#pragma once

#include <mutex>

#include "simulator/settings.h"
#include "simulator/window.h"

namespace simulator {

// Keeps track of the paper: the stack in the feeder and the page on the flatbed. A sheet leaves the
// stack when its first side is scanned, and is gone when its job ends. For any thread.
class PaperPath {
 public:
  explicit PaperPath(const Paper& paper);

  void loadFeeder(unsigned sheets);
  void layOnFlatbed();
  bool paperInFeeder() const;

  void startJob();
  void endJob();

  bool hasPage(const Job& job) const;
  unsigned nextNumber() const;
  // None when there is no page.
  std::optional<ServedPage> takePage(const Job& job);

 private:
  const Paper& paper_;

  mutable std::recursive_mutex mutex_;  // guards all below
  unsigned sheetsLoaded_ = 0;
  unsigned sheetsLeft_ = 0;
  unsigned nextNumber_ = 1;
  unsigned pagesInJob_ = 0;
  bool backSideNext_ = false;
  bool pageOnFlatbed_ = false;
};

}  // namespace simulator
