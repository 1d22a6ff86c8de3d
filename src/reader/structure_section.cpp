/*
 * Reads the structure section of a design or a session, entry by entry, into layers, vias, grids,
 * rules, planes, boundaries and keepouts. One loop dispatches on the entry's keyword and calls
 * itself for nested files; a session runs the same loop but skips most entries that define the
 * design. Readers return 0 when their closing parenthesis has been consumed and nonzero on
 * failure, which ends the section. Entries take effect as they are read, so later ones rely on
 * layers and vias declared before them. A design that was read whole then gets its bounds, layer
 * links and boundary copies.
 */
#include "reader/structure_section.h"

#include <algorithm>
#include <climits>
#include <string>

#include "checks/pair_rule_text.h"
#include "checks/pair_rule_table.h"
#include "runtime/controls.h"
#include "database/design.h"
#include "database/design_rule_settings.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/power.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/shapes/shape_chains.h"
#include "geometry/polygon_part.h"
#include "database/interactive/polygon.h"
#include "reader/control_options.h"
#include "reader/design_reader.h"
#include "reader/keepouts.h"
#include "database/keywords.h"
#include "reader/reader_services.h"
#include "database/reader_state.h"
#include "rules/regions.h"
#include "reader/network_rules.h"
#include "reader/placement_model_hooks.h"
#include "reader/region_reader.h"
#include "reader/rule_descriptor.h"
#include "reader/shape_descriptor.h"
#include "rules/grid_tests.h"
#include "rules/via_grid.h"
#include "database/routing/wire_grid.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/token_reader.h"
#include "reader/cost_values.h"
#include "database/session/switches.h"
#include "undo/state_snapshot.h"

namespace {

// What the section gathers for later callers: the layer counts, the planted vias and the nets of
// planes. power_layers is the last power_index given out, so the first power layer gets 1.
struct structure_state {
  layer_counts counts;
  std::vector<planted_via> planted;
  std::vector<net_typ*> planes;
  int power_layers = 0;
};

// Made on first use and not destroyed at exit, so it can be reached from other static objects
// whatever the order they are built or torn down in.
structure_state& state() {
  static auto* s = new structure_state;
  return *s;
}

// A (rule ...) of the structure or of a layer into the rule.
int read_structure_rule(rule_typ* rule, layer_typ* layer) {
  // Pair rule text goes through the translator instead of the ordinary rule reader. The scope
  // lends it this rule for ordinary entries found in that text, and the design is marked as having
  // layer or pcb rules only when the scope reports that it read some.
  if (dp_is_pair_rule_text(current_line_text())) {
    const pair_entry_rule_scope ordinary([&] { return rule; }, layer);
    const int result =
        layer ? pair_rule_translator::instance().layer_rule(layer->name) : pair_rule_translator::instance().pcb_rule();
    if (ordinary.read()) rule_kind_marks.design |= rule_kind_bits::kLayerAndPcb;
    return result;
  }
  // The rule reader learns the layer through shared state, so it is set just before the read and
  // cleared right after, on failure too; otherwise the next rule of the structure would be taken
  // for one of this layer.
  set_rule_reader_layer(layer);
  bool reorder_given = false;
  rule_kind_marks.design |= rule_kind_bits::kLayerAndPcb;
  const int result = read_rule_descriptor(rule, &reorder_given);
  set_rule_reader_layer(nullptr);
  // The descriptor may have changed the rule in part even when it failed, so cached rule values
  // are dropped before the result is looked at.
  invalidate_rule_cache();
  return result;
}

// -- the layer entry ----------------------------------------------------------------------

int layer_type_entry(layer_typ* layer) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("type");
  layer_counts& c = state().counts;
  namespace k = layer_kind_bits;
  if (word_is(token, "signal") || word_is(token, "mixed") || word_is(token, "jumper")) {
    layer->routable = layer->shown = true;
    layer->kind_flags |= k::kSignal;
    // A layer is numbered and counted as a signal layer once; a second type entry finds its index
    // set and leaves the number, the direction and the signal count alone.
    if (!layer->index) {
      const int n = number_routing_layer(layer);
      if (!n) {
        emit_message("tooManyLayers", format_int(kMaxRoutingLayers));
        return 1;
      }
      // The default direction alternates with the routing number: layer 1 is horizontal, layer 2
      // vertical, layer 3 horizontal again. It overwrites a direction read earlier in the same
      // entry, so a direction has to follow the type to last.
      layer->direction = n % 2 ? LAYER_HORIZONTAL : LAYER_VERTICAL;
      ++c.signal;
    }
    if (word_is(token, "mixed")) {
      // A mixed layer keeps the signal bit set above and is counted under both kinds. It has no
      // preferred direction, so the alternating one is replaced.
      layer->kind_flags |= k::kMixed;
      layer->direction = LAYER_FREE_WAY;
      ++c.mixed;
    } else if (word_is(token, "jumper")) {
      layer->kind_flags |= k::kJumper;
      ++c.jumper;
    }
  } else if (word_is(token, "power")) {
    layer->kind_flags |= k::kPower;
    layer->shown = false;
    // As with the routing number, a power layer is added and counted the first time its type is
    // read, and its index comes from a sequence of its own.
    if (!layer->power_index) {
      add_plane_layer(layer->name, design_layer_count);
      layer->power_index = static_cast<uint8_t>(++state().power_layers);
      ++c.power;
    }
  }
  return expect_close("type");
}

