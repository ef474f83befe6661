#pragma once

#include "crypto/core/number/bignum.h"
#include "crypto/core/number/modular.h"
#include "crypto/core/number/montgomery.h"

namespace crypto {

// Lets a formula be written as one. A step that fails yields zero and latches error(), so an
// algorithm checks once, before it relies on what it has calculated.
class Calculator {
 public:
  using Number = PAXE_BigNum;
  using Operand = const PAXE_BigNum&;

  // The first failure.
  Error error() const { return error_; }
  void note(Error error) {
    if (!error_) error_ = error;
  }

  // Any operation whose first argument is its destination.
  Number run(auto operation, auto&&... operands) {
    Number result;
    note(operation(result, operands...));
    return result;
  }

  Number read(ByteView bytes) { return run(PAXE_BN_FromOctetString, bytes); }
  Number shiftLeft(Operand a, size_t bits) { return run(PAXE_BN_ShiftLeft, a, bits); }
  Number shiftRight(Operand a, size_t bits) { return run(PAXE_BN_ShiftRight, a, bits); }
  Number add(Operand a, Operand b) { return run(PAXE_BN_Add, a, b); }
  Number subtract(Operand a, Operand b) { return run(PAXE_BN_Sub, a, b); }
  Number multiply(Operand a, Operand b) { return run(PAXE_BN_Mul, a, b); }

  Number mod(Operand a, Operand m) { return run(PAXE_BN_Mod, a, m); }
  Number modAdd(Operand a, Operand b, Operand m) { return run(PAXE_BN_ModAdd, a, b, m); }
  Number modMultiply(Operand a, Operand b, Operand m) { return run(PAXE_BN_ModMul, a, b, m); }
  Number modInverse(Operand a, Operand m) { return run(PAXE_BN_ModInverse, a, m); }
  Number modPower(Operand a, Operand e, Operand m) { return run(PAXE_BN_ModExp, a, e, m); }

 private:
  Error error_ = PAXE_OK;
};

}  // namespace crypto
