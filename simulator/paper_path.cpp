/*
 * Counts sheets, sides and the flatbed's page through a job, from startJob over takePage to
 * endJob; the mutex is recursive because these methods call one another while they hold it.
 */
#include "simulator/paper_path.h"

namespace simulator {

PaperPath::PaperPath(const Paper& paper) : paper_(paper) { loadFeeder(paper.sheets); }

void PaperPath::loadFeeder(unsigned sheets) {
  const std::lock_guard lock(mutex_);
  sheetsLoaded_ = sheetsLeft_ = sheets;
  nextNumber_ = 1;
  backSideNext_ = false;
}

void PaperPath::layOnFlatbed() {
  const std::lock_guard lock(mutex_);
  pageOnFlatbed_ = true;
}

bool PaperPath::paperInFeeder() const {
  const std::lock_guard lock(mutex_);
  return sheetsLeft_ > 0 || backSideNext_;
}

void PaperPath::startJob() {
  const std::lock_guard lock(mutex_);
  pagesInJob_ = 0;
  pageOnFlatbed_ = true;
}

void PaperPath::endJob() {
  const std::lock_guard lock(mutex_);
  // An unscanned back side still uses up its number: when a duplex job stops after page 1, the
  // next sheet starts at 3, unless a refill begins again at 1.
  if (backSideNext_) ++nextNumber_;
  backSideNext_ = false;
  if (paper_.refill) loadFeeder(sheetsLoaded_);
}

bool PaperPath::hasPage(const Job& job) const {
  const std::lock_guard lock(mutex_);
  if (job.window.pageCount != 0 && pagesInJob_ >= job.window.pageCount) return false;
  return job.source == Source::Flatbed ? pageOnFlatbed_ : paperInFeeder();
}

unsigned PaperPath::nextNumber() const {
  const std::lock_guard lock(mutex_);
  return nextNumber_;
}

std::optional<ServedPage> PaperPath::takePage(const Job& job) {
  const std::lock_guard lock(mutex_);
  if (!hasPage(job)) return std::nullopt;
  const bool backSide = backSideNext_;
  if (job.source == Source::Flatbed) {
    pageOnFlatbed_ = false;
  } else if (!backSide) {
    // hasPage has found a sheet, so this cannot wrap. A back side belongs to a sheet that was
    // counted off with its front.
    --sheetsLeft_;
  }
  backSideNext_ = job.isDuplex() && !backSide;
  ++pagesInJob_;
  return planPage(job, paper_, nextNumber_++, backSide);
}

}  // namespace simulator
