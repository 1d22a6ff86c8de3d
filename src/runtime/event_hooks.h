// Long loops on every floor let the program answer pending events now and
// then.  Dispatching them belongs to the shell (it keeps them out of the undo
// history), so the loops call it through this hook, which the shell fills in.
#pragma once

struct event_hook_table {
  void (*dispatch_pending)() = nullptr;
  // Whether the user asked the running pass to stop ("stop", "stop pass").
  bool (*stop_requested)() = nullptr;
};
extern event_hook_table event_hooks;

// Dispatches pending events unless dispatching is suspended or already under
// way; nothing while no dispatcher is installed.
void process_pending_events();
// The user's stop of the running pass; false while no shell is installed.
bool stop_pass_requested();
void suspend_event_processing();
void resume_event_processing();

// While on, do files run with repaint suppression 0, else with 2.
extern bool do_file_repaint;
// The program runs without graphics.
extern bool batch_mode;
