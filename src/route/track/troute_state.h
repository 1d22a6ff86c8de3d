// The track router's run state: the counters and option bits that the
// troute command sets before the pass and that every troute step reads, and
// whether a sweep has left a result that only waits for its completion.
#pragma once

#include <cstdint>
#include <optional>

struct net_typ;

namespace troute_flag {
constexpr uint32_t kSpreadModeMask = 0xffu;
constexpr uint32_t kLayerKeyedEdges = 1u << 8;
constexpr uint32_t kConstraintGraph = 1u << 9;
constexpr uint32_t kInsert = 1u << 10;
constexpr uint32_t kPartition = 1u << 11;
constexpr uint32_t kPartitionOnly = 1u << 12;
constexpr uint32_t kPartitionNew = 1u << 13;
constexpr uint32_t kMazeRouter = 1u << 14;
constexpr uint32_t kNano = 1u << 15;
constexpr uint32_t kXyz = 1u << 16;
constexpr uint32_t kViaViaClear = 1u << 17;
constexpr uint32_t kPinDerivedSpacing = 1u << 18;
constexpr uint32_t kGpathsShorten = 1u << 19;
// Set for the duration of the completion route pass: the route pass then
// follows the troute result.
constexpr uint32_t kCompleting = 1u << 20;
// The bits the troute command rewrites from its options.
constexpr uint32_t kCommandBits = (0x1ffu << 9) | kGpathsShorten;
}  // namespace troute_flag

struct troute_area {
  int32_t xlo = 0, ylo = 0, xhi = 0, yhi = 0;
};

struct troute_run_state {
  int32_t attempts = 0;
  int32_t inserted = 0;
  int32_t failed = 0;
  int32_t attempts_2 = 0;
  int32_t vias_added = 0;
  std::optional<troute_area> area;
  int16_t run_count = 0;
  // At 0 or below, pins moved into line or across a channel stay put.
  int16_t may_move_pins = 0;
  // 1 while a sweep's result waits for its completion by the maze router.
  int16_t saved_mode = 0;
  // 1 quick, 2 refine, 3 full.
  int16_t troute_mode = 0;
  // Route and clean passes since the last troute run.
  int16_t passes_after = 0;
  uint32_t flags = 0;
  // When set, wires are inserted for this net alone.
  net_typ* embed_net = nullptr;
  bool no_conflict_check = false;
  bool shape_message_shown = false;
  // The design's pin optimisation as the command found it: the pass skips
  // its conflict check and shove under it.
  bool pin_optimisation = false;
};
extern troute_run_state troute_state;

// The counters, area and option bits start again; run_count grows by one,
// saved_mode and troute_mode are kept.
void troute_reset_state(uint32_t mode, int layer_keyed);
// A route or clean pass ran (counted only once troute has run).
void troute_note_passes(int n);
// The route-after-troute driver's pass count.
void troute_set_pass_counters(int n);
// Whether the route pass follows the troute result: the follow_troute
// control is above 0, or the troute pass is completing its own result.
bool follow_troute_enabled(int follow_troute_control);
// A new design: nothing of the last design's troute runs is kept (its
// embedded net, edge pins, pin and pad-edge tables).
void forget_troute_state();

// Deleted wires whose shapes are still in the zone index are taken out of
// it, each reported under the trace switch (at most 20 times in a run).
// The number of wires released.
int check_deleted_wire_shapes(const char* label);