int layer_direction_entry(layer_typ* layer) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("direction");
  int d;
  // Each direction word may be shortened; the number is the length handed to the prefix test. The
  // local d holds the choice, so an unknown word is reported with the layer's direction unchanged.
  if (word_prefix(token, "horizontal", 3)) d = LAYER_HORIZONTAL;
  else if (word_prefix(token, "vertical", 3)) d = LAYER_VERTICAL;
  else if (word_prefix(token, "orthogonal", 4)) d = LAYER_ORTHOGONAL;
  else if (word_prefix(token, "all", 3)) d = LAYER_ORTHOGONAL;
  else if (word_prefix(token, "none", 4) || word_prefix(token, "off", 3)) {
    // Turning a layer off also cancels an escape distance given earlier in the entry, while one
    // read afterwards counts as given again. A later signal type makes the layer routable once
    // more.
    d = LAYER_FREE_WAY;
    layer->routable = false;
    layer->escape_given = false;
  } else if (word_prefix(token, "diagonal", 4)) d = LAYER_DIAGONAL;
  else if (word_prefix(token, "positive_diagonal", 4)) d = LAYER_POSITIVE_DIAGONAL;
  else if (word_prefix(token, "negative_diagonal", 4)) d = LAYER_NEGATIVE_DIAGONAL;
  else if (word_prefix(token, "free_way", 4)) d = LAYER_FREE_WAY;
  else if (word_prefix(token, "toll_way", 4)) d = LAYER_TOLL_WAY;
  else {
    emit_message("layerDircUnknwn", token);
    return 1;
  }
  layer->direction = static_cast<uint8_t>(d);
  return expect_close("direction");
}

// Accepts a bare value, "(cost 5)", or one with a kind, "(cost 5 (type way))" or "(cost 5 (type
// length))". A bare value is a length cost.
int layer_cost_entry(layer_typ* layer) {
  int cost;
  if (read_cost_value(false, "layer", &cost) != 0) {
    // The value could not be read as a cost, so the next token is fetched just to name it in the
    // report.
    char token[kTokenBuffer];
    int code;
    read_token(&code, token);
    return report_unrecognized_token(token, "cost");
  }
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("cost");
  if (is_close(token)) {
    layer->length_cost = cost;
    return 0;
  }
  if (!is_open(token)) return report_expected_parens(token, "cost");
  char kind[kTokenBuffer];
  if (read_token(&code, token) != 0 || !word_is(token, "type") || read_token(&code, kind) != 0)
    return report_unrecognized_token(token, "cost");
  if (word_is(kind, "way")) {
    // The value per inch of wire.
    push_unit("INCH");
    // With the inch pushed, the resolution is the number of units in an inch; the unit is popped
    // at once so that later coordinates keep the section's own. At 1000 units per inch a cost of 5
    // becomes 0.005 per unit, and a resolution of zero or less gives 0 instead of a division by
    // zero.
    const double per_inch = current_resolution();
    pop_unit();
    layer->way_cost = layer->working_way_cost = per_inch > 0 ? cost / per_inch : 0.0;
  } else if (word_is(kind, "length")) {
    layer->length_cost = cost;
  } else {
    return report_unrecognized_token(kind, "cost");
  }
  // Two lists are open here, the type and the cost around it, and each needs its own closing
  // parenthesis.
  if (expect_close("cost") != 0) return 1;
  return expect_close("cost");
}

int layer_use_net_entry(layer_typ* layer) {
  // Decided from the kind bits as they stand now, so the type entry must come before use_net. For
  // other layers the names are still read up to the closing parenthesis but are not tied to the
  // layer.
  const bool plane_layer = layer->kind_flags & (layer_kind_bits::kPower | layer_kind_bits::kMixed);
  for (;;) {
    std::string name;
    int code;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("use_net");
    if (name == ")") return 0;
    net_typ* net = get_net(name.c_str());
    if (plane_layer && net) find_or_add_layer_net(layer, net);
  }
}

