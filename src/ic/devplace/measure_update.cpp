/*
 * Measures the coupling along the path between two pins, and repeats this for each pin pair of the
 * measured wire's net. Results stay in the wires' coupling records; the link lists built on the
 * way are temporary and freed here.
 */
#include "ic/devplace/measure_update.h"

#include <vector>

#include "checks/pair_checks.h"
#include "checks/pair_phase.h"
#include "checks/pair_reports.h"
#include "database/links.h"
#include "database/pair_access.h"
#include "database/pair_hugging.h"
#include "database/pair_measure.h"
#include "database/routing/pair_rule_values.h"
#include "database/term.h"
#include "database/wire.h"

void compute_pair_coupling(measure_state& /*state*/, term_typ* a, term_typ* b, int check_phase) {
  link_typ* path = find_oriented_wire(a, b);
  std::vector<coupling_record*> records;
  wire_typ* last = nullptr;
  for (link_typ* p = path; p; p = p->next) {
    auto* w = static_cast<wire_typ*>(p->item);
    if (!w || !dp_conn_paired(w)) continue;
    // The matches are classified against both wires' stretches, and the
    // partner's uncoupled length is read from its own: those come first.
    measure_uncoupled_stretches(w);
    if (wire_typ* partner = find_hug_pair_wire(w); partner && dp_conn_paired(partner))
      measure_uncoupled_stretches(partner);
    measure_coupling_matches(w);
    // Only wires with matches enter the phase check, and the last of them is handed to it along
    // with the records; if there are none, the check is skipped.
    if (coupling_record* r = coupling_record_of(w); check_phase && r && !r->matches.empty()) {
      records.push_back(r);
      last = w;
    }
  }
  if (last) check_path_phase(nullptr, last, records, kLevelNet);
  free_links(path);
}

void refresh_hug_data(measure_state& state) {
  wire_typ* measured = state.wire;
  net_typ* net = measured ? measured->net() : nullptr;
  if (!net) return;
  link_typ* pins = pair_pin_pairs(net);
  // The two pins of a pair sit in consecutive links, hence the step of two; a single link left
  // over at the end is ignored.
  for (link_typ* l = pins; l && l->next; l = l->next->next)
    compute_pair_coupling(state, static_cast<term_typ*>(l->item), static_cast<term_typ*>(l->next->item), 1);
  free_links(pins);
}

void install_pair_coupling_hook() { set_pair_coupling_hook(compute_pair_coupling); }
