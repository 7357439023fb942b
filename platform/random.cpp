/*
 * SystemRandom turns 32 bits of an advancing 64-bit state into a fraction, and ScriptedRandom
 * replays queued fractions in order.
 */
#include "platform/random.h"

#include <stdexcept>

namespace ak {

// PCG32: small, fast and good enough for dice.
void SystemRandom::Seed(uint32_t seed) {
  state_ = 0;
  Next();
  // Adding the seed between two steps shapes the state that the first draw starts from.
  state_ += seed;
  Next();
}

double SystemRandom::Next() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  uint32_t r = (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
  // Dividing the 32-bit output by 2^32 keeps the fraction in [0, 1).
  return r / 4294967296.0;
}

double ScriptedRandom::Next() {
  if (draws_.empty()) throw std::logic_error("ScriptedRandom: script ran out of draws");
  double u = draws_.front();
  draws_.pop_front();
  return u;
}

}  // namespace ak
