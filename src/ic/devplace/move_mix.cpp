/*
 * Turns permit bits into shares, shares into running thresholds, and a draw into a trial kind. The
 * thresholds are derived, so dlpdpCumulateMoveMix has to run after a change of the shares and
 * before dlpdpChooseMoveKind reads them.
 */
#include "ic/devplace/move_mix.h"

namespace {

// Permit bit of each kind in share order.
constexpr uint32_t kShareBits[kDlpMixKinds] = {dlp_permit::kMove,      dlp_permit::kSwap,   dlp_permit::kGroupMove,
                                               dlp_permit::kGroupSwap, dlp_permit::kRotate, dlp_permit::kFold};

}  // namespace

uint32_t dlpdpUsablePermits(uint32_t permits, bool dynamic_folding, bool has_foldable, bool has_groups) {
  if (!dynamic_folding || !has_foldable) permits &= ~dlp_permit::kFold;
  if (!has_groups) permits &= ~(dlp_permit::kGroupMove | dlp_permit::kGroupSwap);
  return permits;
}

int dlpdpCountMoveKinds(uint32_t permits) {
  int n = 0;
  for (uint32_t bit : kShareBits) n += (permits & bit) ? 1 : 0;
  return n;
}

void dlpdpUniformMoveMix(dlp_move_mix& mix, uint32_t permits) {
  const int n = dlpdpCountMoveKinds(permits);
  for (double& s : mix.share) s = 0;
  if (n == 0) {
    mix.share[0] = mix.share[1] = 0.5;
    return;
  }
  const double each = 1.0 / n;
  bool first = true;
  for (int k = 0; k < kDlpMixKinds; ++k) {
    if (!(permits & kShareBits[k])) continue;
    if (first) {
      // Subtracted one by one, so that the shares sum to exactly 1.
      double rest = 1.0;
      for (int i = 0; i < n - 1; ++i) rest -= each;
      mix.share[k] = rest;
      first = false;
    } else {
      mix.share[k] = each;
    }
  }
}

void dlpdpCumulateMoveMix(dlp_move_mix& mix) {
  double sum = 0;
  for (int k = 0; k < kDlpMixKinds; ++k) mix.threshold[k] = sum += mix.share[k];
  // Rounding can leave the last sum beside 1 even when the shares were meant to add up to it.
  if (mix.threshold[kDlpMixKinds - 1] == 1.0) return;
  const double shortfall = 1.0 - mix.threshold[kDlpMixKinds - 1];
  // With shares 0.5, 0.4 and then zeros, the second threshold rises from 0.9 to 1 and the later
  // ones stay at 0.9. The draw stops at the first threshold above u, so it never gets to them.
  for (int k = kDlpMixKinds - 1; k >= 0; --k)
    if (mix.share[k] > 0) {
      mix.threshold[k] += shortfall;
      return;
    }
}

int dlpdpChooseMoveKind(const dlp_move_mix& mix, double u, bool has_foldable) {
  // Share order differs from the kind numbers, hence the table.
  static constexpr int kKinds[kDlpMixKinds - 1] = {kDlpMove, kDlpSwap, kDlpGroupMove, kDlpGroupSwap, kDlpRotate};
  for (int k = 0; k < kDlpMixKinds - 1; ++k)
    if (u < mix.threshold[k]) return kKinds[k];
  return mix.share[kDlpMixKinds - 1] > 0 && has_foldable ? kDlpFold : kDlpMove;
}
