// The mix of annealing move kinds: the shares of the permitted kinds, the
// thresholds a draw is compared with, and the kind each draw gives.
#include <gtest/gtest.h>

#include <cstdint>

#include "ic/devplace/move_mix.h"

namespace {

using namespace dlp_permit;

struct usable_case {
  uint32_t permits;
  bool dynamic_folding, has_foldable, has_groups;
  uint32_t usable;
};

TEST(DeviceMoveMix, FoldingAndGroupKindsNeedWhatTheyMove) {
  const uint32_t all = kMove | kGroupMove | kSwap | kGroupSwap | kRotate | kFold;
  const usable_case cases[] = {
      {all, true, true, true, all},
      {all, false, true, true, all & ~kFold},
      {all, true, false, true, all & ~kFold},
      {all, true, true, false, kMove | kSwap | kRotate | kFold},
      {all, false, false, false, kMove | kSwap | kRotate},
      {kGroupMove, true, true, false, 0},
  };
  for (const usable_case& c : cases)
    EXPECT_EQ(dlpdpUsablePermits(c.permits, c.dynamic_folding, c.has_foldable, c.has_groups), c.usable)
        << "permits " << c.permits;
}

struct mix_case {
  uint32_t permits;
  double share[kDlpMixKinds];
  double threshold[kDlpMixKinds];
};

TEST(DeviceMoveMix, PermittedKindsShareEquallyAndTheThresholdsEndAtOne) {
  const double third = 1.0 / 3;
  const double first_of_three = 1.0 - third - third;
  const mix_case cases[] = {
      {kMove | kSwap, {0.5, 0.5, 0, 0, 0, 0}, {0.5, 1, 1, 1, 1, 1}},
      {0, {0.5, 0.5, 0, 0, 0, 0}, {0.5, 1, 1, 1, 1, 1}},
      {kSwap, {0, 1, 0, 0, 0, 0}, {0, 1, 1, 1, 1, 1}},
      // The first permitted kind takes what the others leave of 1.
      {kSwap | kRotate | kFold,
       {0, first_of_three, 0, 0, third, third},
       {0, first_of_three, first_of_three, first_of_three, first_of_three + third, 1}},
      {kMove | kGroupMove | kSwap | kGroupSwap | kRotate | kFold,
       {1.0 - 5 * (1.0 / 6), 1.0 / 6, 1.0 / 6, 1.0 / 6, 1.0 / 6, 1.0 / 6},
       {}},
  };
  for (const mix_case& c : cases) {
    dlp_move_mix mix;
    dlpdpUniformMoveMix(mix, c.permits);
    dlpdpCumulateMoveMix(mix);
    double sum = 0;
    for (int k = 0; k < kDlpMixKinds; ++k) {
      EXPECT_DOUBLE_EQ(mix.share[k], c.share[k]) << "permits " << c.permits << " kind " << k;
      sum += mix.share[k];
    }
    EXPECT_DOUBLE_EQ(sum, 1.0) << "permits " << c.permits;
    // The last positive share's threshold is exactly 1, whatever rounding
    // the running sum met.
    int last = kDlpMixKinds - 1;
    while (last > 0 && mix.share[last] <= 0) --last;
    EXPECT_EQ(mix.threshold[last], 1.0) << "permits " << c.permits;
    if (c.threshold[kDlpMixKinds - 1] != 0) {
      for (int k = 0; k < kDlpMixKinds; ++k)
        EXPECT_DOUBLE_EQ(mix.threshold[k], c.threshold[k]) << "permits " << c.permits << " kind " << k;
    }
  }
}

struct draw_case {
  uint32_t permits;
  double u;
  bool has_foldable;
  int kind;
};

TEST(DeviceMoveMix, EachDrawGivesTheKindOfItsThreshold) {
  const uint32_t all = kMove | kGroupMove | kSwap | kGroupSwap | kRotate | kFold;
  const draw_case cases[] = {
      {kMove | kSwap, 0.0, false, kDlpMove},
      {kMove | kSwap, 0.4999, false, kDlpMove},
      {kMove | kSwap, 0.5, false, kDlpSwap},
      {kMove | kSwap, 0.9999, false, kDlpSwap},
      // Share order: move, swap, group move, group swap, rotation, folding.
      {all, 0.10, true, kDlpMove},
      {all, 0.20, true, kDlpSwap},
      {all, 0.40, true, kDlpGroupMove},
      {all, 0.55, true, kDlpGroupSwap},
      {all, 0.70, true, kDlpRotate},
      {all, 0.90, true, kDlpFold},
      // Folding without foldable components falls back to a plain move.
      {all, 0.90, false, kDlpMove},
      {kRotate, 0.3, false, kDlpRotate},
  };
  for (const draw_case& c : cases) {
    dlp_move_mix mix;
    dlpdpUniformMoveMix(mix, c.permits);
    dlpdpCumulateMoveMix(mix);
    EXPECT_EQ(dlpdpChooseMoveKind(mix, c.u, c.has_foldable), c.kind) << "permits " << c.permits << " u " << c.u;
  }
}

}  // namespace
