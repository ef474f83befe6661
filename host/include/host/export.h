#pragma once

// Marks what the host's library offers. No exception ever leaves it: on Windows each library has a
// C++ run time of its own.
#if !defined(_WIN32)
#define HOST_EXPORT __attribute__((visibility("default")))
#elif defined(HOST_BUILDING)
#define HOST_EXPORT __declspec(dllexport)
#else
#define HOST_EXPORT __declspec(dllimport)
#endif
