#include "ic/pinopt/pin_placement_file.h"

#include <bit>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "database/ic/pin_opt_records.h"
#include "database/keywords.h"
#include "database/layers.h"
#include "database/component.h"
#include "database/library.h"
#include "database/made_up_net_names.h"
#include "database/net.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/wire.h"
#include "database/zones/zone.h"
#include "geometry/shape.h"
#include "ic/pinopt/pin_opt_image_pins.h"
#include "ic/pinopt/pin_opt_options.h"
#include "ic/pinopt/pin_opt_sides.h"
#include "output/output_files.h"
#include "place/commands/pin_nets.h"
#include "reader/design_reader.h"
#include "reader/pin_placement_hooks.h"
#include "reader/reader_services.h"
#include "route/cleanup/bridge_wires.h"
#include "runtime/messages.h"
#include "runtime/links.h"
#include "runtime/product.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "runtime/units.h"

namespace {

struct state_word {
  uint32_t bit;
  const char* keyword;
};
// The blocks in the order the file holds them.
constexpr state_word kStates[] = {{pin_state::kPlaced, "placed"},
                                  {pin_state::kSinglePin, "single_pin"},
                                  {pin_state::kUnconnected, "unconnected_pin"},
                                  {pin_state::kFeedthrough, "feedthrough"},
                                  {pin_state::kFailed, "failed"}};

// Sides in the file's order, by their index in the constraint's tables.
struct side_word {
  int index;
  uint8_t mask;
  const char* name;
};
constexpr side_word kSides[] = {{1, 1, "top"}, {2, 2, "bottom"}, {3, 4, "right"}, {4, 8, "left"}};

const char* pin_side_name(uint8_t mask) {
  for (const side_word& s : kSides)
    if (mask == s.mask) return s.name;
  return "none";
}

bool image_takes_part(const image_typ* image) {
  const PinAssignment* a = image_pin_assignment(image);
  return a && a->written_back;
}

// The options say whether coordinates are database units; before any
// pin_optimization command they are.
bool use_dbu() { return current_pin_opt_options().use_dbu; }

// The pin's rectangle in image coordinates.
// An image pin's first shape: its own, else its padstack's (relative to the
// pin's origin either way).
const shape_typ* first_shape(const term_typ* pin) {
  if (pin->shape) return pin->shape;
  return pin->p_pads ? pin->p_pads->shapes : nullptr;
}

box_typ pin_rect(const term_typ* pin) {
  const shape_typ* s = first_shape(pin);
  return {s->xlo + pin->x, s->ylo + pin->y, s->xhi + pin->x, s->yhi + pin->y};
}

// The pin's pads are that one rectangle already, wherever its origin lies.
bool has_only_rect(const term_typ* pin, const image_pin_rect& rect) {
  const shape_typ* s = first_shape(pin);
  if (!s || s->next || s->shapeKind() != RECTANGLE || s->zlo != rect.layer || s->zhi != rect.layer) return false;
  const box_typ now = pin_rect(pin);
  return now.xlo == rect.box.xlo && now.ylo == rect.box.ylo && now.xhi == rect.box.xhi && now.yhi == rect.box.yhi;
}

void write_placed_pin(file_writer& w, const term_typ* pin, const PinOptPin* record) {
  const box_typ r = pin_rect(pin);
  const layer_typ* layer = layer_record(first_shape(pin)->zlo);
  const char* layer_name = layer && layer->name ? layer->name : "";
  w.put("    (spin %s (shapes\n", pin->pname);
  if (use_dbu()) {
    w.put("     (rect %s %d %d %d %d))\n", layer_name, r.xlo, r.ylo, r.xhi, r.yhi);
  } else {
    w.put("     (rect %s %g %g %g %g))\n", layer_name, to_user_units(r.xlo), to_user_units(r.ylo), to_user_units(r.xhi),
          to_user_units(r.yhi));
  }
  w.put("     (property (exit_direction %s))\n", pin_side_name(record->chosen_sides));
}

void write_failed_pin(file_writer& w, const term_typ* pin, const PinOptPin* record) {
  const PinConstraint defaults;
  const PinConstraint& c = record->constraint ? *record->constraint : defaults;
  w.put("    (spin %s\n     (layer", pin->pname);
  for (const side_word& s : kSides) {
    if (!(c.allowed_sides & s.mask)) continue;
    const auto& row = c.layers.rows[s.index];
    w.put(" %s", row.empty() || !row.front()->name ? "signal" : row.front()->name);
  }
  w.put(")\n     (property (exit_direction");
  for (const side_word& s : kSides)
    if (c.allowed_sides & s.mask) w.put(" %s", s.name);
  w.put("))\n");
}

void write_state_section(file_writer& w, const state_word& state) {
  bool block_open = false;
  for (const image_typ* image = image_typ::firstImage(); image; image = image->next) {
    if (!image_takes_part(image)) continue;
    bool image_open = false;
    for (const term_typ* pin = image->pins; pin; pin = pin->next_in_list) {
      const PinOptPin* record = term_pin_opt(pin);
      if (!record || !(record->set_mask & state.bit) || !first_shape(pin)) continue;
      if (!block_open) w.put("  (%s\n", state.keyword);
      if (!image_open) w.put("   (image %s\n", image->name);
      block_open = image_open = true;
      if (state.bit == pin_state::kFailed) write_failed_pin(w, pin, record);
      else write_placed_pin(w, pin, record);
      w.put("    )\n");
    }
    if (image_open) w.put("   )\n");
  }
  if (block_open) w.put("  )\n");
}

}  // namespace

