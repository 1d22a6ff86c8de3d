#include "place/files/placement_file.h"

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <set>
#include <string>
#include <strings.h>

#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/made_up_net_names.h"
#include "database/net.h"
#include "database/rebuild.h"
#include "database/term.h"
#include "database/units.h"
#include "place/model/floor_plan.h"
#include "database/placement/place_data.h"
#include "place/commands/place_ops.h"
#include "place/dataprep/identical_relations.h"
#include "reader/placement_section.h"
#include "runtime/hash_table.h"
#include "runtime/layout_mode.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "runtime/product.h"
#include "output/output_files.h"
#include "output/session_library.h"
#include "output/wires_writer.h"
#include "runtime/display_hooks.h"

namespace {

// " %d" for a whole number of degrees (modulo 360), else " %.2f".
bool put_rotation(file_writer& w, double degrees) {
  double whole = std::round(degrees);
  if (std::fabs(degrees - whole) <= 1e-6) return w.put(" %d", static_cast<int>(static_cast<long long>(whole) % 360));
  return w.put(" %.2f", degrees);
}

bool put_side_and_rotation(file_writer& w, const place_typ* c, int flip_style) {
  const double r = c->rotation * 0.01;
  bool back;
  double written;
  if (c->flip_flags & kFlippedWhole) {
    // The front of a component flipped as a whole is written as the reader
    // takes it back: turned under mirror_first unless its mirror is off.
    back = c->side == (c->flip_byte & 1);
    written = !back && flip_style == FLIP_MIRROR_FIRST && c->mirror != 4 ? 360.0 - r : r;
  } else if (c->side == 0) {
    back = false;
    written = r;
  } else {
    back = true;
    written = flip_style == FLIP_MIRROR_FIRST && c->mirror != 4 ? 360.0 - r : r;
  }
  if (!w.put("%s", back ? " back " : " front ")) return false;
  return put_rotation(w, written);
}

int image_pin_count(const image_typ* image) {
  int n = 0;
  for (const term_typ* t = image ? image->pins : nullptr; t; t = t->next_in_list) ++n;
  return n;
}

// The electrical block; true when it was written.
bool put_electrical(file_writer& w, const place_typ* c) {
  const place_elec_typ* e = c->electrical;
  if (!e) return false;
  bool open = false;
  auto item = [&](const char* text) {
    if (!open) w.put("\n    (property ");
    open = true;
    w.put("%s", text);
  };
  if (e->type & elec_type::kResistor) item("(type resistor) ");
  if (e->type & elec_type::kCapacitor) item("(type capacitor) ");
  if (e->type & elec_type::kDiscrete) item("(type discrete) ");
  if ((e->type & elec_type::kLarge) && image_pin_count(c->pimage) <= 3) item("(type large) ");
  // The IO kind is read back only as the first word of its own list.
  if (e->type & elec_type::kIoFrame) item("(type io_frame) ");
  if (e->type & elec_type::kIoPad) item("(type io_pad) ");
  if (e->type & elec_type::kStdCell) item("(type std_cell) ");
  if (e->value) {
    item("");
    w.put("(value %s) ", e->value);
  }
  if (e->power > 0) {
    item("");
    w.put("(power_dissipation %7.4f) ", e->power);
  }
  if (e->height > 0) {
    item("");
    w.put("(height %d) ", e->height);
  }
  if (open) w.put("\n    )\n");
  return open;
}

void put_lock(file_writer& w, const place_typ* c, bool after_electrical, bool* written) {
  const uint16_t kinds[] = {place_lock::kPosition, place_lock::kGate, place_lock::kPin, place_lock::kSubgate,
                            place_lock::kImage};
  const char* words[] = {" position", " gate", " pin", " subgate", " image"};
  *written = false;
  bool any = false;
  for (uint16_t k : kinds) any = any || (c->lock & k);
  if (!any) return;
  if (after_electrical) w.put("   ");
  w.put(" (lock_type");
  for (int i = 0; i < 5; ++i)
    if (c->lock & kinds[i]) w.put("%s", words[i]);
  w.put(")");
  *written = true;
}

void put_component(file_writer& w, const place_typ* c, int flip_style) {
  w.put("   (place %s ", design_name_text(c->name()).c_str());
  w.put("%d %d", c->x, c->y);
  put_side_and_rotation(w, c, flip_style);
  w.put("%s", placement_mirror_text(c->mirror));
  if (c->state_word & place_state::kAdded) {
    w.put("(status added) ");
    if (c->logical_part) w.put("(logical_part %s) ", c->logical_part);
  } else if (c->state_word & place_state::kSubstituted) {
    w.put("(status substituted) ");
  }
  bool electrical = !is_ic_mode() && put_electrical(w, c);
  bool locked = false;
  put_lock(w, c, electrical, &locked);
  if (electrical && !locked) w.put("  ");
}

void put_deleted(file_writer& w, const char* image_name) {
  bool first = true;
  for (const plc_name_record& d : plc_deleted_components()) {
    if (!compare_component_names(d.image.c_str(), image_name)) continue;
    if (first) w.put("  (component %s\n", design_name_text(image_name).c_str());
    first = false;
    w.put("   (place %s (status deleted))\n", design_name_text(d.component.c_str()).c_str());
  }
  if (!first) w.put("  )\n");
}

void put_substitutions(file_writer& w) {
  for (place_typ* p = place_typ::firstPlace(); p; p = p->next) {
    bool first = true;
    for (place_typ* q = hidden_components(); q; q = q->next) {
      if (!q->pimage || !compare_component_names(q->pimage->name, p->name())) continue;
      if (!((p->state_word | q->state_word) & place_state::kSubstituted)) continue;
      if (first) w.put("  (component %s\n", design_name_text(p->pimage ? p->pimage->name : "").c_str());
      else w.put(" )\n");
      first = false;
      w.put("   (place %s ", design_name_text(q->name()).c_str());
      w.put("%d %d", q->x, q->y);
      w.put(" front");
      put_rotation(w, q->rotation * 0.01);
      w.put("%s", placement_mirror_text(q->mirror));
      w.put(" (status substituted)");
    }
    if (!first) w.put(")\n  )\n");
  }
}

bool any_changed_component() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->flag_byte & place_flags::kChanged) return true;
  return false;
}

}  // namespace

