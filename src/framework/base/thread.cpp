#include "framework/base/thread.h"

#include <exception>

namespace KelvaneFramework {
namespace {

void runThread(SThread::Procedure procedure, void* argument) {
  try {
    if (procedure) procedure(argument);
  } catch (const std::exception&) {
    // Nobody waits for a result, and letting it out would end the host.
  }
}

}  // namespace

void SThread::start(Procedure procedure, void* argument) {
  letGo();
  try {
    thread_ = std::thread(runThread, procedure, argument);
  } catch (const std::exception&) {
    // isStarted stays false.
  }
}

void SThread::join() {
  if (isStarted()) thread_.join();
}

void SThread::letGo() {
  if (joinOnDestroy_) join();
  if (isStarted()) thread_.detach();
}

}  // namespace KelvaneFramework
