#include "database/routing/net_wiring.h"

#include "runtime/controls.h"

#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "database/guide.h"
#include "database/links.h"
#include "database/net.h"
#include "database/path_list.h"
#include "database/routing/net_merge.h"
#include "database/pour_copper.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/wire_removal.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "database/undo_hooks.h"

namespace {

bool plane_terminal(term_typ* t) { return t && is_plane_terminal(t) != nullptr; }

}  // namespace

int drop_net_wires(net_typ* net, const std::function<bool(wire_typ*)>& drop) {
  if (!net) return 0;
  // A hash set that grows with the net: a net may drop tens of thousands.
  std::unordered_set<const void*> gone;
  std::vector<wire_typ*> doomed;
  for (wire_typ** p = &net->first_wire; *p;) {
    wire_typ* w = *p;
    if (!drop(w)) {
      p = &w->next_in_net;
      continue;
    }
    *p = w->next_in_net;
    w->next_in_net = nullptr;
    if (net->connection_count > 0) --net->connection_count;
    if (w->state() != WIRE_DELETED) w->setType(WIRE_DELETED);
    w->setTerms(nullptr, nullptr, false);
    gone.insert(w);
    doomed.push_back(w);
  }
  if (gone.empty()) return 0;
  // One walk over the guides for all of them: a path that held one of the
  // wires is stale.
  drop_guide_paths_naming(net, [&gone](const void* item) { return gone.count(item) != 0; });
  net->flags &= ~net_flags::kSuperValid;
  for (wire_typ* w : doomed) {
    release_owned_shape(w, true);
    destroy_wire(0, w);
  }
  return static_cast<int>(doomed.size());
}

int prune_net_wires(net_typ* net) {
  if (!net) return 0;
  int open = 0;
  // Pins on a net's pours are joined only within one refilled piece: a
  // connection between two of them may be the one that joins two pieces.
  const bool pours_only = !pour_only_planes(net).empty();
  drop_net_wires(net, [net, pours_only, &open](wire_typ* w) {
    bool drop = w->state() == WIRE_DELETED;
    if (!drop && net->isPower() && !pours_only && w->isOpenConnection() && w->termFrom() != w->termTo() &&
        plane_terminal(w->termFrom()) && plane_terminal(w->termTo()))
      drop = true;
    if (!drop && w->isOpenConnection()) ++open;
    return drop;
  });
  return open;
}

std::vector<term_typ*> dangling_terms(net_typ* net) {
  std::vector<term_typ*> doomed;
  if (!net) return doomed;
  net->rebuildTermLinks();
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    const int n = t->node();
    if (n == PIN || n == SMD || n == METAL || t->isVirtualMember()) continue;
    if (n == VIA && t->fixed()) continue;
    bool touched = false;
    for (link_typ* l = t->wireLinks(); l && !touched; l = l->next)
      touched = static_cast<wire_typ*>(l->item)->state() != WIRE_DELETED;
    // A via in its own net's pour joins that copper to its other layers
    // though no wire reaches it: dropping it would cut the designer's
    // tie from the pour to the plane.
    if (!touched && !(n == VIA && via_stands_in_own_pour(t))) doomed.push_back(t);
  }
  return doomed;
}

int remove_dangling_terms(net_typ* net) {
  const std::vector<term_typ*> doomed = dangling_terms(net);
  for (term_typ* t : doomed) del_term(t, false, true);
  return static_cast<int>(doomed.size());
}

bool is_conductor_metal(const term_typ* t) {
  return t && t->node() == METAL && t->component() && (t->ttype & term_type::kConductor);
}

namespace {
void (*wire_end_adjuster)(term_typ*, int, int) = nullptr;
bool (*trim_switch)() = nullptr;
}  // namespace

void set_wire_end_adjuster(void (*adjust)(term_typ*, int, int), bool (*trim_on)()) {
  wire_end_adjuster = adjust;
  trim_switch = trim_on;
}

void adjust_wires_at_terminal(term_typ* term, int keep_ends, int rebuild) {
  if (wire_end_adjuster) wire_end_adjuster(term, keep_ends, rebuild);
}

bool wiring_edit_mode = false;

namespace {
int (*tjunction_maker)(shape_typ*, term_typ*, bool, ZoneIndex*) = nullptr;
}  // namespace

void set_tjunction_maker(int (*make)(shape_typ*, term_typ*, bool, ZoneIndex*)) { tjunction_maker = make; }

int make_tjunction(shape_typ* shape, term_typ* term, bool clamp, ZoneIndex* second_index) {
  return tjunction_maker ? tjunction_maker(shape, term, clamp, second_index) : 0;
}

namespace {
via_usage_check_fn via_usage_checker = nullptr;
}  // namespace

via_usage_check_fn set_via_usage_checker(via_usage_check_fn check) { return std::exchange(via_usage_checker, check); }

int check_via_usage(term_typ* via, int strictness, int stub_flag) {
  return via_usage_checker ? via_usage_checker(via, strictness, stub_flag) : 1;
}

namespace {
void (*shapeless_wiring_dropper)(net_typ*) = nullptr;
}  // namespace

void set_shapeless_wiring_dropper(void (*drop)(net_typ*)) { shapeless_wiring_dropper = drop; }

void drop_shapeless_wiring_after_delete(net_typ* net) {
  if (shapeless_wiring_dropper) shapeless_wiring_dropper(net);
}

namespace {
int (*length_rule_counter)() = nullptr;
}  // namespace

void set_length_rule_counter(int (*count)()) { length_rule_counter = count; }

// Stand-in until the clean-up checks stub rules: only the length and delay
// rules are counted.
int length_stub_check() { return length_rule_counter ? length_rule_counter() : 0; }

namespace {
int (*weak_connection_counter)(bool) = nullptr;
}  // namespace

void set_weak_connection_counter(int (*count)(bool)) { weak_connection_counter = count; }

int report_weak_connections(bool flag) { return weak_connection_counter ? weak_connection_counter(flag) : 0; }

namespace {
int (*wire_orientation_counter)() = nullptr;
}  // namespace

void set_wire_orientation_counter(int (*count)()) { wire_orientation_counter = count; }

int count_incorrectly_connected_wires() { return wire_orientation_counter ? wire_orientation_counter() : 0; }

namespace {
int (*mask_edge_checker)(int32_t, int32_t, int32_t, int32_t, int, int) = nullptr;
}  // namespace

void set_mask_edge_checker(int (*check)(int32_t, int32_t, int32_t, int32_t, int, int)) { mask_edge_checker = check; }

int mask_edge_length_check(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int first_layer, int last_layer) {
  return mask_edge_checker ? mask_edge_checker(xlo, ylo, xhi, yhi, first_layer, last_layer) : 0;
}

bool trim_extensions_on() { return trim_switch ? trim_switch() : get_ctrl_value("trim_extensions") != 0; }
