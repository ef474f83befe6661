// Leaks that are not ours to mend. Every program of a sanitized build has this file in it.

#pragma GCC visibility push(default)

// net-snmp 5.9 makes a table of 4800 bytes at each start, and its shutdown forgets it.
extern "C" const char* __lsan_default_suppressions() { return "leak:netsnmp_init_mib_internals\n"; }

// Clang 14 guesses where the thread-local storage of a library loaded at run time lies, and its
// leak check crashes on a wrong guess. The loader's allocations are searched all the same.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0:intercept_tls_get_addr=0";
}

#pragma GCC visibility pop
