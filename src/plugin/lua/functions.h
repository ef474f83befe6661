// The functions of the Lua table `kf`. docs/lua.md describes them for script writers.
#pragma once

#include <array>

#include "plugin/lua/arguments.h"
#include "plugin/lua/reply.h"
#include "plugin/source/kf_source.h"

namespace plugin {

// What the functions share. There is one in a process, and no destructor runs for it at exit: a job
// that a script has left running may still use it then.
struct ModuleState {
  KFSource* dsm = nullptr;  // owned, from OpenDSM to CloseDSM
  char applicationPath[1024] = ".";
  char registryKey[260] = "Software\\TKScan\\Kelvane Omniscan Driver";
};

// One call of a function. Nothing in it has a destructor.
struct Call {
  KFSource& source() const { return *module.dsm; }
  CKFDataMngr& manager() const { return source().manager(); }
  ScanSettings& settings() const { return manager().settings(); }
  const QTRXCapabilities& scanner() const { return manager().capabilities(); }

  lua_State* L;
  Arguments arguments;
  ModuleState& module;
};

// What must be there before a function runs. Each includes the ones before it.
enum class Needs { Nothing, Handle, Dsm, Source, Transfer };

// What a function returns when it is refused, or runs out of memory.
enum class Refusal { Nothing, False, NilAndMinusOne };

struct Function {
  const char* name;
  Reply (*run)(Call& call);
  Needs needs;
  const char* withoutDsm;  // the message
  Refusal refusal = Refusal::Nothing;
};

inline constexpr char kTransferNotInited[] = "Transfer must be inited first.";

inline constexpr size_t kFunctionCount = 42;
extern const std::array<Function, kFunctionCount> kFunctions;

// With the status FAIL.
Reply refuse(Refusal refusal);

}  // namespace plugin
