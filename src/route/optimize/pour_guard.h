// Keeping the pours whole while corners change: a pour is poured again
// around other nets' copper, so a mitre or a slanted jog of another net's wire
// can close a ring of clearance round a pad and leave that pad's only way to
// its net cut off.  The guard remembers which of each pour's terminals its
// copper joins and undoes a wire's change that parts any of them.  Asked to,
// it also undoes a change that parts the wire from copper of its own net it
// met before (another wire it overlapped, a pad or via it ran over): the
// net may hang together only there, and nothing would show the loss.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "database/pour_copper.h"

struct term_typ;
struct wire_typ;

class pour_guard {
 public:
  // Takes the joins of every pour in the design as they stand; with
  // own_net_contacts the wire's contacts with its own net are kept too.
  explicit pour_guard(bool own_net_contacts = false);
  // Runs the change on the wire; when it parted terminals that a pour of
  // another net joined, the wire gets back its shapes (and its direction)
  // from before and the result is 0.  Otherwise the change's result.  Only
  // the wire is guarded: a pair partner the change moved stays moved.
  int guarded(wire_typ* wire, const std::function<int()>& change);
  // The same for wires changed together: what one of them parts takes all
  // of them back.
  int guarded(std::initializer_list<wire_typ*> wires, const std::function<int()>& change);
  // Whether some terminal the pour joined to another is parted from it, or
  // one that reached the pour's copper reaches none now.
  static bool parted(const pour_joins& before, const pour_joins& now);

 private:
  struct watched {
    term_typ* pour;
    pour_joins joins;
  };
  std::vector<watched> pours_;
  bool own_net_contacts_ = false;
};