const char* placement_mirror_text(int code) {
  switch (code) {
    case 1: return " (mirror y)";
    case 2: return " (mirror x)";
    case 3: return " (mirror xy)";
    case 4: return " (mirror off)";
    default: return "";
  }
}

int write_placement(FILE* stream, bool in_session, int flags) {
  if ((flags & plc_write_flags::kChangedOnly) && !any_changed_component()) return 0;
  file_writer w{stream};
  w.put(" (placement \n");
  w.put("# Placement file created by %s\n", version_line());
  w.put("  (resolution %s %d)\n", master_unit_name(), master_resolution());
  // A session's angles are always rotate-first, which its reader assumes:
  // the editors that import sessions refuse a place_control entry.
  const int flip_style = in_session ? FLIP_ROTATE_FIRST : place_flip_style;
  if (!in_session && flip_style == FLIP_ROTATE_FIRST) w.put(" (place_control (flip_style rotate_first))\n");
  if ((flags & plc_write_flags::kBoundary) && plc_floor_plan_boundary_exists() && !w.failed)
    w.failed = plc_write_floor_plan_boundary(stream) != 0;
  if (plc_instance_mode) {
    put_substitutions(w);
  } else {
    for (image_typ* image = image_typ::firstImage(); image && !w.failed; image = image->next) {
      bool first = true;
      for (place_typ* c = place_typ::firstPlace(); c && !w.failed; c = c->next) {
        if (c->pimage != image) continue;
        if ((flags & plc_write_flags::kChangedOnly) && !(c->flag_byte & place_flags::kChanged)) continue;
        // Names with blanks or brackets keep their quotes, so that the file
        // reads back.
        if (first) w.put("  (component %s\n", design_name_text(image->name).c_str());
        else w.put(" )\n");
        first = false;
        put_component(w, c, flip_style);
      }
      if (!first) w.put(")\n  )\n");
      put_deleted(w, image->name);
    }
    for (const std::string& removed : plc_removed_images()) put_deleted(w, removed.c_str());
  }
  w.put(" ) \n");
  if (w.failed) return 1;
  if (!in_session && (flags & plc_write_flags::kResetChanged)) clear_changed_marks();
  return 0;
}

int write_placement_file(const char* name, int flags) {
  return write_named_file(
      name, "$/design.plc", false, [flags](FILE* f) { return write_placement(f, false, flags); }, "placeInfoFile");
}

