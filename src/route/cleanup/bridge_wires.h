// Bridge wires: the connections without shapes that join pins and
// conductors of one component which are electrically one.  Both the
// component conductors here and the pin joins of the placement make them.
#pragma once

struct net_typ;
struct term_typ;
struct wire_typ;

// The bridge from a to b on a's net with the join type; without mark it
// is a plain connection of that join type.
wire_typ* plc_add_bridge(term_typ* a, term_typ* b, int type, bool mark = true);
// A live plain wire of the net other than except (none when there is none):
// a wire made or brought back copies its template's kind, and a bridge or a
// joint as template would make a plain wire one too.
wire_typ* plain_template(net_typ* net, const wire_typ* except);
