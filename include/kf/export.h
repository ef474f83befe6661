#pragma once

// Marks what the library offers to a host. KF_BUILDING is defined only for the library's own code.
#if !defined(_WIN32)
#define KF_EXPORT __attribute__((visibility("default")))
#elif defined(KF_BUILDING)
#define KF_EXPORT __declspec(dllexport)
#else
#define KF_EXPORT
#endif
