#include "ic/devplace/place_random.h"

namespace {

struct dlp_random_state {
  int32_t seed = 85237;
  bool reseed = true;
  int32_t value = 0;
};

dlp_random_state& random_state() {
  static dlp_random_state state;
  return state;
}

constexpr int32_t kM = 2147483647, kA = 16807, kQ = 127773, kR = 2836;
constexpr double kD = 127773.1687392158;

}  // namespace

int32_t dlpRandomNext() {
  dlp_random_state& s = random_state();
  if (s.reseed) {
    s.value = s.seed;
    s.reseed = false;
  }
  // The sequence is defined in 32-bit arithmetic that may wrap; the wrap
  // is done on unsigned values, where it is defined, so no signed overflow.
  auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
  int32_t x = s.value;
  if (x < kQ) {
    if (x <= 0) x = kR;
    x = wrap(int64_t{kA} * x);
  } else {
    if (x >= kM) x = kR;
    const int64_t k = static_cast<int64_t>(static_cast<double>(x) / kD + 1.0);
    x = wrap((int64_t{x} - k * kQ) * kA - k * kR);
  }
  if (x <= 0) x = wrap(int64_t{x} + kM);
  if (x < 0) x = wrap(-int64_t{x});
  s.value = static_cast<int32_t>(x);
  return s.value;
}

void dlpRandomReset() { dlpRandomSeed(85237); }

void dlpRandomSeed(int32_t value) {
  dlp_random_state& s = random_state();
  s.seed = value;
  s.reseed = true;
}

int32_t dlpRandomBelow(int32_t n) { return n <= 0 ? 0 : dlpRandomNext() % n; }

int32_t dlpRandomBetween(int32_t a, int32_t b) {
  const int64_t span = int64_t{b} - a + 1;
  if (span <= 0) return a;
  return static_cast<int32_t>(a + dlpRandomNext() % span);
}

double dlpRandomUnit() {
  // Drawn from this sequence too, so that one seed repeats the whole run.
  return (static_cast<double>(dlpRandomNext()) - 0.5) / kM;
}
