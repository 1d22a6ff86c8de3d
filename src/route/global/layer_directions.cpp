/*
 * Rebuilds the global cells with a preferred direction per layer, and lets the user override those
 * directions inside a rectangle. The style is stored first and read by the pass, which deletes the
 * grid, builds it again and then marks it. The command parser fills one area record and hands it
 * to the application step, which completes the layer codes, records a conduit and writes the
 * cells. The lookup and the report read the conduits, not the cells. Two codings meet here: a
 * layer code is 1 for vertical and 2 for horizontal, a cell direction is the reverse, so values
 * crossing over must be swapped.
 */
#include "route/global/layer_directions.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "database/design.h"
#include "database/keywords.h"
#include "database/layers.h"
#include "database/rules.h"
#include "database/units.h"
#include "reader/reader_services.h"
#include "route/global/conduit_pool.h"
#include "route/global/conduits.h"
#include "route/global/congestion.h"
#include "route/global/groute_model.h"
#include "route/global/groute_stages.h"
#include "runtime/display_hooks.h"
#include "runtime/event_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"
#include "database/routing/router_state.h"

namespace {

int eco_flag = 0;

constexpr const char* kDefineCommand = "define groute_layer_dir";
constexpr const char* kAreaCommand = "local_direction area";

// One parsed area. The codes are indexed by layer number from 1, with slot 0 unused, and a code of
// 0 marks a layer still to be filled from the cells. The request stays 3, the aspect ratio, unless
// a conduit_direction group changes it.
struct area_directions {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::vector<uint8_t> codes;
  int request = 3;
  bool named = false;
};

bool stopped() { return route_attempt.stop_request != 0; }

// The 0 for an unknown word is also the code of an unnamed layer, so the result can be stored
// without a further check.
int direction_code(const char* word) {
  if (word_prefix(word, "vertical", 4)) return 1;
  if (word_prefix(word, "horizontal", 4)) return 2;
  if (word_prefix(word, "orthogonal", 4)) return 3;
  return 0;
}

// Layer code to cell direction (1 horizontal, 2 vertical, 3 both).
uint32_t cell_direction_of(int code) { return code == 1 ? 2u : code == 2 ? 1u : static_cast<uint32_t>(code); }

// Rejecting an index outside the code table here is what lets both readers write to it without a
// bounds check of their own.
const layer_typ* named_layer(const char* word, const area_directions& a) {
  const layer_typ* layer = find_design_layer(word);
  if (!layer || layer->index <= 0 || layer->index >= static_cast<int>(a.codes.size())) return nullptr;
  return layer;
}

// One group of the definition after its "(": 0, or 1 on an error.
int read_define_group(area_directions* a) {
  char word[kTokenBuffer];
  char value[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(kDefineCommand);
  if (read_token(&code, value, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(kDefineCommand);
  // The keyword is tested before the layer lookup, so a layer whose name matches it cannot be
  // given a direction in this form.
  if (word_prefix(word, "conduit_direction", 4)) {
    if (word_prefix(value, "vertical", 4)) a->request = 1;
    else if (word_is(value, "horizontal")) a->request = 2;
    else if (!word_is(value, "as_aspect_ratio")) return emit_message("unknownOption", kDefineCommand, value), 1;
  } else {
    const layer_typ* layer = named_layer(word, *a);
    if (!layer) return emit_message("layerNotFound", word), 1;
    const int c = direction_code(value);
    // A direction it does not know leaves the layer to be filled like an
    // unnamed one.
    if (c == 0) emit_message("unknownOption", kDefineCommand, value);
    // A later group for the same layer replaces the earlier code.
    a->codes[layer->index] = static_cast<uint8_t>(c);
    // Set even when the direction word was unknown: the group still counts as naming a layer, and
    // the command goes on.
    a->named = true;
  }
  if (read_token(&code, word) != 0 || !is_close(word)) return report_expected_parens(word, kDefineCommand);
  return 0;
}

int read_define_form(area_directions* a) {
  char token[kTokenBuffer];
  int code = 0;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof(kDefineCommand);
    // A ")" met between groups closes the whole definition, since each group has consumed its own.
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, kDefineCommand);
    if (read_define_group(a) != 0) return 1;
  }
}

// Groups "(direction_word layer ...)" to the end of the command.
int read_route_form(area_directions* a) {
  // The direction word stays in force for the layer names after it until another one comes:
  // "(vertical_layer A B horizontal_layer C)" stores 1, 1 and 2.
  char token[kTokenBuffer];
  int code = 0;
  bool in_group = false;
  int selected = 0;
  // This form has no closing token of its own, so a failed read is the normal end of the command.
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    if (is_open(token)) {
      if (in_group) return 1;
      in_group = true;
      // Without this reset a group lacking a direction word would take over the one of the group
      // before.
      selected = 0;
      continue;
    }
    if (!in_group) return report_expected_parens(token, kAreaCommand);
    if (is_close(token)) {
      in_group = false;
      continue;
    }
    if (word_prefix(token, "vertical_layer", 5)) selected = 1;
    else if (word_prefix(token, "horizontal_layer", 5)) selected = 2;
    else if (word_prefix(token, "orthogonal_layer", 5)) selected = 3;
    else {
      if (selected == 0) return 1;
      const layer_typ* layer = named_layer(token, *a);
      if (!layer) return emit_message("layerNotFound", token), 1;
      a->codes[layer->index] = static_cast<uint8_t>(selected);
      a->named = true;
    }
  }
  return 0;
}

bool direction_view_on() { return std::string_view(current_analysis_view()) == "view_groute_layer_direction"; }

}  // namespace

