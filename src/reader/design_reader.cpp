#include "reader/design_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "reader/extraction_control.h"
#include "reader/design_prechecks.h"
#include "reader/design_setup.h"
#include "database/parasitics.h"
#include "database/electrical_units.h"
#include "checks/ic_rules.h"
#include "checks/component_lookup.h"
#include "database/net_stats.h"
#include "reader/markers_reader.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/component.h"
#include "database/rotate.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "reader/colors_section.h"
#include "reader/compressed_input.h"
#include "database/keywords.h"
#include "reader/library_section.h"
#include "reader/network_section.h"
#include "reader/placement_section.h"
#include "reader/parser_section.h"
#include "reader/placement_model_hooks.h"
#include "reader/reader_services.h"
#include "reader/region_reader.h"
#include "database/reader_state.h"
#include "reader/rule_descriptor.h"
#include "reader/session_file.h"
#include "reader/wiring_section.h"
#include "reader/structure_section.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/termination.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "runtime/run_flags.h"
#include "runtime/product.h"
#include "database/session/switches.h"

namespace {

struct frame_state {
  std::string technology = "PCB";
  // The design file as the user named it.
  std::string path;
  bool low_level = false;
  // The quote state pushed for the first list of the file is still in force.
  bool quote_pushed = false;
  // The library held IC-only items outside IC mode.
  bool ic_only_items = false;
};

frame_state& frame() {
  static auto* f = new frame_state;
  return *f;
}

const char* const kDelimiters = "# ();";

// Where the read failed: the token, or at the end of a file the line where
// the file ended.
void show_read_error_context(bool position) {
  if (current_work_file_name() && !source_has_more()) {
    int line = 0;
    const char* name = "";
    source_position(&line, &name);
    emit_message("showErrorToken", name, format_int(line), "0", "end of file");
    return;
  }
  show_token_error_context(position);
}


void pop_first_list_quote() {
  if (frame().quote_pushed) {
    pop_quote_state();
    frame().quote_pushed = false;
  }
}

// -- the steps after the library ------------------------------------------------------

// The design's own image, which no library defines.
bool is_design_image(const image_typ* image) {
  const design_record_typ* r = current_design_record();
  return r && r->image == image;
}

// Images and padstacks that were named but never defined: an image is
// sought in the image library first; a PCB design is refused.
int check_undefined_images() {
  int result = 0;
  std::vector<image_typ*> undefined;
  for (image_typ* i = image_typ::firstImage(); i; i = i->next)
    if (!(i->state & image_state::kDefined) && !is_design_image(i)) undefined.push_back(i);
  for (image_typ* i : undefined) {
    if (placement_hooks::load_library_image(i->name) && (i->state & image_state::kDefined)) continue;
    if (!is_ic_mode()) {
      emit_message("compNotDefine", i->name ? i->name : "");
      result = 1;
      continue;
    }
    emit_message("icCompNotDefine", i->name ? i->name : "");
    std::vector<place_typ*> users;
    for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
      if (c->pimage == i || c->images[0] == i || c->images[1] == i) users.push_back(c);
    for (place_typ* c : users) {
      c->pimage = c->images[0] = c->images[1] = nullptr;
      placement_hooks::discard_component(c);
    }
    remove_image(i, false);
  }
  for (padstack_typ* p = first_padstack(); p; p = p->next)
    if (!p->defined()) {
      emit_message(is_ic_mode() ? "noDefineVImage" : "noDefinePad", p->name ? p->name : "");
      result = 1;
    }
  return result;
}

int finish_library_section() {
  // The library's images: their pins' layers and equal images.
  update_image_pin_layers();
  consolidate_images();
  check_all_padstacks();
  // Components take the images of their sides before they are placed.
  resolve_all_component_images();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) placement_hooks::inherit_image_properties(c);
  // Stand-in until the placement engine sets up components and images for
  // placement and the data preparation checks the layers of its shapes.
  finish_design_load();
  // The well checks need to know which layers hold diffusions and wells.
  find_diffusion_and_well_layers(nullptr, nullptr, nullptr, nullptr);
  placement_hooks::cut_image_keepouts_at_load();
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) build_component_keepouts(c);
  design_read_stage = 4;
  if (startup.image_sampler) design_read_stage = 5;
  // Stand-in until the wire and via grids are checked against the widths of
  // the wires and vias on each layer.
  return 0;
}

