/*
 * Starts and stops the interface and keeps its sessions and their mappings. `running` points to
 * the one Services object and doubles as the sign that the interface is up: C_Initialize sets it
 * last and C_Finalize clears it first. C_OpenSession hands out a handle, which later calls look up
 * through findSession; opening, finding and closing take the lock of the list. An operation copies
 * its session's mapping, so a change reaches only operations begun afterwards.
 */
#include "crypto/interface/session.h"

#include <charconv>
#include <cstdio>
#include <new>
#include <numeric>
#include <utility>

#include "platform/environment.h"

namespace crypto {
namespace {

constexpr size_t kMaxOpenSessions = 101;
constexpr const char* kIvSetting = "KF_CRYPTO_IV";

// A plain pointer, so that nothing is destroyed at exit under a thread that still scans.
Services* running = nullptr;

bool readIvSetting(AesBlock& iv) {
  const auto digits = platform::environmentVariable(kIvSetting);
  if (!digits) {
    std::iota(iv.begin(), iv.end(), uint8_t{0});
    return true;
  }
  if (digits->size() != 2 * iv.size()) return false;
  for (size_t i = 0; i < iv.size(); ++i) {
    const char* pair = &(*digits)[2 * i];
    // Both digits must be consumed: from `4g` only the 4 would be read, and the pointer would stop
    // one short.
    if (std::from_chars(pair, pair + 2, iv[i], 16).ptr != pair + 2) return false;
  }
  return true;
}

}  // namespace

bool isInitialized() { return running != nullptr; }

Services& services() { return *running; }

CrAL_Session* findSession(SessionHandle handle) {
  if (!running) return nullptr;
  const primitives::MutexLock lock(running->sessionListLock);
  const auto entry = running->sessions.find(handle);
  return entry == running->sessions.end() ? nullptr : &entry->second;
}

size_t storedKeyCount() { return running ? running->store->keys.size() : 0; }

size_t openSessionCount() {
  if (!running) return 0;
  const primitives::MutexLock lock(running->sessionListLock);
  return running->sessions.size();
}

Result C_Initialize() try {
  if (running) return Result::AlreadyInitialized;
  auto starting = std::make_unique<Services>();
  if (!readIvSetting(starting->iv)) {
    std::printf("[CrAL] C_Initialize : %s must be 32 hex digits.\n", kIvSetting);
    return Result::FunctionFailed;
  }
  starting->store = KMM_Create();
  if (!starting->store) return Result::FunctionFailed;
  // Published only when complete. On an earlier return or an exception `starting` frees what there
  // is, and C_Initialize can be called again.
  running = starting.release();
  return Result::Ok;
} catch (const std::bad_alloc&) {
  return Result::FunctionFailed;
}

Result C_Finalize() {
  if (!running) return Result::NotInitialized;
  // Cleared first, so that later calls see a stopped interface. The sessions are destroyed with
  // `stopping`, after KMM_Destroy has run.
  const std::unique_ptr<Services> stopping(std::exchange(running, nullptr));
  KMM_Destroy(stopping->store);
  return Result::Ok;
}

Result C_OpenSession(SessionHandle* session) try {
  if (!running) return Result::NotInitialized;
  if (!session) return Result::InvalidParameter;
  const primitives::MutexLock lock(running->sessionListLock);
  // Counted under the lock that also covers the insertion, so two threads cannot both take the
  // last place. The 101st session still opens, the 102nd does not.
  if (running->sessions.size() >= kMaxOpenSessions) return Result::TooManySessions;
  CrAL_InstallOperations(running->sessions[running->nextHandle].slots);
  *session = running->nextHandle++;
  return Result::Ok;
} catch (const std::bad_alloc&) {
  return Result::SessionHandleInvalid;
}

Result C_CloseSession(SessionHandle session) {
  if (!running) return Result::NotInitialized;
  if (session == kNoSession) return Result::Ok;
  const primitives::MutexLock lock(running->sessionListLock);
  return running->sessions.erase(session) > 0 ? Result::Ok : Result::SessionHandleInvalid;
}

Result C_ChangeCryptoMapping(SessionHandle handle, Role role, Family family, Mode mode,
                             Padding padding, KeySize keySize, Engine engine) {
  if (!running) return Result::NotInitialized;
  const Mechanism mechanism = {family, mode, padding, keySize, engine};
  // Must come before the word is stored: it refuses roles beyond Verification, which would index
  // past the five words.
  if (const Result result = CrAL_CheckMapping(role, mechanism); failed(result)) return result;
  return withSession(handle, [&](CrAL_Session& session) {
    session.mapping.words[size_t(role)] = mechanism.word();
    return Result::Ok;
  });
}

Result C_ChangeEncryptType(SessionHandle handle, EncryptType type) {
  return withSession(handle, [&](CrAL_Session& session) {
    if (type < EncryptType::Symmetric || type > EncryptType::AsymmetricAlternate) {
      return Result::InvalidParameter;
    }
    session.mapping.encryptType = type;
    return Result::Ok;
  });
}

}  // namespace crypto
