/*
 * Steps, jumps, saves and restores one generator state, and turns its draws into integers and
 * normal values. Each call locks separately, so threads drawing at once share one sequence in no
 * fixed order.
 */
#include "core/random_stream.h"

#include <cmath>

namespace krv {

std::uint32_t RandomStream::NextDraw() {
  std::lock_guard lock(mutex_);
  state_ = state_ * 22695477u + 1u;
  return static_cast<std::uint32_t>((state_ >> 32) & 0x7FFFFFFFu);
}

void RandomStream::Skip(std::uint64_t count) {
  // The composition of k steps x -> a x + c is x -> A x + C; squaring the step doubles k.
  std::uint64_t multiplier = 22695477u, increment = 1u;
  // Starts as the identity step. For count 3 it becomes a, 1 and then a^3, a^2 + a + 1, which is
  // three single steps.
  std::uint64_t totalMultiplier = 1u, totalIncrement = 0u;
  for (; count > 0; count >>= 1) {
    if (count & 1u) {
      totalMultiplier *= multiplier;
      totalIncrement = totalIncrement * multiplier + increment;
    }
    // Must come before the squaring, since it needs the old multiplier.
    increment *= multiplier + 1u;
    multiplier *= multiplier;
  }
  // The factors depend on count alone, so only the update needs the lock.
  std::lock_guard lock(mutex_);
  state_ = state_ * totalMultiplier + totalIncrement;
}

std::uint64_t RandomStream::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void RandomStream::SetState(std::uint64_t state) {
  std::lock_guard lock(mutex_);
  state_ = state;
}

RandomStream& ProgramRandomStream() {
  static RandomStream stream;
  return stream;
}

int UniformInt(int m) {
  const std::uint32_t draw = ProgramRandomStream().NextDraw();
  return m > 0 ? static_cast<int>(draw % static_cast<std::uint32_t>(m)) : 0;
}

long double NormalInnovation() {
  double u1 = 0.0;
  // The logarithm of 0 is infinite, so a 0 is drawn again.
  do {
    u1 = UniformInt(10000) * 0.0001;
  } while (u1 == 0.0);
  const double radius = std::sqrt(-2.0 * std::log(u1));
  const double u2 = UniformInt(10000) * 0.0001;
  return static_cast<long double>(radius) * std::cos(6.283185307179586L * u2);
}

}  // namespace krv
