#include "interactive/edit/change_polygon.h"

#include <algorithm>

#include "checks/conflict_check.h"
#include "database/net.h"
#include "database/shapes/shape_edit.h"
#include "database/shapes/shape_queries.h"
#include "database/term.h"
#include "database/verify_nets.h"
#include "database/zones/design_zoning.h"
#include "geometry/shape.h"
#include "interactive/edit/change_layer.h"
#include "interactive/edit/conductors.h"
#include "interactive/edit/delete_wires.h"
#include "interactive/edit/edit_options.h"
#include "interactive/edit/object_edit.h"
#include "place/commands/forget_keepouts.h"
#include "place/model/place_conflicts.h"
#include "reader/keepouts.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/variables.h"
#include "runtime/work_files.h"
#include "selection/protection.h"
#include "undo/undo.h"
#include "undo/undo_commands.h"
#include "undo/undo_records.h"
#include "undo/state_snapshot.h"

namespace {

net_typ* target_net = nullptr;

bool keepout_kind(int kind) {
  return (kind >= OBJ_KEEPOUT && kind <= OBJ_WIRE_KEEPOUT) || kind == OBJ_H_KEEPOUT || kind == OBJ_V_KEEPOUT ||
         kind == OBJ_PLACE_KEEPOUT;
}

// The terminals of the picked wiring polygons, each once, in pick order.
std::vector<term_typ*> polygon_terms(const std::vector<shape_typ*>& picked) {
  std::vector<term_typ*> out;
  for (shape_typ* s : picked)
    if (is_wiring_polygon_shape(s) && std::find(out.begin(), out.end(), s->term()) == out.end())
      out.push_back(s->term());
  return out;
}

}  // namespace

void set_change_target_net(net_typ* net) {
  declare_undo_neutral();
  target_net = net;
  gui_set_variable("changeconn_net", net && net->name ? net->name : "", nullptr, 2);
}

net_typ* change_target_net() { return target_net; }

