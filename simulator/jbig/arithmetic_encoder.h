#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace simulator {

// The adaptive arithmetic coder of ITU-T T.82, clause 6.8.
class ArithmeticEncoder {
 public:
  static constexpr unsigned kContexts = 1024;

  void encode(unsigned context, bool decision);

  // Ends a stripe and gives its coded bytes: stuffed, without trailing zeros and without a marker.
  // What the contexts have learnt carries over to the next stripe.
  std::vector<uint8_t> finishStripe();

  void resetContexts() { contexts_ = {}; }

 private:
  struct Context {
    uint8_t state = 0;
    bool likely = false;  // MPS
  };
  struct Registers {
    uint32_t code = 0;            // C
    uint32_t interval = 0x10000;  // A
    int shiftsLeft = 11;          // CT
  };

  void renormalize();
  void shiftOutByte();

  std::array<Context, kContexts> contexts_{};
  Registers registers_;
  std::vector<uint8_t> bytes_;  // not stuffed yet, so that a carry can run through them
};

}  // namespace simulator
