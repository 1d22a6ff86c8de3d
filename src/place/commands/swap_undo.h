// Undo of swapping: each exchange of two pins' nets records the terminal
// order of both nets and the ends of their wires (the breakups it runs
// record themselves), and a swap command records the swap report, the
// logical pin references and the swap marks it is about to change.
#pragma once

struct term_typ;

// Records the state of the two pins' nets before they are exchanged.
void record_swap_exchange(term_typ* a, term_typ* b);
// Records the swap lists before a swap command changes them.
void record_swap_lists();

// While one lives, exchanges are recorded for undo.
class swap_recording_scope {
 public:
  swap_recording_scope();
  ~swap_recording_scope();
  swap_recording_scope(const swap_recording_scope&) = delete;
  swap_recording_scope& operator=(const swap_recording_scope&) = delete;

 private:
  bool was_;
};
bool swap_exchanges_recorded();
