/*
 * Makes special nets under names numbered from one counter that only grows, and sets a terminal on
 * such a net at the middle of an outline's box.
 */
#include "reader/special_nets.h"

#include <cstdint>
#include <cstdio>

#include "database/net.h"
#include "database/term.h"
#include "geometry/shape.h"

namespace {
int sp_net_number = 0;
}  // namespace

net_typ* create_sp_net(bool append) {
  char name[32];
  // Nets of that name made elsewhere (the undo records number them too) are
  // passed over.
  do std::snprintf(name, sizeof name, "sp_net%d", ++sp_net_number);
  while (find_net(name));
  net_typ* net = append ? get_net(name) : new_special_net(name, true, false, false);
  if (net) net->flags |= net_flags::kSpecial;
  return net;
}

term_typ* make_centre_terminal(const shape_typ* outline, int node_kind, bool append, net_typ** net_out) {
  if (!outline) return nullptr;
  net_typ* net = create_sp_net(append);
  if (net_out) *net_out = net;
  // The sum is taken in 64 bits, since two large coordinates could overflow 32; halving rounds
  // toward zero, so -3 and 0 give -1.
  const int32_t x = static_cast<int32_t>((static_cast<int64_t>(outline->xlo) + outline->xhi) / 2);
  const int32_t y = static_cast<int32_t>((static_cast<int64_t>(outline->ylo) + outline->yhi) / 2);
  term_typ* t = new_terminal(node_kind, x, y, outline->zlo, outline->zhi, 0.0);
  if (t && net) net->addTerm(t);
  return t;
}