int layer_function_entry(layer_typ* layer) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("function");
  struct function_word {
    const char* word;
    int letters;
    int code;
  };
  // A letters value of 0 asks for the whole word; any other is the length for the prefix test, so
  // "n_diff" is enough for n_diffusion. The two names of a local interconnect share one code.
  static const function_word kFunctions[] = {
      {"metal", 5, 1},          {"polysilicon", 4, 3},  {"local_interconnect", 5, 2}, {"li", 0, 2},
      {"n_diffusion", 5, 4},    {"p_diffusion", 5, 5},  {"n_well", 5, 6},             {"p_well", 5, 7},
      {"n_substrate", 5, 8},    {"p_substrate", 5, 9},  {"n_plus", 5, 10},            {"p_plus", 5, 11},
      {"cut", 0, LAYER_FN_CUT}};
  for (const function_word& f : kFunctions)
    if (f.letters ? word_prefix(token, f.word, f.letters) : word_is(token, f.word)) {
      layer->function = static_cast<uint8_t>(f.code);
      return expect_close("function");
    }
  emit_message("layerFuncUnknwn", token);
  return 1;
}

// A cut layer neither takes wires nor keeps its routing number with
// -ignore_cut_layer.
void make_cut_layer(layer_typ* layer) {
  layer->escape_distance = 0;
  layer->cut = true;
  layer->direction = LAYER_FREE_WAY;
  layer->routable = false;
  layer->escape_given = false;
  layer->thickness = -1;
  layer->dielectric_constant = -1.0;
  if (startup.ignore_cut_layer && layer->index) {
    // Takes back the count made when the type was read. It has to happen before the number is
    // removed, and only for a layer that had one, or the signal count would drift from the
    // numbered layers.
    if (layer->kind_flags & layer_kind_bits::kSignal) --state().counts.signal;
    unnumber_routing_layer(layer);
  }
}

int read_layer_entry() {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("layer");
  // The record is fetched by name before any entry is read, and every entry writes straight into
  // it. A failure part way leaves the entries already read in place.
  layer_typ* layer = get_layer_record(name.c_str());
  char token[kTokenBuffer];
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("layer");
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, "layer");
    if (read_token(&code, token) != 0) return report_unexpected_eof("layer");
    int result;
    if (word_is(token, "type")) {
      result = layer_type_entry(layer);
    } else if (word_prefix(token, "direction", 3)) {
      result = layer_direction_entry(layer);
    } else if (word_is(token, "rule")) {
      // The layer's rule is made at its first rule entry; further rule entries of the same layer
      // are read into that same rule and add to it.
      if (!layer->layer_rule) layer->layer_rule = clone_rule(nullptr);
      result = read_structure_rule(layer->layer_rule, layer);
    } else if (word_is(token, "place_rule")) {
      result = placement_hooks::read_layer_place_rule(layer);
    } else if (word_is(token, "cost")) {
      result = layer_cost_entry(layer);
    } else if (word_is(token, "use_net")) {
      result = layer_use_net_entry(layer);
    } else if (word_prefix(token, "property", 6)) {
      result = read_user_properties(&layer->properties, "layer property");
    } else if (word_is(token, "function")) {
      result = layer_function_entry(layer);
    } else if (word_is(token, "escape_distance")) {
      int32_t v;
      result = read_coord_checked(&v, "escape_distance");
      if (result == 0) {
        // The value is stored together with a flag that it was given, which lets a distance of 0
        // be told from none at all.
        layer->escape_distance = v;
        layer->escape_given = true;
        result = expect_close("escape_distance");
      }
    } else if (word_is(token, "layer_thickness")) {
      int32_t v;
      result = read_coord_checked(&v, "layer_thickness");
      if (result == 0) result = expect_close("layer_thickness");
    } else if (word_is(token, "dielectric_constant")) {
      double v;
      result = read_real_or_report(&v, "dielectric_constant");
      if (result == 0) result = expect_close("dielectric_constant");
    } else {
      return 1;
    }
    if (result != 0) return 1;
  }
  // Done after all entries, so the function may stand before or after the type, and the cut
  // settings win over any direction or escape distance the entry gave.
  if (layer->function == LAYER_FN_CUT) make_cut_layer(layer);
  return 0;
}

// -- vias, grids, planes, planted vias ----------------------------------------------------

void make_via(const char* name, bool usable) {
  // Both the padstack and the via are obtained under the one name, and the usable mark sits on the
  // padstack. A name listed twice keeps the mark of its last mention, so a via repeated under
  // spare ends up not usable.
  padstack_typ* p = get_padstack(name);
  get_via(name);
  p->usable_as_via = usable;
}

// In "(via A B (spare C))" A and B become usable vias and C is made but not usable. Spares are
// left out of the count, so a list of nothing but spares is reported as having no vias.
int read_via_list() {
  int count = 0;
  for (;;) {
    std::string name;
    int code;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("via");
    if (name == ")") break;
    if (name == "(") {
      char token[kTokenBuffer];
      if (read_token(&code, token) != 0 || !word_is(token, "spare")) return report_unrecognized_token(token, "via");
      for (;;) {
        if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("spare");
        if (name == ")") break;
        make_via(name.c_str(), false);
      }
      // The parenthesis that ended the inner loop closed the spare list, not the via list, so
      // reading goes on with further names.
      continue;
    }
    make_via(name.c_str(), true);
    ++count;
  }
  if (count == 0) {
    emit_message("noViasDefined");
    return 1;
  }
  return 0;
}

