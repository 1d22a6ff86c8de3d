#include "checks/penalty_query.h"

#include <algorithm>
#include <cstdio>

#include "checks/check_state.h"
#include "checks/conflict_markers.h"
#include "checks/conflict_pair.h"
#include "checks/report_output.h"
#include "database/design.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/rule_holders.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"

namespace {

// The clearance a rule gives the pair: the same-net via value when it gives
// one, else the clearance of the pair's types.
int32_t rule_value(const ConflictPair& p, const rule_typ* r) {
  if (!r) return -1;
  int32_t c = -1, via = -1;
  p.applyRule(nullptr, &c, &via, r, nullptr);
  return via >= 0 ? via : c;
}

struct search_state {
  const ConflictPair& pair;
  rule_source* out;
  int low, high;
  int32_t best = -1;

  // Tries the rule (per layer first when it has layer rules); true when it yields.
  bool tryRule(const rule_typ* r, int kind, int layer_kind, const void* owner, const void* other) {
    if (!r) return false;
    int32_t layer_best = -1;
    bool found = false;
    for (int l = low; l <= high; ++l) {
      const int32_t v = rule_value(pair, find_layer_rule(r->layer_rules, l));
      if (v >= 0 && v >= layer_best) {
        layer_best = v;
        *out = rule_source{layer_kind, owner, other, l};
        found = true;
      }
    }
    if (found) {
      best = layer_best;
      return true;
    }
    const int32_t v = rule_value(pair, r);
    if (v >= 0 && v >= best) {
      best = v;
      *out = rule_source{kind, owner, other, 0};
      return true;
    }
    return false;
  }
};

}  // namespace

int32_t rule_search_side(rule_source* out, const ConflictPair& pair, const ConflictSide& side, int low, int high,
                         int32_t required) {
  search_state st{pair, out, low, high};
  if (side.term && side.term->p_pads && side.term->p_pads->rule) {
    const int32_t v = rule_value(pair, side.term->p_pads->rule);
    if (v >= 0 && v >= required) {
      *out = rule_source{RS_PADSTACK, side.term->p_pads, nullptr, 0};
      return v;
    }
  }
  if (side.wire) {
    const guide_typ* g = side.wire->guide;
    if (st.tryRule(side.wire->fromtoRule(), RS_FROMTO, RS_FROMTO_LAYER, g ? static_cast<const void*>(g) : side.wire,
                   nullptr))
      return st.best;
    // Each group of the from-to in turn: the last that yields names the rule.
    bool yielded = false;
    for (const link_typ* l = g ? g->memberships : nullptr; l; l = l->next)
      if (const auto* m = static_cast<const group_member_typ*>(l->item); m && m->group)
        yielded = st.tryRule(m->group->rule, RS_GROUP, RS_GROUP_LAYER, m->group, nullptr) || yielded;
    if (yielded) return st.best;
  }
  if (side.net) {
    if (st.tryRule(side.net->own_rule, RS_NET, RS_NET_LAYER, side.net, nullptr)) return st.best;
    bool yielded = false;
    for (const link_typ* l = side.net->classes; l; l = l->next)
      if (const auto* c = static_cast<const net_class_typ*>(l->item))
        yielded = st.tryRule(c->working_rule ? c->working_rule : c->rule, RS_CLASS, RS_CLASS_LAYER, c, nullptr) ||
                  yielded;
    if (yielded) return st.best;
  }
  for (int l = low; l <= high; ++l) {
    const layer_typ* lr = layer_record(l);
    const int32_t v = lr ? rule_value(pair, lr->layer_rule) : -1;
    if (v >= 0 && v >= required) {
      *out = rule_source{RS_LAYER, lr, nullptr, l};
      return v;
    }
  }
  const int32_t v = rule_value(pair, pcb_design_rule);
  if (v >= 0 && v >= required) {
    *out = rule_source{RS_PCB, pcb_design_rule, nullptr, 0};
    return v;
  }
  return -1;
}

rule_source* penalty_query(const conflict_marker* m) {
  shape_typ* a = m->shapeA();
  shape_typ* b = m->shapeB();
  if (!a || !b) return nullptr;
  const int low = std::max(a->zlo, b->zlo), high = std::min(a->zhi, b->zhi);
  ConflictPair p;
  p.init(a, b, low);
  rule_source ra, rb;
  const int32_t va = rule_search_side(&ra, p, p.a, low, high, m->shape.diameter);
  const int32_t vb = rule_search_side(&rb, p, p.b, low, high, m->shape.diameter);
  auto* r = new rule_source;
  if (va < 0 && vb < 0) {
    if (view_engr) out_printf("## Penalty query failed.");
    return r;
  }
  if (va > vb) *r = ra;
  else if (vb > va) *r = rb;
  else *r = rb.kind < ra.kind ? rb : ra;
  return r;
}

