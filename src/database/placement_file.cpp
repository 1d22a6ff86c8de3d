/*
 * Writes component placement and related change reports as parenthesised lists, and reads
 * placement files back into the design. Writers send their text through a file_writer, whose
 * failed flag becomes the return value. Reading descends from the file to its body, then to
 * component sections and single place lists, all drawing tokens from one shared input that nested
 * files temporarily replace. The flip style, the unit flag and the nesting counter are shared
 * state, so items take effect in file order. Functions here return 0 for success and nonzero for
 * failure, and a failed read keeps whatever it had already applied.
 */
#include "database/placement_file.h"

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
#include "database/net.h"
#include "database/rebuild.h"
#include "database/term.h"
#include "database/units.h"
#include "place/model/floor_plan.h"
#include "place/model/place_data.h"
#include "place/commands/place_ops.h"
#include "reader/reader_services.h"
#include "runtime/hash_table.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "shell/start.h"
#include "output/output_files.h"
#include "gui/shell/listvar.h"

// Shared by writer and reader: it decides whether a back-side rotation is stored as r or as 360 -
// r. A read leaves its last value in place, so the next write uses the style of the file read
// before it.
int place_flip_style = FLIP_MIRROR_FIRST;

namespace {

// " %d" for a whole number of degrees (modulo 360), else " %.2f".
bool put_rotation(file_writer& w, double degrees) {
  // The modulo turns the 360 that comes from mirroring an angle of 0 back into 0. An angle of
  // 89.9999999 is within the tolerance and prints as 90, while 22.5 prints as 22.50.
  double whole = std::round(degrees);
  if (std::fabs(degrees - whole) <= 1e-6) return w.put(" %d", static_cast<int>(static_cast<long long>(whole) % 360));
  return w.put(" %.2f", degrees);
}

const char* mirror_text(int code) {
  switch (code) {
    case 1: return " (mirror y)";
    case 2: return " (mirror x)";
    case 3: return " (mirror xy)";
    case 4: return " (mirror off)";
    default: return "";
  }
}

// The written angle must be the exact inverse of stored_rotation, so change the two together. A
// back component at 9000 hundredths under mirror_first is written as back 270, and the reader
// turns 270 into 90 again. Mirror code 4 (off) suppresses the turn on both sides.
bool put_side_and_rotation(file_writer& w, const place_typ* c) {
  const double r = c->rotation * 0.01;
  bool back;
  double written;
  if (c->flip_flags & kFlippedWhole) {
    // The front of a component flipped as a whole is written as the reader
    // takes it back: turned under mirror_first unless its mirror is off.
    back = c->side == (c->flip_byte & 1);
    written = !back && place_flip_style == FLIP_MIRROR_FIRST && c->mirror != 4 ? 360.0 - r : r;
  } else if (c->side == 0) {
    back = false;
    written = r;
  } else {
    back = true;
    written = place_flip_style == FLIP_MIRROR_FIRST && c->mirror != 4 ? 360.0 - r : r;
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
  // Opens the property list on the first item, so a record with nothing to write leaves no empty
  // list behind. Passing an empty text just opens the list, for items that need their own format.
  auto item = [&](const char* text) {
    if (!open) w.put("\n    (property ");
    open = true;
    w.put("%s", text);
  };
  if (e->type & elec_type::kResistor) item("(type resistor) ");
  if (e->type & elec_type::kCapacitor) item("(type capacitor) ");
  if (e->type & elec_type::kDiscrete) item("(type discrete) ");
  // The large mark is written just for images of at most three pins; on a bigger image the bit
  // stays in the record but does not reach the file.
  if ((e->type & elec_type::kLarge) && image_pin_count(c->pimage) <= 3) item("(type large) ");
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

// Writes the lock kinds as one list, or nothing when none of the five bits is set. The fixed bit
// has no word of its own here; the reader sets it again along with position. The result goes to
// the caller, which pads the line when an electrical block has no lock list after it.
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

// Leaves the place list open: the caller writes its closing parenthesis before the next component
// or at the end of the section. Anything added here therefore still lands inside the list.
void put_component(file_writer& w, const place_typ* c) {
  w.put("   (place %s ", c->name());
  w.put("%d %d", c->x, c->y);
  put_side_and_rotation(w, c);
  w.put("%s", mirror_text(c->mirror));
  // Added is tested first, so a component carrying both bits, as read_place can create, is written
  // as added.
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

// Writes the deleted components recorded under one image name as a section of their own, which is
// opened at the first match so that an image without deletions produces no text.
void put_deleted(file_writer& w, const char* image_name) {
  bool first = true;
  for (const plc_name_record& d : plc_deleted_components()) {
    if (!compare_component_names(d.image.c_str(), image_name)) continue;
    if (first) w.put("  (component %s\n", image_name);
    first = false;
    w.put("   (place %s (status deleted))\n", d.component.c_str());
  }
  if (!first) w.put("  )\n");
}

void put_substitutions(file_writer& w) {
  // Pairs each placed component with the hidden components whose image bears the placed
  // component's name. The section is headed by the placed component's image, and its place entries
  // name the hidden ones. A substituted mark on either of the two is enough.
  for (place_typ* p = place_typ::firstPlace(); p; p = p->next) {
    bool first = true;
    for (place_typ* q = hidden_components(); q; q = q->next) {
      if (!q->pimage || !compare_component_names(q->pimage->name, p->name())) continue;
      if (!((p->state_word | q->state_word) & place_state::kSubstituted)) continue;
      if (first) w.put("  (component %s\n", p->pimage ? p->pimage->name : "");
      else w.put(" )\n");
      first = false;
      w.put("   (place %s ", q->name());
      w.put("%d %d", q->x, q->y);
      w.put(" front");
      put_rotation(w, q->rotation * 0.01);
      w.put("%s", mirror_text(q->mirror));
      w.put(" (status substituted)");
    }
    // The first parenthesis closes the last place list, the second the component section.
    if (!first) w.put(")\n  )\n");
  }
}

bool any_changed_component() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->flag_byte & place_flags::kChanged) return true;
  return false;
}

}  // namespace

void clear_changed_marks() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) c->flag_byte &= ~place_flags::kChanged;
}

