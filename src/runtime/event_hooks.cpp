/*
 * Guards the shell's event dispatcher with a busy flag and a nesting suspend count.
 */
#include "runtime/event_hooks.h"

event_hook_table event_hooks;

bool do_file_repaint = true;
bool batch_mode = true;

namespace {
bool events_busy = false;
int events_suspended = 0;
}  // namespace

void process_pending_events() {
  if (events_busy || events_suspended > 0) return;
  // Set before the call, so a dispatcher that reaches this function again returns at once.
  events_busy = true;
  if (event_hooks.dispatch_pending) event_hooks.dispatch_pending();
  events_busy = false;
}

bool stop_pass_requested() { return event_hooks.stop_requested && event_hooks.stop_requested(); }

void suspend_event_processing() { ++events_suspended; }
void resume_event_processing() {
  if (events_suspended > 0) --events_suspended;
}
