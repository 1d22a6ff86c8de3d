// Vias standing on SMD pads of their net: each is tied to its pad by a
// zero-length wire, so that connectivity sees the two joined although no
// wire was drawn between them.
#pragma once

struct net_typ;
class ZoneIndex;

// Ties every via of the net that stands on an SMD pad of the net where the
// net's via-in-pad rule lets it stand, and that no wire joins to that pad
// yet, to the pad: a new wire of the net from the pad to the via, tagged
// via_at_smd, a zero-length stub at the pad's point on the higher of the
// two low layers.  The terminals are looked up in the
// given zone index, or in the route index when none is given.  Answers the
// number of wires made.  The island joining of the wiring clean-up runs it
// for every net left in more than one island.
// In the IC layout mode the chip's own variant below runs instead.
int via_at_smd_hook(net_typ* net, ZoneIndex* index);
// On a chip, vias touch the copper of pins and metal of their net rather
// than standing in pads: each via is tied by such a stub to one terminal of
// every other island of the net whose copper it touches (the terminal of
// the largest touching piece), the islands merging as it goes, until the
// net is one island.  A conductor via, the net's fill and terminals of its
// own island are never tied.  Answers the number of wires made.
int hook_via_at_smd(net_typ* net, ZoneIndex* index);
