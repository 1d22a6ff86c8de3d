// "lock" and "unlock" all | selected | components NAME ... [(type KIND ...)]:
// fix or free the position (without a type group), gates, subgates, pins or
// image of components (a super cluster's name, or a member's, stands for
// all its members); "selected ports" locks or frees the places of the
// selected IO ports.  Each component's change is recorded, so the command
// table's undo step gives back exactly the locks the command found.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "place/commands/place_command_words.h"
#include "place/commands/place_ops.h"
#include "place/model/floor_plan_model.h"
#include "route/cleanup/io_ports.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

struct lock_kind {
  const char* word;
  int shortest;
  uint16_t bits;
};
constexpr lock_kind kKinds[] = {{"position", 3, place_lock::kPosition}, {"gate", 3, place_lock::kGate},
                                {"pin", 3, place_lock::kPin},           {"subgate", 4, place_lock::kSubgate},
                                {"image", 3, place_lock::kImage}};

// "type KIND ... )" after its "(": the lock bits, 0 after a report.
uint16_t read_type_group(const char* word) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word), 0;
  if (!word_prefix(token, "type", 4)) return report_unrecognized_token(token, word), 0;
  uint16_t bits = 0;
  while (read_token(&code, token) == 0) {
    if (is_close(token)) return bits ? bits : (report_unrecognized_token(token, word), 0);
    const lock_kind* k = std::find_if(std::begin(kKinds), std::end(kKinds),
                                      [&](const lock_kind& x) { return word_prefix(token, x.word, x.shortest); });
    if (k == std::end(kKinds)) return report_unrecognized_token(token, word), 0;
    bits = static_cast<uint16_t>(bits | k->bits);
  }
  report_unexpected_eof(word);
  return 0;
}

// A name's components: a component alone, or, for a super cluster or a
// member of one, every member of that cluster (they are placed as one, so
// they are fixed or freed as one).  Empty for a name that is neither.
std::vector<place_typ*> named_or_super_members(const char* name) {
  const macro_typ* super = nullptr;
  if (place_typ* c = find_component(name)) {
    const place_fp_typ* fp = component_fp_if_any(c);
    if (fp && !fp->super_cluster.empty()) super = find_cluster(fp->super_cluster.c_str());
    if (!super) return {c};
  } else if (const macro_typ* m = plc_find_super_cluster(name)) {
    super = m;
  }
  return super ? plc_cluster_members(*super) : std::vector<place_typ*>{};
}

int lock_components(const char* word, int action) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(word);
  std::vector<place_typ*> named;
  const bool all = word_is(token, "all");
  const bool selected = !all && word_prefix(token, "selected", 3);
  bool group = false;
  if (all || selected) {
    if (read_token(&code, token) == 0) {
      // The selected IO ports: their places, not components.
      if (word_prefix(token, "ports", 4)) {
        if (!selected) return report_unrecognized_token(token, word);
        plc_pass_over_statement();
        lock_selected_io_port_terminals(action != 0);
        return 0;
      }
      group = is_open(token);
    }
  } else if (word_prefix(token, "components", 4)) {
    while (read_token(&code, token) == 0) {
      if (is_open(token)) {
        if (named.empty()) return report_unrecognized_token(token, word);
        group = true;
        break;
      }
      std::vector<place_typ*> members = named_or_super_members(token);
      if (members.empty()) emit_message("compNotFound", token);
      for (place_typ* c : members)
        if (std::find(named.begin(), named.end(), c) == named.end()) named.push_back(c);
    }
  } else {
    return report_unrecognized_token(token, word);
  }
  uint16_t bits = place_lock::kPosition;
  if (group && !(bits = read_type_group(word))) return 1;
  plc_pass_over_statement();
  if (all || selected)
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (all || c->isSelected()) named.push_back(c);
  for (place_typ* c : named)
    if (c->pimage) plc_undoable_lock_comp(c, action, bits);
  return 0;
}

}  // namespace

int plc_lock_word(const char* word) { return lock_components(word, 1); }
int plc_unlock_word(const char* word) { return lock_components(word, 0); }
