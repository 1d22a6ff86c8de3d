// The halo of a set of technology layers: how far, in internal units, what
// the compiled rules make (markers and saved layers) can reach beyond the
// shapes of those layers.  A cell's halo says whether an instance of it is
// small enough to be read flat.  Each technology layer that a task of the
// compiled rules reads gets a bit of a 64-bit mask; the halo of a mask is
// carried forward through the tasks from the layers it marks, and kept per
// mask until the next set-up.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "verify/rule_program.h"

namespace verify {

struct halo_mask {
  uint32_t word[2] = {0, 0};
};

void hdClearMask(halo_mask& mask);
bool hdMasksEqual(const halo_mask& a, const halo_mask& b);
// ORs the bit of a technology layer (by its number's low byte) into the
// mask; a layer without a bit adds nothing.
void hdAddLayerBits(int number, halo_mask& mask);
void hdOrMasks(const halo_mask& a, const halo_mask& b, halo_mask& out);

// Run once the rules have compiled, before any halo is asked for: gives a
// bit of its own to every technology layer the tasks read (numbered by their place
// in the technology's order; one it lacks is not a layer of the cell and
// gets none) and starts the halo cache afresh over these tasks.  False,
// after "Too many layers for hdrc", when a 64th layer needs a bit: the
// rules cannot run.
bool hdInitHalo(const rule_program& program, const std::vector<std::string>& technology_order);
void hdFreeHaloCache();

// The halo of the layers of a mask, from the cache (computed and entered
// on a miss); before any set-up the engine's window margin, 0.
int hdMaskHalo(const halo_mask& mask);
// The same without the cache.
int hdComputeHalo(const halo_mask& mask);

// The halo of the host's cell: that of the mask of the technology layers
// drawn in it, kept per cell view (with the mask) until the next set-up,
// whose bits a kept mask would no longer mean.
int extCellHalo(const rule_host& host);
// The mask of the cell's halo layers when its halo is kept; else false,
// the mask clear.
bool extCellHaloMask(const rule_host& host, halo_mask& mask);

}  // namespace verify
