#include "interactive/edit/edit_options.h"

#include "database/net.h"
#include "database/term.h"

namespace {
// Interactive edits are checked from the start, as a fresh session has it.
bool checking_on = true;
}

// Stand-in until interactive editing's additive-edit rules are built: an
// additive edit is allowed on any net that is not fixed.
bool irt_additive_ok(const term_typ* term) {
  const net_typ* net = term ? term->net() : nullptr;
  return net && !net->fixed();
}

bool irt_checking() { return checking_on; }
void set_irt_checking(bool on) { checking_on = on; }
