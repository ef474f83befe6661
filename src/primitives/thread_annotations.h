// Marks that let Clang check, at compile time, that a member is touched only under the mutex that
// guards it. Other compilers read them as nothing.
#pragma once

#if defined(__clang__)
#define KF_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KF_THREAD_ANNOTATION(x)
#endif

// On a class: its objects are locks that can be held.
#define CAPABILITY(name) KF_THREAD_ANNOTATION(capability(name))
// On a class: it holds a lock from its construction to its destruction.
#define SCOPED_CAPABILITY KF_THREAD_ANNOTATION(scoped_lockable)

// On a member: read or written only with the lock held.
#define GUARDED_BY(lock) KF_THREAD_ANNOTATION(guarded_by(lock))
// On a pointer member: what it points at is read or written only with the lock held.
#define PT_GUARDED_BY(lock) KF_THREAD_ANNOTATION(pt_guarded_by(lock))

// On a function: the caller holds the locks, and still holds them afterwards.
#define REQUIRES(...) KF_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// On a function: the caller must not hold the locks, which the function takes itself.
#define EXCLUDES(...) KF_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// On a function: it takes the locks and leaves them held, or gives up locks that the caller held.
#define ACQUIRE(...) KF_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) KF_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// On a function: it takes the lock when it returns its first argument.
#define TRY_ACQUIRE(...) KF_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// On a function: it returns the lock named.
#define RETURN_CAPABILITY(lock) KF_THREAD_ANNOTATION(lock_returned(lock))

// On a function whose locking the analysis cannot follow; a comment beside it says why it is
// right.
#define NO_THREAD_SAFETY_ANALYSIS KF_THREAD_ANNOTATION(no_thread_safety_analysis)
