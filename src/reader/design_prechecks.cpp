/*
 * Checks padstacks and vias and fills in the summaries kept with them. check_padstack resolves the
 * layers of a padstack's shapes and derives its box and layer range. precheck_via_shapes builds
 * the shapes of each via and writes box, size and layers back to the padstack, replacing the
 * earlier figures. The cut checks rely on the layer numbers in the shapes, so those must be
 * resolved first.
 */
#include "reader/design_prechecks.h"

#include <algorithm>
#include <climits>

#include "runtime/controls.h"
#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/keywords.h"
#include "database/shapes/shape_chains.h"
#include "reader/parser_section.h"
#include "runtime/messages.h"
#include "runtime/output.h"

namespace {

// The shape keeps clear of the padstack's origin (paths, rectangles and
// polygons whose box leaves out the point (0, 0)).
bool shape_misses_origin(const shape_typ* s) {
  // Other shape kinds count as covering the origin. The box test is strict, so a box from 0 to 50
  // still touches it while one from 10 to 50 misses it.
  const int k = s->shapeKind();
  if (k != PATH && k != RECTANGLE && k != POLYGON) return false;
  return s->xlo > 0 || s->xhi < 0 || s->ylo > 0 || s->yhi < 0;
}

bool mirrored_layer_host() {
  const char* host = design_parser.host_cad.c_str();
  return word_is(host, "corvane") || word_is(host, "wextal") || word_is(host, "trul_batch");
}

const char* user_units_text(int32_t v) { return fdbl("%8.4f", to_user_units(v)); }

}  // namespace

// Only shapes with a layer count towards the box and the layer range. The checked flag is not
// tested here but in check_all_padstacks, so a direct call always does the work again.
void check_padstack(padstack_typ* p) {
  int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = -INT32_MAX, yhi = -INT32_MAX;
  int lo = 0, hi = 0;
  bool origin_uncovered = true;
  bool any_layer = false;
  bool mirror = false;
  // Mirroring is asked for only when the host matches and not one shape has a layer number or a
  // resolved layer reference; a single such shape turns it off for the whole padstack.
  if (p->shapes && mirrored_layer_host()) {
    mirror = true;
    for (const shape_typ* s = p->shapes; s; s = s->next)
      if (s->zlo != 0 || layer_ref_is_resolved(s)) mirror = false;
  }
  // Holding the address of the link lets a shape be taken out without special care for the head of
  // the chain.
  shape_typ** link = &p->shapes;
  while (shape_typ* s = *link) {
    resolve_shape_layers(s, nullptr, nullptr, mirror);
    if (s->zlo != 0) {
      if (!any_layer || s->zlo < lo) lo = s->zlo;
      if (!any_layer || s->zhi > hi) hi = s->zhi;
      any_layer = true;
      // Each shape that misses the origin is marked, but one layered shape that covers it is
      // enough to spare the padstack the message.
      if (shape_misses_origin(s)) s->setPrecheckMark(true);
      else origin_uncovered = false;
      xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo);
      xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
    } else if (is_ic_mode() && s->zhi > design_layer_count) {
      *link = s->next;
      // The shape is cut off from the chain before it is deleted. The loop then continues without
      // moving link, which already points to the next shape.
      s->next = nullptr;
      delete_shape(s);
      continue;
    }
    link = &s->next;
  }
  // Set ahead of both exits, so that check_all_padstacks does not come back and add a second
  // circle to a padstack without layers.
  p->checked = true;
  if (!any_layer) {
    if (!is_ic_mode()) {
      emit_message("siglayerNoDefine", p->name);
      shape_typ* pad = new_shape(nullptr);
      set_shape_fields(pad, CIRCLE, nullptr, OBJ_TERM, DIR_NONE, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1);
      pad->next = p->shapes;
      p->shapes = pad;
    }
    // The layer range is 0 although a circle may just have been added, and the box fields are not
    // written on this path.
    p->zlo = p->zhi = 0;
    return;
  }
  p->xlo = xlo, p->ylo = ylo, p->xhi = xhi, p->yhi = yhi;
  if (!is_ic_mode()) {
    if (xlo == xhi && ylo == yhi) emit_message("padsHasZeroSizeShape", "", p->name);
    if (origin_uncovered) {
      emit_message("originNotCover", p->name);
      set_ctrl_value("originNotCover", 1);
    }
  }
  p->zlo = static_cast<uint8_t>(lo);
  p->zhi = static_cast<uint8_t>(hi);
}