bool pinopt_write_pin_placement(FILE* f) {
  file_writer w{f};
  w.put(" (pin_placement\n");
  if (!w.put("# Pin-placement file created by %s\n", version_line())) return true;
  // The coordinates are in database units of the design's own unit, so
  // that a file read into a design of another unit keeps its sizes.
  auto lower = [](std::string unit) {
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return unit;
  };
  if (use_dbu()) w.put("  (resolution %s %d)\n", lower(master_unit_name()).c_str(), master_resolution());
  else w.put("  (unit %s)\n", lower(current_unit_name()).c_str());
  for (const state_word& state : kStates) write_state_section(w, state);
  w.put(" )\n");
  return w.failed;
}

int write_pin_placement_file(const char* name) {
  return write_named_file(
      name, "$/design.pin", false, [](FILE* f) { return pinopt_write_pin_placement(f) ? 1 : 0; }, "infoWriteFile",
      "Pin Placement");
}

namespace {

constexpr const char* kSection = "pin_placement";

// Lengths of the file in database units: the file's unit and resolution
// against the design's.
struct file_scale {
  double factor = 1.0;
  int32_t to_dbu(double v) const { return static_cast<int32_t>(std::lround(v * factor)); }
};

// A name of the file, quoted or not.
int read_name(std::string& out) {
  int code = 0;
  return read_token_text(&code, out, TOKEN_STRIP_QUOTES) != 0 ? report_unexpected_eof(kSection) : 0;
}

int read_close() {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(kSection);
  if (!is_close(token)) return report_expected_parens(token, kSection);
  return 0;
}

// "(rect layer x1 y1 x2 y2)" inside "(shapes ...)": the rectangle in
// database units.
int read_shapes(const file_scale& scale, const layer_typ** layer, box_typ* rect) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, kSection);
  if (read_token(&code, token) != 0 || !word_is(token, "rect")) return report_unrecognized_token(token, kSection);
  std::string layer_name;
  if (read_name(layer_name) != 0) return 1;
  layer_typ* l = get_layer_record(layer_name.c_str());
  if (!l) {
    emit_message("layerNotFound", layer_name.c_str());
    return 1;
  }
  *layer = l;
  double v[4];
  for (double& d : v)
    if (read_real_or_report(&d, kSection) != 0) return 1;
  *rect = {scale.to_dbu(v[0]), scale.to_dbu(v[1]), scale.to_dbu(v[2]), scale.to_dbu(v[3])};
  if (read_close() != 0) return 1;  // rect
  return read_close();                // shapes
}