int write_swap_history(FILE* stream) {
  if (plc_swap_history(0).empty() && plc_swap_history(1).empty()) return 0;
  file_writer w{stream};
  w.put(" (swap_history \n");
  w.put("# Swap history file created by %s\n", version_line());
  for (int list = 0; list < 2; ++list)
    for (const plc_swap_record& r : plc_swap_history(list)) {
      const char* word = nullptr;
      switch (r.kind) {
        case swap_kind::kGates: word = "gates"; break;
        case swap_kind::kSubgates: word = "subgates"; break;
        case swap_kind::kPins: word = "pins"; break;
        case swap_kind::kTerminators: word = "terminators"; break;
        default: break;
      }
      if (word) w.put("  (%s %s   %s)\n", word, r.from.c_str(), r.to.c_str());
    }
  w.put(" ) \n");
  return w.failed ? 1 : 0;
}

int write_swap_file(const char* name) {
  return write_named_file(name, "$/swap.file", false, [](FILE* f) { return write_swap_history(f); }, nullptr);
}

int write_was_is(FILE* stream) {
  file_writer w{stream};
  bool first = true;
  for (net_typ* n = net_typ::firstNet(); n && !w.failed; n = n->next)
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      place_typ* c = t->component();
      if (!c) continue;
      const char* before = plc_pin_name_before_swap(t);
      if (!before) continue;
      std::string now = std::string(c->name() ? c->name() : "") + "-" + (t->pname ? t->pname : "");
      if (strings_equal(before, now.c_str(), names_case_sensitive)) continue;
      if (first) {
        w.put("# Was-is File: Swapped pins result\n");
        w.put(" (was_is\n");
      }
      first = false;
      w.put("   (pins ");
      w.put("%-s ", before);
      w.put("%-s)\n", now.c_str());
    }
  if (!first) w.put(" )\n");
  return w.failed ? 1 : 0;
}

namespace {
bool recorded_name(const std::vector<std::string>* record, const std::string& name) {
  if (!record) return false;
  for (const std::string& r : *record)
    if (strings_equal(r.c_str(), name.c_str(), names_case_sensitive)) return true;
  return false;
}

// The net's pins against its record: component pins the record does not
// hold are added (each component-pin name once, at its last occurrence);
// names of the record no pin has any more are deleted (every one when the
// net itself is gone).
void pins_against_record(const net_typ* n, const std::vector<std::string>* record, std::vector<std::string>* added,
                         std::vector<std::string>* deleted) {
  std::vector<std::string> present;
  for (term_typ* t = n ? n->first_term : nullptr; t; t = t->pterm)
    if (t->isPinOrSmd() && t->component() && t->pname) present.push_back(plc_pin_record_name(t));
  for (size_t i = 0; i < present.size(); ++i) {
    if (recorded_name(record, present[i])) continue;
    bool later = false;
    for (size_t j = i + 1; j < present.size() && !later; ++j)
      later = strings_equal(present[j].c_str(), present[i].c_str(), names_case_sensitive);
    if (!later) added->push_back(present[i]);
  }
  if (!record) return;
  // The pins of a deleted component leave with it: the session's placement
  // takes the component out, and its pins are no more to take off the net.
  std::vector<std::string> gone;
  for (const plc_name_record& d : plc_deleted_components()) gone.push_back(design_name_text(d.component.c_str()) + "-");
  auto of_gone = [&](const std::string& r) {
    for (const std::string& g : gone)
      if (r.size() > g.size() && strings_equal(r.substr(0, g.size()).c_str(), g.c_str(), names_case_sensitive))
        return true;
    return false;
  };
  for (const std::string& r : *record)
    if (!recorded_name(&present, r) && !of_gone(r)) deleted->push_back(r);
}

void put_pin_list(file_writer& w, const char* opening, const std::vector<std::string>& pins, const char* break_text) {
  if (pins.empty()) return;
  w.put("%s", opening);
  for (size_t i = 0; i < pins.size(); ++i) {
    if (i > 0 && i % 5 == 0) w.put("%s", break_text);
    w.put(i + 1 == pins.size() ? "%s)\n" : "%s ", pins[i].c_str());
  }
}
}  // namespace

