// "sequence" name ...: the order in which the place modes offer the
// components to place.  A super cluster's name stands for its anchor
// component; a locked component, or one whose super cluster holds a locked
// member, is left out, since the place modes could not move it.
#include <algorithm>
#include <string>

#include "database/component.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/model/floor_plan_model.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

bool super_has_locked_member(const place_typ* c) {
  const macro_typ* super = plc_super_cluster_of(c);
  if (!super) return false;
  for (const place_typ* m : plc_cluster_members(*super))
    if (plc_component_locked(m)) return true;
  return false;
}

}  // namespace

int plc_sequence_word(const char*) {
  char token[kTokenBuffer];
  int code = 0;
  std::vector<std::string>& sequence = plc_place_sequence();
  sequence.clear();
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    place_typ* c = find_component(token);
    if (!c) {
      const macro_typ* super = plc_find_super_cluster(token);
      if (super && !plc_cluster_members(*super).empty()) c = macro_base_component(*super);
    }
    if (!c) {
      emit_message("notCompNorSuper", token);
      continue;
    }
    if (plc_component_locked(c) || super_has_locked_member(c)) continue;
    if (std::find(sequence.begin(), sequence.end(), c->name()) == sequence.end()) sequence.emplace_back(c->name());
  }
  return 0;
}
