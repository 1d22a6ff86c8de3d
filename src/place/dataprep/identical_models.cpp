// The models of identical pins found from the copper of the components:
// two pins that the component's own metal joins are strong, two joined
// only through copper of other layers (poly, diffusion) weak, and two that
// nothing joins must be joined by the router.  Also the selection of the
// connections of one model.
#include <algorithm>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "runtime/display_hooks.h"
#include "place/dataprep/identical_relations.h"
#include "place/dataprep/poly_gates.h"
#include "place/commands/pin_bridges.h"
#include "database/placement/identical.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "selection/selection.h"
#include "undo/undo.h"

namespace {

void model_debug_line(const char* text) {
  if (trace_output_on) out_printf("%s", text);
}

bool model_live(const wire_typ* w) { return w && w->state() != WIRE_DELETED && !w->isNoLink(); }

bool ends_touch(const wire_typ* w) { return w->from && w->to && w->from->shape && shape_chains_meet(w->from->shape, w->to); }

// A connection that stands for the component's own copper: an open one,
// or one between terminals whose copper touches (a conductor's bridge).
// A connection with a join type between apart pins is a relation, not
// copper.
bool through_copper(const wire_typ* w) {
  return model_live(w) && w->isUnrouted() && ((w->joinType() == JOIN_NONE && !w->fixed()) || ends_touch(w));
}

// The terminals of the component that copper reaches from t, in the order
// a depth-first walk meets them (t first).  With `until`, the walk stops
// when it meets that terminal.
std::vector<term_typ*> copper_walk(term_typ* t, const term_typ* until) {
  const place_typ* c = t->component();
  std::vector<term_typ*> met;
  std::vector<term_typ*> stack{t};
  std::vector<const term_typ*> seen{t};
  while (!stack.empty()) {
    term_typ* at = stack.back();
    stack.pop_back();
    met.push_back(at);
    if (at == until) break;
    if (!at->pnet) continue;
    for (wire_typ* w = at->pnet->first_wire; w; w = w->next_in_net) {
      if ((w->from != at && w->to != at) || !through_copper(w)) continue;
      term_typ* o = w->otherEnd(at);
      if (!o || o->component() != c || std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
      seen.push_back(o);
      stack.push_back(o);
    }
  }
  return met;
}

// The layers warned about in one extraction: each is reported once.
class layer_rating {
 public:
  layer_rating() : warned_(static_cast<size_t>(design_layer_count) + 2, false) {}

  // Whether the terminal's copper is all on layers of another function
  // than metal.  A layer without a function counts as metal.
  bool weak(const term_typ* t) {
    bool metal = false, weak = false;
    for (int z = t->zlo; z <= t->zhi; ++z) {
      const layer_typ* l = layer_record(z);
      if (!l) continue;
      int function = l->function;
      if (function == LAYER_FN_UNKNOWN) {
        warn(z, l);
        function = LAYER_FN_METAL;
      }
      if (function == LAYER_FN_METAL) {
        metal = true;
        weak = false;
      } else if (!metal) {
        weak = true;
      }
    }
    return weak;
  }

 private:
  void warn(int z, const layer_typ* l) {
    if (z < 0 || static_cast<size_t>(z) >= warned_.size() || warned_[static_cast<size_t>(z)]) return;
    warned_[static_cast<size_t>(z)] = true;
    gui_beep();
    emit_message("missLayerFunction", l->name ? l->name : "");
  }
  std::vector<bool> warned_;
};

// The model the component's copper gives the pair a-b.
int copper_model(term_typ* a, term_typ* b, layer_rating* rating) {
  bool weak = false;
  bool reached = false;
  for (const term_typ* t : copper_walk(a, b)) {
    weak = rating->weak(t) || weak;
    reached = reached || t == b;
  }
  if (!reached) return MUST_JOIN;
  return weak ? JOIN_WEAK : JOIN_STRONG;
}

// Pins of one component that its copper joins become identical pins: each
// set is chained by strong relations, which the rating then corrects.
void cluster_component_pins(const std::vector<image_typ*>& images) {
  apply_must_join_pairs();
  for (image_typ* image : images)
    for (place_typ* c : plc_components_of_image(image)) {
      std::vector<std::vector<term_typ*>> clusters;
      std::vector<const term_typ*> labelled;
      for (term_typ* p = c->pins; p; p = p->next_in_list) {
        if (!p->isPinOrSmd() || std::find(labelled.begin(), labelled.end(), p) != labelled.end()) continue;
        std::vector<term_typ*> cluster;
        for (term_typ* t : copper_walk(p, nullptr))
          if (t->isPinOrSmd()) cluster.push_back(t);
        labelled.insert(labelled.end(), cluster.begin(), cluster.end());
        clusters.push_back(cluster);
      }
      for (auto it = clusters.rbegin(); it != clusters.rend(); ++it)
        if (it->size() >= 2) connect_identical_set(*it, JOIN_STRONG, true);
    }
}

void set_join_type(wire_typ* w, int model) {
  if (w->joinType() == model) return;
  irtu_SaveObjectWord(w, &w->kind, sizeof w->kind);
  w->setJoinType(model);
}

// The pair a-b of one component shows the model: its connection takes it,
// a must_join one with the bridge mark (made when missing).
void show_model(term_typ* a, term_typ* b, int model) {
  wire_typ* w = identical_connection(a, b);
  if (w) set_join_type(w, model);
  if (model != MUST_JOIN) return;
  if (!w) {
    if (a->pnet && a->pnet == b->pnet) connect_identical(a, b, MUST_JOIN, true);
    else model_debug_line("### Internal error for not finding any net of a terminal.\n");
  } else if (!wire_bridged(w)) {
    irtu_WireSetBridged(w, true);
  }
}

// Rates the pairs of one image on its first component and shows the result
// on every component.  A component without conductors would make every
// pair must_join: the user may leave the image as it is.
void rate_image(image_typ* image, layer_rating* rating) {
  std::vector<identical_group> groups = image_identical_groups(image);
  bool first = true;
  for (place_typ* c : plc_components_of_image(image)) {
    if (!c->conductors && !groups.empty() && ask_message(true, "okToExtract", c->name()) != 0) return;
    for (identical_group& g : groups) {
      if (g.members.size() != 2) {
        model_debug_line("### Internal error for identical pin list.\n");
        continue;
      }
      term_typ* a = component_terminal_of(g.members[0], c);
      term_typ* b = component_terminal_of(g.members[1], c);
      if (!a || !b) {
        model_debug_line("### Internal error for not finding sibling component terminals.\n");
        continue;
      }
      const int model = first ? copper_model(a, b, rating) : g.type;
      if (first && model == g.type) continue;
      show_model(a, b, model);
      if (model != g.type) {
        g.type = static_cast<uint8_t>(model);
        add_identical_pair(image, g.members[0], g.members[1], model);
      }
    }
    first = false;
  }
}

}  // namespace

void extract_identical_pin_model(const std::vector<place_typ*>& components) {
  const std::vector<image_typ*> images = images_of_components(components, true);
  normalize_identical_pins();
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) n->rebuildTermLinks();
  layer_rating rating;
  cluster_component_pins(images);
  if (poly_pins_cut_in_run()) {
    gui_beep();
    emit_message("extractIdentWithPolyCut");
  }
  for (image_typ* image : images) rate_image(image, &rating);
  repaint_view(2);
}

int select_unroutes_by_model(int mode, int model, const std::vector<place_typ*>& given) {
  normalize_identical_pins();
  std::vector<place_typ*> components = given;
  if (components.empty())
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->isSelected()) components.push_back(c);
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (w->state() == WIRE_DELETED || w->joinType() != model) continue;
      const place_typ* owner = w->from ? w->from->component() : nullptr;
      if (!components.empty() && std::find(components.begin(), components.end(), owner) == components.end()) continue;
      set_wire_selection(w, mode, false);
    }
  repaint_view(2);
  return 0;
}