int write_placement(FILE* stream, bool in_session, int flags) {
  // With nothing changed the function succeeds without writing even a header, so the stream stays
  // empty.
  if ((flags & plc_write_flags::kChangedOnly) && !any_changed_component()) return 0;
  file_writer w{stream};
  w.put(" (placement \n");
  w.put("# Placement file created by %s\n", version_line());
  w.put("  (resolution %s %d)\n", master_unit_name(), master_resolution());
  // Only the rotate_first style is stated, because the reader starts each outermost body with
  // mirror_first. It has to precede the components, since the reader converts each angle with the
  // style in force at that moment.
  if (place_flip_style == FLIP_ROTATE_FIRST) w.put(" (place_control (flip_style rotate_first))\n");
  // The boundary is written straight to the stream, past the writer, so its failure has to be
  // copied into the writer's flag to stop the loops below.
  if ((flags & plc_write_flags::kBoundary) && plc_floor_plan_boundary_exists() && !w.failed)
    w.failed = plc_write_floor_plan_boundary(stream) != 0;
  if (plc_instance_mode) {
    put_substitutions(w);
  } else {
    // Components are grouped by scanning the whole component list once per image. One with no
    // image matches none of them and is not written here.
    for (image_typ* image = image_typ::firstImage(); image && !w.failed; image = image->next) {
      bool first = true;
      for (place_typ* c = place_typ::firstPlace(); c && !w.failed; c = c->next) {
        if (c->pimage != image) continue;
        if ((flags & plc_write_flags::kChangedOnly) && !(c->flag_byte & place_flags::kChanged)) continue;
        // From the second component of a section on, the previous place list is closed first; the
        // last one is closed after the loop together with the section.
        if (first) w.put("  (component %s\n", image->name);
        else w.put(" )\n");
        first = false;
        put_component(w, c);
      }
      if (!first) w.put(")\n  )\n");
      put_deleted(w, image->name);
    }
    // Images that have been removed are no longer met by the loop above, so the deletions recorded
    // under their names are written here.
    for (const std::string& removed : plc_removed_images()) put_deleted(w, removed.c_str());
  }
  w.put(" ) \n");
  if (w.failed) return 1;
  // The marks are cleared after a complete write only: a failed one has already returned, and a
  // write inside a session keeps them, so the same changes can be written again.
  if (!in_session && (flags & plc_write_flags::kResetChanged)) clear_changed_marks();
  return 0;
}

