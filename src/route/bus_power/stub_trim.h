// Stub trimming: the seeds and tees a search makes at a connection's ends
// stay within the layer's stub-length limit of the end's terminal.
#pragma once

#include <cstdint>

struct probe_typ;

// Clips the box in place to the diamond of the layer's stub-length limit
// around the terminal of the side (4096 the connection's first terminal,
// 1024 its second), narrowed across the probe's direction by how far the
// probe's point lies off the terminal.  1 when nothing of the box is left
// or the side is neither; 0 otherwise, and without clipping while stub
// trimming is off or the layer has no limit.
int stub_trim(int side, int layer, const probe_typ* probe, int32_t* xlo, int32_t* ylo, int32_t* xhi, int32_t* yhi);