int write_net_pin_changes(FILE* stream) {
  const auto& changes = plc_net_pin_changes();
  // Records whose nets are as they were (a change undone) change nothing.
  bool changed = false;
  for (const plc_net_pin_change& ch : changes) {
    std::vector<std::string> added, deleted;
    pins_against_record(find_net(ch.net.c_str()), &ch.base_pins, &added, &deleted);
    changed = changed || !added.empty() || !deleted.empty();
  }
  file_writer w{stream};
  bool first = true;
  std::set<const net_typ*> recorded;
  auto put_net = [&](const char* name, const net_typ* n, const std::vector<std::string>* record) {
    std::vector<std::string> added, deleted;
    pins_against_record(n, record, &added, &deleted);
    if (added.empty() && deleted.empty()) return;
    if (first) w.put(" (net_pin_changes\n");
    first = false;
    w.put("  (Net %s\n", design_name_text(name).c_str());
    put_pin_list(w, "   (add_pins ", added, "\n             ");
    put_pin_list(w, "   (delete_pins ", deleted, "\n                ");
    w.put("  )\n");
  };
  // A net that lost its last pin may be gone from the design: its pins
  // are still deleted, or a reload would put them back.
  for (const plc_net_pin_change& ch : changes) {
    net_typ* n = find_net(ch.net.c_str());
    if (n && !recorded.insert(n).second) continue;
    put_net(ch.net.c_str(), n, &ch.base_pins);
  }
  // Made-up nets are not in the design file: their pins go with the
  // session even when nothing else changed, so that a reload finds them on
  // the same nets (on a board too: without them the reload made every
  // must-join net a second time and left the session's wiring on the
  // first, empty one). A net defined after the design was loaded is not
  // in the design file either; the nets of identical pins are made again
  // from the images' identical pins the session carries.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (!recorded.count(n) && (changed || is_must_join_net(n) || is_serial_node_net(n) ||
                               (!(n->flags2 & net_flags::kDesignNet) && !made_for_identical_pins(n))))
      put_net(n->name, n, nullptr);
  if (!first) w.put(" )\n");
  return w.failed ? 1 : 0;
}

int write_image_file(const char* name) {
  return write_named_file(
      name, "$/design.img", false,
      [](FILE* f) {
        file_writer w{f};
        std::set<const image_typ*> used;
        for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
          if (c->pimage) used.insert(c->pimage);
        w.put("# Design Models \n");
        for (image_typ* image = image_typ::firstImage(); image && !w.failed; image = image->next) {
          if (!used.count(image) || image->derived_from || !image->pins) continue;
          w.put(" (image %s\n", image->name);
          w.put("# Image file created by %s\n", version_line());
          for (term_typ* p = image->pins; p; p = p->next_in_list) write_image_pin_line(w, p, "  ");
          w.put(" )\n");
        }
        return w.failed ? 1 : 0;
      },
      "imageInfoFile");
}

int write_selected_components(const char* name) {
  return write_named_file(
      name, "$/selcomps.ext", false,
      [](FILE* f) {
        file_writer w{f};
        for (place_typ* c = place_typ::firstPlace(); c && !w.failed; c = c->next)
          if (c->isSelected()) w.put("%s\n", c->name());
        return w.failed ? 1 : 0;
      },
      nullptr);
}

int write_component_file(int kind, const char* name, int flags) {
  int result = 1;
  const bool derived = kind == COMPONENT_FILE_PLACEMENT || kind == COMPONENT_FILE_IMAGES;
  if (derived) use_derived_images();
  switch (kind) {
    case COMPONENT_FILE_PLACEMENT: result = write_placement_file(name, flags); break;
    case COMPONENT_FILE_IMAGES: result = write_image_file(name); break;
    case COMPONENT_FILE_SWAP: result = write_swap_file(name); break;
    case COMPONENT_FILE_FLOOR_PLAN: result = plc_write_floor_plan_file(name); break;
    default: result = 1; break;
  }
  if (derived) restore_images();
  if (result != 0) {
    emit_message("errWriteFile", name ? name : "");
    return 1;
  }
  return 0;
}

int read_placement(const char* path, int flags) {
  int result = read_placement_file(path, flags);
  // Components moved: every net's connections follow their pins again.
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    if (!net->fixed()) refresh_net_wiring(net);
  // Back images without a front twin serve both sides.
  if (resolve_all_component_images() > 0) gui_update_listvar("image");
  plc_placement_setting("read_placement");
  return result;
}
