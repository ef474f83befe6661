// Loops whose body may call a client, who may remove and free any question or record. They keep
// their place in a cursor of the responder's, which a removal moves on.
#pragma once

#include "mdns/core/state.h"
#include "mdns/log.h"

namespace mdns {

void walkRecords(mDNS& m, AuthRecord* first, const char* caller, auto visit) {
  if (m.CurrentRecord) {
    logError("%s ERROR m->CurrentRecord already set %s", caller, m.CurrentRecord->resrec);
  }
  m.CurrentRecord = first;
  while (AuthRecord* rr = m.CurrentRecord) {
    visit(*rr);
    if (m.CurrentRecord == rr) m.CurrentRecord = rr->next;
  }
}

// Stops before `end`, which is read anew for each step.
void walkQuestions(mDNS& m, Question* first, Question* const& end, const char* caller, auto visit) {
  if (const Question* q = m.CurrentQuestion) {
    logError("%s ERROR m->CurrentQuestion already set: %##s (%s)", caller, q->qname, q->qtype);
  }
  m.CurrentQuestion = first;
  while (m.CurrentQuestion && m.CurrentQuestion != end) {
    Question* q = m.CurrentQuestion;
    visit(*q);
    if (m.CurrentQuestion == q) m.CurrentQuestion = q->next;
  }
  m.CurrentQuestion = nullptr;
}

}  // namespace mdns
