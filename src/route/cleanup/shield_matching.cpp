#include "route/cleanup/shield_matching.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "database/layers.h"
#include "database/net.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "reader/wiring_section.h"
#include "route/cleanup/wiring_predicates.h"
#include "route/shield/shield_driver.h"
#include "route/shield/shield_geometry.h"
#include "rules/rule_lookups.h"
#include "runtime/links.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"


namespace {

int unmatched_reports = 0;
constexpr int kUnmatchedReports = 10;

// The search distance runs centre line to centre line; the gap asked for
// runs edge to edge, taken here as if the centre wire were as wide as the
// shield.
wire_typ* find_centre_wire(net_typ* centre_net, const wire_typ* loop, int64_t distance) {
  const int64_t gap = std::clamp<int64_t>(distance - loop->width, 0, INT32_MAX / 4);
  return find_inner_wire_of_shield(loop, static_cast<int32_t>(gap), centre_net);
}

bool waits_for_centre(const wire_typ* w) {
  return cleanup::live(w) && w->shieldKind() == ShieldLoop && !w->shield_list && shielded_net_of(w) && w->layer >= 1 &&
         w->layer <= design_layer_count;
}

}  // namespace

int32_t shield_distance(const wire_typ* wire, int layer) {
  int32_t width = shield_width_for_wire(wire, layer);
  if (width < 1) width = shield_layer_default_width(layer);
  return parallel_shield_offset(std::max(shield_gap_for_wire(wire, layer), 0), width, wire->width);
}

bool attach_shield_wire(wire_typ* loop, net_typ* centre_net, int32_t distance, bool last_attempt) {
  if (!loop || !centre_net) return false;
  wire_typ* centre = find_centre_wire(centre_net, loop, distance);
  if (!centre) {
    if (last_attempt && trace_output_on && unmatched_reports < kUnmatchedReports) {
      if (++unmatched_reports == kUnmatchedReports)
        out_printf("## The following message has reached a max count of %d and will not appear again:\n",
                   kUnmatchedReports);
      out_printf("## attach_shield_wire: no center wire found net %s to %s\n", net_name(centre_net),
                 net_name(loop->net()));
    }
    return false;
  }
  centre->setShieldKind(InnerWire);
  link_typ* cell = new_link_to(loop);
  cell->next = centre->shield_list;
  centre->shield_list = cell;
  loop->shield_list = new_link_to(centre);
  // Stand-in until the rule record keeps the shield type of a match apart
  // from the shielding mode a rule asks for: the match is not written into
  // the centre net's rules, so the rules stay as the design gave them.
  return true;
}

int match_shield_loops() {
  int unmatched = 0;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    // The distance of each centre net on each layer, found once per try.
    std::map<std::pair<const net_typ*, int>, int64_t> distances;
    std::vector<wire_typ*> loops;
    for (net_typ* n = net_typ::firstNet(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (waits_for_centre(w)) loops.push_back(w);
    for (net_typ* n = first_special_net(); n; n = n->next)
      for (wire_typ* w = n->first_wire; w; w = w->next_in_net)
        if (waits_for_centre(w)) loops.push_back(w);
    if (loops.empty()) return 0;
    unmatched = 0;
    for (wire_typ* loop : loops) {
      net_typ* centre_net = shielded_net_of(loop);
      const int layer = loop->layer;
      auto [at, fresh] = distances.try_emplace({centre_net, layer}, 0);
      if (fresh) {
        int64_t d = shield_distance(loop, layer);
        for (const wire_typ* w = centre_net->first_wire; w; w = w->next_in_net)
          if (cleanup::live(w) && w->shape && w->shape->zlo == layer) d = std::min<int64_t>(d, shield_distance(w, layer));
        at->second = d;
      }
      const int32_t search = static_cast<int32_t>(std::min<int64_t>(attempt * at->second, INT32_MAX));
      if (attach_shield_wire(loop, centre_net, search, attempt == 3)) continue;
      ++unmatched;
      if (attempt == 3) {
        forget_shielded_net(loop);
        loop->setShieldKind(NoShield);
      }
    }
    if (!unmatched) break;
  }
  if (unmatched && trace_output_on) out_printf("## Warning: failed to match %d ShieldLoop with InnerWire\n", unmatched);
  return unmatched;
}
