/*
 * Answers small yes-or-no questions about turns, vias and pins from direction codes, layer
 * functions and flags, and tallies the corners of the whole design. The tally walks each net's
 * wires and compares neighbouring shapes. The terminal tests look up the function of the layers a
 * terminal spans, and a null terminal answers false.
 */
#include "route/optimize/optimize_queries.h"

#include <algorithm>

#include "database/layers.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "geometry/shape.h"

bool corner_touch_once = false;
int testpoint_rule_cache = -1;

bool corner_acceptable(int a, int b) {
  if (a == DIR_ALL_ANGLE || b == DIR_ALL_ANGLE) return true;
  if (a == b || a == DIR_NONE || b == DIR_NONE) return true;
  // A turn of 90 or 45 degrees, never a turn back on itself.
  return dir_reverse(a) != b;
}

// Any of the four result pointers may be null; that count is then dropped.
void count_wire_corners(long* c135, long* c90, long* arcs, long* other) {
  long n135 = 0, n90 = 0, narc = 0, nother = 0;
  for (net_typ* net = net_typ::firstNet(); net; net = net->next)
    for (wire_typ* w = net->first_wire; w; w = w->next_in_net)
      for (const shape_typ* s = w->shape; s && s->next; s = s->next) {
        const int a = s->dir(), b = s->next->dir();
        if (a == b || a == DIR_NONE || b == DIR_NONE) continue;
        if (s->shapeKind() == ARC || s->next->shapeKind() == ARC || a >= DIR_ARC_UR || b >= DIR_ARC_UR) {
          // A turn at an arc counts as an arc corner only when neither side is all-angle.
          if (a != DIR_ALL_ANGLE && b != DIR_ALL_ANGLE) ++narc;
          else ++nother;
        } else if ((a <= DIR_W) == (b <= DIR_W)) {
          // Two orthogonal or two diagonal directions meet here, as north into east; one of each,
          // as north into a diagonal, falls to the 135-degree count.
          ++n90;
        } else {
          ++n135;
        }
      }
  if (c135) *c135 = n135;
  if (c90) *c90 = n90;
  if (arcs) *arcs = narc;
  if (other) *other = nother;
}

// Stand-in until the test-point rules are read: no net has one.
const testpoint_rule_typ* get_net_testpoint_rule(const net_typ*) { return nullptr; }
int32_t testpoint_search_margin() { return 0; }
bool testpoint_spacing_test(const term_typ*, const shape_typ*, const shape_typ*, const testpoint_rule_typ*,
                            int32_t* distance, bool* image_outline) {
  if (distance) *distance = 0;
  if (image_outline) *image_outline = false;
  return false;
}
bool testpoint_pair_test(const term_typ*, const term_typ*) { return false; }

namespace {
int layer_function(int layer) {
  const layer_typ* l = layer_record(layer);
  return l ? l->function : 0;
}
bool diffusion_layer(int layer) {
  const int f = layer_function(layer);
  return f == LAYER_FN_N_DIFFUSION || f == LAYER_FN_P_DIFFUSION;
}
}  // namespace

bool device_gate_terminal(const term_typ* t) {
  // Only the two end layers are looked at, unlike the diffusion test below, which scans the whole
  // span.
  return t && t->component() &&
         (layer_function(t->zlo) == LAYER_FN_POLYSILICON || layer_function(t->zhi) == LAYER_FN_POLYSILICON);
}

bool is_tie_via(const term_typ* t) { return t && t->isVia() && (t->flags2 & term_flags2::kWelltie) != 0; }

bool is_diffusion_contact(const term_typ* t) {
  // Tie vias are ruled out first, so one that reaches diffusion is not counted as a contact.
  if (!t || !t->isVia() || is_tie_via(t)) return false;
  for (int l = t->zlo; l <= t->zhi; ++l)
    if (diffusion_layer(l)) return true;
  return false;
}
