#include "reader/placement_section.h"

#include <strings.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "checks/report_columns.h"
#include "database/component.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/placement_state.h"
#include "database/units.h"
#include "database/keywords.h"
#include "database/placement/place_data.h"
#include "database/properties.h"
#include "database/term.h"
#include "reader/design_reader.h"
#include "reader/parser_section.h"
#include "reader/placement_model_hooks.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "reader/rule_descriptor.h"
#include "reader/shape_descriptor.h"
#include "database/rule_record.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"
#include "runtime/termination.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "database/session/switches.h"

namespace {

// A placement file may name further files to be read in place; a file that
// names itself must not recurse without end.
constexpr int kMaxNestedPlacementFiles = 20;
int nested_placement_files = 0;
// Whether the body read so far pushed a unit.
bool body_pushed_unit = false;

// Expects ")" after the last item of a list.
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
  if (with_resolution && read_int(&resolution) != 0) {
    char token[kTokenBuffer];
    int code;
    if (read_token(&code, token) == 0) return report_unrecognized_token(token, "resolution");
    return report_unexpected_eof("resolution");
  }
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

// (place_control (flip_style mirror_first|rotate_first)); a style word
// neither names changes nothing.
int read_place_control() {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("place_control");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "place_control");
    if (read_word(token, "place_control") != 0) return 1;
    if (!word_is(token, "flip_style")) return report_unrecognized_token(token, "place_control");
    if (read_word(token, "flip_style") != 0) return 1;
    if (word_prefix(token, "mirror_first", 6)) place_flip_style = FLIP_MIRROR_FIRST;
    else if (word_prefix(token, "rotate_first", 6)) place_flip_style = FLIP_ROTATE_FIRST;
    if (expect_close("flip_style") != 0) return 1;
  }
}

int read_nested_file(const placement_read_mode& mode) {
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("file");
  if (expect_close("file") != 0) return 1;
  if (nested_placement_files >= kMaxNestedPlacementFiles) {
    emit_message("plcFileNesting", name, format_int(kMaxNestedPlacementFiles));
    return 1;
  }
  const std::string path = mode.design ? design_relative_path(name) : expand_file_name(name);
  if (open_command_file(path.c_str()) != 0) return 1;
  if (mode.design) {
    set_command_syntax(data_syntax_options(), design_parser.string_quote, '#', "# ();", nullptr);
  }
  // The nested file holds placement items up to its end; a unit it states
  // stays with the outer body.
  ++nested_placement_files;
  const int result = read_placement_body(mode);
  --nested_placement_files;
  if (result != 0) show_token_error_context(true);
  pop_work_file();
  return result;
}

// A keyword given by its first n characters or more, in any case.
bool keyword_at_least(const char* token, const char* keyword, size_t n) {
  const size_t len = std::strlen(token);
  return len >= n && len <= std::strlen(keyword) && strncasecmp(token, keyword, len) == 0;
}

