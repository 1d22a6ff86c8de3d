/*
 * Builds the text of a small board around the caller's rule, network and pins, and, once a test
 * has loaded it, finds a net's connection wire by name.
 */
#include "rules_board.h"

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/wire.h"

// The arguments are pasted in verbatim, so their parentheses must balance. L1 has no rule of its
// own and follows pcb_rule, while L2 stays 12 wide whatever pcb_rule says.
std::string rules_board(const std::string& pcb_rule, const std::string& network, const std::string& image_pins) {
  return "(pcb rules\n"
         "  (resolution mil 1)\n"
         "  (structure\n"
         "    (layer L1 (type signal))\n"
         "    (layer L2 (type signal) (rule (width 12) (clearance 7)))\n"
         "    (boundary (rect pcb 0 0 4000 4000))\n"
         "    (via v)\n"
         "    " + pcb_rule + "\n"
         "  )\n"
         "  (placement (component D (place U1 100 100 front 0) (place U2 1100 100 front 0)"
         " (place U3 100 2100 front 0) (place U4 1100 2100 front 0)))\n"
         "  (library (padstack p (shape (circle signal 20)) (attach off))"
         " (padstack v (shape (circle signal 30)) (attach off))"
         " (image D " + image_pins + "))\n"
         "  (network " + network + ")\n"
         "  (wiring)\n"
         ")\n";
}

wire_typ* connection_of(const char* net_name) {
  net_typ* n = find_net(net_name);
  if (!n) return nullptr;
  // Guide paths come before the net's wire list; links without an item are skipped and the first
  // item found wins.
  for (guide_typ* g = n->first_guides; g; g = g->next)
    for (link_typ* l = g->path; l; l = l->next)
      if (l->item) return static_cast<wire_typ*>(l->item);
  // Returns on its first pass, so this gives the head of the list, or null when it is empty.
  for (wire_typ* w = n->first_wire; w; w = w->next_in_net) return w;
  return nullptr;
}
