#include "ic/pinopt/pin_opt_command.h"

#include "database/component.h"
#include "database/ic/pin_opt_records.h"
#include "ic/pinopt/pin_opt_options.h"
#include "runtime/messages.h"

namespace {

constexpr int32_t kSoftMacro = 0;

}  // namespace

bool pinopt_no_soft_rule() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const PinAssignment* rule = component_pin_assignment(c);
    if (!rule && c->pimage) rule = image_pin_assignment(c->pimage);
    if (rule && rule->macro_type == kSoftMacro) return false;
  }
  return true;
}

int pin_optimization_command() {
  pin_opt_options& options = current_pin_opt_options();
  // Each command starts from the default options.
  options.reset();
  if (parse_pin_optimization_options() != 0) return 1;
  // Cutting keepouts works on every block; placing pins needs a soft one.
  if (!options.cut_keepout && pinopt_no_soft_rule()) {
    emit_message("pinOpt0PinCount");
    return 0;
  }
  // Stand-in until pin optimisation places pins (its pre-process and
  // assignment phases): the options are read and kept, and nothing moves.
  emit_message("stepNotBuilt", "pin_optimization", "pin placement");
  return 0;
}
