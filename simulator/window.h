// SET WINDOW PARAMETERS, and the pages that follow from a window.
#pragma once

#include "simulator/frame.h"
#include "simulator/record.h"
#include "simulator/settings.h"

namespace simulator {

// A window that the scanner has agreed to, and how it goes about it.
struct Job {
  bool isDuplex() const;

  Window window{};
  Source source = Source::Flatbed;  // never Auto
  Compression compression = Compression::None;
  bool hostTurnsPages = false;
};

// None when the scanner cannot scan the window that `request` asks for.
std::optional<Job> planJob(ByteView request, const Settings& settings, bool upright,
                           bool paperInFeeder);

Bytes windowReply(const Job& job, const Model& model);

ServedPage planPage(const Job& job, const Paper& paper, unsigned number, bool backSide);

}  // namespace simulator