std::vector<shape_typ*> pick_change_polygons(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<shape_typ*> out;
  for (shape_typ* s : shapes_under_box(x1, y1, x2, y2))
    if (is_wiring_polygon_shape(s) || keepout_kind(s->objKind())) out.push_back(s);
  // Place keepouts are held in the place index, which the box pick above
  // does not search; an outline held as its edges changes whole.
  std::vector<shape_typ*> touching;
  plc_find_touching_in_box(&touching, x1, y1, x2, y2);
  for (shape_typ* s : touching) {
    if (s->objKind() != OBJ_PLACE_KEEPOUT) continue;
    for (shape_typ* e = s->term() ? s->term()->shape : s; e; e = s->term() ? e->next : nullptr)
      if (!e->isDeleted() && std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
  }
  return out;
}

void mark_design_keepout_changed(const net_typ* net) {
  std::vector<design_keepout> list = design_keepouts();
  bool found = false;
  for (design_keepout& k : list)
    if (k.net && k.net == net) {
      // A keepout of the design is written again under its number; the
      // user's own are written whole anyway.  A rectangle read as one is
      // no longer known to be that box.
      if (!k.user) k.replaced = true;
      k.rect_outline = false;
      found = true;
    }
  if (!found) return;
  state_snapshot* before = snapshot_design_keepouts();
  set_design_keepouts(list);
  record_state_snapshot(before);
}

bool change_polygons(const std::vector<shape_typ*>& picked, bool use_net, bool quiet) {
  int lo = 0, hi = 0;
  change_keepout_range(&lo, &hi);
  // A design keepout given other layers is marked changed, so that the
  // session saved afterwards carries its new layers.
  std::vector<const net_typ*> marked;
  if (lo > 0 && hi > 0)
    for (shape_typ* s : picked)
      if (keepout_kind(s->objKind()) && (s->zlo != lo || s->zhi != hi)) {
        set_shape_layers_rezone(s, lo, hi);
        // The owner is compared, not read: a component's keepout may have
        // another kind of owner.
        for (const design_keepout& k : design_keepouts())
          if (k.net && k.net->first_term && s->p_object == k.net->first_term &&
              std::find(marked.begin(), marked.end(), k.net) == marked.end())
            marked.push_back(k.net);
      }
  for (const net_typ* n : marked) mark_design_keepout_changed(n);
  const std::vector<term_typ*> terms = polygon_terms(picked);
  if (terms.empty()) return true;
  net_typ* net = use_net ? target_net : nullptr;
  const int layer = change_target_layer();
  // An undo gives the polygons back to their nets: the nets' connections
  // through them are made again then.
  if (net) {
    irtu_BuildSuperOnUndo(net);
    std::vector<net_typ*> others;
    for (term_typ* t : terms)
      if (t->pnet && t->pnet != net && !net_typ::isSpecialNet(t->pnet) &&
          std::find(others.begin(), others.end(), t->pnet) == others.end())
        others.push_back(t->pnet);
    for (net_typ* n : others) irtu_BuildSuperOnUndo(n);
  }
  std::vector<term_typ*> changed;
  for (term_typ* t : terms) {
    if (t->fixed()) continue;
    changed.push_back(t);
    if (layer > 0 && (t->zlo != layer || t->zhi != layer)) {
      irtu_SetTermZBounds(t, layer, layer);
      for (shape_typ* s = t->shape; s; s = s->next) set_shape_layers_rezone(s, layer, layer);
    }
  }
  // The wiring of the polygons' old places and nets is cut loose first: a
  // wire no longer on the copper ends on a pseudo pin of its own, and one of
  // the net a polygon leaves stays with that net.
  for (term_typ* t : changed) detach_conductor(t, net && t->pnet && t->pnet != net, false);
  for (term_typ* t : changed)
    if (net && t->pnet && t->pnet != net) {
      net_typ* old = t->pnet;
      irtu_ChangeTermNet(t, net);
      build_super_now(old);
      if (!net_typ::isSpecialNet(old)) irt_verify_net(old);
    }
  // Each polygon joins the copper of its net that it now lies on.  With
  // checking off copper of other nets is passed over here and reported by
  // the rule check below.
  for (term_typ* t : changed)
    if (assign_conductor(t, nullptr, !irt_checking(), false, false) != 1) return false;
  if (net) build_super_now(net);
  return polygons_stand(terms, quiet);
}

bool polygons_stand(const std::vector<term_typ*>& terms, bool quiet) {
  bool violation = false;
  for (term_typ* t : terms)
    if (list_has_conflict(t->shape, 0, 0)) violation = true;
  if (!violation) return true;
  if (irt_checking()) return false;
  if (!quiet) emit_message("violationDetected");
  return true;
}

bool polygon_edit_after_trial(const char* name, const char* refusal, const std::function<bool(bool quiet)>& edit) {
  // An edit the rules refuse is found by a trial taken back before the
  // command opens, so that it leaves nothing to undo; the trial runs as a
  // neutral command does, which keeps the undo history.
  declare_undo_neutral();
  ZORUndoCheckpointRecord* trial = create_checkpoint();
  bool fits = false;
  {
    const quiet_conductor_checks quiet;
    fits = edit(true);
  }
  restore_checkpoint(trial);
  if (!fits) {
    emit_message(refusal);
    return false;
  }
  cancel_undo_neutral();
  begin_undoable_command(name);
  edit(false);
  finish_undoable_command();
  return true;
}

void enter_change_polygon_mode() {
  if (change_layer_params_given()) return;
  begin_undo_neutral_group();
  run_command("popup setup_ch_polygon");
  end_undo_neutral_group();
}

int edit_change_polygon(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ghost_clear(nullptr);
  if (!target_net && !change_layer_params_given()) {
    declare_undo_neutral();
    emit_message("chPolyParamsNotSet");
    run_command("popup setup_ch_polygon");
    return 0;
  }
  const std::vector<shape_typ*> picked = pick_change_polygons(x1, y1, x2, y2);
  const bool editable = std::any_of(picked.begin(), picked.end(), [](const shape_typ* s) {
    return keepout_kind(s->objKind()) || (is_wiring_polygon_shape(s) && !s->term()->fixed());
  });
  if (!editable) {
    report_no_pick();
    declare_undo_neutral();
    return 0;
  }
  if (!polygon_edit_after_trial("edit_change_polygon", "violationInChP",
                                [&](bool quiet) { return change_polygons(picked, true, quiet); }))
    return 0;
  if (target_net) irt_verify_net(target_net);
  repaint_view(2);
  return 0;
}
