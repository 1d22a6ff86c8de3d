// The checker's side of the design's check services: the touch search, the
// region rules' exemptions and the pair groups' reset.
#include "checks/conflict_check.h"
#include "checks/pair_groups.h"
#include "database/check_services.h"
#include "database/routing/pair_rules.h"
#include "database/term.h"
#include "database/wire.h"

namespace {

bool region_exempt_by_rules(const void* owner) {
  if (!owner) return false;
  const auto* object = static_cast<const wire_base*>(owner);
  return region_rules_skip(dynamic_cast<const wire_typ*>(object), dynamic_cast<const term_typ*>(object));
}

}  // namespace

void install_check_service_hooks() {
  check_service_hooks& h = check_service_hook_table();
  h.find_conflicts = find_touching_shapes;
  h.region_exempt = region_exempt_by_rules;
  h.reset_pair_groups = dp_reset_groups;
  set_pair_breakup_hook(dp_pair_group_breakup);
}