// "(exit_direction side)" inside "(property ...)": the side's mask, 0 for
// none or several; *known false when a word names no side and is not
// "none".
int read_exit_property(uint8_t* sides, bool* known) {
  char token[kTokenBuffer];
  int code = 0;
  *sides = 0;
  *known = true;
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, kSection);
  if (read_token(&code, token) != 0 || !word_is(token, "exit_direction"))
    return report_unrecognized_token(token, kSection);
  int given = 0;
  while (read_token(&code, token) == 0 && !is_close(token)) {
    ++given;
    bool named = word_is(token, "none");
    for (const side_word& s : kSides)
      if (word_is(token, s.name)) *sides = s.mask, named = true;
    if (!named) *known = false;
  }
  if (!is_close(token)) return report_unexpected_eof(kSection);
  if (given != 1) *sides = 0;
  return 0;
}

// The image pins of each name met in one image block, in the image's
// order: the copies of a pin take the block's entries of that name one by
// one, in the order the writer wrote them.  A name the image has, met once
// more than the image has copies of it, asks for a new copy.
struct name_groups {
  struct group {
    std::string name;
    std::vector<term_typ*> pins;
  };
  std::vector<group> groups;

  // The next pin of the name; none with known false when the image has no
  // pin of that name at all.
  term_typ* take(const image_typ* image, const std::string& name, bool* known) {
    for (group& g : groups)
      if (g.name == name) return *known = true, take_first(g.pins);
    std::vector<term_typ*> pins;
    for (term_typ* t = image->pins; t; t = t->next_in_list)
      if (compare_term_name(t, name.c_str())) pins.push_back(t);
    *known = !pins.empty();
    if (!*known) return nullptr;
    groups.push_back({name, std::move(pins)});
    return take_first(groups.back().pins);
  }
  static term_typ* take_first(std::vector<term_typ*>& pins) {
    if (pins.empty()) return nullptr;
    term_typ* t = pins.front();
    pins.erase(pins.begin());
    return t;
  }
};

// Puts the pin after the last pin of its name in the list (else in front),
// so that the copies of a pin stay together.
void insert_after_namesake(term_typ** head, term_typ* pin) {
  term_typ** at = head;
  for (term_typ** p = head; *p; p = &(*p)->next_in_list)
    if ((*p)->pname && pin->pname && std::string((*p)->pname) == pin->pname) at = &(*p)->next_in_list;
  pin->next_in_list = *at;
  *at = pin;
}

// A further copy of an image pin the file names, on a padstack of its own
// (its shapes are the file's); it joins the image's pins once its block is
// read.
term_typ* new_image_copy(image_typ* image, const std::string& name, int layer) {
  padstack_typ* kept = current_padstack();
  term_typ* saved_chain = pin_chain_head();
  pinopt_own_padstack(name.c_str());
  set_pin_chain_head(nullptr);
  term_typ* last = nullptr;
  term_typ* ip = new_image_pin(image, name.c_str(), 0, 0, layer, layer, 0.0, &last);
  if (ip) ip->next_in_list = nullptr;
  set_pin_chain_head(saved_chain);
  set_current_padstack(kept);
  return ip;
}

// The pin of the component that a new copy joins: the last of its name on
// a net.
term_typ* connected_namesake(const place_typ* c, const char* name) {
  term_typ* found = nullptr;
  for (term_typ* t = c->pins; t; t = t->next_in_list)
    if (t->net() && t->pname && name && std::string(t->pname) == name) found = t;
  return found;
}

