#pragma once

#include <cstdint>
#include <mutex>

namespace krv {

// The program's one pseudo-random stream: a 64-bit linear congruential generator,
// state = state * 22695477 + 1 (mod 2^64) from state 1, each draw being bits 32..62 of the new
// state (0 .. 2^31 - 1). Simulations, the progress dialog's drawing gate and the closing
// animation all draw from the same instance, so a series is reproducible from the state.
class RandomStream {
 public:
  // The next raw draw, 0 .. 2147483647.
  std::uint32_t NextDraw();

  // Moves the stream on by `count` draws, as `count` calls of NextDraw would, in O(log count)
  // steps. A computation whose result was kept advances the stream by the draws its progress
  // dialog would have made, so what is drawn afterwards does not depend on the keeping.
  void Skip(std::uint64_t count);

  std::uint64_t State() const;
  void SetState(std::uint64_t state);

 private:
  mutable std::mutex mutex_;
  std::uint64_t state_ = 1;
};

// The process-wide stream.
RandomStream& ProgramRandomStream();

// A draw of the program stream, uniform over 0 .. m - 1; 0 when m <= 0 (a draw is still consumed).
int UniformInt(int m);

// One standard normal innovation by the Box-Muller transform (cosine branch) over uniforms on a
// grid of 1/10000: U1 = UniformInt(10000) / 10000, drawn again while it is 0; R = sqrt(-2 ln U1);
// U2 = UniformInt(10000) / 10000; the result is R cos(2 pi U2). Every value lies within
// +-4.2919 (sqrt(-2 ln 0.0001)). Consumes at least two draws of the program stream.
long double NormalInnovation();

}  // namespace krv