// (type word ...): discrete, capacitor and resistor replace each other, as
// do large and small; the IO and device kinds count only as the first word.
// An empty or unknown list fails.  What the list names is marked given.  A
// chip's part may name a kind of its own as its first word: that word
// becomes its user property "type", and its last word its type name.  An
// image of a chip keeps its whole list as that property too, where the
// device placement looks for the device kind.
int read_component_types(place_elec_typ* e, user_property_typ** properties, bool image) {
  char token[kTokenBuffer];
  int code;
  elec_type_word kind = 0, size = 0, io = 0;
  std::string words, first_word, last;
  bool any = false;
  const bool chip = is_ic_mode();
  for (bool first = true;; first = false) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("type");
    if (is_close(token)) break;
    any = true;
    if (first) first_word = token;
    if (!words.empty()) words += ' ';
    words += token;
    last = token;
    if (keyword_at_least(token, "discrete", 4)) kind = elec_type::kDiscrete;
    else if (keyword_at_least(token, "capacitor", 3)) kind = elec_type::kCapacitor;
    else if (keyword_at_least(token, "resistor", 3)) kind = elec_type::kResistor;
    else if (keyword_at_least(token, "large", 3)) size = elec_type::kLarge;
    else if (keyword_at_least(token, "small", 3)) size = elec_type::kSmall;
    else if (first && keyword_at_least(token, "io_frame", 5)) io = elec_type::kIoFrame;
    // Pads, standard cells and transistors belong to chips only.
    else if (first && chip && keyword_at_least(token, "io_pad", 5)) io = elec_type::kIoPad;
    else if (first && chip && keyword_at_least(token, "std_cell", 5)) io = elec_type::kStdCell;
    else if (first && chip && keyword_at_least(token, "p_transistor", 5)) io = elec_type::kPTransistor;
    else if (first && chip && keyword_at_least(token, "n_transistor", 5)) io = elec_type::kNTransistor;
    else if (first && chip) io = elec_type::kUserType;
    else return report_unrecognized_token(token, "type");
  }
  if (!any) return report_unrecognized_token(")", "type");
  if (chip && (image || io == elec_type::kUserType)) {
    prop_value value;
    value.text = image ? words.c_str() : first_word.c_str();
    set_user_property(properties, "type", value, prop_kind::kText);
  }
  if (chip) {
    free_string(e->type_name);
    e->type_name = dup_string(last.c_str());
  }
  constexpr elec_type_word kKinds = elec_type::kDiscrete | elec_type::kCapacitor | elec_type::kResistor;
  constexpr elec_type_word kSizes = elec_type::kLarge | elec_type::kSmall;
  if (kind) {
    e->type = static_cast<elec_type_word>((e->type & ~kKinds) | kind);
    e->given = (e->given & ~elec_given::kKinds) | (kind == elec_type::kDiscrete    ? elec_given::kDiscrete
                                                   : kind == elec_type::kCapacitor ? elec_given::kCapacitor
                                                                                   : elec_given::kResistor);
  }
  if (size) {
    e->type = static_cast<elec_type_word>((e->type & ~kSizes) | size);
    e->given = (e->given & ~elec_given::kSizes) | (size == elec_type::kLarge ? elec_given::kLarge : elec_given::kSmall);
  } else if (io) {
    e->type = static_cast<elec_type_word>((e->type & ~elec_type::kIoKinds) | io);
    e->given = (e->given & ~elec_given::kIoKinds) | (io == elec_type::kIoFrame       ? elec_given::kIoFrame
                                                     : io == elec_type::kIoPad       ? elec_given::kIoPad
                                                     : io == elec_type::kStdCell     ? elec_given::kStdCell
                                                     : io == elec_type::kPTransistor ? elec_given::kPTransistor
                                                     : io == elec_type::kNTransistor ? elec_given::kNTransistor
                                                                                     : elec_given::kUserType);
  }
  return 0;
}

int read_electrical(place_typ* c) {
  place_elec_typ* e = c->electrical ? c->electrical : (c->electrical = new_place_elec());
  return read_component_properties(e, &c->properties);
}

int read_lock_kinds(place_typ* c) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("lock_type");
    if (is_close(token)) return 0;
    if (word_is(token, "position")) c->lock |= place_lock::kPosition | place_lock::kFixed;
    else if (word_is(token, "gate")) c->lock |= place_lock::kGate;
    else if (word_is(token, "pin")) c->lock |= place_lock::kPin;
    else if (word_is(token, "subgate")) c->lock |= place_lock::kSubgate;
    else if (word_is(token, "image")) c->lock |= place_lock::kImage;
    else return report_unrecognized_token(token, "lock_type");
  }
}

// The last image derived from the image, or the image itself.
image_typ* last_derived_image(image_typ* image) {
  image_typ* last = image;
  for (image_typ* i = image_typ::firstImage(); i; i = i->next)
    for (image_typ* d = i->derived_from; d; d = d->derived_from)
      if (d == image) {
        last = i;
        break;
      }
  return last;
}

// The rotation written for a back side undone (see the placement writer).
double file_rotation(double rotation, bool back_word, int mirror, const place_typ* c, int* side) {
  if (c && (c->flip_flags & kFlippedWhole)) {
    *side = back_word ? (c->flip_byte & 1) : !(c->flip_byte & 1);
    if (!back_word && place_flip_style == FLIP_MIRROR_FIRST && mirror != 4) return 360.0 - rotation;
    return rotation;
  }
  *side = back_word ? 1 : 0;
  if (back_word && place_flip_style == FLIP_MIRROR_FIRST && mirror != 4) return 360.0 - rotation;
  return rotation;
}

// The rest of a list that holds one name after its keyword: the name
// replaces the text in the slot.
int read_name_list(char** slot, const char* keyword) {
  char token[kTokenBuffer];
  if (read_word(token, keyword) != 0) return 1;
  free_string(*slot);
  *slot = dup_string(token);
  return expect_close(keyword);
}

