#include "place/commands/forget_keepouts.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/placement_hook_table.h"
#include "geometry/polygon_chains.h"
#include "geometry/shape.h"
#include "interactive/edit/change_polygon.h"
#include "place/model/place_rules.h"
#include "reader/keepouts.h"
#include "database/rule_record.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "reader/command_words.h"
#include "undo/state_snapshot.h"
#include "undo/undo.h"
#include "undo/undo_ids.h"

namespace {

// The design keepout records by the undo ids of their nets, with copies of
// the keepouts' own rules and place rules: "undo" brings the deleted nets
// back as new records, which the ids find again.
class design_keepouts_snapshot : public state_snapshot {
 public:
  design_keepouts_snapshot() {
    for (const design_keepout& k : design_keepouts()) {
      entry e{k, k.net ? ptr_to_undo_id(k.net) : 0, nullptr, {}};
      if (k.net && k.net->own_rule) e.rule = clone_rule(k.net->own_rule);
      if (k.net) e.place_rules = plc_copy_keepout_rules(k.net);
      entries_.push_back(e);
    }
  }
  ~design_keepouts_snapshot() override {
    for (entry& e : entries_) destroy_rule(e.rule);
  }
  state_snapshot* capture_live() const override { return new design_keepouts_snapshot; }
  void restore() const override {
    // The place rules are kept by net record: those of the keepouts now
    // (some of whose records undo has just let go) give way to the copies.
    for (const design_keepout& k : design_keepouts())
      if (k.net) plc_forget_keepout_rules(k.net);
    std::vector<design_keepout> list;
    for (const entry& e : entries_) {
      design_keepout k = e.record;
      k.net = e.net_id ? undo_object<net_typ>(e.net_id) : nullptr;
      if (!k.net) continue;
      if (e.rule && !k.net->own_rule) k.net->own_rule = clone_rule(e.rule);
      plc_set_keepout_rules(k.net, e.place_rules);
      list.push_back(k);
    }
    set_design_keepouts(list);
  }
  const char* describe() const override { return "design keepouts"; }

 private:
  struct entry {
    design_keepout record;
    uint32_t net_id;
    rule_typ* rule;
    keepout_rule_copy place_rules;
  };
  std::vector<entry> entries_;
};

// The keepout's shapes, its terminal and its net go, each recorded for undo.
void delete_keepout(net_typ* net) {
  drop_design_keepout(net);
  plc_forget_keepout_rules(net);
  while (term_typ* t = net->first_term) {
    irtu_remove_term_shapes(t, nullptr);
    irtu_DeleteKeepoutTerminal(t, 0);
  }
  irtu_DeleteSpecialNet(net, 0);
}

bool is_number(const char* word) {
  const char* p = word;
  if (*p == '-' || *p == '+') ++p;
  bool digit = false;
  for (; *p; ++p) {
    if (std::isdigit(static_cast<unsigned char>(*p))) digit = true;
    else if (*p != '.') return false;
  }
  return digit;
}

// The area form after its "(": 0 with the area, layers and kinds, else 1.
struct area_query {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::vector<int> layers;  // none: every layer
  std::vector<int> kinds;
};

int read_area(area_query* q) {
  char word[kTokenBuffer];
  if (!next_word(word) || !word_is(word, "area")) return 1;
  int32_t coords[4];
  int count = 0;
  while (count < 4 && next_word(word)) {
    if (!is_number(word)) {
      unread_token();
      break;
    }
    unread_token();
    int value = 0;
    if (read_dimension_or_report(&value, "area") != 0) return 1;
    coords[count++] = value;
  }
  if (count != 2 && count != 4) {
    emit_message("shortAreacrdnt");
    return 1;
  }
  q->x1 = q->x2 = coords[0];
  q->y1 = q->y2 = coords[1];
  if (count == 4) q->x2 = coords[2], q->y2 = coords[3];
  static const struct {
    const char* word;
    std::vector<int> kinds;
  } kTypes[] = {{"via", {OBJ_VIA_KEEPOUT}},
                {"wire", {OBJ_WIRE_KEEPOUT}},
                {"bend", {OBJ_BEND_KEEPOUT}},
                {"elongate", {OBJ_ELONGATE_KEEPOUT_2}},
                {"place", {OBJ_PLACE_KEEPOUT}},
                {"all", {}}};
  for (;;) {
    if (!next_word(word)) return report_unexpected_eof("area");
    if (is_close(word)) break;
    if (!is_open(word)) return report_expected_parens(word, "area");
    if (!next_word(word)) return 1;
    if (word_is(word, "layer")) {
      std::vector<int> layers;
      while (next_word(word) && !is_close(word)) {
        const layer_typ* l = find_design_layer(word);
        if (l) layers.push_back(l->index);
      }
      if (layers.empty()) out_printf("## need to specify a layer name.\n");
      q->layers = layers;
    } else if (word_is(word, "type")) {
      if (!next_word(word)) return 1;
      bool known = false;
      for (const auto& t : kTypes)
        if (word_is(word, t.word)) q->kinds = t.kinds, known = true;
      if (!known) return 1;
      if (!next_word(word) || !is_close(word)) return report_expected_parens(word, "type");
    } else {
      return 1;
    }
  }
  if (q->kinds.empty())
    q->kinds = {OBJ_KEEPOUT, OBJ_BEND_KEEPOUT, OBJ_VIA_KEEPOUT, OBJ_WIRE_KEEPOUT, OBJ_PLACE_KEEPOUT};
  return 0;
}

bool meets(const area_query& q, const shape_typ* s) {
  if (s->isDeleted()) return false;
  if (std::find(q.kinds.begin(), q.kinds.end(), s->objKind()) == q.kinds.end()) return false;
  if (!q.layers.empty() &&
      std::none_of(q.layers.begin(), q.layers.end(), [s](int z) { return z >= s->zlo && z <= s->zhi; }))
    return false;
  const int32_t xlo = std::min(q.x1, q.x2), xhi = std::max(q.x1, q.x2);
  const int32_t ylo = std::min(q.y1, q.y2), yhi = std::max(q.y1, q.y2);
  return s->xlo <= xhi && s->xhi >= xlo && s->ylo <= yhi && s->yhi >= ylo;
}

// The user keepouts with a shape in the area, each once.
std::vector<net_typ*> keepouts_in(const area_query& q) {
  std::vector<net_typ*> found;
  for (const design_keepout& k : design_keepouts()) {
    if (!k.net) continue;
    bool hit = false;
    for (const term_typ* t = k.net->first_term; t && !hit; t = t->pterm)
      for (const shape_typ* s = t->shape; s && !hit; s = s->next) hit = meets(q, s);
    if (hit && std::find(found.begin(), found.end(), k.net) == found.end()) found.push_back(k.net);
  }
  return found;
}

// The first user keepout of that name that still has a terminal.
net_typ* keepout_named(const char* name) {
  for (const design_keepout& k : design_keepouts())
    if (k.net && k.net->first_term && k.net->name && compare_names_by_rule(k.net->name, name)) return k.net;
  return nullptr;
}

// The terminal of the design file's keepout that owns the shape; none for
// a keepout made in this run or a shape of anything else.
term_typ* original_keepout_term(const shape_typ* s) {
  if (!s || !s->p_object || !is_keepout_owner_kind(s->objKind())) return nullptr;
  term_typ* t = s->term();
  return t->pnet && is_original_keepout(t->pnet) ? t : nullptr;
}

}  // namespace

