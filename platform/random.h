// Uniform draws. A roll 1..N is floor(u * N) + 1.
#pragma once

#include <cstdint>
#include <cstddef>
#include <deque>

namespace ak {

class Random {
 public:
  virtual ~Random() = default;
  virtual void Seed(uint32_t seed) = 0;
  // Uniform fraction in [0, 1).
  virtual double Next() = 0;
  int Roll(int n) { return static_cast<int>(Next() * n) + 1; }
};

class SystemRandom : public Random {
 public:
  void Seed(uint32_t seed) override;
  double Next() override;

 private:
  uint64_t state_ = 0x853c49e6748fea9bULL;
};

// Hands out scripted fractions; PushRoll(k, n) queues the fraction that makes Roll(n) == k.
// Running out of script is a test error (throws std::logic_error).
class ScriptedRandom : public Random {
 public:
  void Seed(uint32_t seed) override { last_seed = seed; ++seeds; }
  double Next() override;
  void Push(double u) { draws_.push_back(u); }
  void PushRoll(int k, int n) { Push((k - 0.5) / n); }
  size_t Remaining() const { return draws_.size(); }
  uint32_t last_seed = 0;
  int seeds = 0;

 private:
  std::deque<double> draws_;
};

}  // namespace ak