// A component's part number; the reports' part-number column grows to it.
int read_part_number(place_typ* c) {
  if (read_name_list(&c->part_number, "pn") != 0) return 1;
  note_property_width(c->part_number, "part_number");
  return 0;
}

// The location of a place statement: x y side rotation, or nothing.
struct place_location {
  bool located = false;
  int32_t x = 0, y = 0;
  bool back = false;
  double rotation = 0.0;
};

int read_location(const placement_read_mode& mode, place_location* at) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("place");
  unread_token();
  if (code != TOKEN_INT && code != TOKEN_REAL) return 0;
  // A definition is written as the design's section is: in user units.
  const bool as_design = mode.design || mode.define;
  const int r = as_design ? read_point_checked(&at->x, &at->y, "place") : read_scaled_point(&at->x, &at->y);
  if (r != 0) return as_design ? 1 : report_failed_to_get_token("y", "place");
  if (read_token(&code, token) != 0) return report_unexpected_eof("place");
  if (code == TOKEN_INT) at->back = std::atoi(token) > 1 || (!as_design && std::atoi(token) >= 1);
  else if (word_is(token, "front") || word_is(token, "top")) at->back = false;
  else if (word_is(token, "back") || word_is(token, "bottom")) at->back = true;
  else return report_unrecognized_token(token, "place");
  if (read_real(&at->rotation) != 0) return report_failed_to_get_token("rotation", "place");
  at->located = true;
  return 0;
}

// (mirror x|y|xy|off) after its keyword, as the place statement reads it.
int read_mirror_item(int* mirror) {
  char token[kTokenBuffer];
  int code;
  if (parse_place_mirror(mirror, false) != 0) {
    read_token(&code, token);
    return report_unrecognized_token(token, "mirror");
  }
  return expect_close("mirror");
}

// -- a place statement of a design or a definition ------------------------------------------

// The deleted-component record of that name takes the image.
int record_deleted(const char* name, image_typ* image) { return placement_hooks::give_deleted_image(name, image); }