// Every component of the image takes the new copies of the block: a
// terminal at the copy's place, on the net of its connected pin of that
// name and joined to it by a fixed connection.  1, with nothing changed,
// when a component has no connected pin of a copy's name.
int instantiate_new_pins(image_typ* image, std::vector<term_typ*>& new_pins) {
  if (new_pins.empty()) return 0;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->pimage == image)
      for (const term_typ* ip : new_pins)
        if (!connected_namesake(c, ip->pname)) return 1;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (c->pimage != image) continue;
    const int mirror = placed_mirror(c->mirror, c->side);
    for (term_typ* ip : new_pins) {
      term_typ* existing = connected_namesake(c, ip->pname);
      net_typ* net = existing->net();
      int32_t x = 0, y = 0;
      rotate_offset(c->x, c->y, ip->x, ip->y, &x, &y, c->rotation * 0.01, mirror);
      padstack_typ* kept = current_padstack();
      term_typ* saved_chain = pin_chain_head();
      set_current_padstack(ip->p_pads);
      set_pin_chain_head(nullptr);
      term_typ* last = nullptr;
      term_typ* t = new_component_pin(ip->pname, x, y, ip->zlo, ip->zhi,
                                      placed_pin_rotation(ip->rotation(), c->rotation * 0.01, mirror), c, &last);
      set_pin_chain_head(saved_chain);
      set_current_padstack(kept);
      if (!t) return 1;
      t->next_in_list = nullptr;
      t->setImagePin(ip);
      // The copy is the strong end of its join.
      t->kind_word = (t->kind_word & ~term_kind::kWeakEnd) | term_kind::kStrongEnd;
      insert_after_namesake(&c->pins, t);
      // The copy follows its pin's rules, as the copies a run makes do.
      if (const PinOptPin* lead = term_pin_opt(existing)) {
        PinOptPin* r = term_pin_opt_set(t, lead);
        r->copyFrom(*lead, true);
        r->chosen_sides = 0;
      }
      if (is_must_join_net(net)) {
        emit_message("noAddpinMustJoinNet", net_name(net));
        continue;
      }
      add_pin_to_net({t}, net, true, false);
      // A connection the net made between the two already is the join.
      wire_typ* w = nullptr;
      for (link_typ* l = t->plinks; l && !w; l = l->next) {
        auto* c = static_cast<wire_typ*>(l->item);
        if (c && c->state() != WIRE_DELETED && c->isUnrouted() && c->otherEnd(t) == existing) w = c;
      }
      if (!w) w = plc_add_bridge(existing, t, JOIN_STRONG);
      if (w) {
        w->setJoinType(JOIN_STRONG);
        w->setProtectedMark(true);
        w->attributes |= wire_attr::kFix;
        if ((net->flags & net_flags::kSelected) || existing->isSelected() || t->isSelected()) w->setSelectedMark(true);
      }
      net->flags |= net_flags::kChanged;
    }
  }
  for (term_typ* ip : new_pins) {
    insert_after_namesake(&image->pins, ip);
    ++image->pin_count;
  }
  new_pins.clear();
  return 0;
}

// The component's pin where its image pin now is: the pin's offset turned
// with the component, its pads rebuilt from the image pin's padstack.  Pads
// that were in the zone index go back into it.
void place_from_image_pin(place_typ* c, term_typ* t, const term_typ* ip) {
  const double turn = c->rotation * 0.01;
  const int mirror = placed_mirror(c->mirror, c->side);
  // Pads are released only out of the zone index.
  bool zoned = false;
  for (shape_typ* s = t->shape; s; s = s->next)
    if (s->zoned()) {
      unzone_shape(s);
      zoned = true;
    }
  int32_t x = 0, y = 0;
  rotate_offset(c->x, c->y, ip->x, ip->y, &x, &y, turn, mirror);
  double r = placed_pin_rotation(ip->rotation(), turn, mirror);
  r = std::fmod(r, 360.0);
  if (r < 0) r += 360.0;
  t->detachShapes();
  t->init(x, y, ip->zlo, ip->zhi, r);
  t->p_pads = ip->p_pads;
  if (t->buildShapes(x, y, r, ip->p_pads, c->side != 0, mirror, nullptr, false) != 0) {
    t->detachShapes();
    return;
  }
  if (zoned)
    for (shape_typ* s = t->shape; s; s = s->next)
      if (s->shapeKind() != DELETED_SHAPE && !s->zoned()) zone_add_shape(s);
}