int write_placement_file(const char* name, int flags) {
  return write_named_file(
      name, "$/design.plc", false, [flags](FILE* f) { return write_placement(f, false, flags); }, "placeInfoFile");
}

// Both history lists go into one swap_history list, list 0 before list 1. With both empty nothing
// is written and the result is success. A record whose kind has no word below is passed over.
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

// Lists each pin whose component-pin name differs from the one it had before swapping, as a pair
// of old and new name. A pin swapped away and back compares equal and is left out. The heading
// waits for the first real difference, so a design without any leaves the stream empty.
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
// The pins listed as added to the net: component pins not matched by the
// ECO input, each component-pin name once (its last occurrence).
std::vector<std::string> added_pins_of(const net_typ* n) {
  // For the pins U1-3, U2-1, U1-3 the first entry finds its twin later in the vector and is
  // dropped, giving U2-1, U1-3. The test compares the component itself and the pin name, not the
  // joined text.
  std::vector<const term_typ*> pins;
  for (term_typ* t = n->first_term; t; t = t->pterm)
    if (t->isPinOrSmd() && t->component() && t->pname && !plc_pin_matched(t)) pins.push_back(t);
  std::vector<std::string> names;
  for (size_t i = 0; i < pins.size(); ++i) {
    bool later = false;
    for (size_t j = i + 1; j < pins.size() && !later; ++j)
      later = pins[j]->component() == pins[i]->component() &&
              strings_equal(pins[j]->pname, pins[i]->pname, names_case_sensitive);
    if (!later) names.push_back(std::string(pins[i]->component()->name()) + "-" + pins[i]->pname);
  }
  return names;
}

// Expects the opening text to hold the unclosed parenthesis, which the last pin closes. The break
// text comes before every sixth pin: seven pins give a line of five and a line of two. An empty
// list writes nothing, opening included.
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
  if (changes.empty()) return 0;
  file_writer w{stream};
  bool first = true;
  // Keeps each net to one entry. Nets with a change record come first, using the first record that
  // names them; the second loop then adds the remaining nets, which can have added pins but no
  // deleted ones.
  std::set<const net_typ*> recorded;
  auto put_net = [&](const net_typ* n, const std::vector<std::string>* deleted) {
    std::vector<std::string> added = added_pins_of(n);
    // A net without a change record is skipped when it gained no pins, while a recorded net gets
    // its entry even if both pin lists turn out empty.
    if (!deleted && added.empty()) return;
    if (first) w.put(" (net_pin_changes\n");
    first = false;
    w.put("  (Net %s\n", n->name);
    put_pin_list(w, "   (add_pins ", added, "\n             ");
    if (deleted) put_pin_list(w, "   (delete_pins ", *deleted, "\n                ");
    w.put("  )\n");
  };
  for (const plc_net_pin_change& ch : changes) {
    net_typ* n = find_net(ch.net.c_str());
    if (!n || !recorded.insert(n).second) continue;
    put_net(n, &ch.deleted_pins);
  }
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (!recorded.count(n)) put_net(n, nullptr);
  if (!first) w.put(" )\n");
  return w.failed ? 1 : 0;
}

// Writes the images that some component uses, leaving out derived images and those without pins.
// The set is collected first, so each image is written once however many components share it.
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
          for (term_typ* p = image->pins; p; p = p->next_in_list) {
            w.put("  (pin ");
            w.put("%-s ", p->p_pads && p->p_pads->name ? p->p_pads->name : "");
            w.put("%-s ", p->pname ? p->pname : "");
            w.put("%d %d", p->x, p->y);
            // A zero rotation is left out. Others follow the same rule as component angles: 90 is
            // written as a whole number, 22.5 with two decimals.
            double r = p->rotation();
            if (r != 0) {
              if (std::fabs(r - std::round(r)) <= 1e-6) w.put("(rotate %d)", static_cast<int>(std::round(r)));
              else w.put("(rotate %.2f)", r);
            }
            w.put(")\n");
          }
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

// Switches to the derived images around the placement and image writers, and restores the images
// whether or not the write succeeded; a return added between the two calls would leave the design
// switched. An unknown kind keeps the result at 1 and is reported like a failed write.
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

// ---------------------------------------------------------------------------
// Reading

