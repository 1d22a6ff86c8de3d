#include "ic/devplace/context.h"

#include "ic/devplace/controls.h"
#include "runtime/units.h"

namespace {

dlp_context*& context_slot() {
  static dlp_context* context = nullptr;
  return context;
}

}  // namespace

dlp_context& dlp_get_context() {
  dlp_context*& context = context_slot();
  if (!context) {
    context = new dlp_context;
    context->resolution = current_resolution();
    // The settings' defaults are set once; later calls find them as the
    // commands left them.
    dlp_register_controls();
  }
  return *context;
}

bool dlp_context_exists() { return context_slot() != nullptr; }