void check_all_padstacks() {
  for (padstack_typ* p = first_padstack(); p; p = p->next)
    if (!(p->flags & 3u) && !p->checked) check_padstack(p);
}

void precheck_via_shapes(term_typ* first_via, bool only_new) {
  for (term_typ* v = first_via; v; v = v->next_in_list) {
    // With only_new, vias that already have shapes are passed over and their padstacks keep their
    // figures.
    if (only_new && v->shape) continue;
    padstack_typ* p = v->p_pads;
    if (!p) continue;
    v->buildShapes(0, 0, 0.0, p, false, 0, nullptr, false);
    if (!v->shape) {
      emit_message("noViaShape", p->name);
      v->flag_byte &= ~(1u << 5);
      // A via without shapes leaves nothing to measure, so box, layers and size are cleared, even
      // for a padstack of fixed size.
      p->xlo = p->ylo = p->xhi = p->yhi = 0;
      p->zlo = p->zhi = 0;
      p->size = 0;
      continue;
    }
    int32_t xlo = INT32_MAX, ylo = INT32_MAX, xhi = INT32_MIN, yhi = INT32_MIN;
    int lo = INT32_MAX, hi = 0;
    bool circles = true;
    for (const shape_typ* s = v->shape; s; s = s->next) {
      xlo = std::min(xlo, s->xlo), ylo = std::min(ylo, s->ylo), xhi = std::max(xhi, s->xhi), yhi = std::max(yhi, s->yhi);
      lo = std::min(lo, static_cast<int>(s->zlo)), hi = std::max(hi, static_cast<int>(s->zhi));
      if (s->shapeKind() != CIRCLE) circles = false;
    }
    // The results go to the padstack, so when several vias share one, the last via visited
    // decides.
    p->xlo = xlo, p->ylo = ylo, p->xhi = xhi, p->yhi = yhi;
    v->zlo = static_cast<uint8_t>(lo), v->zhi = static_cast<uint8_t>(hi);
    p->kind_summary = circles ? CIRCLE : 0;
    // The size is the longer side of the box: x from -20 to 20 and y from -15 to 15 gives 40. A
    // fixed size is kept.
    if (!p->fixed_size) p->size = std::max(xhi - xlo, yhi - ylo);
    if (p->size > 0) v->kind_word |= term_kind::kSelectable;
    else v->flag_byte &= ~(1u << 5);
    if (!p->fixed_size) {
      int plo = INT32_MAX, phi = 0;
      for (const shape_typ* s = v->shape; s; s = s->next)
        if (!s->fixed()) plo = std::min(plo, static_cast<int>(s->zlo)), phi = std::max(phi, static_cast<int>(s->zhi));
      // With no shape left after passing over the fixed ones, phi is still 0 and plo is INT32_MAX,
      // so both fall back to the first shape's lowest layer.
      if (phi == 0) plo = phi = v->shape->zlo;
      p->zlo = static_cast<uint8_t>(plo);
      p->zhi = static_cast<uint8_t>(phi);
    }
    emit_message("viaLayerLocate", p->name, format_int(p->zlo), format_int(p->zhi), user_units_text(xlo),
                 user_units_text(ylo), user_units_text(xhi), user_units_text(yhi));
  }
  // Stand-in until the differential-pair code gives every via its super-via companion.
}

// Both fields are reset first, so a repeated call gives the same answer.
void check_via_cut_shapes(padstack_typ* p) {
  p->has_cut = false;
  p->cut_shape = nullptr;
  int cuts = 0;
  shape_typ* only = nullptr;
  for (shape_typ* s = p->shapes; s; s = s->next) {
    const layer_typ* l = s->zlo ? layer_record(s->zlo) : nullptr;
    if (l && l->function == LAYER_FN_CUT) {
      ++cuts;
      only = s;
    }
  }
  if (cuts >= 1) p->has_cut = true;
  // A cut shape is recorded only when it is the sole one and its box is centred on the origin,
  // such as -5 to 5 both ways. Two cuts set has_cut but leave cut_shape null.
  if (cuts == 1 && only->xhi == -only->xlo && only->yhi == -only->ylo) p->cut_shape = only;
}

void check_all_via_cuts(term_typ* first_via) {
  for (term_typ* v = first_via; v; v = v->next_in_list)
    if (v->p_pads) check_via_cut_shapes(v->p_pads);
}