namespace {

// A placement file may name further files to be read in place; a file that
// names itself must not recurse without end.
constexpr int kMaxNestedPlacementFiles = 20;
// Depth of nested files now being read. Zero also tells read_placement_body that it is the
// outermost body, so each increment needs its decrement on the error path too.
int nested_placement_files = 0;
// Whether the body read so far pushed a unit.
bool body_pushed_unit = false;

bool is_word(const char* token, const char* word) { return strings_equal(token, word, false); }
// Compares just the first n characters, so the rest of the word is free: with n = 4, both unit and
// units match unit.
bool is_prefix(const char* token, const char* word, size_t n) { return strncasecmp(token, word, n) == 0; }

// Expects ")" after the last item of a list.
int expect_close(const char* context) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  if (std::strcmp(token, ")") != 0) return report_expected_parens(token, context);
  return 0;
}

int read_word(char* token, const char* context) {
  int code;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(context);
  return 0;
}

int read_unit_statement(bool with_resolution) {
  char unit[kTokenBuffer];
  if (read_word(unit, "placement") != 0) return 1;
  if (!lookup_unit(unit)) {
    emit_message("unitUnknownSym", unit);
    return 1;
  }
  int resolution = 0;
  // When no integer follows, the offending token is read so that the message can name it; if there
  // is none, the input has ended.
  if (with_resolution && read_int(&resolution) != 0) {
    char token[kTokenBuffer];
    int code;
    if (read_token(&code, token) == 0) return report_unrecognized_token(token, "resolution");
    return report_unexpected_eof("resolution");
  }
  // The first unit statement pushes a unit and later ones replace it, so however many there are,
  // the outermost body has exactly one to pop. Three statements give one push and two sets. The
  // flag is set before the resolution is checked, so a bad resolution still gets its unit popped.
  if (!body_pushed_unit) {
    push_unit(unit);
    body_pushed_unit = true;
  } else {
    set_unit(unit);
  }
  if (with_resolution) {
    if (resolution <= 0) return report_unrecognized_token(format_int(resolution), "resolution");
    reader_scale_factor = scale_for_unit(unit, resolution);
  }
  return expect_close("placement");
}

int read_place_control() {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("place_control");
    if (std::strcmp(token, ")") == 0) return 0;
    if (std::strcmp(token, "(") != 0) return report_expected_parens(token, "place_control");
    if (read_word(token, "place_control") != 0) return 1;
    if (!is_word(token, "flip_style")) return report_unrecognized_token(token, "place_control");
    if (read_word(token, "flip_style") != 0) return 1;
    // Any word starting with mirror or rotate is accepted. The style applies to the place lists
    // that follow; components already read keep the angles they were given.
    if (is_prefix(token, "mirror", 6)) place_flip_style = FLIP_MIRROR_FIRST;
    else if (is_prefix(token, "rotate", 6)) place_flip_style = FLIP_ROTATE_FIRST;
    else return report_unrecognized_token(token, "flip_style");
    if (expect_close("flip_style") != 0) return 1;
  }
}

int read_nested_file(bool install, bool existing_only) {
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("file");
  // The closing parenthesis is taken from the outer file before the nested one is opened, because
  // opening switches the token input.
  if (expect_close("file") != 0) return 1;
  // The outermost file counts as 0, so twenty nested levels can be open at once and the
  // twenty-first is refused.
  if (nested_placement_files >= kMaxNestedPlacementFiles) {
    emit_message("plcFileNesting", name, format_int(kMaxNestedPlacementFiles));
    return 1;
  }
  std::string path = expand_file_name(name);
  if (open_command_file(path.c_str()) != 0) return 1;
  // The nested file holds placement items up to its end; a unit it states
  // stays with the outer body.
  ++nested_placement_files;
  // The result is kept rather than returned at once, so that the counter and the input are
  // restored after a failed nested read as well.
  int result = read_placement_body(install, existing_only);
  --nested_placement_files;
  pop_work_file();
  return result;
}

