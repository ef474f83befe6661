// Marks that let Clang check, at compile time, that a member is touched only under the mutex that
// guards it and that a function is called only with the locks it needs. Other compilers read them
// as nothing.
#pragma once

#if defined(__clang__)
#define KF_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KF_THREAD_ANNOTATION(x)
#endif

// On a class: its objects are locks that can be held.
#define KF_CAPABILITY(name) KF_THREAD_ANNOTATION(capability(name))
// On a class: it holds a lock from its construction to its destruction.
#define KF_SCOPED_CAPABILITY KF_THREAD_ANNOTATION(scoped_lockable)

// On a member: read or written only with the lock held.
#define KF_GUARDED_BY(lock) KF_THREAD_ANNOTATION(guarded_by(lock))
// On a pointer member: what it points at is read or written only with the lock held.
#define KF_PT_GUARDED_BY(lock) KF_THREAD_ANNOTATION(pt_guarded_by(lock))

// On a function: the caller holds the locks, and still holds them afterwards.
#define KF_REQUIRES(...) KF_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// On a function: the caller must not hold the locks, which the function takes itself.
#define KF_EXCLUDES(...) KF_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// On a function: it takes the locks and leaves them held, or gives up locks that the caller held.
#define KF_ACQUIRE(...) KF_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define KF_RELEASE(...) KF_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// On a function: it takes the lock when it returns its first argument.
#define KF_TRY_ACQUIRE(...) KF_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// On a function: it checks at run time that the caller holds the lock, so that the analysis may
// take the lock as held after it. For the places that the analysis cannot follow: a thread's entry,
// what a deleter or a std::function calls, a callback from outside.
#define KF_ASSERT_CAPABILITY(lock) KF_THREAD_ANNOTATION(assert_capability(lock))
// On a function: it returns the lock named.
#define KF_RETURN_CAPABILITY(lock) KF_THREAD_ANNOTATION(lock_returned(lock))

// On a function whose locking the analysis cannot follow; a comment beside it says why it is
// right.
#define KF_NO_THREAD_SAFETY_ANALYSIS KF_THREAD_ANNOTATION(no_thread_safety_analysis)