int read_design_place(const placement_read_mode& mode, image_typ* image, place_typ** out) {
  char name[kTokenBuffer];
  char token[kTokenBuffer];
  int code;
  if (read_word(name, "place") != 0) return 1;
  place_typ* existing = find_component(name);
  if (mode.define && existing) {
    emit_message("compHasBeenDefined", name);
    skip_sexpr();
    return 2;
  }
  place_location at;
  if (read_location(mode, &at) != 0) return 1;
  if (!at.located) {
    at.x = static_cast<int32_t>((static_cast<int64_t>(design_bounds.xlo) + design_bounds.xhi) / 2);
    at.y = static_cast<int32_t>((static_cast<int64_t>(design_bounds.ylo) + design_bounds.yhi) / 2);
  }
  int mirror = 0;
  bool mirror_given = false;
  uint32_t status = 0;
  place_typ* c = nullptr;
  int created = 0;
  int layer = at.back ? design_layer_count : 1;
  auto fail = [&]() {
    if (c && created) placement_hooks::discard_component(c);
    return 1;
  };
  auto make = [&]() {
    if (c) return;
    c = get_component(name, image, at.x, at.y, at.back ? 1 : 0, 0.0, mode.define ? 3 : 0, &created);
    if (!c) return;
    if (created && at.located) c->state_word |= place_state::kPlaced;
    if (!is_ic_mode()) c->mirror = static_cast<uint8_t>(mirror);
    else if (mirror_given) c->mirror = static_cast<uint8_t>(mirror == 4 ? 0 : mirror);
  };
  for (;;) {
    if (read_token(&code, token) != 0) {
      report_unexpected_eof("place");
      return fail();
    }
    if (is_close(token)) break;
    if (!is_open(token)) {
      report_expected_parens(token, "place");
      return fail();
    }
    if (read_word(token, "place") != 0) return fail();
    if (word_is(token, "mirror")) {
      if (read_mirror_item(&mirror) != 0) return fail();
      mirror_given = true;
      if (c) c->mirror = static_cast<uint8_t>(mirror);
      continue;
    }
    if (word_is(token, "status") && !c) {
      if (read_word(token, "status") != 0) return fail();
      if (word_is(token, "deleted")) {
        // The rest of the statement goes; no component is made.
        if (expect_close("status") != 0 || skip_sexpr() != 0) return 1;
        return record_deleted(name, image);
      }
      if (word_is(token, "added")) status |= place_state::kAdded;
      else if (word_is(token, "substituted")) status |= place_state::kSubstituted;
      else return 1;
      if (expect_close("status") != 0) return 1;
      continue;
    }
    make();
    if (!c) return 1;
    int result = 0;
    if (word_is(token, "rule")) {
      if (!c->rule) c->rule = clone_rule(nullptr);
      bool reorder_given = false;
      result = read_rule_descriptor(c->rule, &reorder_given);
      rule_kind_marks.design |= rule_kind_bits::kComponent;
    } else if (word_is(token, "logical_part")) {
      if (mode.design || c->logical_part) result = skip_sexpr();
      else result = read_name_list(&c->logical_part, "logical_part");
    } else if (word_is(token, "place_rule")) {
      result = placement_hooks::read_place_rule(c);
    } else if (word_is(token, "lock_type")) {
      result = read_lock_kinds(c);
    } else if (word_is(token, "pn")) {
      if (c->part_number) result = skip_sexpr();
      else result = read_part_number(c);
    } else if (word_is(token, "property")) {
      result = read_electrical(c);
    } else if (word_is(token, "layer")) {
      std::string layer_name;
      if (read_token_text(&code, layer_name, TOKEN_STRIP_QUOTES) != 0) return fail();
      const layer_typ* l = find_design_layer(layer_name.c_str());
      if (!l || l->index <= 0) {
        emit_message("unknownObjectType", "Layer", layer_name.c_str());
        return fail();
      }
      layer = l->index;
      place_flip_style = FLIP_ROTATE_FIRST;
      mirror = 0;
      c->mirror = 0;
      result = expect_close("layer");
    } else if (word_is(token, "rotate")) {
      result = read_real_or_report(&at.rotation, "rotate");
      if (result == 0) result = expect_close("rotate");
    } else if (word_is(token, "type")) {
      if (read_word(token, "type") != 0 || !word_is(token, "fix")) return fail();
      c->lock |= place_lock::kPosition | place_lock::kFixed;
      result = expect_close("type");
    } else if (word_is(token, "gates")) {
      result = placement_hooks::read_gates(c);
    } else {
      return fail();
    }
    if (result != 0) return fail();
  }
  make();
  if (!c) return 1;
  // A placement layer other than the first turns the component to the back;
  // the first layer never turns a back component to the front, since with a
  // single signal layer (the other copper a plane) the back's layer is that
  // layer too. A mirrored back under the mirror-first style stores the
  // turned angle.
  const bool back = at.back || layer != 1;
  c->place_layer = static_cast<uint8_t>(layer);
  c->side = back ? 1 : 0;
  double angle = at.rotation;
  if (place_flip_style == FLIP_MIRROR_FIRST && back && c->mirror != 4) angle = 360.0 - angle;
  c->rotation = static_cast<uint16_t>(stored_place_rotation(angle));
  c->state_word |= status & place_state::kAdded;
  c->state_word |= status & place_state::kSubstituted;
  if (out) *out = c;
  return 0;
}

// -- a place statement of a placement file ---------------------------------------------------