// The electrical block of a component: (property (type ...) (value ...) ...).
int read_electrical(place_typ* c) {
  // An existing record is extended, not replaced: type words add their bits, so resistor followed
  // by large sets both, while value, power and height overwrite what was there.
  place_elec_typ* e = c->electrical ? c->electrical : (c->electrical = new_place_elec());
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("property");
    if (std::strcmp(token, ")") == 0) return 0;
    if (std::strcmp(token, "(") != 0) return report_expected_parens(token, "property");
    if (read_word(token, "property") != 0) return 1;
    if (is_word(token, "type")) {
      if (read_word(token, "type") != 0) return 1;
      if (is_word(token, "resistor")) e->type |= elec_type::kResistor;
      else if (is_word(token, "capacitor")) e->type |= elec_type::kCapacitor;
      else if (is_word(token, "discrete")) e->type |= elec_type::kDiscrete;
      else if (is_word(token, "large")) e->type |= elec_type::kLarge;
      else return report_unrecognized_token(token, "type");
    } else if (is_word(token, "value")) {
      if (read_word(token, "value") != 0) return 1;
      free_string(e->value);
      e->value = dup_string(token);
    } else if (is_word(token, "power_dissipation")) {
      if (read_real(&e->power) != 0) return report_unrecognized_token("power_dissipation", "property");
    } else if (is_word(token, "height")) {
      int h;
      if (read_int(&h) != 0) return report_unrecognized_token("height", "property");
      e->height = h;
    } else {
      // Unknown properties are tolerated. The skip already consumes the closing parenthesis, so
      // the loop continues without the check below, which would otherwise eat the next token.
      if (skip_sexpr() != 0) return report_unexpected_eof("property");
      continue;
    }
    if (expect_close("property") != 0) return 1;
  }
}

int read_lock_kinds(place_typ* c) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("lock_type");
    if (std::strcmp(token, ")") == 0) return 0;
    // Position also sets the fixed bit, unlike the other words. Bits are only added here;
    // read_place clears old ones beforehand when the list gives a location.
    if (is_word(token, "position")) c->lock |= place_lock::kPosition | place_lock::kFixed;
    else if (is_word(token, "gate")) c->lock |= place_lock::kGate;
    else if (is_word(token, "pin")) c->lock |= place_lock::kPin;
    else if (is_word(token, "subgate")) c->lock |= place_lock::kSubgate;
    else if (is_word(token, "image")) c->lock |= place_lock::kImage;
    else return report_unrecognized_token(token, "lock_type");
  }
}

// The last image derived from the image, or the image itself.
image_typ* last_derived_image(image_typ* image) {
  // Climbs the derived_from chain of each image and keeps the last one in list order that reaches
  // the given image. With B derived from A and C from B, listed in that order, asking for A gives
  // C. The chains must not form a ring, or the climb would not end.
  image_typ* last = image;
  for (image_typ* i = image_typ::firstImage(); i; i = i->next)
    for (image_typ* d = i->derived_from; d; d = d->derived_from)
      if (d == image) {
        last = i;
        break;
      }
  return last;
}

// The rotation written for a back side undone (see put_side_and_rotation).
double stored_rotation(double rotation, bool back_word, int mirror, const place_typ* c, int* side) {
  // Needs the final mirror code, so it can be called only after the whole place list has been
  // read. For a component flipped as a whole the side comes from its flip byte, and it is the
  // front word that gets the turn. A new component passes null and takes the plain rule below.
  if (c && (c->flip_flags & kFlippedWhole)) {
    *side = back_word ? (c->flip_byte & 1) : !(c->flip_byte & 1);
    if (!back_word && place_flip_style == FLIP_MIRROR_FIRST && mirror != 4) return 360.0 - rotation;
    return rotation;
  }
  *side = back_word ? 1 : 0;
  if (back_word && place_flip_style == FLIP_MIRROR_FIRST && mirror != 4) return 360.0 - rotation;
  return rotation;
}

}  // namespace