void record_design_keepouts_for_undo() { record_state_snapshot(snapshot_design_keepouts()); }

state_snapshot* snapshot_design_keepouts() { return new design_keepouts_snapshot; }

void remove_keepout_net(net_typ* net) {
  if (!net) return;
  record_design_keepouts_for_undo();
  delete_keepout(net);
}

void note_deleted_original_keepout(net_typ* net, bool remove) {
  if (!net) return;
  note_original_keepout_deleted(net);
  if (remove) remove_keepout_net(net);
}

void MarkKeepoutDeleted(const shape_typ* first) {
  term_typ* t = original_keepout_term(first);
  if (!t) {
    if (trace_output_on) out_printf("# wn (MarkKeepoutDeleted) not an original keepout, op not performed.\n");
    return;
  }
  note_deleted_original_keepout(t->pnet, false);
}

void MarkKeepoutModified(const shape_typ* first) {
  term_typ* t = original_keepout_term(first);
  if (!t) {
    if (trace_output_on) out_printf("# wn (MarkKeepoutModified) not an original keepout, op not performed.\n");
    return;
  }
  mark_design_keepout_changed(t->pnet);
}

// The keepouts a session or an ECO deletes, or a numbered keepout
// replaces, and the keepout polygons a click deletes go through the same
// undoable deletion as the forget command's.
void install_keepout_removal_hooks() {
  remove_keepout_net_hook = &remove_keepout_net;
  placement_hooks.remove_keepout_net = &remove_keepout_net;
  placement_hooks.mark_keepout_deleted = &MarkKeepoutDeleted;
  placement_hooks.mark_keepout_modified = &MarkKeepoutModified;
}

int plc_forget_keepouts(const char*) {
  record_design_keepouts_for_undo();
  char word[kTokenBuffer];
  bool deleted = false;
  int result = 0;
  if (next_word(word) && is_open(word)) {
    area_query q;
    result = read_area(&q);
    if (result == 0) {
      for (net_typ* net : keepouts_in(q)) delete_keepout(net);
      deleted = true;
    }
  } else {
    unread_token();
    while (next_word(word)) {
      if (net_typ* net = keepout_named(word)) delete_keepout(net);
    }
    deleted = true;
  }
  if (deleted) gui_update_listvar("keepout");
  return result;
}