// "(direction x|y)" and "(offset d)" of a grid entry until its ")".
}  // namespace

// Returns 0 once the closing parenthesis is consumed, 1 after a report, and 2 when something other
// than a list follows. Values without an option keep what the caller put in them, so the caller
// must set its defaults first.
int read_grid_options(const char* context, int* direction, int32_t* offset) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(context);
    if (is_close(token)) return 0;
    if (!is_open(token)) {
      // The token is put back so that the caller can read it in its own way or name it in a
      // report.
      unread_token();
      return 2;
    }
    if (read_token(&code, token) != 0) return report_unexpected_eof(context);
    if (word_prefix(token, "direction", 3)) {
      if (read_token(&code, token) != 0) return report_unexpected_eof("direction");
      // The axis is coded as 2 for x and 1 for y; the callers here start from 0, which means that
      // no direction was given.
      if (word_is(token, "x")) *direction = 2;
      else if (word_is(token, "y")) *direction = 1;
      else {
        emit_message("unknownOption", "direction", token);
        return 1;
      }
    } else if (word_prefix(token, "offset", 3)) {
      if (read_coord_checked(offset, "offset") != 0) return 1;
    } else {
      emit_message("unknownOption", "grid", token);
      return 1;
    }
    if (expect_close(context) != 0) return 1;
  }
}

namespace {

// The grid options after the names; 1 after a report.
int grid_options_or_report(int* direction, int32_t* offset) {
  const int r = read_grid_options("grid", direction, offset);
  // Nothing but option lists may follow at this point, so the token that was put back is read
  // again and reported.
  if (r == 2) {
    char token[kTokenBuffer];
    int code;
    read_token(&code, token);
    return report_expected_parens(token, "grid");
  }
  return r != 0 ? 1 : 0;
}

// The names of a grid entry up to its first list or its end; 1 at the end
// of the file.
int read_grid_names(std::vector<std::string>* names) {
  int code;
  for (;;) {
    std::string name;
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("grid");
    if (name == "(" || name == ")") {
      // The parenthesis goes back to the reader because the options reader starts with it: for "V1
      // V2 (offset 5))" the names are V1 and V2 and the next token is again the opening one.
      unread_token();
      return 0;
    }
    names->push_back(name);
  }
}

int read_wire_grid(int32_t value) {
  std::vector<int> layers;
  int direction = 0;
  int32_t offset = 0;
  std::vector<std::string> names;
  if (read_grid_names(&names) != 0) return 1;
  for (const std::string& name : names) {
    const layer_typ* l = find_layer(name.c_str());
    // Only layers that already have a routing number can carry a wire grid, so the layer entries
    // must come first. All names are checked before any grid is set, and one unknown name leaves
    // every grid as it was.
    if (!l || !l->index || l->builtIn()) {
      emit_message("unknownOption", "layer", name.c_str());
      return 1;
    }
    layers.push_back(l->index);
  }
  if (grid_options_or_report(&direction, &offset) != 0) return 1;
  // Without layers the grid is the global one, which every layer without a
  // grid of its own follows.
  if (layers.empty()) layers.push_back(0);
  for (int z : layers) set_layer_wire_grid(value, z, direction, offset, 0, true);
  return 0;
}

int read_via_grid(int32_t value) {
  std::vector<padstack_typ*> vias;
  std::vector<std::string> names;
  if (read_grid_names(&names) != 0) return 1;
  for (const std::string& name : names) {
    padstack_typ* p = find_padstack(name.c_str());
    // A padstack alone is not enough: it must already have been made a via, so the via list has to
    // be read before a grid that names its members.
    if (!p || !p->via) {
      emit_message("unknownOption", "via", name.c_str());
      return 1;
    }
    vias.push_back(p);
  }
  int direction = 0;
  int32_t offset = 0;
  if (grid_options_or_report(&direction, &offset) != 0) return 1;
  // Without names the grid is set once with a null padstack in place of a particular via.
  if (vias.empty()) vias.push_back(nullptr);
  for (padstack_typ* p : vias) set_via_grid(value, p, direction, offset, true);
  return 0;
}

// Only a value given with a direction or offset list sets the grid: a bare
// value names no axis.
int read_via_keepout_grid(int32_t value) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("via_keepout");
  if (is_close(token)) return 0;
  if (!is_open(token)) {
    emit_message("unknownOption", "via_keepout", token);
    return 1;
  }
  // The opening parenthesis was read just to tell a bare value from one with options; the options
  // reader expects to find it itself.
  unread_token();
  int direction = 0;
  int32_t offset = 0;
  if (grid_options_or_report(&direction, &offset) != 0) return 1;
  set_viakeepout_grid(value, direction, offset);
  return 0;
}

