// The mix of annealing move kinds: which kinds a trial may draw, with
// what share, and the draw itself.  Pure over its inputs so that the
// annealing and its tests see the same numbers.
#pragma once

#include <cstdint>

// Kinds in share order: move, swap, group move, group swap, rotation,
// folding.
constexpr int kDlpMixKinds = 6;
// Trial kind numbers, shared with the moves and their statistics.
enum dlp_move_kind : int {
  kDlpMove = 0,
  kDlpSwap = 1,
  kDlpRotate = 4,
  kDlpGroupMove = 5,
  kDlpGroupSwap = 6,
  kDlpFold = 7,
};
// Permit bits: bit 0 move, bit 1 group move, bit 2 swap, bit 3 group swap,
// bit 4 rotation, bit 5 folding.
namespace dlp_permit {
constexpr uint32_t kMove = 1u << 0, kGroupMove = 1u << 1, kSwap = 1u << 2, kGroupSwap = 1u << 3,
                   kRotate = 1u << 4, kFold = 1u << 5;
}

struct dlp_move_mix {
  double share[kDlpMixKinds] = {};       // move, swap, group move, group swap, rotation, folding
  double threshold[kDlpMixKinds] = {};  // running sums of the shares, the last positive one at 1
};

// The permits that a model can use: folding only with dynamic folding and
// foldable components, the group kinds only with attachment groups.
uint32_t dlpdpUsablePermits(uint32_t permits, bool dynamic_folding, bool has_foldable, bool has_groups);
// The number of permitted kinds.
int dlpdpCountMoveKinds(uint32_t permits);
// Equal shares of the permitted kinds, the first of them taking what the
// others leave of 1 (so that they add up to exactly 1); move and swap half
// each when none is permitted.
void dlpdpUniformMoveMix(dlp_move_mix& mix, uint32_t permits);
// The thresholds from the shares; a shortfall from 1 goes to the last
// kind with a positive share.
void dlpdpCumulateMoveMix(dlp_move_mix& mix);
// The kind for a draw u in [0, 1); folding only with foldable components,
// else a plain move.
int dlpdpChooseMoveKind(const dlp_move_mix& mix, double u, bool has_foldable);