int read_file_place(const placement_read_mode& mode, image_typ* section_image) {
  const bool install = mode.install;
  const bool existing_only = mode.existing_only;
  char name[kTokenBuffer];
  char token[kTokenBuffer];
  int code;
  if (read_word(name, "place") != 0) return 1;
  place_typ* c = find_component(name);
  // A session read on top of its base design moves the base's components;
  // the image its list names counts only for one marked substituted.
  image_typ* named_image = section_image;
  bool substituted = false;
  // A component the session added to its base design is made again; any
  // other absent component's list is passed over.
  const bool session_absent = existing_only && !c;
  if (existing_only && c) section_image = c->pimage;
  if (!install && c) {
    if (trace_output_on) out_printf("# misused the parameter fully_install in procedure parse_new_place.\n");
    return skip_sexpr() == 0 ? 0 : report_unexpected_eof("place");
  }
  place_location at;
  if (read_location(mode, &at) != 0) return 1;
  int mirror = c ? c->mirror : 0;
  if (c && at.located)
    c->lock &= ~(place_lock::kPosition | place_lock::kGate | place_lock::kPin | place_lock::kSubgate);
  bool deleted = false;
  uint32_t status = 0;
  // An absent component installed, placed where the statement puts it.
  auto make_added = [&](int mirror_code) -> place_typ* {
    if (!section_image) return nullptr;
    int side = 0;
    const double stored = file_rotation(at.rotation, at.back, mirror_code, nullptr, &side);
    int created = 0;
    place_typ* made = get_component(name, section_image, at.x, at.y, side, stored, 0, &created);
    if (!made || !created) return nullptr;
    made->mirror = static_cast<uint8_t>(mirror_code);
    made->place_layer = static_cast<uint8_t>(side ? design_layer_count : 1);
    resolve_component_images(made);
    if (at.located) placement_hooks::place(made, at.x, at.y, made->rotation * 0.01, side, mirror_code, 0);
    else placement_hooks::park_component(made);
    made->state_word |= place_state::kAdded;
    return made;
  };
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("place");
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, "place");
    if (read_word(token, "place") != 0) return 1;
    if (word_is(token, "mirror")) {
      if (read_mirror_item(&mirror) != 0) return 1;
    } else if (word_is(token, "status")) {
      if (read_word(token, "status") != 0) return 1;
      const char* image_name = section_image ? section_image->name : "";
      if (existing_only && !session_absent) {
        // The run that wrote the session took the component out of its base
        // design: so does the read-back.
        if (word_is(token, "deleted")) {
          placement_hooks::remove_component(c);
          c = nullptr;
          deleted = true;
        } else if (word_is(token, "substituted")) {
          substituted = true;
        }
        if (skip_sexpr() != 0) return report_unexpected_eof("status");
        if (deleted) return skip_sexpr() == 0 ? 0 : report_unexpected_eof("place");
        continue;
      }
      if (session_absent) {
        // Made at once, so that the lists after the status (its properties
        // and locks) are read into it; one deleted already stays recorded.
        if (word_is(token, "added") && !c) c = make_added(mirror);
        else if (word_is(token, "deleted")) placement_hooks::note_absent_component(0, image_name, name);
      } else if (word_is(token, "deleted")) {
        if (c) {
          placement_hooks::remove_component(c);
          c = nullptr;
        } else {
          placement_hooks::note_absent_component(0, image_name, name);
        }
        deleted = true;
      } else if (word_is(token, "added") || word_is(token, "substituted")) {
        const bool added = word_is(token, "added");
        if (!c) {
          if (install) status |= added ? place_state::kAdded : place_state::kSubstituted;
          else placement_hooks::note_absent_component(added ? 1 : 2, image_name, name);
        }
      } else {
        return report_unrecognized_token(token, "status");
      }
      if (expect_close("status") != 0) return 1;
    } else if (c && install && word_is(token, "property")) {
      if (read_electrical(c) != 0) return 1;
    } else if (c && install && word_is(token, "logical_part")) {
      if (read_name_list(&c->logical_part, "logical_part") != 0) return 1;
    } else if (c && install && word_is(token, "lock_type")) {
      if (read_lock_kinds(c) != 0) return 1;
    } else if (c && install && word_is(token, "type")) {
      if (read_word(token, "type") != 0) return 1;
      if (!word_is(token, "fix")) return report_unrecognized_token(token, "type");
      c->lock |= place_lock::kPosition | place_lock::kFixed;
      if (expect_close("type") != 0) return 1;
    } else if (c && install && word_is(token, "pn")) {
      if (read_part_number(c) != 0) return 1;
    } else if (c && install && word_is(token, "rule")) {
      if (!c->rule) c->rule = clone_rule(nullptr);
      bool reorder_given = false;
      if (read_rule_descriptor(c->rule, &reorder_given) != 0) return 1;
    } else if (c && install && word_is(token, "place_rule")) {
      if (placement_hooks::read_place_rule(c) != 0) return report_unexpected_eof("place_rule");
    } else if (c && install && word_is(token, "gates")) {
      if (placement_hooks::read_gates(c) != 0) return report_unexpected_eof("gates");
    } else if (word_is(token, "rule") || word_is(token, "property") || word_is(token, "logical_part") ||
               word_is(token, "place_rule") || word_is(token, "pn") || word_is(token, "lock_type") ||
               word_is(token, "type") || word_is(token, "gates")) {
      // Lists of a component this read does not install into.
      if (skip_sexpr() != 0) return report_unexpected_eof(token);
    } else {
      return report_unrecognized_token(token, "place");
    }
  }
  if (deleted || session_absent) return 0;
  if (c) {
    if (!at.located) {
      placement_hooks::park_component(c);
      return 0;
    }
    int side = 0;
    const double stored = file_rotation(at.rotation, at.back, mirror, c, &side);
    const uint16_t hundredths = component_rotation_hundredths(stored);
    if (section_image && c->pimage && !compare_component_names(section_image->name, c->pimage->name)) {
      if (placement_hooks::instance_mode()) {
        c->state_word |= place_state::kSubstituted;
        c->pimage = section_image;
        return 0;
      }
      c->x = at.x;
      c->y = at.y;
      c->side = static_cast<uint8_t>(side);
      c->rotation = hundredths;
      c->mirror = static_cast<uint8_t>(mirror);
      placement_hooks::change_image(c, section_image);
      return 0;
    }
    if (c->x != at.x || c->y != at.y || c->side != side || c->rotation != hundredths || c->mirror != mirror) {
      placement_hooks::place(c, at.x, at.y, hundredths * 0.01, side, mirror, 0);
      placement_hooks::update_component_wires(c, 0);
    }
    if (substituted && named_image && named_image != c->pimage) placement_hooks::take_session_image(c, named_image);
    return 0;
  }
  if (!install) return 0;
  if (place_typ* made = make_added(mirror)) made->state_word |= status & place_state::kSubstituted;
  return 0;
}

}  // namespace

