/*
 * Closes what the run has open, leaves the board link if it is enabled and flushes the standard
 * streams last; a second function turns a termination code into its text.
 */
#include "shell/exit_routine.h"

#include <cstdio>

#include "runtime/messages.h"
#include "runtime/pool.h"
#include "route/control/router_trace.h"
#include "runtime/startup_list.h"
#include "shell/journal.h"
#include "messaging/board_link.h"
#include "shell/start.h"

const char* termination_text(int code) {
  switch (code) {
    case 0: return "Program exited normally";
    case 3: return "Could not open design file";
    case 4: return "Could not open wires file";
    case 5: return "Design/wires file had syntax error";
    case 6: return "Could not initialize graphics";
    case 7: return "Data error converting to DBU";
    case 8: return "Insufficient virtual memory";
    case 9: return "Interrupt signal";
    // Codes without a text, 1 and 2 among them, give null, so a caller must test the result before
    // printing it.
    default: return nullptr;
  }
}

void exit_routine(int code) {
  (void)code;
  // Everything a command may have left open is closed here: a failing run
  // must not lose what was written.
  close_journal();
  close_message_output_file();
  free_startup_list();
  close_router_trace();
  if (drevo_link_enabled) skmps_exit();
  std::fflush(stdout);
  std::fflush(stderr);
}
