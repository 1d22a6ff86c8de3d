// The special nets the design reader and the kernel make for objects that
// belong to no named net: numbered nets for orphan shapes, wells and the
// like, and the terminal that stands at the centre of an outline.
#pragma once

struct net_typ;
struct shape_typ;
struct term_typ;

// A new net marked special, named "sp_net" and the next free number; with
// append set it joins the end of the design's net list.
net_typ* create_sp_net(bool append);
// A terminal of the node kind at the centre of the outline's box on its
// layers, on a new special net (given back through net_out).
term_typ* make_centre_terminal(const shape_typ* outline, int node_kind, bool append, net_typ** net_out);