const char* object_kind_word(const shape_typ* s, int layer) {
  if (!s) return "unknown";
  switch (s->objKind()) {
    case OBJ_WIRE:
      return "Wire";
    case OBJ_KEEPOUT:
    case OBJ_VIA_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case OBJ_PLACE_KEEPOUT:
      return "Area";
    case OBJ_TERM: {
      const term_typ* t = s->term();
      if (!t) return "unknown";
      if ((t->node() == PIN || t->node() == VIA) && term_is_testpoint(t) && s->zlo <= layer && layer <= s->zhi) {
        const bool back = term_back_side(t);
        if ((back && layer == design_layer_count) || (!back && layer == 1)) return "Testpoint";
      }
      switch (t->node()) {
        case METAL:
          return "Metal";
        case PIN:
          return "Pin";
        case XYZ:
          return "Xyz";
        case VIA:
          return "Via";
        case SMD:
          return "Smd";
        case AREA:
          return "Area";
        case 7:
          return "Testpoint";
        default:
          return "unknown";
      }
    }
    default:
      return "unknown";
  }
}

void rule_source_text(const rule_source* r, char* buf, size_t size) {
  if (size) buf[0] = '\0';
  if (!r || !r->owner) return;
  auto layer_name = [&]() {
    const layer_typ* l = layer_record(r->layer);
    return l && l->name ? l->name : "";
  };
  auto net_text = [&]() {
    const auto* n = static_cast<const net_typ*>(r->owner);
    return n->name ? n->name : "";
  };
  auto fromto_ends = [&](char* from, char* to) {
    from[0] = to[0] = '\0';
    const auto* g = static_cast<const guide_typ*>(r->owner);
    char* a = describe_object(g->from, nullptr);
    char* b = describe_object(g->to, nullptr);
    std::snprintf(from, 128, "%s", a ? a : "");
    std::snprintf(to, 128, "%s", b ? b : "");
    delete[] a;
    delete[] b;
  };
  auto group_name = [&]() {
    const auto* g = static_cast<const fromto_group_typ*>(r->owner);
    return g->name ? g->name : "";
  };
  auto class_name = [&]() {
    const auto* c = static_cast<const net_class_typ*>(r->owner);
    return c->name ? c->name : "";
  };
  char from[128], to[128];
  switch (r->kind) {
    case RS_REGION:
      std::snprintf(buf, size, "Region %s", static_cast<const rule_region*>(r->owner)->name);
      break;
    case RS_PADSTACK:
      std::snprintf(buf, size, is_ic_mode() ? "Via image %s" : "Padstack %s",
                    static_cast<const padstack_typ*>(r->owner)->name);
      break;
    case RS_FROMTO_LAYER:
      fromto_ends(from, to);
      std::snprintf(buf, size, "Fromto Layer %s-%s %s", from, to, layer_name());
      break;
    case RS_FROMTO:
      fromto_ends(from, to);
      std::snprintf(buf, size, "Fromto %s-%s", from, to);
      break;
    case RS_GROUP_LAYER:
      std::snprintf(buf, size, "Group Layer %s, %s", group_name(), layer_name());
      break;
    case RS_GROUP:
      std::snprintf(buf, size, "Group %s", group_name());
      break;
    case RS_NET_LAYER:
      std::snprintf(buf, size, "Net Layer %s %s", net_text(), layer_name());
      break;
    case RS_NET:
      std::snprintf(buf, size, "Net %s", net_text());
      break;
    case RS_CLASS_LAYER:
      std::snprintf(buf, size, "Class Layer %s %s", class_name(), layer_name());
      break;
    case RS_CLASS:
      std::snprintf(buf, size, "Class %s", class_name());
      break;
    case RS_LAYER:
      std::snprintf(buf, size, "Layer %s", layer_name());
      break;
    case RS_PCB:
      std::snprintf(buf, size, "%s", is_ic_mode() ? "IC" : "PCB");
      break;
    default:
      std::snprintf(buf, size, "unknown");
      break;
  }
}

void explain_clearance(const conflict_marker* m, const rule_source* source) {
  emit_message("violationType", "Clearance");
  if (source) {
    char text[512];
    rule_source_text(source, text, sizeof text);
    emit_message("ruleApplied", text);
  }
  if (view_engr && m->shape.zlo != m->shape.zhi)
    std::fprintf(stderr, "## CrossingShape _zLo != -zHi, may not reporting \"testpt\" properly\n");
  emit_message("clearanceObjTypes", object_kind_word(m->shapeA(), m->shape.zlo),
               object_kind_word(m->shapeB(), m->shape.zlo));
  emit_message("howmuchClearReq", format_dbu(m->shape.diameter));
}

void explain_conflict_marker(const conflict_marker* m) {
  rule_source* r = penalty_query(m);
  explain_clearance(m, r);
  delete r;
}
