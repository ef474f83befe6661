/*
 * Sorts scanner statuses into outcomes and, for real failures, sends the host one error key. A
 * status enters through settle, which answers success and cancel without a message and passes the
 * rest through StatusToErrorKey to failWith. There ErrorOutput writes the line, so each failure
 * reported here also costs the calling thread the pause that ErrorOutput makes.
 */
#include "plugin/glue/failures.h"

#include <utility>

#include "plugin/glue/error_keys.h"

namespace plugin {
namespace {

// TIMEOUT is missing on purpose: the time-out key is for a silent device, not for an idle panel.
constexpr std::pair<QTRXStatus, const char*> kStatusKeys[] = {
    {QTRXStatus::NO_DOCUMENT, error_key::kKfNoDocument},
    {QTRXStatus::DOCUMENT_JAM, error_key::kKfDocumentJam},
    {QTRXStatus::COVER_OPEN, error_key::kKfCoverOpen},
    {QTRXStatus::LOCKED, error_key::kKfLocked},
    {QTRXStatus::BUSY, error_key::kKfBusy},
    {QTRXStatus::INVALID_AREA, error_key::kKfInvalidArea},
    {QTRXStatus::SECURITY_ERROR, error_key::kKfSecurityError},
    {QTRXStatus::INVALID_ID, error_key::kKfAuthenticationError},
    {QTRXStatus::INVALID_PASSWORD, error_key::kKfAuthenticationError},
    {QTRXStatus::AUTHENTICATION_ERROR, error_key::kKfAuthenticationError},
    {QTRXStatus::USER_ID_OR_PASSWORD_IS_EMPTY, error_key::kKfAuthenticationError},
    {QTRXStatus::NO_PERMISSION, error_key::kKfNoPermission},
    {QTRXStatus::EXCEEDED_ACCOUNT_QUOTA, error_key::kKfExceededAccountQuota},
    {QTRXStatus::BANKNOTE, error_key::kKfBanknoteError},
    {QTRXStatus::DEVICE_ACCESS_ERROR, error_key::kKfAccessError},
    {QTRXStatus::DEVICE_IO_ERROR, error_key::kKfIoError},
    {QTRXStatus::DEVICE_TIMEOUT, error_key::kKfTimeout},
    {QTRXStatus::NOT_SUPPORTED, error_key::kKfNotSupported},
    {QTRXStatus::NOT_SUPPORTED_BY_DEVICE, error_key::kKfNotSupportedByDevice},
};

}  // namespace

// Takes the first row that matches. A status without a row, such as TIMEOUT, gets the key for
// unknown errors, so there is an answer for every value. SUCCESS and CANCEL have no row either,
// which is why settle sorts them out first.
const char* StatusToErrorKey(QTRXStatus status) {
  for (const auto& [known, key] : kStatusKeys) {
    if (known == status) return key;
  }
  return error_key::kKfUnknownError;
}

Outcome failWith(const char* key, const char* detail, CallSite site) {
  ErrorOutput(key, detail, site);
  return Outcome::Failed;
}

Outcome settle(QTRXStatus status, CallSite site) {
  if (status == QTRXStatus::SUCCESS) return Outcome::Done;
  if (status == QTRXStatus::CANCEL) return Outcome::Cancelled;
  return failWith(StatusToErrorKey(status), nullptr, site);
}

}  // namespace plugin