namespace {

// A ring height: a dimension, or "-1" for none (unset, as a component's
// ring height stays when not given).
int read_ring_height(int32_t* value, const char* keyword) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof(keyword);
  if (std::strcmp(token, "-1") == 0) {
    *value = kNoRingHeight;
    return 0;
  }
  unread_token();
  return read_coord_checked(value, keyword);
}

}  // namespace

int read_component_properties(place_elec_typ* e, user_property_typ** properties, std::vector<std::string>* families) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("property");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "property");
    if (read_word(token, "property") != 0) return 1;
    if (keyword_at_least(token, "type", 4)) {
      if (read_component_types(e, properties, families != nullptr) != 0) return 1;
      continue;
    }
    if (keyword_at_least(token, "family", 5)) {
      if (!families) {
        emit_message("familyIsNotforComp");
        if (skip_sexpr() != 0) return report_unexpected_eof("property");
        continue;
      }
      // The names replace what an earlier family entry gave.
      families->clear();
      for (;;) {
        if (read_word(token, "family") != 0) return 1;
        if (is_close(token)) break;
        if (is_open(token)) return report_expected_parens(token, "family");
        families->emplace_back(token);
      }
      e->given |= elec_given::kFamily;
      continue;
    }
    if (word_is(token, "reset")) {
      // (reset family): an image's families are replaced by its next
      // family entry anyway; a component has none to drop.
      if (read_word(token, "reset") != 0) return 1;
    } else if (keyword_at_least(token, "value", 4)) {
      if (read_word(token, "value") != 0) return 1;
      free_string(e->value);
      e->value = dup_string(token);
      e->given |= elec_given::kValue;
    } else if (keyword_at_least(token, "power_dissipation", 9)) {
      if (read_real(&e->power) != 0) return report_unrecognized_token("power_dissipation", "property");
      e->given |= elec_given::kPower;
    } else if (keyword_at_least(token, "height", 4)) {
      // A dimension, or -1 for none.
      if (read_token(&code, token) != 0) return report_unexpected_eof("height");
      if (std::strcmp(token, "-1") == 0) {
        e->height = -1;
      } else {
        unread_token();
        int32_t h = 0;
        if (read_coord_checked(&h, "height") != 0) return 1;
        e->height = h;
      }
      if (e->height >= 0) e->given |= elec_given::kHeight;
      else e->given &= ~elec_given::kHeight;
      // A second "-1" (the second height) may follow.
      if (read_token(&code, token) != 0) return report_unexpected_eof("height");
      if (is_close(token)) continue;
      if (std::strcmp(token, "-1") != 0) unread_token();
      if (expect_close("property") != 0) return 1;
      continue;
    } else if (keyword_at_least(token, "pin_model_name", 9)) {
      // Kept under its whole name among the user properties, where the pin
      // model lookups of components, pins and images find it.
      if (read_word(token, "pin_model_name") != 0) return 1;
      prop_value model;
      model.text = token;
      set_user_property(properties, "pin_model_name", model, prop_kind::kText);
      e->given |= elec_given::kPinModel;
    } else if (is_ic_mode() && word_is(token, "io_ring_range")) {
      if (read_ring_height(&e->ring_min, "io_ring_range") != 0) return 1;
      // A component's "-1" leaves both unset.
      if (e->ring_min == kNoRingHeight && !families) e->ring_max = kNoRingHeight;
      else if (read_ring_height(&e->ring_max, "io_ring_range") != 0) return 1;
    } else if (is_ic_mode() && (word_is(token, "io_ring_min") || word_is(token, "io_ring_max"))) {
      const bool low = word_is(token, "io_ring_min");
      if (read_ring_height(low ? &e->ring_min : &e->ring_max, token) != 0) return 1;
    } else {
      unread_token();
      if (read_user_property(properties) != 0) return 1;
      continue;
    }
    if (is_ic_mode() && (e->ring_min != kNoRingHeight || e->ring_max != kNoRingHeight)) e->given |= elec_given::kIoRing;
    else e->given &= ~elec_given::kIoRing;
    if (expect_close("property") != 0) return 1;
  }
}

