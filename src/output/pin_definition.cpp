/*
 * Serves the choice of a component conductor at a picked point that is to become a pin.
 * collect_pin_candidates gathers the conductors there into one static list of undo ids and layer
 * labels and brings up the form, which can read the list through pin_candidates.
 * define_pin_command then looks the chosen label up in that same list, so it depends on an earlier
 * pick. It turns the id back into a terminal, checks it again and passes the related component
 * terminals to define_pin_on one by one.
 */
#include "output/pin_definition.h"

#include <algorithm>

#include "database/component.h"
#include "database/layers.h"
#include "database/links.h"
#include "database/term.h"
#include "geometry/shape.h"
#include "gui/shell/gui_state.h"
#include "gui/shell/listvar.h"
#include "output/identical_relations.h"
#include "place/commands/same_name_join.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/work_files.h"
#include "shell/shell_state.h"
#include "undo/undo_ids.h"

namespace {

// Labels are cut to the length the form takes.
constexpr size_t kLabelLimit = 2057;

// Built on first use and not destroyed, so the list can still be reached while other static
// objects are torn down at exit.
std::vector<pin_candidate>& candidates() {
  static auto* list = new std::vector<pin_candidate>;
  return *list;
}

// Accepts null and answers false for it, so callers can pass the result of a lookup straight in.
// The same test guards both the pick and the later command.
bool is_component_conductor(const term_typ* t) {
  return t && (t->node() == METAL || t->isVia()) && (t->ttype & term_type::kConductor) && t->component();
}

const char* layer_name_of(int z) {
  const layer_typ* l = layer_record(z);
  return l && l->name ? l->name : "";
}

// A terminal on one layer is labelled "TOP", one that spans layers "TOP & BOTTOM", with only the
// lowest and highest named. The label doubles as the key by which define_pin_command finds the
// candidate again.
std::string label_of(const term_typ* t) {
  std::string label = layer_name_of(t->zlo);
  if (t->zhi != t->zlo) label = label + " & " + layer_name_of(t->zhi);
  if (label.size() > kLabelLimit) label.resize(kLabelLimit);
  return label;
}

bool has_pin_named(const place_typ* c, const std::string& name) {
  for (const term_typ* p = c->pins; p; p = p->next_in_list)
    if (compare_term_name(p, name.c_str())) return true;
  return false;
}

const char* model_word(int model) { return model == 1 ? "must_join" : model == 2 ? "strong" : "weak"; }

// One conductor becomes a pin; the questions are asked for the first only.
int define_pin_on(term_typ* conductor, const std::string& name, bool ask) {
  place_typ* c = conductor->component();
  if (!c) return 1;
  // Two different questions: the component already has a pin of this name, or it has none but the
  // conductor is already on a net. A nonzero answer to either ends with 1. With ask false neither
  // is put.
  if (has_pin_named(c, name)) {
    if (ask && ask_message(true, "okToSameIdentName", model_word(default_join_type())) != 0) return 1;
  } else if (ask && conductor->pnet && ask_message(true, "okToCreateIdentPin") != 0) {
    return 1;
  }
  bool listed = false;
  for (const term_typ* t = c->conductors; t && !listed; t = t->next_in_list) listed = t == conductor;
  if (!listed) {
    if (trace_output_on) out_printf("### Internal error for not finding an component conductor from list.\n");
    return 1;
  }
  // Stand-in until components carry the conductors of their images (the
  // conductor build of the routing refresh): no conductor is listed on a
  // component yet, and the conversion of a listed one is refused.
  return 1;
}

}  // namespace

void collect_pin_candidates(int x, int y) {
  link_typ* picked = shapes_in_box(OBJ_TERM, x, y, x, y, 0);
  std::vector<pin_candidate> found;
  for (link_typ* l = picked; l; l = l->next) {
    const auto* s = static_cast<const shape_typ*>(l->item);
    auto* t = s ? static_cast<term_typ*>(s->p_object) : nullptr;
    if (!is_component_conductor(t)) continue;
    // One terminal can own several shapes under the point; comparing ids keeps it to a single
    // entry.
    if (std::none_of(found.begin(), found.end(), [t](const pin_candidate& p) { return p.terminal == ptr_to_undo_id(t); }))
      found.push_back(pin_candidate{ptr_to_undo_id(t), label_of(t)});
  }
  // A click on nothing keeps the former candidates, while a click that hits only other objects
  // empties the list.
  if (picked) candidates() = found;
  free_links(picked);
  if (!picked || found.empty()) {
    gui_beep();
    if (trace_output_on) out_printf("\n## no pick\n");
    return;
  }
  // The list variable is refreshed before the form comes up, so that the form opens on the new
  // candidates.
  gui_update_listvar("def_pin");
  if (graphics_level > 0) run_command("popup_form define_pin");
}

const std::vector<pin_candidate>& pin_candidates() { return candidates(); }

int define_pin_command(const std::string& label, const std::string& name) {
  const auto it = std::find_if(candidates().begin(), candidates().end(),
                               [&](const pin_candidate& p) { return p.label == label; });
  term_typ* picked = it == candidates().end() ? nullptr : undo_object<term_typ>(it->terminal);
  // The design may have changed since the pick, so the terminal is tested again. An unknown label
  // leaves picked null and also ends here, with 0.
  if (!is_component_conductor(picked)) return 0;
  normalize_identical_pins();
  bool first = true;
  for (term_typ* t : component_terminals_of_image_element(picked)) {
    if (!t) continue;
    if (define_pin_on(t, name, first) != 0) return 1;
    // Cleared only after a terminal has been handled, so null entries ahead of it do not use up
    // the questions. The first terminal that fails ends the command.
    first = false;
  }
  return 0;
}
