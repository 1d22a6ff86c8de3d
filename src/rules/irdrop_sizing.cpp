#include "rules/irdrop_sizing.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "database/layers.h"
#include "database/net.h"
#include "database/routing/wire_grid.h"
#include "database/rule_answer_epoch.h"
#include "database/rule_record.h"
#include "rules/constraint_methods.h"
#include "rules/high_speed_props.h"
#include "rules/method_rules.h"

namespace {

// Outside the named slots, so that no rule report or rule reader sees it.
constexpr int kSizingSlot = 25;
constexpr double kStoredScale = 1000000.0;

}  // namespace

bool irdrop_sizing_factor(const net_typ* net, int32_t* stored) {
  method_limits l;
  if (!net || !hs_rule_find(net->own_rule, METHOD_IRDROP, kSizingSlot, &l) || hs_value_unset(l.max)) return false;
  *stored = l.max;
  return true;
}

void irdrop_store_sizing_factor(net_typ* net, double ohms_per_unit) {
  if (!net) return;
  if (!net->own_rule) net->own_rule = clone_rule(nullptr);
  method_limits l;
  // A factor too small for the stored scale still marks the net as sized.
  const double scaled = std::fmin(ohms_per_unit * kStoredScale, static_cast<double>(INT32_MAX));
  l.max = scaled > 0 ? std::max<int32_t>(1, static_cast<int32_t>(scaled)) : 0;
  // The widths the wire's compile gave for the factor before go with it.
  ++rule_answer_epoch;
  hs_rule_store(net->own_rule, METHOD_IRDROP, kSizingSlot, l, 3);
}

void irdrop_clear_factor(net_typ* net) {
  int32_t stored;
  if (!irdrop_sizing_factor(net, &stored)) return;
  method_limits unset;
  // The widths the wire's compile gave for the factor go with it.
  ++rule_answer_epoch;
  hs_rule_store(net->own_rule, METHOD_IRDROP, kSizingSlot, unset, 0);
  hs_rule_prune(net->own_rule);
}

int32_t irdrop_sized_width(double sheet_ohms, int32_t stored, int32_t pitch) {
  if (stored <= 0) return 0;
  // The stored factor is the sheet resistance over a whole width: the
  // quotient lands on that width give or take a rounding error, which must
  // not push the ceiling one unit up.
  const double exact = sheet_ohms / stored * kStoredScale;
  int64_t c = static_cast<int64_t>(std::ceil(exact - 1e-6));
  if (c < 0) c = 0;
  if (pitch > 1) c = 2 * static_cast<int64_t>(pitch) * (((c + pitch - 1) / pitch) / 2);
  return c > INT32_MAX ? INT32_MAX : static_cast<int32_t>(c);
}

bool irdrop_width_hook(layer_typ* layer, int layer_number, const net_typ* net) {
  int32_t stored;
  if (!layer || !irdrop_sizing_factor(net, &stored)) return false;
  int32_t pitch = -1;
  get_layer_pitch(&pitch, nullptr, layer_number);
  const int32_t c = irdrop_sized_width(layer_sheet_ohms(layer_number), stored, pitch);
  if (c > layer->current_width) layer->current_width = c;
  return true;
}