int parse_place_mirror(int* code, bool command_form) {
  char token[kTokenBuffer];
  int token_code;
  if (read_token(&token_code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
  int value;
  if (is_word(token, "y")) value = 1;
  else if (is_word(token, "x")) value = 2;
  else if (is_word(token, "xy")) value = 3;
  else if (is_word(token, "off")) value = 4;
  else if (command_form && is_word(token, "reset")) value = 8;
  else {
    // The token is put back so that the caller can read it again and name it in its message.
    unread_token();
    return 1;
  }
  // Outside IC mode the command form still succeeds, but with a message and code 0, so the word is
  // consumed and no mirror results. The file form passes its code through in either mode.
  if (command_form && !is_ic_mode()) {
    emit_message("mirrorIcOnly");
    value = 0;
  }
  *code = value;
  return 0;
}

namespace {
// The rest of a list that holds one name after its keyword: the name
// replaces the text in the slot.
int read_name_list(char** slot, const char* keyword) {
  char token[kTokenBuffer];
  // The new name is read before the old text is freed, so an input that ends here leaves the slot
  // as it was.
  if (read_word(token, keyword) != 0) return 1;
  free_string(*slot);
  *slot = dup_string(token);
  return expect_close(keyword);
}
}  // namespace

// Reads one place list in three steps: name and optional location, then the sublists in any order,
// then the change to the design. Placing waits for the end because the mirror may follow the
// location and affects the stored angle. Locks, properties and deletions, however, act as they are
// read, so an error further on does not undo them.
int read_place(image_typ* section_image, bool install, bool existing_only) {
  char name[kTokenBuffer];
  char token[kTokenBuffer];
  int code;
  if (read_word(name, "place") != 0) return 1;
  place_typ* c = find_component(name);
  if (existing_only) {
    if (!c) return skip_sexpr() == 0 ? 0 : report_unexpected_eof("place");
    // Taking the component's own image makes the image comparison further down come out equal, so
    // this mode can move a component but does not change its image.
    section_image = c->pimage;
  }
  if (!install && c) {
    if (trace_output_on) out_printf("# misused the parameter fully_install in procedure parse_new_place.\n");
    return skip_sexpr() == 0 ? 0 : report_unexpected_eof("place");
  }
  // The location: x y side rotation.
  bool located = false;
  int32_t x = 0, y = 0;
  bool back_word = false;
  double rotation = 0;
  // Peeks at the next token: a number starts a location, anything else goes back for the sublist
  // loop. A place without a location is valid and leads to parking the component.
  if (read_token(&code, token) != 0) return report_unexpected_eof("place");
  unread_token();
  if (code == TOKEN_INT || code == TOKEN_REAL) {
    if (read_scaled_point(&x, &y) != 0) return report_failed_to_get_token("y", "place");
    if (read_token(&code, token) != 0) return report_unexpected_eof("place");
    // The side may also be a number: 0 means front, 1 or more means back.
    if (code == TOKEN_INT) back_word = std::atoi(token) >= 1;
    else if (is_word(token, "front") || is_word(token, "top")) back_word = false;
    else if (is_word(token, "back") || is_word(token, "bottom")) back_word = true;
    else return report_unrecognized_token(token, "place");
    if (read_real(&rotation) != 0) return report_failed_to_get_token("rotation", "place");
    located = true;
  }
  // Without a mirror list the component keeps its present mirror, and a new one starts at 0.
  int mirror = c ? c->mirror : 0;
  // A new location drops the old locks before the sublists are read, so a lock_type list in the
  // same place sets them afresh. The image and fixed bits are not touched.
  if (c && located) c->lock &= ~(place_lock::kPosition | place_lock::kGate | place_lock::kPin | place_lock::kSubgate);
  bool deleted = false;
  uint32_t status = 0;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("place");
    if (std::strcmp(token, ")") == 0) break;
    if (std::strcmp(token, "(") != 0) return report_expected_parens(token, "place");
    if (read_word(token, "place") != 0) return 1;
    if (is_word(token, "mirror")) {
      if (parse_place_mirror(&mirror, false) != 0) {
        read_token(&code, token);
        return report_unrecognized_token(token, "mirror");
      }
      if (expect_close("mirror") != 0) return 1;
    } else if (is_word(token, "status")) {
      if (existing_only) {
        if (skip_sexpr() != 0) return report_unexpected_eof("status");
        continue;
      }
      if (read_word(token, "status") != 0) return 1;
      const char* image_name = section_image ? section_image->name : "";
      if (is_word(token, "deleted")) {
        if (c) {
          plc_remove_component(c);
          // The pointer is cleared because the component is gone; later sublists such as property
          // then fall to the branch that skips them.
          c = nullptr;
        } else {
          plc_deleted_components().push_back({image_name, name});
        }
        deleted = true;
      } else if (is_word(token, "added") || is_word(token, "substituted")) {
        const bool added = is_word(token, "added");
        if (!c) {
          // The status is kept until the component has been made at the end; a read that does not
          // install records the name in a list instead. For a component that already exists the
          // word has no effect.
          if (install) status |= added ? place_state::kAdded : place_state::kSubstituted;
          else (added ? plc_added_components() : plc_substituted_components()).push_back({image_name, name});
        }
      } else {
        return report_unrecognized_token(token, "status");
      }
      if (expect_close("status") != 0) return 1;
    } else if (c && install && is_word(token, "property")) {
      if (read_electrical(c) != 0) return 1;
    } else if (c && install && is_word(token, "logical_part")) {
      if (read_name_list(&c->logical_part, "logical_part") != 0) return 1;
    } else if (c && install && is_word(token, "lock_type")) {
      if (read_lock_kinds(c) != 0) return 1;
    } else if (c && install && is_word(token, "type")) {
      if (read_word(token, "type") != 0) return 1;
      if (!is_word(token, "fix")) return report_unrecognized_token(token, "type");
      c->lock |= place_lock::kPosition | place_lock::kFixed;
      if (expect_close("type") != 0) return 1;
    } else if (c && install && is_word(token, "pn")) {
      if (read_name_list(&c->part_number, "pn") != 0) return 1;
    } else if (c && install && is_word(token, "rule")) {
      if (plc_read_component_rule(c) != 0) return report_unexpected_eof("rule");
    } else if (c && install && is_word(token, "place_rule")) {
      if (plc_read_place_rule(c) != 0) return report_unexpected_eof("place_rule");
    } else if (c && install && is_word(token, "gates")) {
      if (plc_read_gates(c) != 0) return report_unexpected_eof("gates");
    } else if (is_word(token, "rule") || is_word(token, "property") || is_word(token, "logical_part") ||
               is_word(token, "place_rule") || is_word(token, "pn") || is_word(token, "lock_type") ||
               is_word(token, "type") || is_word(token, "gates")) {
      // Lists of a component this read does not install into.
      if (skip_sexpr() != 0) return report_unexpected_eof(token);
    } else {
      return report_unrecognized_token(token, "place");
    }
  }
  if (deleted) return 0;
  if (c) {
    if (!located) {
      plc_park_component(c);
      return 0;
    }
    int side = 0;
    double stored = stored_rotation(rotation, back_word, mirror, c, &side);
    // Rounding to the stored unit comes before the comparison below, so an angle such as 90 is
    // compared as 9000 and not as a floating-point value.
    const uint16_t hundredths = component_rotation_hundredths(stored);
    if (section_image && c->pimage && !compare_component_names(section_image->name, c->pimage->name)) {
      // In instance mode the component is only marked and given the new image; the location from
      // the file is not applied.
      if (plc_instance_mode) {
        c->state_word |= place_state::kSubstituted;
        c->pimage = section_image;
        return 0;
      }
      // The location is stored directly and the image change follows; this path does not go
      // through plc_place.
      c->x = x;
      c->y = y;
      c->side = static_cast<uint8_t>(side);
      c->rotation = hundredths;
      c->mirror = static_cast<uint8_t>(mirror);
      plc_change_image(c, section_image);
      return 0;
    }
    // A component already at its place is left alone, so reading an unchanged file again moves
    // nothing and does not touch its wires.
    if (c->x != x || c->y != y || c->side != side || c->rotation != hundredths || c->mirror != mirror) {
      plc_place(c, x, y, hundredths * 0.01, side, mirror, 0);
      plc_update_comp_wires(c, 0);
    }
    return 0;
  }
  if (!install || !section_image) return 0;
  int side = 0;
  double stored = stored_rotation(rotation, back_word, mirror, nullptr, &side);
  place_typ* made = nullptr;
  // The side chooses the layer argument: with six layers a back component passes 6, a front one 1.
  // If the component cannot be made, the place is passed over and the read goes on.
  if (make_placed_component(name, x, y, side, side ? design_layer_count : 1, stored, mirror, section_image, &made) !=
      0)
    return 0;
  if (located) plc_place(made, x, y, made->rotation * 0.01, side, mirror, 0);
  else plc_park_component(made);
  // Every component made here counts as added, whatever the file says; the substituted bit joins
  // it only when the status asked for it.
  made->state_word |= place_state::kAdded | (status & place_state::kSubstituted);
  return 0;
}

int read_component_section(bool install, bool existing_only) {
  char name[kTokenBuffer];
  char token[kTokenBuffer];
  int code;
  if (read_word(name, "component") != 0) return 1;
  image_typ* image = nullptr;
  // In existing_only mode the section's image name is read but not looked up, so a section for an
  // unknown image does not fail.
  if (!existing_only) {
    image = find_image(name);
    // The sources are tried in order: the design's images, then the library when installing, then
    // a new image under that name in ECO mode. If all of them give nothing, the whole read fails.
    if (!image && install) image = plc_load_library_image(name);
    if (!image && plc_eco_mode) image = new_image(name);
    if (!image) {
      emit_message("imageNotFound", name);
      return 1;
    }
    if (!is_ic_mode()) image = last_derived_image(image);
  }
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("component");
    if (std::strcmp(token, ")") == 0) return 0;
    if (std::strcmp(token, "(") != 0) return report_expected_parens(token, "component");
    if (read_word(token, "component") != 0) return 1;
    if (is_word(token, "place")) {
      if (read_place(image, install, existing_only) != 0) return 1;
    } else if (is_prefix(token, "override", 4)) {
      if (skip_sexpr() != 0) return report_unexpected_eof("override");
    } else if (is_word(token, "unit")) {
      reader_scaling_flag = false;
      if (skip_sexpr() != 0) return report_unexpected_eof("unit");
    } else {
      return report_unrecognized_token(token, "component");
    }
  }
}

