/*
 * Makes the Linux machine the one that the tests run on.
 */
#include "machine.h"

namespace test {

std::unique_ptr<Machine> machineUnderTest() { return linuxMachine(); }

}  // namespace test