// Layer names and the words by_center and by_edge may be mixed in any order, so the list is read
// here and not through read_grid_names. Measuring by edge is the default, which is why that word
// sets nothing.
int read_manufacturing_grid(int32_t value) {
  std::vector<int> layers;
  bool by_centre = false;
  int code;
  for (;;) {
    std::string word;
    if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("grid");
    if (word == ")") break;
    if (word_prefix(word.c_str(), "by_center", 6)) {
      by_centre = true;
      continue;
    }
    if (word_prefix(word.c_str(), "by_edge", 6)) continue;
    const layer_typ* l = find_layer(word.c_str());
    if (!l || !l->index || l->builtIn()) {
      emit_message("unknownOption", "grid manufacturing", word.c_str());
      return 1;
    }
    layers.push_back(l->index);
  }
  // Conflict reports are reset once per entry, before the first pitch is set, so that they start
  // afresh for this grid and run on across its layers.
  reset_grid_conflict_reports();
  if (!layers.empty()) {
    for (int z : layers)
      if (set_layer_pitch(value, z, by_centre, true, true) != 0) return 1;
    return 0;
  }
  // With no layer named, index 0 gets the pitch too, along with every number up to the current
  // layer count. The first failure stops the loop, and layers set before it keep their new pitch.
  for (int z = 0; z <= design_layer_count; ++z)
    if (set_layer_pitch(value, z, by_centre, true, false) != 0) return 1;
  return 0;
}

int read_grid_entry() {
  char kind[kTokenBuffer];
  int code;
  if (read_token(&code, kind) != 0) return report_unexpected_eof("grid");
  // The value comes right after the kind in each form, so it is read once here, before the kind is
  // looked at.
  int32_t value;
  if (read_coord(&value) != 0) return 1;
  if (word_is(kind, "wire")) return read_wire_grid(value);
  if (word_is(kind, "via")) return read_via_grid(value);
  if (word_is(kind, "via_keepout")) return read_via_keepout_grid(value);
  if (word_prefix(kind, "manufacturing", 4)) return read_manufacturing_grid(value);
  if (word_is(kind, "place")) return placement_hooks::read_place_grid(value);
  return 1;
}

// Reads the net, its outline and any windows, and ends with a terminal on the net that carries the
// plane's copper. Polygon and rectangle outlines go through a polygon that holds their windows;
// other shapes collect theirs and are cut once at the end.
int read_plane_entry() {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("plane");
  net_typ* net = get_net(name.c_str());
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0 || !is_open(token)) return report_expected_parens(token, "plane");
  shape_typ* shape = nullptr;
  if (read_shape_descriptor(&shape, true) != 0) return 1;
  if (!shape) return 1;
  // Copied now because the id belongs to the last descriptor read, and the windows that follow are
  // descriptors as well.
  const std::string layer_id = last_shape_layer_id();
  net->flags |= net_flags::kPowerNet;
  // The net joins the layer's net list only on power or mixed layers; on a plain signal layer the
  // plane is just copper of the net.
  if (layer_typ* layer = find_layer(layer_id.c_str());
      layer && (layer->kind_flags & (layer_kind_bits::kPower | layer_kind_bits::kMixed)))
    find_or_add_layer_net(layer, net);
  polygon_typ* polygon = nullptr;
  if (shape->shapeKind() == POLYGON || shape->shapeKind() == RECTANGLE) {
    if (shape->shapeKind() == RECTANGLE) {
      // The border is a new shape that takes the rectangle's place, so the rectangle is deleted
      // here and the code below deals with polygons alone.
      shape_typ* border = rect_to_polygon(shape);
      delete_shape(shape);
      shape = border;
    }
    polygon = new polygon_typ(nullptr, shape, true, false);
  }
  read_windows windows;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("plane");
    if (is_close(token)) break;
    if (!is_open(token) || read_token(&code, token) != 0 || !word_is(token, "window"))
      return report_unrecognized_token(token, "plane");
    shape_typ* window = nullptr;
    if (read_window(&window) != 0) return 1;
    if (polygon) {
      // The polygon takes each window as it is read, and the chain it came from is deleted at
      // once. The collected list therefore stays empty for a polygon, and the cut below has no
      // windows to work on.
      polygon->uAddWindow(window, true, false);
      delete_shape_chain(window, false);
    } else {
      windows.push_back(window);
    }
  }
  // A round or path plane leaves its windows open once they are all read:
  // its copper becomes the pieces round them.
  shape = cut_windows_from_area(shape, windows, true);
  if (startup.image_sampler) return 0;
  // The box starts inside out, so the first piece sets all four sides; cutting may have left
  // several pieces, and the terminal stands at the middle of the box round all of them.
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
  for (const shape_typ* s = shape; s; s = s->next)
    xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
  // The sums are 64 bits wide against overflow, and the shift rounds down: 0 and 101 give 50.
  term_typ* term = new_terminal(METAL, static_cast<int32_t>((static_cast<int64_t>(xlo) + xhi) >> 1),
                                static_cast<int32_t>((static_cast<int64_t>(ylo) + yhi) >> 1), shape->zlo, shape->zhi, 0.0);
  attach_shapes_to_term(term, shape, net, OBJ_TERM);
  term->contact |= power_contact::kPlaneCopper;
  if (layer_typ* layer = find_layer(layer_id.c_str()); layer && is_plane_layer(layer))
    term->plane_position = layer->plane_position;
  // A plane is copper over its whole area: its pieces (windows cut out) go
  // before its border, so that other nets keep clear of its inside and the
  // copper it joins is known before the first breakup.
  if (polygon && polygon->decompose() == 0) term->shape = polygon->_head;
  // One entry for each plane read, so a net with two planes stands in the list twice.
  state().planes.push_back(net);
  return 0;
}