// The components of the image take the state the file gave its pins: each
// pin whose image pin the block named is put where the image pin now is,
// with the image pin's exit side turned as the component is.
void apply_state_to_components(image_typ* image, uint32_t state) {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (c->pimage != image) continue;
    for (term_typ* t = c->pins; t; t = t->next_in_list) {
      const term_typ* ip = t->imagePin();
      const PinOptPin* ir = ip ? term_pin_opt(ip) : nullptr;
      if (!ir || !(ir->set_mask & state)) continue;
      if (!component_pin_assignment(c)) set_component_pin_assignment(c, std::make_unique<PinAssignment>(c->name(), c));
      component_pin_assignment(c)->written_back = true;
      PinOptPin* r = term_pin_opt(t);
      if (!r) {
        const PinOptPin fresh(t->pname, t, nullptr, false);
        r = term_pin_opt_set(t, &fresh);
      }
      if (r->constraint && ir->constraint) r->constraint->pin_type = ir->constraint->pin_type;
      r->set_mask |= state;
      place_from_image_pin(c, t, ip);
      if (std::popcount(static_cast<unsigned>(ir->chosen_sides)) == 1)
        r->chosen_sides = orient_side_mask(ir->chosen_sides, c->rotation * 0.01, placed_mirror(c->mirror, c->side),
                                           false);
    }
  }
}

bool same_pin_name(const term_typ* a, const term_typ* b) {
  return a->pname && b->pname && std::string(a->pname) == b->pname;
}

// Of the run of copies from *first up to end, only those with a pin record
// stay: the others leave their nets together and are deleted.  A copy on a
// must-join net keeps it and stays.  Returns the link after the last copy
// that stayed, where the pin list goes on.
term_typ** pinopt_keep_assigned_copies(term_typ** first, const term_typ* end) {
  std::vector<term_typ*> leaving;
  for (term_typ* t = *first; t != end; t = t->next_in_list) {
    if (term_pin_opt(t) || !t->net()) continue;
    if (is_must_join_net(t->net())) {
      emit_message("noDelpinMustJoinNet", net_name(t->net()));
      continue;
    }
    // The fixed join to a copy would hold the pin on its net.
    for (link_typ* l = t->plinks; l; l = l->next)
      if (auto* w = static_cast<wire_typ*>(l->item); pinopt_is_pin_copy_join(w)) {
        w->setProtectedMark(false);
        w->attributes &= static_cast<uint16_t>(~wire_attr::kFix);
        w->setJoinType(JOIN_NONE);
      }
    t->net()->flags |= net_flags::kChanged;
    leaving.push_back(t);
  }
  if (!leaving.empty()) remove_pins_from_net(leaving, true, false);
  term_typ** at = first;
  while (*at != end) {
    term_typ* t = *at;
    if (term_pin_opt(t) || t->net()) {
      at = &t->next_in_list;
      continue;
    }
    *at = t->next_in_list;
    t->next_in_list = nullptr;
    discard_component_terminal(t);
  }
  return at;
}