// ---------------------------------------------------------------------------

std::vector<place_typ*>& components_added_by_definition() {
  static auto* list = new std::vector<place_typ*>;
  return *list;
}

int stored_place_rotation(double degrees) {
  const double a = degrees < 0 ? degrees - 1e-6 : degrees + 1e-6;
  const long long whole = static_cast<long long>(a);
  const long long hundredths = static_cast<long long>((a - static_cast<double>(whole)) * 100.0);
  double value = static_cast<double>(whole % 360) + static_cast<double>(hundredths) / 100.0;
  if (value < 0) value += 360.0;
  return static_cast<int>(value * 100.0 + 1e-9);
}

int place_mirror_code(const char* word, int* code, bool command_form) {
  int value;
  if (word_is(word, "y")) value = 1;
  else if (word_is(word, "x")) value = 2;
  else if (word_is(word, "xy")) value = 3;
  else if (word_is(word, "off")) value = 4;
  else if (command_form && word_is(word, "reset")) value = 8;
  else return 1;
  if (command_form && !is_ic_mode()) {
    emit_message("mirrorIcOnly");
    value = 0;
  }
  *code = value;
  return 0;
}

int parse_place_mirror(int* code, bool command_form) {
  char token[kTokenBuffer];
  int token_code;
  if (read_token(&token_code, token, TOKEN_STRIP_QUOTES) != 0) return 1;
  if (place_mirror_code(token, code, command_form) == 0) return 0;
  unread_token();
  return 1;
}

int read_place(const placement_read_mode& mode, image_typ* image, place_typ** out) {
  if (out) *out = nullptr;
  if (mode.design || mode.define) return read_design_place(mode, image, out);
  return read_file_place(mode, image);
}

int read_component(const placement_read_mode& mode, image_typ** image_out) {
  char name[kTokenBuffer];
  char token[kTokenBuffer];
  int code;
  if (image_out) *image_out = nullptr;
  if (read_word(name, "component") != 0) return 1;
  image_typ* image = nullptr;
  if (mode.design) {
    // An image the library has not defined yet is made empty.
    image = find_image(name);
    if (!image) image = new_image(name);
  } else if (mode.define) {
    image = find_image(name);
    if (!image || !(image->state & image_state::kDefined)) image = placement_hooks::load_library_image(name);
    if (!image) {
      emit_message("imageNotFound", name);
      return 1;
    }
    // A record the placement lists keep by name has no pins to place.
    if (!(image->state & image_state::kDefined)) return 1;
  } else if (!mode.existing_only) {
    image = find_image(name);
    if (!image && mode.install) image = placement_hooks::load_library_image(name);
    if (!image && placement_hooks::eco_mode()) image = new_image(name);
    if (!image) {
      emit_message("imageNotFound", name);
      return 1;
    }
    if (!is_ic_mode()) image = last_derived_image(image);
  } else {
    // Only an image with pins can replace a component's image; the base
    // design's library, read already, holds those a session may name.
    image = find_image(name);
    if (image && !(image->state & image_state::kDefined)) image = nullptr;
    if (image && !is_ic_mode()) image = last_derived_image(image);
  }
  if (image_out) *image_out = image;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("component");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "component");
    if (read_word(token, "component") != 0) return 1;
    if (word_is(token, "place")) {
      place_typ* made = nullptr;
      const int r = read_place(mode, image, &made);
      if (r == 1) return 1;
      if (r == 2) return 1;
      if (made && mode.define) components_added_by_definition().push_back(made);
    } else if (word_prefix(token, "override", 4)) {
      if (skip_sexpr() != 0) return report_unexpected_eof("override");
    } else if (!mode.design && !mode.define && word_is(token, "unit")) {
      reader_scaling_flag = false;
      if (skip_sexpr() != 0) return report_unexpected_eof("unit");
    } else if (mode.design || mode.define) {
      return 1;
    } else {
      return report_unrecognized_token(token, "component");
    }
  }
}

