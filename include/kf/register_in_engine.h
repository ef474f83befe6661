// The plug-in's entry point.
#pragma once

#include "kf/export.h"

struct lua_State;

// Adds the table `kf` and the function `OpenDSM` to the globals of the host's Lua 5.2 state, leaves
// its stack as it was, and answers 0. All states of a process share the one data source manager,
// and must call it from the same thread.
extern "C" KF_EXPORT int register_in_engine(lua_State* L);
