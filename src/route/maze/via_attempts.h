// Via attempts inside the maze: candidate via centres in a via area are
// tested against the obstacles of every layer the via spans, priced, and
// made into via probes for the queue.
#pragma once

#include <cstdint>
#include <vector>

struct padstack_typ;
struct probe_typ;
struct shape_typ;

// maze_via_attempt, the entry of the via-insertion step, is declared with
// the via services.
// Tests the candidate and, when it stands, puts a via probe at the head of
// *chain; true when it did.
bool try_via_at(probe_typ* area, shape_typ* target, int32_t x, int32_t y, int count, int skip_layer, int cost,
                padstack_typ* via, probe_typ** chain);

struct via_candidate {
  int32_t x, y;
  long long distance;
};
// Up to 100 via-grid points of the box in steps of `step`, nearest to the
// centre first.
std::vector<via_candidate> via_grid_candidates(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int32_t cx, int32_t cy,
                                               int32_t step);
// On a jumper layer: true when the jump from the previous via would not be
// one of the allowed jumper lengths.
bool check_jumper_length(const probe_typ* probe, int32_t x, int32_t y);
