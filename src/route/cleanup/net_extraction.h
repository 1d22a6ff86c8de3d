// Nets taken from the geometry (the IC mode's refresh): wires and
// terminals that belong to no net take the net of what they touch, touching
// groups without any net become special nets "sp_net<n>", and copper of two
// named nets that touches is reported as a short.
#pragma once

struct net_typ;
struct shape_typ;
struct term_typ;
struct wire_typ;

// The whole run over the netless-wire list and the special nets (IC mode
// only).
void extract_ic_nets();
// Merges the nets of everything the shape touches into the shape's net
// (the terminal's, else the wire's; a new temporary net when neither has
// one).
void propagate_shape_net(shape_typ* shape, term_typ* term, wire_typ* wire);
// The net left of two: b's terminals and wires move into a (a made-up net
// gives way to a named one); none when both are named nets.
net_typ* merge_nets(net_typ* a, net_typ* b);
// Gives a netless wire the net of its end terminals (joining them), or a
// new temporary net; the net it ends in.
net_typ* assign_wire_net(wire_typ* wire);
// Forgets the names given and the shorts reported (a new design).
void reset_net_extraction();
