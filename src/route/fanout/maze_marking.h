// Marking the maze for one attempt: the shapes of the connection's ends
// become the source and the goals of the search, and the source is seeded.
#pragma once

struct link_typ;
struct net_typ;
struct term_typ;
struct wire_typ;

// Marks the from end's shapes as the source and the to end's as goals and
// seeds the source (and the target too in a two-sided search); true when
// the maze may run.  The maze window is set (set_maze_space) before.  objects: the objects of
// the maze window for large nets (null: the whole net).
bool mark_maze(term_typ* from, term_typ* to, wire_typ* connection, net_typ* net, link_typ* objects);
// Clears what mark_maze marked.
void unmark_maze();
// Bridges the power pins of a connection: 0 go on, 1 or 2 decided.
int bridge_power_pins(wire_typ* connection, link_typ* objects);