// -- the set-up after the structure ---------------------------------------------------------

// The box of the bounds file named with -bound: "(bound xlo ylo xhi yhi)".
int read_bounds_file(int32_t box[4]) {
  // The name is taken relative to the design. Once the file is open every path below reaches the
  // close, so the token reader is back on the design's own text when this returns.
  if (open_sexpr_file(design_relative_path(startup.boundary_file).c_str(), false) != 0) return 1;
  char token[kTokenBuffer];
  int code;
  int result = 1;
  if (read_token(&code, token) == 0 && is_open(token) && read_token(&code, token) == 0 && word_is(token, "bound")) {
    // The result starts as a failure and turns to success only when the keyword is right; the loop
    // stops at the first bad number, and the box may then be partly filled.
    result = 0;
    for (int i = 0; i < 4 && result == 0; ++i)
      if (read_coord_checked(&box[i], "bound") != 0) result = 1;
    if (result == 0) result = expect_close("bound");
  } else {
    report_unrecognized_token(token, "bound");
  }
  // The context has to be shown while this file is still the active source; after the close it
  // would point into the design.
  if (result != 0) show_token_error_context(true);
  close_sexpr_file();
  return result;
}

void unite_box(int32_t box[4], const shape_typ* chain) {
  // Grows the box to take in each shape of the chain. An empty chain changes nothing, and a box
  // that starts inside out takes the extent of the first shape.
  for (const shape_typ* s = chain; s; s = s->next) {
    box[0] = std::min(box[0], s->xlo), box[1] = std::min(box[1], s->ylo);
    box[2] = std::max(box[2], s->xhi), box[3] = std::max(box[3], s->yhi);
  }
}

int after_structure(image_typ* design_image) {
  (void)design_image;
  boundary_state& b = design_boundaries();
  // The routing boundary is the one entry the section cannot do without; everything below builds
  // on its net.
  if (!b.boundary_net) {
    emit_message("boundNotDefine", path_basename(design_file_path()));
    return 1;
  }
  map_layers_by_name();
  // Minimum above maximum stands for an empty box, which the first extent joined to it replaces.
  int32_t box[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  if (startup.has_boundary) {
    int32_t bounds[4];
    if (read_bounds_file(bounds) != 0) return 1;
    // The file's box is a starting point and not a limit: the boundary shapes joined below can
    // still widen it.
    box[0] = bounds[0], box[1] = bounds[1], box[2] = bounds[2], box[3] = bounds[3];
  }
  const shape_typ* first = b.boundary_net->first_term ? b.boundary_net->first_term->shape : nullptr;
  unite_box(box, first);
  for (net_typ* n : b.layer_boundaries)
    if (n->first_term) unite_box(box, n->first_term->shape);
  // False when nothing was joined, as INT32_MAX is then still compared with INT32_MIN; the design
  // bounds keep their former values in that case.
  if (box[0] <= box[2]) {
    design_bounds.xlo = box[0], design_bounds.ylo = box[1];
    design_bounds.xhi = box[2], design_bounds.yhi = box[3];
  }
  for (int z = 1; z <= design_layer_count; ++z) {
    layer_typ* l = layer_record(z);
    // Neighbours exist between the first and the last routing layer: of four layers, 1 links only
    // upward, 2 and 3 both ways, 4 only downward, and a single layer not at all.
    l->link_below = z > 1;
    l->link_above = z < design_layer_count;
  }
  // A boundary drawn on a named layer other than "signal" (the technology's
  // layer) keeps everything off all routing layers: a copy spread over them.
  // The boundary's own layer decides, whatever the structure read after it.
  if (first && first->zlo == 0 && !word_prefix(b.boundary_layer_id.c_str(), "signal", 6) && design_layer_count > 0) {
    // A copy is moved to the routing layers so that the boundary itself keeps the layer it was
    // drawn on. The copy gets a net and a keepout terminal of its own and is listed among the
    // boundary nets.
    shape_typ* copy = copy_shape_list(first);
    for (shape_typ* s = copy; s; s = s->next) s->setLayers(1, design_layer_count);
    net_typ* net = nullptr;
    term_typ* term = make_centre_terminal(copy, OBJ_KEEPOUT, &net);
    attach_shapes_to_term(term, copy, net, OBJ_KEEPOUT);
    mark_boundary_net(net);
    b.boundary_nets.push_back(net);
  }
  // Stand-in until the boundary objects of the placement operations: the
  // placement boundary is not checked against the design bounds.
  return 0;
}

}  // namespace

