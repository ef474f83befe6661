// Telling questions of the records that come and go. The lock must be held, and any callback may
// stop any question.
#pragma once

#include "mdns/core/auth_record.h"
#include "mdns/core/cache.h"
#include "mdns/core/question.h"

namespace mdns {

// These two deliver to CurrentQuestion.
void AnswerCurrentQuestionWithResourceRecord(mDNS& m, CacheRecord& cr, AnswerEvent event);
void AnswerLocalQuestionWithLocalAuthRecord(mDNS& m, AuthRecord& rr, AnswerEvent event);

// Starts the question again under the name that the CNAME points to.
void AnswerQuestionByFollowingCNAME(mDNS& m, Question& q, const ResourceRecord& cname);

// These leave out the new questions, except for NoCacheAnswer.
void AnswerInterfaceAnyQuestionsWithLocalAuthRecord(mDNS& m, AuthRecord& rr, AnswerEvent event);
void AnswerAllLocalQuestionsWithLocalAuthRecord(mDNS& m, AuthRecord& rr, AnswerEvent event);
void CacheRecordAdd(mDNS& m, CacheRecord& cr);
void CacheRecordDeferredAdd(mDNS& m, CacheRecord& cr);
void NoCacheAnswer(mDNS& m, CacheRecord& cr);

// Copies `rec` into the cache and delivers it, after the delay if that is set. Without room it is
// delivered uncached, and the result is null.
CacheRecord* MoveRecordIntoCache(mDNS& m, Time delay);

// Take back a question's answers. The last two answer whether the question still runs.
void CacheRecordRmvEventsForCurrentQuestion(mDNS& m, Question& q);
bool CacheRecordRmvEventsForQuestion(mDNS& m, Question& q);
bool LocalRecordRmvEventsForQuestion(mDNS& m, Question& q);

}  // namespace mdns