void set_layer_dir_mode(int style, int eco) {
  // The pass later changes only the applied mode, so the chosen style is still there for the next
  // pass.
  groute.local_direction_mode = groute.applied_direction_mode = style;
  eco_flag = eco;
}

int layer_direction_style() { return groute.local_direction_mode; }

void layer_direction_pass() {
  groute_alloc_layer_tables();
  groute_choose_tile_size();
  set_rules_for_wire(nullptr);
  groute_init_layer_sizes(true, true, false, 0, nullptr);
  groute_count_design();
  // The cells are built afresh, so that no direction of an earlier style
  // or area survives.
  gtile_grid_delete();
  groute_build_gtiles(false);
  delete_conduits(1);
  if (stopped() || !gtile_grid.exists()) return;
  // This style needs no connectivity, so it returns before any is built and has no pass data to
  // release.
  if (groute.local_direction_mode == 3) {
    // Every cell takes its layer's direction from the layer panel.
    groute_apply_layer_directions();
    groute.applied_direction_mode = 3;
    repaint_whole_view();
    return;
  }
  groute_build_connectivity(false);
  if (stopped()) {
    // From the connectivity step on, both ways out release the pass data.
    release_groute_pass_data();
    return;
  }
  // Set up again so that the marking starts from the design's rules, whatever the connectivity
  // step left in force.
  set_rules_for_wire(nullptr);
  groute_init_layer_sizes(true, true, false, 0, nullptr);
  groute.applied_direction_mode = 0;
  groute_mark_directions(true, false);
  // What an ECO run should change in the directions is not settled: the
  // ECO step of the pass does nothing.
  (void)eco_flag;
  release_groute_pass_data();
  repaint_whole_view();
}

int groute_layer_dir_command(bool route_form) {
  area_directions a;
  a.codes.assign(static_cast<size_t>(design_layer_count) + 1, 0);
  const char* context = route_form ? kAreaCommand : kDefineCommand;
  if (read_point_checked(&a.x1, &a.y1, context) != 0 || read_point_checked(&a.x2, &a.y2, context) != 0) return 1;
  // The corners may come in any order; the cell ranges worked out later need the lower one first.
  if (a.x1 > a.x2) std::swap(a.x1, a.x2);
  if (a.y1 > a.y2) std::swap(a.y1, a.y2);
  const char* missing =
      route_form ? "(vertical_layer|horizontal_layer|orthogonal_layer <layer_id>)" : "(<layer_id> direction)";
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) {
    if (route_form) return emit_message("optionMissing", context, missing), 0;
    return report_unexpected_eof(context);
  }
  // The token was read only to tell an empty command from one with groups; the form's reader must
  // see it again.
  unread_token();
  if (route_form ? read_route_form(&a) != 0 : read_define_form(&a) != 0) return 1;
  if (!a.named) return emit_message("optionMissing", context, missing), 0;
  // Tested after parsing, so a syntax error is reported in any case, while a well-formed command
  // without usable cells changes nothing and still returns 0.
  if (!gcells_exist() || groute.placement_changed) {
    gui_beep();
    emit_message(gcells_exist() ? "grHasNewPlacement" : "noGcell");
    return 0;
  }
  groute.user_directions = true;
  // The codes are completed in place, so the conduit recorded next holds the filled-in directions
  // too.
  apply_local_direction(a.x1, a.y1, a.x2, a.y2, a.codes.data(), a.request);
  // Each command records its area twice: once by the application and once
  // here.
  new_conduit(a.x1, a.y1, a.x2, a.y2, a.codes.data(), a.request, 1, false);
  if (direction_view_on()) repaint_whole_view();
  return 0;
}