int read_placement_body(bool install, bool existing_only) {
  // Nested bodies must leave the flip style, unit and scaling alone, since they share them with
  // the body that named them. That is why set-up and tear-down both hang on this test.
  const bool outermost = nested_placement_files == 0;
  if (outermost) {
    place_flip_style = FLIP_MIRROR_FIRST;
    body_pushed_unit = false;
  }
  char token[kTokenBuffer];
  int code;
  int result = 0;
  for (;;) {
    // End of input closes a body just as a parenthesis does, because a nested file has no closing
    // parenthesis of its own.
    if (read_token(&code, token) != 0) break;
    if (std::strcmp(token, ")") == 0) break;
    if (std::strcmp(token, "(") != 0) {
      result = report_expected_parens(token, "placement");
      break;
    }
    if (read_word(token, "placement") != 0) {
      result = 1;
      break;
    }
    if (is_word(token, "model") || is_word(token, "component")) result = read_component_section(install, existing_only);
    else if (is_word(token, "place_control")) result = read_place_control();
    else if (is_word(token, "file")) result = read_nested_file(install, existing_only);
    else if (is_word(token, "boundary")) result = read_boundary_keepout();
    else if (is_prefix(token, "resolution", 4)) result = read_unit_statement(true);
    else if (is_prefix(token, "unit", 4)) result = read_unit_statement(false);
    else result = report_unrecognized_token(token, "placement");
    if (result != 0) break;
  }
  // Errors leave the loop by break rather than return, so the unit is popped and the scaling reset
  // after a failed read too.
  if (outermost) {
    if (body_pushed_unit) pop_unit();
    body_pushed_unit = false;
    reader_scaling_flag = false;
    reader_scale_factor = -1.0;
  }
  return result;
}

