#include "gui/draw/inspect_draw.h"

#include <cstdint>
#include <cstdio>

#include "database/net.h"
#include "database/term.h"
#include "gui/draw/world_draw.h"

void draw_terminal_label(const term_typ* term) {
  if (!term) return;
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(term) & 0xFFFFFFFFu));
  draw_point_label(term->x, term->y, text, true);
}

void draw_terminal_labels() {
  for (const net_typ* n = net_typ::firstNet(); n; n = n->next)
    for (const term_typ* t = n->first_term; t; t = t->pterm) draw_terminal_label(t);
}