// One "(spin name ...)" entry of a state other than failed, "spin" read.
int read_pin(image_typ* image, uint32_t state, const file_scale& scale, name_groups& groups,
             std::vector<term_typ*>& new_pins) {
  std::string name;
  int code = 0;
  if (read_name(name) != 0) return 1;
  bool known = false;
  term_typ* pin = groups.take(image, name, &known);
  if (!known) {
    emit_message("pinIsNotInImage", name.c_str(), image->name);
    return skip_sexpr();
  }
  char token[kTokenBuffer];
  uint8_t sides = 0;
  bool read_exit = false;
  image_pin_rect placed;
  bool have_placed = false;
  while (read_token(&code, token) == 0 && is_open(token)) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(kSection);
    if (word_is(token, "shapes")) {
      const layer_typ* layer = nullptr;
      box_typ rect;
      if (read_shapes(scale, &layer, &rect) != 0) return 1;
      // The file's rectangle is the pin's pad from now on, around its
      // centre, as a run would have left it.
      if (!layer || !layer->index) {
        emit_message("entryNotRead", "Pin shape", name.c_str());
      } else {
        placed.layer = layer->index;
        placed.box = rect;
        have_placed = true;
      }
    } else if (word_is(token, "property")) {
      // A word the file should not hold leaves the pin's exit as it was.
      if (read_exit_property(&sides, &read_exit) != 0 || read_close() != 0) return 1;
    } else {
      return report_unrecognized_token(token, kSection);
    }
  }
  if (!is_close(token)) return report_expected_parens(token, kSection);
  if (!pin) {
    // An entry past the image's copies of the name: a new copy, which
    // needs the entry's shape.
    if (!have_placed) return 1;
    pin = new_image_copy(image, name, placed.layer);
    if (!pin) return 1;
    new_pins.push_back(pin);
  }
  if (!image_pin_assignment(image)) set_image_pin_assignment(image, std::make_unique<PinAssignment>(image->name, image));
  // The image's rules may be older than the file; the pins are its result.
  image_pin_assignment(image)->written_back = true;
  PinOptPin* record = term_pin_opt(pin);
  if (!record) {
    const PinOptPin fresh(pin->pname, pin, nullptr, false);
    record = term_pin_opt_set(pin, &fresh);
  }
  if (state == pin_state::kFeedthrough && record->constraint) record->constraint->pin_type = 4;
  record->set_mask |= state;
  if (sides) record->chosen_sides = sides;
  if (read_exit) pinopt_set_image_pin_exit(pin, sides);
  if (have_placed && !has_only_rect(pin, placed)) {
    const box_typ& b = placed.box;
    pinopt_reshape_image_pin(pin, b.xlo + (b.xhi - b.xlo) / 2, b.ylo + (b.yhi - b.ylo) / 2, {placed});
  }
  return 0;
}

int read_state_block(uint32_t state, const file_scale& scale) {
  char token[kTokenBuffer];
  int code = 0;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(kSection);
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, kSection);
    if (read_token(&code, token) != 0) return report_unexpected_eof(kSection);
    if (!word_is(token, "image")) return report_unrecognized_token(token, kSection);
    std::string name;
    if (read_name(name) != 0) return 1;
    image_typ* image = find_image(name.c_str());
    if (!image) {
      emit_message("imageNotFound", name.c_str());
      return 1;
    }
    name_groups groups;
    std::vector<term_typ*> new_pins;
    for (;;) {
      if (read_token(&code, token) != 0) return report_unexpected_eof(kSection);
      if (is_close(token)) {
        if (state == pin_state::kFailed) break;
        if (instantiate_new_pins(image, new_pins) != 0) return 1;
        apply_state_to_components(image, state);
        break;
      }
      if (!is_open(token)) return report_expected_parens(token, kSection);
      if (read_token(&code, token) != 0) return report_unexpected_eof(kSection);
      if (!word_is(token, "spin")) return report_unrecognized_token(token, kSection);
      if (state == pin_state::kFailed) {
        std::string pin;
        if (read_name(pin) != 0) return 1;
        emit_message("failedPinInSes", pin.c_str(), image->name);
        if (skip_sexpr() != 0) return 1;
      } else if (read_pin(image, state, scale, groups, new_pins) != 0) {
        return 1;
      }
    }
  }
}

uint32_t state_of(const char* word) {
  if (word_is(word, "assigned") || word_is(word, "placed")) return pin_state::kPlaced;
  if (word_prefix(word, "single_pin", 5)) return pin_state::kSinglePin;
  if (word_prefix(word, "unconnected_pin", 5)) return pin_state::kUnconnected;
  if (word_prefix(word, "feedthrough", 7)) return pin_state::kFeedthrough;
  if (word_is(word, "failed")) return pin_state::kFailed;
  return 0;
}

}  // namespace

