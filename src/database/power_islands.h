// The island numbering of power nets that the net verification uses: the
// terminals on the net's planes form island 1.
#pragma once

struct net_typ;

// Numbers a power net's islands: island 1 is everything that reaches a plane
// (directly or over wires); the other islands follow in terminal order.
// Returns the number of islands.  An unrouted anchor (a loop connection of
// a terminal to itself) counts its terminal as reaching the plane unless
// anchors_reach_plane is false.  With report_redundant (engineering checks),
// an anchor on a terminal already in island 1 is reported unless the net
// silences redundancy reports.  A net whose planes are all pours (see
// pour_only_planes) or copper drawn on plane layers (plane_layer_planes)
// joins terminals through a plane only within one of its refilled pieces
// and over routed wires: island 1 is the piece that reaches the most
// terminals, the planes stand in no island (subnet 0), and a terminal off
// island 1 loses its plane-connected mark.
int number_power_net_islands(net_typ* net, bool anchors_reach_plane = true, bool report_redundant = false);