int read_placement_body(const placement_read_mode& mode) {
  const bool outermost = nested_placement_files == 0;
  if (outermost) {
    if (!mode.design) place_flip_style = mode.session ? FLIP_ROTATE_FIRST : FLIP_MIRROR_FIRST;
    body_pushed_unit = false;
  }
  char token[kTokenBuffer];
  int code;
  int result = 0;
  for (;;) {
    if (read_token(&code, token) != 0) break;
    if (is_close(token)) break;
    if (!is_open(token)) {
      result = report_expected_parens(token, "placement");
      break;
    }
    if (read_word(token, "placement") != 0) {
      result = 1;
      break;
    }
    if (word_is(token, "model") || word_is(token, "component")) result = read_component(mode, nullptr);
    else if (word_is(token, "place_control")) result = read_place_control();
    else if (word_is(token, "file")) result = read_nested_file(mode);
    else if (word_is(token, "boundary")) result = mode.design ? read_boundary(nullptr, false, false, nullptr, nullptr)
                                                              : read_boundary_keepout();
    else if (word_prefix(token, "resolution", 4)) result = read_unit_statement(true);
    else if (word_prefix(token, "unit", 4)) result = read_unit_statement(false);
    else result = report_unrecognized_token(token, "placement");
    if (result != 0) break;
  }
  if (outermost) {
    if (body_pushed_unit) pop_unit();
    body_pushed_unit = false;
    reader_scaling_flag = false;
    reader_scale_factor = -1.0;
  }
  return result;
}

int read_placement_section() {
  placement_read_mode mode;
  mode.design = true;
  place_flip_style = FLIP_ROTATE_FIRST;
  if (is_ic_mode() && startup.has_placement) {
    if (skip_sexpr() != 0) return report_unexpected_eof("placement");
    if (::access(startup.placement_file.c_str(), F_OK) != 0) {
      emit_message("missWriteFile", startup.placement_file.c_str());
      throw ZORTerminationReason(13);
    }
    return read_placement_file(startup.placement_file.c_str(), 0);
  }
  return read_placement_body(mode);
}

int read_placement_file(const char* path, int flags) {
  // Components need the layers of the structure.
  if (design_read_stage < 2 && design_layer_count == 0) {
    emit_message("needSmthingProc", "STRUCTURE", "PLACEMENT");
    return 1;
  }
  emit_message("placeFileProc", path ? path : "");
  if (!path || !*path) {
    emit_message("openfileFail", "");
    return 1;
  }
  std::string expanded = expand_file_name(path);
  if (open_command_file(expanded.c_str()) != 0) return 1;
  // "write placement" quotes a name with blanks or brackets in the
  // design's quote character: a quoted name comes back whole.
  set_command_syntax(KEEP_QUOTES, design_quote_char(), '#', "# ();", nullptr);
  char token[kTokenBuffer];
  int code;
  int result = 0;
  placement_read_mode mode;
  // Every top-level list of the file: placement bodies are read, others
  // passed over.
  for (;;) {
    if (read_token(&code, token) != 0) break;
    if (!is_open(token)) {
      result = report_expected_parens(token, "placement file");
      break;
    }
    if (read_word(token, "placement") != 0) {
      result = 1;
      break;
    }
    // Another keyword is passed over; reading goes on after it.
    if (word_prefix(token, "placement", 4) && read_placement_body(mode) != 0) {
      result = 1;
      break;
    }
  }
  pop_work_file();
  if (result != 0) return 1;
  placement_hooks::mark_placement_read();
  if (flags & kReadPlacementResetChanged) clear_changed_marks();
  // A file read while the design itself is read leaves the cut to the end
  // of that read, once the cells stand on their images.
  if (design_read_stage >= 5) placement_hooks::cut_keepouts_after_placement();
  return 0;
}
