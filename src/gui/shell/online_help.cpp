/*
 * Routes help requests to the documentation or to context help once graphics_level is above zero;
 * show_online_help itself makes no such test.
 */
#include "gui/shell/online_help.h"

#include <cstdio>

#include "database/documentation.h"
#include "gui/toolkit/widget.h"
#include "runtime/messages.h"
#include "runtime/shell_state.h"

void gui_show_help(const char* topic) {
  if (graphics_level <= 0) {
    emit_message("helpNotAvailable");
    return;
  }
  show_online_help(topic, "kestrove");
}

void show_online_help(const char* topic, const char* book) {
  // Nonzero means failure; a null book or topic is then printed as empty text, because null for %s
  // is undefined.
  if (open_documentation(book, topic) != 0)
    std::fprintf(stderr, "Online help for %s, %s unavailable\n", book ? book : "", topic ? topic : "");
}

void gui_point_help() {
  if (graphics_level <= 0) {
    emit_message("helpNotAvailable");
    return;
  }
  zorw_enter_context_help();
}