int read_placement_file(const char* path, int flags) {
  emit_message("placeFileProc", path ? path : "");
  if (!path || !*path) {
    emit_message("openfileFail", "");
    return 1;
  }
  std::string expanded = expand_file_name(path);
  if (open_command_file(expanded.c_str()) != 0) return 1;
  char token[kTokenBuffer];
  int code;
  int result;
  // The opening parenthesis and the keyword are consumed here, since read_placement_body starts
  // right after them. Each branch sets the result instead of returning, which lets the one pop
  // below serve them all.
  if (read_token(&code, token) != 0) result = report_unexpected_eof("placement");
  else if (std::strcmp(token, "(") != 0) result = report_expected_parens(token, "placement");
  else if (read_word(token, "placement") != 0) result = 1;
  else if (!is_word(token, "placement")) result = report_unrecognized_token(token, "placement");
  else result = read_placement_body(true, false);
  pop_work_file();
  if (result != 0) return 1;
  // Reached only after a complete read; after a failure neither the flag nor the changed marks are
  // touched.
  plc_placement_read = true;
  if (flags & kReadPlacementResetChanged) clear_changed_marks();
  return 0;
}

int read_placement(const char* path, int flags) {
  // The result is held back until the end: a read that stops at an error may already have moved
  // components, so the wiring and image updates below run in either case.
  int result = read_placement_file(path, flags);
  // Components moved: every net's connections follow their pins again.
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    if (!net->fixed()) refresh_net_wiring(net);
  // Back images without a front twin serve both sides.
  if (resolve_all_component_images() > 0) gui_update_listvar("image");
  plc_placement_setting("read_placement");
  return result;
}
