/*
 * Holds one process-wide settings object and turns direction letters into its zero-terminated
 * list. Words are appended first; the finishing step then fills in an empty list and checks it for
 * a variable-size run. A separate count of wired nets decides whether the user is asked to
 * confirm.
 */
#include "route/compaction/compaction_model.h"

#include <cctype>

#include "database/net.h"
#include "database/wire.h"
#include "selection/selection.h"

namespace compaction {

hook_table hooks;

namespace {

settings& stored() {
  static settings* s = new settings;
  return *s;
}

int direction_count(const settings& s) {
  int n = 0;
  while (n < 4 && s.directions[n] != 0) ++n;
  return n;
}

}  // namespace

settings& current_settings() { return stored(); }

// Assigns in place, so references handed out earlier stay valid and now show the defaults.
void reset_settings() { stored() = settings(); }

bool add_direction_word(settings& s, const char* word) {
  int n = direction_count(s);
  for (const char* p = word; *p; ++p) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    if (c != 'V' && c != 'H') return false;
    // Letters from earlier words count too: "VH" followed by "VHV" fails on the fifth letter.
    if (n >= 4) return false;
    s.directions[n++] = c == 'V' ? kDirV : kDirH;
  }
  return true;
}

bool finish_directions(settings& s) {
  if (s.directions[0] == 0) {
    s.directions[0] = kDirV;
    s.directions[1] = kDirH;
  }
  if (!s.variable_size) return true;
  // A variable run changes each side of the boundary once: one axis, or
  // the two in either order.
  return s.directions[2] == 0 && s.directions[0] != s.directions[1];
}

// The buffer is shared, so each call overwrites the text returned before.
const char* direction_text(const settings& s) {
  static char text[5];
  int n = 0;
  for (; n < 4 && s.directions[n] != 0; ++n) text[n] = s.directions[n] == kDirV ? 'V' : 'H';
  text[n] = '\0';
  return text;
}

int confirm_routed_nets() {
  int nets = 0, wired = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (net_typ::isSpecialNet(n)) continue;
    ++nets;
    for (const wire_typ* w = n->first_wire; w; w = w->next_in_net)
      if (w->state() != WIRE_DELETED && w->shape) {
        ++wired;
        break;
      }
  }
  // Integer division: with 25 nets the limit is 2, so three wired nets bring the question; below
  // 10 nets a single one does.
  if (wired <= nets / 10) return 0;
  return confirm_message("okToCompact") == 0 ? 0 : 1;
}

}  // namespace compaction
