// The Boolean meld: sweeps one or two sorted edge layers with the scan-line
// machine, keeps the edges that bound the result, links them into closed
// counter-clockwise rings, joins holes to their ring by vertical slits and
// cuts rings longer than the vertex limit along vertical lines.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/boolean/sla.h"

struct eman_layer;
struct slm_replay;
struct slm_source;

// (vertices in scaled units, node value A, node value B, count, user data, cut flag)
typedef void (*la_figure_fn)(const sla_point* vertices, uint32_t node_a, uint32_t node_b, int count, void* user,
                             bool cut);

// Mode 0 outputs every closed ring; mode 1 makes the vertex limit unlimited
// and drops holes instead of joining them.
void laMeld(eman_layer* layer0, eman_layer* layer1, int op, la_figure_fn figure, void* user, int maxVert, int mode);
void laMeldMerge(eman_layer* layer, la_figure_fn figure, void* user, int maxVert, int mode);
// The meld over a source of up to two layers (indexes 0 and 1).
void laMeldSource(slm_source* source, int op, la_figure_fn figure, void* user, int maxVert, int mode, bool cut);
// While one lives, the next meld begun on this thread records its sweep in
// `replay` and starts from a kept sweep where one has the same leading
// input; its result is the one of a meld swept from the start.
class la_replay_scope {
 public:
  explicit la_replay_scope(slm_replay* replay);
  ~la_replay_scope();
  la_replay_scope(const la_replay_scope&) = delete;
  la_replay_scope& operator=(const la_replay_scope&) = delete;

 private:
  slm_replay* before_;
};
// The inside table of n layers: entry i is set when the layers whose bits are
// set in i being inside puts a point into the result.
void laOpTable(unsigned char* buffer, int index, int op, int n, bool option1, bool option2, int stride_pow2);