// -- the sections -----------------------------------------------------------------------

struct quantity_keyword {
  const char* keyword;
  int letters;
  int quantity;
};
const quantity_keyword kQuantities[] = {
    {"time_resolution", 7, 0},         {"voltage_resolution", 10, 1},     {"current_resolution", 10, 2},
    {"resistance_resolution", 12, 3},  {"conductance_resolution", 13, 4}, {"capacitance_resolution", 13, 5},
    {"inductance_resolution", 12, 6},
};

int read_quantity_resolution(const quantity_keyword& q) {
  char unit[kTokenBuffer];
  int code;
  if (read_token(&code, unit, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(q.keyword);
  int value;
  if (read_int_or_report(&value, q.keyword) != 0) return 1;
  if (value <= 0) {
    // Its message names the section with a capital letter.
    emit_message("tokenNotPositiveInt", format_int(value),
                 q.quantity == 4 ? "Conductance_resolution" : q.keyword);
    return 1;
  }
  if (set_electrical_unit(unit, value, q.quantity) != 0) return 1;
  return expect_close(q.keyword);
}

int read_resolution_statement() {
  char unit[kTokenBuffer];
  int code;
  if (read_token(&code, unit, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("resolution");
  int value;
  if (read_int_or_report(&value, "resolution") != 0) return 1;
  if (!lookup_unit(unit)) {
    emit_message("unitUnknownSym", unit);
    return 1;
  }
  if (value <= 0) {
    emit_message("tokenNotPositiveInt", format_int(value), "resolution");
    return 1;
  }
  set_master_unit(unit, value);
  return expect_close("resolution");
}

// The unit statement of the design: before the structure it becomes the
// design's unit; after it, it is undone when the read ends.
int read_unit_statement(bool* pushed_by_read, bool* unit_pushed) {
  char unit[kTokenBuffer];
  int code;
  if (read_token(&code, unit, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("unit");
  if (!lookup_unit(unit)) {
    emit_message("unitUnknownSym", unit);
    return 1;
  }
  if (*pushed_by_read) {
    set_unit(unit);
  } else {
    push_unit(unit);
    *pushed_by_read = true;
  }
  if (design_read_stage > 1) *unit_pushed = true;
  return expect_close("unit");
}

int need_before(const char* first, const char* second) {
  emit_message("needSmthingProc", first, second);
  return 1;
}

int read_nested_file(image_typ* design_image, bool* pushed_by_read, bool* unit_pushed, bool* wiring_seen) {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("file");
  if (expect_close("file") != 0) return 1;
  if (open_sexpr_file(design_relative_path(name).c_str(), frame().low_level) != 0) return 1;
  (void)pushed_by_read;
  const int result = read_design_sections(design_image, unit_pushed, wiring_seen);
  if (result != 0) show_read_error_context(true);
  close_sexpr_file();
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------

unsigned data_syntax_options() {
  return KEEP_QUOTES | WORD_COMMENTS | (design_parser.space_in_quoted_tokens ? 0u : unsigned(SPLIT_QUOTED_BLANKS));
}

const char* design_technology() { return frame().technology.c_str(); }
const char* design_file_path() { return frame().path.c_str(); }

int open_sexpr_file(const char* path, bool low_level) {
  if (!path || !*path) {
    emit_message("emptyFileName");
    return 1;
  }
  const char* base = expand_file_name_in(startup.design_dir.c_str(), path);
  const std::string expanded = base ? base : path;
  bool temporary = false;
  const std::string opened = decompress_if_needed(expanded, &temporary);
  if (low_level) {
    const int fd = ::open(opened.c_str(), O_RDONLY);
    if (temporary) ::unlink(opened.c_str());
    if (fd < 0) {
      emit_message("openfileFail", expanded.c_str());
      return 1;
    }
    push_data_descriptor(expanded.c_str(), fd, kDelimiters);
  } else {
    FILE* f = std::fopen(opened.c_str(), "r");
    // The private expansion goes as soon as it is open: nothing is left behind.
    if (temporary) ::unlink(opened.c_str());
    if (!f) {
      emit_message("openfileFail", expanded.c_str());
      return 1;
    }
    push_work_file(expanded.c_str(), f, -1, nullptr, kDelimiters);
  }
  set_command_syntax(data_syntax_options(), design_parser.string_quote, '#', kDelimiters, nullptr);
  return 0;
}

int open_sexpr_text(const char* name, const char* text) {
  if (push_work_file(name ? name : "", nullptr, -1, text ? text : "", kDelimiters) != 0) return 1;
  set_command_syntax(data_syntax_options(), design_parser.string_quote, '#', kDelimiters, nullptr);
  return 0;
}

void close_sexpr_file() { pop_work_file(); }

void check_technology(const char* technology) {
  const bool pcb_kind = word_is(technology, "PCB") || word_is(technology, "Substrate") || word_is(technology, "MCM");
  const bool refused = is_ic_mode() ? pcb_kind : word_is(technology, "IC");
  if (!refused) return;
  emit_message("badTechnology", product_title(), technology);
  throw ZORTerminationReason(5);
}

namespace {
// Whether the last section loop ended at a ")" rather than at the end of its
// input: a design that closes before its network is complete but has no
// network, one that ends without its ")" was cut short.
bool sections_closed = false;
}  // namespace

int read_design_sections(image_typ* design_image, bool* unit_pushed, bool* wiring_seen) {
  char token[kTokenBuffer];
  int code;
  static bool pushed_by_read = false;
  for (;;) {
    sections_closed = false;
    if (read_token(&code, token) != 0) return 0;
    if (is_close(token)) {
      sections_closed = true;
      return 0;
    }
    if (!is_open(token)) return report_expected_parens(token, design_technology());
    if (read_token(&code, token) != 0) return report_unexpected_eof(design_technology());
    const char* k = token;
    int result = 0;
    if (word_is(k, "file")) {
      result = read_nested_file(design_image, &pushed_by_read, unit_pushed, wiring_seen);
    } else if (word_prefix(k, "parser", 4)) {
      if (design_read_stage != 0) {
        out_printf("parser descriptor has to be processed first\n");
        return 1;
      }
      result = read_parser_section(false);
    } else if (word_prefix(k, "resolution", 4)) {
      if (design_read_stage != 0) {
        emit_message("firstResolProc");
        return 1;
      }
      result = read_resolution_statement();
      if (result == 0) {
        design_read_stage = 1;
        convert_pending_circle_tolerance();
      }
    } else if (const quantity_keyword* q = [&]() -> const quantity_keyword* {
                 for (const quantity_keyword& e : kQuantities)
                   if (word_prefix(k, e.keyword, e.letters)) return &e;
                 return nullptr;
               }()) {
      result = read_quantity_resolution(*q);
    } else if (word_prefix(k, "unit", 4)) {
      result = read_unit_statement(&pushed_by_read, unit_pushed);
      if (result == 0) convert_pending_circle_tolerance();
    } else if (word_prefix(k, "structure", 4)) {
      if (design_read_stage > 1) {
        emit_message("firstStrucProc");
        return 1;
      }
      result = read_structure_section(design_image);
      if (result == 0) design_read_stage = 2;
    } else if (word_prefix(k, "colors", 4)) {
      result = read_colors_section(0);
      if (result == 0) design_colors_read = true;
    } else if (word_prefix(k, "menu", 4)) {
      return 1;
    } else if (word_prefix(k, "placement", 4)) {
      if (design_read_stage < 2) return need_before("STRUCTURE", "PLACEMENT");
      result = read_placement_section();
      if (result == 0) {
        design_read_stage = 3;
        if (startup.image_sampler) hide_components();
      }
    } else if (word_prefix(k, "library", 3)) {
      if (design_read_stage < 3) return need_before("PLACEMENT", "LIBRARY");
      if (design_read_stage >= 4) {
        emit_message("NoMoreThanOneLibrary");
        result = skip_sexpr();
      } else {
        result = read_library_section(&frame().ic_only_items);
        if (result == 0) result = check_undefined_images();
        if (result == 0) result = finish_library_section();
      }
    } else if (word_is(k, "floor_plan")) {
      if (design_read_stage < 4) return need_before("LIBRARY", "FLOOR_PLAN");
      result = read_floor_plan();
    } else if (word_is(k, "network")) {
      if (design_read_stage < 4) return need_before("LIBRARY", "NETWORK");
      // Stand-in until the placement operations keep swap data.
      result = read_network_section();
      if (result == 0) {
        design_read_stage = 5;
        set_current_net(nullptr);
      }
    } else if (word_is(k, "wiring")) {
      if (design_read_stage < 5) return need_before("NETWORK", "WIRES");
      result = read_wiring_section(false);
      if (result == 0) *wiring_seen = true;
    } else if (word_is(k, "part_library") || word_prefix(k, "part_reference_table", 8)) {
      result = placement_hooks::read_part_section(!word_is(k, "part_library"), k);
    } else if (word_is(k, "component_group")) {
      result = placement_hooks::read_component_group(k);
    } else if (word_prefix(k, "markers", 4)) {
      result = read_markers_section();
    } else {
      return 1;
    }
    if (result != 0) return result;
  }
}

int refuse_ic_only_items(bool ic_only_items) {
  if (!ic_only_items) return 0;
  emit_message("NoRunKestroveForIcDesign");
  if (view_engr) emit_message("NoRunKestroveForIcDesignDetail");
  return 1;
}

int read_design_header(bool report, bool complete) {
  (void)report;
  frame_state& f = frame();
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("first token of input file");
  f.technology = token;
  for (const char* known : {"PCB", "Substrate", "IC", "MCM"})
    if (word_is(token, known)) f.technology = known;
  check_technology(f.technology.c_str());
  emit_message("oneTechName", f.technology.c_str(), startup.design_dir.c_str());
  layer_typ* technology = get_layer(f.technology.c_str(), 1);
  technology->layer_rule = &design_default_rule();
  technology->shown = true;
  technology->signal_or_visible = 1;
  set_technology_layer(technology);
  layer_typ* signal = get_layer_record("Signal");
  signal->shown = true;
  signal->signal_or_visible = 1;
  std::string name;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("design name");
  pop_first_list_quote();
  image_typ* design_image = new_image(name.c_str());
  if (design_record_typ* r = current_design_record()) r->image = design_image;
  bool unit_pushed = false, wiring_seen = false;
  if (read_design_sections(design_image, &unit_pushed, &wiring_seen) != 0) return 1;
  if (refuse_ic_only_items(f.ic_only_items) != 0) return 1;
  if (complete && design_read_stage < 5) {
    if (!sections_closed) return report_section_cut(f.technology.c_str());
    emit_message("noNetworkSection", f.path.c_str());
    return 1;
  }
  // Text after the design's closing parenthesis is what a list closed too
  // early (an entry read short) left over: sections the design still holds,
  // its wiring among them.  It is a read error, never dropped in silence.
  // Surplus ")" at the end hold nothing and are passed over.
  if (sections_closed) {
    while (read_token(&code, token) == 0)
      if (!is_close(token)) return report_unrecognized_token(token, f.technology.c_str());
  }
  if (read_colormap_file() != 0) return 1;
  if (unit_pushed) pop_unit();
  // The "-marker" file, when no markers section has read it: a file that
  // fails is reported and the design stays loaded.
  load_pending_markers_file();
  if (!wiring_seen && !startup.image_sampler && design_read_stage >= 5 && startup.has_wires &&
      read_wiring_section(true) != 0)
    return 1;
  protect_wires_of_protected_nets();
  return 0;
}

namespace {

void count_design(int* components, int* images, int* padstacks, int* nets, int* terminals) {
  *components = design_component_count();
  *images = 0;
  for (image_typ* i = image_typ::firstImage(); i; i = i->next)
    if (!is_design_image(i)) ++*images;
  *padstacks = 0;
  for (padstack_typ* p = first_padstack(); p; p = p->next) ++*padstacks;
  count_read_nets_and_terminals(nets, terminals);
}

void finish_design_read(bool report) {
  design_read_stage = 5;
  index_all_regions();
  for (net_typ* n : reader_nets()) {
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      int lo = design_layer_count, hi = -1;
      for (shape_typ* s = t->shape; s; s = s->next) resolve_shape_layers(s, &lo, &hi, false);
      if (hi >= 1) t->zlo = static_cast<uint8_t>(lo), t->zhi = static_cast<uint8_t>(hi);
    }
  }
  update_image_pin_layers();
  const layer_counts& c = structure_layer_counts();
  if (c.signal) emit_message("infoLayerSignal", format_int(c.signal));
  if (!is_ic_mode() && c.power) emit_message("infoLayerPower2", format_int(c.power));
  if (c.mixed) emit_message("infoLayerMix", format_int(c.mixed));
  if (c.jumper) emit_message("infoLayerJumper", format_int(c.jumper));
  create_color_layers();
  // An IC design's capacitances come from the extraction engines; a board
  // has no extraction.
  if (is_ic_mode()) init_parasitic_extraction();
  else current_parasitic_model() = parasitic_model{};
  if (report) {
    int components, images, padstacks, nets, terminals;
    count_design(&components, &images, &padstacks, &nets, &terminals);
    emit_message(is_ic_mode() ? "infoPlaceImageIC" : "infoPlaceImage", format_int(components), format_int(images),
                 format_int(padstacks));
    emit_message("numNetsTerminal", format_int(nets), format_int(terminals));
  }
  // The reader's terminal count, and the total of the pins the network
  // named on two nets (each was reported on its own as it was met).
  count_net_terminals();
  report_two_nets_total();
  placement_hooks::retype_all();
  if (!is_ic_mode() && startup.has_placement)
    read_placement_file(startup.placement_file.c_str(), 0);
}

}  // namespace

int read_design_file(bool report, bool complete) {
  if (read_design_header(report, complete) != 0) {
    show_read_error_context(design_read_stage != 5);
    pop_first_list_quote();
    close_sexpr_file();
    throw ZORTerminationReason(5);
  }
  close_sexpr_file();
  finish_design_read(report);
  return 0;
}

void set_design_path_for_run(const char* path) {
  const std::string p = path ? path : "";
  const size_t slash = p.find_last_of('/');
  startup.design_dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
  startup.design_name = slash == std::string::npos ? p : p.substr(slash + 1);
  set_output_directory(startup.design_dir.c_str());
  frame().path = p;
}

int read_base_design(const char* path) {
  if (open_sexpr_file(path, frame().low_level) != 0) return 1;
  push_quote_state('"');
  frame().quote_pushed = true;
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_open(token)) {
    emit_message("invalidDesignFile", token);
    pop_first_list_quote();
    close_sexpr_file();
    return 1;
  }
  // read_design_file closes the base design when it is read.
  read_design_file(false, true);
  set_command_syntax(data_syntax_options(), design_parser.string_quote, '#', kDelimiters, nullptr);
  return 0;
}

int read_design_or_session(const char* path, bool low_level, bool report, bool complete) {
  frame_state& f = frame();
  f.low_level = low_level;
  f.technology = "PCB";
  f.path = path ? path : "";
  f.ic_only_items = false;
  const int depth = work_file_depth();
  struct reading_mark {
    reading_mark() { set_reading_design(true); }
    ~reading_mark() { set_reading_design(false); }
  } reading;
  if (open_sexpr_file(path, low_level) != 0) {
    out_printf("# Program could not open the design file.\n");
    std::fflush(stdout);
    throw ZORTerminationReason(3);
  }
  push_quote_state('"');
  f.quote_pushed = true;
  try {
    char token[kTokenBuffer];
    int code;
    if (read_token(&code, token) != 0 || !is_open(token)) {
      report_expected_parens(token, "first token in design or session file");
      pop_first_list_quote();
      close_sexpr_file();
      return 1;
    }
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0 && word_is(token, "session")) {
      pop_first_list_quote();
      int passes = 1;
      const int result = read_session_file(&passes);
      if (result != 0) {
        show_read_error_context(true);
        close_sexpr_file();
        throw ZORTerminationReason(5);
      }
      close_sexpr_file();
      // After the session's own placement, which may have moved cells.
      placement_hooks::cut_keepouts_at_load();
      return 0;
    }
    unread_token();
    read_design_file(report, complete);
    placement_hooks::cut_keepouts_at_load();
  } catch (...) {
    pop_first_list_quote();
    while (work_file_depth() > depth) pop_work_file();
    throw;
  }
  // Stand-in until the antenna rules are checked after a read.
  return 0;
}