const layer_counts& structure_layer_counts() { return state().counts; }
const std::vector<planted_via>& planted_vias() { return state().planted; }
const std::vector<net_typ*>& plane_nets() { return state().planes; }

// Brings the state back to that of a fresh start for another load; with power_layers at 0 the next
// power layer gets index 1 again. The net pointers are dropped from the lists, and the nets
// themselves are not freed here.
void reset_structure_reader() {
  structure_state& s = state();
  s.counts = layer_counts();
  s.planted.clear();
  s.planes.clear();
  s.power_layers = 0;
}

int read_plant_via(bool repaint) {
  std::string name;
  int code;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("plant_via");
  // The padstack is obtained before the via of the same name, in the same order as for the via
  // list.
  get_padstack(name.c_str());
  planted_via p;
  p.via = get_via(name.c_str());
  if (read_point_checked(&p.x1, &p.y1, "plant_via") != 0 || read_point_checked(&p.x2, &p.y2, "plant_via") != 0)
    return 1;
  // The net is made after both points have been read, so an entry with a bad point uses up no
  // special net number. A repaint takes the variant that can be undone.
  p.net = repaint ? create_sp_net_undoable() : create_sp_net();
  state().planted.push_back(p);
  return expect_close("plant_via");
}

// Mode 1 is the design, and any other mode skips the entries that only a design may set. The unit
// flag and the boundary head are passed down into nested files, so a unit pushed there stays in
// force until the section's caller pops it.
int read_structure_entries(bool* unit_pushed, int mode, shape_typ** boundary_head, int nesting) {
  const bool design = mode == 1;
  char token[kTokenBuffer];
  int code;
  for (;;) {
    // A nested structure file ends at its end, the section only at its ")".
    if (read_token(&code, token) != 0) return nesting > 0 ? 0 : report_section_cut("structure");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "structure");
    if (read_token(&code, token) != 0) return report_unexpected_eof("structure");
    const char* k = token;
    int result = 0;
    // Passes over the rest of an entry up to its matching parenthesis, so that the loop finds the
    // next entry.
    auto skipped = [&]() { return skip_sexpr() == 0 ? 0 : report_unexpected_eof("structure"); };
    if (word_is(k, "origin") || word_is(k, "define")) {
      result = skipped();
    } else if (word_is(k, "file")) {
      if (!design) {
        result = skipped();
      } else {
        std::string name;
        if (read_token_text(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("file");
        // The file entry is closed before the other file is opened, because from then on tokens
        // come from the new source and the parenthesis would be looked for there.
        if (expect_close("file") != 0) return 1;
        if (open_sexpr_file(design_relative_path(name).c_str(), false) != 0) return 1;
        result = read_structure_entries(unit_pushed, mode, boundary_head, nesting + 1);
        // Shown before the close, so that the context is that of the nested file where the reading
        // failed.
        if (result != 0) show_token_error_context(true);
        close_sexpr_file();
      }
    } else if (word_prefix(k, "resolution", 4) || word_prefix(k, "unit", 4)) {
      result = read_section_unit(word_prefix(k, "resolution", 4), unit_pushed, design);
      // A circle tolerance may have been given before its unit was known, so it is converted once
      // a unit has been read.
      convert_pending_circle_tolerance();
    } else if (word_is(k, "via")) {
      result = design ? read_via_list() : skipped();
    } else if (word_prefix(k, "property", 6)) {
      result = read_user_properties(&design_properties(), "design property");
    } else if (word_is(k, "grid")) {
      result = design ? read_grid_entry() : skipped();
    } else if (word_is(k, "via_at_smd") || word_is(k, "via_on_pin")) {
      char value[kTokenBuffer];
      if (read_token(&code, value) != 0) return report_unexpected_eof(k);
      namespace bits = via_at_smd_bits;
      // The word becomes a control value and rule bits: on gives 1 and kOn, off gives 0 and no
      // bits, fit gives 2 and both kOn and kFit. The two keywords set differently named controls
      // but the same field of the default rule, so the later entry decides it.
      int v;
      uint8_t rule_bits;
      if (word_is(value, "on")) v = 1, rule_bits = bits::kOn;
      else if (word_is(value, "off")) v = 0, rule_bits = 0;
      else if (word_is(value, "fit")) v = 2, rule_bits = bits::kOn | bits::kFit;
      else return report_unrecognized_token(value, k);
      set_ctrl_value(word_is(k, "via_at_smd") ? "via_at_smd" : "via_on_pin", v);
      // The router and the check read the design's rule, as they do after
      // the same word in (control ...) or (rule ...): the named value alone
      // left a via in its own pad counted as a conflict.
      design_default_rule().via_at_smd = rule_bits;
      // Both marks are set by on and fit and are not taken back by a later off; the rule's own
      // bits carry that.
      if (v) {
        via_at_smd_given = true;
        design_rules.features |= rule_feature_bits::kViaAtSmd;
      }
      invalidate_rule_cache();
      result = expect_close(k);
    } else if (word_is(k, "control")) {
      result = design ? read_control_options() : skipped();
    } else if (word_is(k, "rule")) {
      result = design ? read_structure_rule(&design_default_rule(), nullptr) : skipped();
    } else if (word_is(k, "place_rule")) {
      result = design ? placement_hooks::read_pcb_place_rule("Structure entry") : skipped();
    } else if (word_is(k, "layer")) {
      result = design ? read_layer_entry() : skipped();
    } else if (word_prefix(k, "layer_noise_weight", 11)) {
      result = design ? read_layer_noise_weights() : skipped();
    } else if (word_is(k, "boundary")) {
      if (design) {
        shape_typ* chain = nullptr;
        result = read_boundary(&chain, true, false, nullptr, nullptr);
        // The caller is handed the first boundary chain alone; further boundaries are still
        // installed but do not replace it.
        if (result == 0 && chain && boundary_head && !*boundary_head) *boundary_head = chain;
        convert_pending_circle_tolerance();
      } else {
        // Stand-in until the session reader resets the routing boundary.
        result = skipped();
      }
    } else if (word_is(k, "region")) {
      result = design ? read_region(0) : skipped();
      if (design && result == 0) {
        // The list has no tail pointer at hand, so it is walked to its last region, and the design
        // is marked as having region rules when that one carries a rule.
        const rule_region* last = nullptr;
        for (const rule_region* r = rule_region_list; r; r = r->next) last = r;
        if (last && last->rule) rule_kind_marks.design |= rule_kind_bits::kRegion;
      }
    } else if (word_is(k, "place_boundary")) {
      if (design) result = read_boundary(nullptr, false, false, nullptr, nullptr);
      else result = skipped();
    } else if (word_is(k, "plane")) {
      result = design ? read_plane_entry() : skipped();
    } else if (word_is(k, "plant_via")) {
      result = design ? read_plant_via(false) : skipped();
    } else if (keepout_owner_kind(k) && !word_is(k, "conductor")) {
      // Keepouts are read in both modes, with flags that differ: a session zones them at once and
      // lets numbers name them. No terminal is made for the image sampler, as with planes.
      keepout_read_flags flags;
      flags.own_net = true;
      flags.make_terminal = !startup.image_sampler;
      flags.keep_polygons = true;
      flags.zone_now = !design;
      flags.numbers_name_keepouts = !design;
      result = read_keepout(nullptr, nullptr, k, flags);
    } else if (word_is(k, "deleted_keepout") && !design) {
      result = read_deleted_keepouts(true);
    } else if (word_is(k, "deleted_keepout")) {
      result = skipped();
    } else {
      // A keyword that belongs to no entry ends the section as a failure, and so does "conductor",
      // which the keepout test above excludes.
      return 1;
    }
    if (result != 0) return 1;
  }
}

int read_session_structure() {
  bool unit_pushed = false;
  const int result = read_structure_entries(&unit_pushed, 0, nullptr);
  // The unit is popped whether or not the reading succeeded, so that the unit stack is as deep
  // afterwards as it was before.
  if (unit_pushed) pop_unit();
  end_section_resolution();
  return result;
}

int read_structure_section(image_typ* design_image) {
  bool unit_pushed = false;
  shape_typ* boundary = nullptr;
  int result = read_structure_entries(&unit_pushed, 1, &boundary);
  if (unit_pushed) pop_unit();
  end_section_resolution();
  if (result != 0) return 1;
  // The stage moves on only after a section that was read without failure, and before the set-up
  // that follows, which can still fail the section.
  design_read_stage = 2;
  return after_structure(design_image);
}

namespace {

// Holds the list of planted vias and the special net number as they were when the object was made,
// so that an undo sets both back together. It keeps the net pointers alone; restoring neither
// makes nor deletes a net.
class planted_vias_snapshot : public state_snapshot {
 public:
  // Captures the state as it stands now, not the one saved in this object.
  state_snapshot* capture_live() const override { return new planted_vias_snapshot; }
  const char* describe() const override { return "planted vias"; }
  void restore() const override {
    // The saved list is copied and not moved out, so the same snapshot can be restored again.
    state().planted = saved_;
    sp_net_count = saved_count_;
  }

 private:
  std::vector<planted_via> saved_ = state().planted;
  // The planted via's special net took the next "sp_net" number.
  int saved_count_ = sp_net_count;
};

}  // namespace

// The member initialisers do the capturing, so making the object is all that is needed; nothing
// here keeps the pointer.
state_snapshot* capture_planted_vias() { return new planted_vias_snapshot; }
