// Leaks that are not ours to mend. Every program of a sanitized build has this file in it.

#pragma GCC visibility push(default)

// net-snmp 5.9 makes a table of 4800 bytes at each start, and its shutdown forgets it.
extern "C" const char* __lsan_default_suppressions() { return "leak:netsnmp_init_mib_internals\n"; }

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

#pragma GCC visibility pop
