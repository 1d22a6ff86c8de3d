/*
 * Keeps the mode-dependent fanout words and the default wire dimensions in globals, each as
 * current as the last call that set it.
 */
#include "checks/design_defaults.h"

#include "database/design.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/messages.h"

bool design_loading = false;
int32_t default_wire_width = 0;
int32_t default_clearance = 0;

namespace {

const char* fanout_words[4] = {"Fanout", "Padstack", "No_Fanout", "via_at_smd"};

}  // namespace

// An index outside 0 to 3 gives an empty string, never null.
const char* fanout_word(int which) { return which >= 0 && which < 4 ? fanout_words[which] : ""; }

void set_fanout_words() {
  static const char* const pcb[4] = {"Fanout", "Padstack", "No_Fanout", "via_at_smd"};
  static const char* const ic[4] = {"Pin_Escape", "Via_Image", "No_Pin_Escape", "via_on_pin"};
  for (int i = 0; i < 4; ++i) fanout_words[i] = is_ic_mode() ? ic[i] : pcb[i];
}

void check_default_rules() {
  const rule_typ& pcb = design_default_rule();
  const int32_t w = pcb.width;
  if (w > 0) {
    default_wire_width = w;
    const int32_t c = scaled(pcb.clearance[RULE_WIRE][RULE_WIRE]);
    if (c > 0) {
      default_clearance = c;
      invalidate_rule_cache();
    } else if (!is_ic_mode()) {
      // Reached outside IC mode only; in IC mode a zero clearance passes silently and
      // default_clearance keeps its earlier value.
      emit_message("badRules", "pcb wire_wire clearance", "cannot be zero");
      default_clearance = 2147483647;
    }
  } else if (w < 0) {
    emit_message("badRules", is_ic_mode() ? "ic wire width" : "pcb wire width", "too large");
    default_wire_width = 2147483647;
    invalidate_rule_cache();
  } else {
    // A zero width leaves both defaults as they were; only the cached rules are dropped.
    invalidate_rule_cache();
  }
}