// The code array belongs to the caller, needs a slot for each layer number plus slot 0, and is
// modified.
void apply_local_direction(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t* codes, int request) {
  const design_box p = pcb_boundary_box();
  const int32_t T = std::max(groute.tile_size, 1);
  // Cell numbers start at 1: with the boundary at 0 and tiles of 100, x = 250 gives 250 / 100 + 1
  // = 3. Clamping to the grid leaves an empty range for an area beyond its far side, and the loops
  // then do nothing.
  const int c0 = std::max(1, (x1 - p.xlo) / T + 1), r0 = std::max(1, (y1 - p.ylo) / T + 1);
  const int c1 = std::min(gtile_grid.cols, (x2 - p.xlo) / T + 1), r1 = std::min(gtile_grid.rows, (y2 - p.ylo) / T + 1);
  const int n = std::min(design_layer_count, gtile_grid.layers);
  for (int z = 1; z <= n; ++z) {
    if (codes[z] != 0) continue;
    // Byte counters, as the cells of an area are counted by direction.
    uint8_t count[4] = {0, 0, 0, 0};
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (const gtile_typ* t = gtile_grid.at(c, r, z)) ++count[gtile_preferred_direction(t)];
    // Cells without a direction compete as well, and a tie goes to the lower value: counts of 0,
    // 5, 5, 2 choose cell direction 1, which is stored as layer code 2.
    int best = 0;
    for (int d = 1; d <= 3; ++d)
      if (count[d] > count[best]) best = d;
    codes[z] = static_cast<uint8_t>(best == 1 ? 2 : best == 2 ? 1 : best);
  }
  new_conduit(x1, y1, x2, y2, codes, request, 1, false);
  // The old preference bits are cleared first, so a layer whose code is still 0 ends with no
  // preferred direction in the area.
  for (int z = 1; z <= n; ++z)
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c)
        if (gtile_typ* t = gtile_grid.at(c, r, z))
          t->dir_word = (t->dir_word & ~gtile_dir::kPreferMask) | (cell_direction_of(codes[z]) << 8);
  if (direction_view_on()) repaint_whole_view();
}

// Boxes that only touch count as overlapping, both against the boundary and against an area.
int local_layer_direction(int32_t xlo, int32_t ylo, int32_t xhi, int32_t yhi, int layer) {
  const design_box p = pcb_boundary_box();
  if (xhi < p.xlo || xlo > p.xhi || yhi < p.ylo || ylo > p.yhi || layer < 1 || layer > design_layer_count) return 0;
  // The areas the user gave are the conduits of the user's kind; of those
  // over the box, the last one giving the layer a direction holds.
  int found = 0;
  for (const conduit_typ* c = global_conduits; c; c = c->next) {
    if ((c->flags & conduit_flags::kKindMask) != conduit_flags::kUser || (c->flags & conduit_flags::kSuperseded)) continue;
    if (c->xhi < xlo || c->xlo > xhi || c->yhi < ylo || c->ylo > yhi) continue;
    if (static_cast<size_t>(layer) >= c->directions.size()) continue;
    // An orthogonal or empty code does not displace an earlier answer: a vertical area followed by
    // an orthogonal one over the same box still gives 1.
    const int d = c->directions[static_cast<size_t>(layer)];
    if (d == 1 || d == 2) found = d;
  }
  return found;
}

void print_groute_layer_direction(FILE* f) {
  out_fprintf(f, "\n == Groute Layer Direction Information ==========================\n");
  if (!global_conduits) {
    const std::string note = " ** No Conduit Defined.  Please run command \"conduit_analysis\" or \"view conduit on\" **";
    const std::string frame = " " + std::string(note.size() - 1, '*');
    out_fprintf(f, "%s\n%s\n%s\n", frame.c_str(), note.c_str(), frame.c_str());
    return;
  }
  for (const conduit_typ* c = global_conduits; c; c = c->next) {
    bool head = false;
    // Prints the corners once, just before the first layer listed, so a conduit with neither
    // direction leaves only an empty line.
    auto rect = [&] {
      if (head) return;
      out_fprintf(f, " X1= %7.3f \tY1= %7.3f \tX2= %7.3f \tY2= %7.3f", to_user_units(c->xlo), to_user_units(c->ylo),
                  to_user_units(c->xhi), to_user_units(c->yhi));
      head = true;
    };
    const char* captions[] = {"\thorizontal:", ";\tvertical:"};
    // Layer codes in the order of the captions; orthogonal layers appear in neither list.
    const int wanted[] = {2, 1};
    for (int k = 0; k < 2; ++k) {
      bool any = false;
      for (size_t z = 1; z < c->directions.size(); ++z) {
        if (c->directions[z] != wanted[k]) continue;
        if (!any) rect(), out_fprintf(f, "%s", captions[k]);
        any = true;
        const layer_typ* l = layer_record(static_cast<int>(z));
        out_fprintf(f, " %s", l && l->name ? l->name : "");
      }
    }
    out_fprintf(f, "\n");
  }
}