int pinopt_read_pin_placement(const char* path) {
  const bool announce = path || view_engr;
  if (announce) emit_message("pinOptRead", path ? path : "");
  file_scale scale;
  char token[kTokenBuffer];
  int code = 0;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(kSection);
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, kSection);
    if (read_token(&code, token) != 0) return report_unexpected_eof(kSection);
    if (word_prefix(token, "resolution", 4) || word_prefix(token, "unit", 4)) {
      const bool with_resolution = word_prefix(token, "resolution", 4);
      std::string unit;
      if (read_name(unit) != 0) return 1;
      if (!lookup_unit(unit.c_str())) return report_unrecognized_token(unit.c_str(), kSection);
      int resolution = 1;
      if (with_resolution && read_int_or_report(&resolution, kSection) != 0) return 1;
      if (resolution <= 0) return report_unrecognized_token(std::to_string(resolution).c_str(), kSection);
      // A unit without resolution gives lengths in whole units.
      const double factor = scale_for_unit(unit.c_str(), resolution);
      scale.factor = factor < 0 ? 1.0 : factor;
      if (read_close() != 0) return 1;
      continue;
    }
    const uint32_t state = state_of(token);
    if (!state) return report_unrecognized_token(token, kSection);
    if (read_state_block(state, scale) != 0) return 1;
  }
  // A following pin_optimization command starts from the defaults.
  current_pin_opt_options().reset();
  current_pin_opt_options().rebuildPinCopies();
  if (announce) emit_message("pinOptDone");
  return 0;
}

// A soft block's component may hold more copies of a pin than the file
// placed: the copies the file gave no record go, and when the one on a net
// was among them, it takes the place of the last placed copy first, so
// that the component keeps its connection where the file put the pin.
void pin_opt_options::rebuildPinCopies() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    const PinAssignment* a = component_pin_assignment(c);
    if (!a || a->macro_type != 0) continue;
    term_typ** at = &c->pins;
    while (*at) {
      term_typ* end = (*at)->next_in_list;
      while (end && same_pin_name(end, *at)) end = end->next_in_list;
      term_typ* connected = nullptr;
      term_typ* recorded = nullptr;
      bool unrecorded = false;
      for (term_typ* t = *at; t != end; t = t->next_in_list) {
        if (t->net()) connected = t;
        if (term_pin_opt(t))
          recorded = t;
        else
          unrecorded = true;
      }
      if (!recorded || !unrecorded || !connected) {
        while (*at != end) at = &(*at)->next_in_list;
        continue;
      }
      if (!term_pin_opt(connected)) {
        if (const term_typ* ip = recorded->imagePin()) place_from_image_pin(c, connected, ip);
        term_pin_opt_free(recorded);
        const PinOptPin fresh(connected->pname, connected, nullptr, false);
        term_pin_opt_set(connected, &fresh)->set_mask |= pin_state::kPlaced;
      }
      at = pinopt_keep_assigned_copies(at, end);
    }
  }
}

int read_pin_placement_file(const char* path) {
  if (open_sexpr_file(path, false) != 0) return 1;
  char token[kTokenBuffer];
  int code = 0;
  int result = 1;
  bool found = false;
  if (read_token(&code, token) == 0 && is_open(token) && read_token(&code, token) == 0) {
    if (word_prefix(token, kSection, 10)) {
      found = true;
      result = pinopt_read_pin_placement(path);
    } else if (word_is(token, "session")) {
      // A session file: its pin_placement section, the others skipped.
      std::string session_name;
      read_token_text(&code, session_name, TOKEN_STRIP_QUOTES);
      while (!found && read_token(&code, token) == 0 && is_open(token) && read_token(&code, token) == 0) {
        if (word_prefix(token, kSection, 10)) {
          found = true;
          result = pinopt_read_pin_placement(path);
        } else if (skip_sexpr() != 0) {
          break;
        }
      }
    }
  }
  if (!found) emit_message("pinOptNotExist", path);
  close_sexpr_file();
  return result;
}

// Sessions carry the section too.
void install_pin_placement_hooks() {
  pin_placement_hook_table.read_section = [] { return pinopt_read_pin_placement(nullptr); };
  pin_placement_hook_table.write_section = pinopt_write_pin_placement;
}
