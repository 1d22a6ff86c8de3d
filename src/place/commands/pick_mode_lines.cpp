#include "place/commands/pick_mode_lines.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "database/component.h"
#include "place/commands/placement_pair_filter.h"
#include "place/model/place_conflicts.h"
#include "runtime/layout_mode.h"
#include "runtime/units.h"
#include "runtime/work_files.h"
#include "selection/user_mode.h"

namespace {

bool area_swap_running = false;

struct area_swap_kind {
  const char* word;
  int mode;
};
constexpr area_swap_kind kAreaSwapKinds[] = {{"gate", 71}, {"subgate", 72}, {"pin", 73}, {"terminator", 74}};

double user(int32_t v) {
  double d = 0.0;
  to_user_units_d(v, &d);
  return d;
}

// Names gathered for one command word: a line runs as soon as it holds as
// many names as one line takes (one in the IC layout), the rest at the end.
struct name_lines {
  std::string word;
  std::string line;
  int names = 0;
  void add(const char* name) {
    line += " ";
    line += name;
    if (++names >= (is_ic_mode() ? 1 : 10)) flush();
  }
  void flush() {
    if (names == 0) return;
    run_command((word + line).c_str());
    line.clear();
    names = 0;
  }
};

}  // namespace

bool plc_area_swap_running() { return area_swap_running; }

void plc_journal_area_swap(int kind, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (kind < 1 || kind > 4) return;
  const area_swap_kind& k = kAreaSwapKinds[kind - 1];
  char box[128];
  std::snprintf(box, sizeof box, " %7.4f %7.4f %7.4f %7.4f", user(x1), user(y1), user(x2), user(y2));
  const std::string word = k.word;
  area_swap_running = true;
  run_command(("select area " + word + box).c_str());
  run_command(("swap " + word + " 1").c_str());
  run_command(("unselect area " + word + box).c_str());
  area_swap_running = false;
  // The next box swaps in the same mode.
  set_select_mode(k.mode);
}

void plc_journal_lock_toggle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<shape_typ*> touching;
  plc_find_touching_in_box(&touching, x1, y1, x2, y2);
  std::vector<place_typ*> components;
  for (shape_typ* s : touching) {
    place_typ* c = shape_owner_component(s, false);
    if (c && std::find(components.begin(), components.end(), c) == components.end()) components.push_back(c);
  }
  name_lines unlock{"unlock component", "", 0}, lock{"lock component", "", 0};
  for (place_typ* c : components) (c->lock & place_lock::kPosition ? unlock : lock).add(c->name());
  unlock.flush();
  lock.flush();
}
