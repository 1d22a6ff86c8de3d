/*
 * Turns shapes, their owners, penalties, rules and nets into text for measure reports and
 * debugging. A measured shape has its layer text stored in a shared buffer, then its geometry
 * printed by kind, and then its owner described, which may lead on to a terminal, keepout or
 * penalty report. Measure reports go out as keyed messages, while the debugging printers write
 * formatted text directly, and some of them stay silent unless trace output is on. The island
 * report first renumbers the net and then reads the numbers left on its terminals.
 */
#include "database/shapes/shape_report.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "database/markers.h"
#include "database/placement_hooks.h"
#include "database/component.h"
#include "runtime/controls.h"
#include "database/guide.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "database/units.h"
#include "database/wire.h"
#include "geometry/shape.h"
#include "database/shapes/shape_queries.h"
#include "geometry/trapezoid.h"
#include "runtime/display_hooks.h"
#include "database/placement/place_data.h"
#include "database/routing/islands.h"
#include "database/rule_compiler_hooks.h"
#include "database/routing/wire_grid.h"
#include "database/routing/probe.h"
#include "database/rules.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/strings.h"

namespace {

// The layer text of the shape last reported.
char layer_text[256];

// Converts database units to user units with a minimum width of 8 and four decimals; user7 differs
// only in using a width of 7.
const char* user(int32_t v) { return fdbl("%8.4f", to_user_units(v)); }
const char* user7(int32_t v) { return fdbl("%7.4f", to_user_units(v)); }

const char* layer_name(int z) {
  // Both a missing layer record and an unnamed layer give an empty string, so callers can pass the
  // result straight to a message.
  const layer_typ* l = layer_record(z);
  return l && l->name ? l->name : "";
}

void point_line(const char* label, int32_t x, int32_t y) { emit_message("measurePtXY", label, user(x), user(y)); }

// Prints whatever layer_text holds, so print_shape_info has to fill it for the current shape
// first.
void on_layer_line() { emit_message("measureOnLayer", "   ", layer_text); }

// The name of a keepout of that owner kind, or its generic word.
void keepout_line(const shape_typ* s) {
  struct kind_words {
    int kind;
    const char* named;
    const char* word;
  };
  static const kind_words words[] = {
      {OBJ_KEEPOUT, "Keepout: %s", "Keepout"},
      {OBJ_BEND_KEEPOUT, "Bend Keepout: %s", "Bend_Keepout"},
      {OBJ_VIA_KEEPOUT, "Via Keepout: %s", "Via_Keepout"},
      {OBJ_WIRE_KEEPOUT, "Wire Keepout: %s", "Wire_Keepout"},
      {OBJ_H_KEEPOUT, "Horizontal Keepout: %s", "Horizontal_Keepout"},
      {OBJ_V_KEEPOUT, "Vertical Keepout: %s", "Vertical_Keepout"},
      {OBJ_PLACE_KEEPOUT, "Place Keepout: %s", "Place_Keepout"},
      {OBJ_ELONGATE_KEEPOUT, "Elong Keepout: %s", "Elongate_Keepout"},
      {OBJ_ELONGATE_KEEPOUT_2, "Elong Keepout: %s", "Elongate_Keepout"},
  };
  // At most one entry is used, and a kind that is not in the table prints nothing. A null terminal
  // or an empty name falls back to the generic word.
  for (const kind_words& k : words) {
    if (k.kind != s->objKind()) continue;
    const term_typ* t = s->term();
    if (t && t->name() && *t->name()) {
      char text[600];
      std::snprintf(text, sizeof text, k.named, t->name());
      emit_message("oneCharString", text);
    } else {
      emit_message("oneCharString", k.word);
    }
    return;
  }
}

void terminal_report(const term_typ* t) {
  if (!t) return;
  const int node = t->node();
  char text[600];
  // The order of these tests decides the report: a pin that is also a virtual member, a port or a
  // conductor is described as that and never reaches the component pin branch. The net line at the
  // end follows in every case.
  if (t->isVirtualMember()) {
    emit_message("measureVirtualPin", "", t->name() && *t->name() ? t->name() : "(no_name)");
  } else if ((t->flags2 & term_flags2::kPort) != 0) {
    // When the format without %s is chosen, the name argument is simply ignored by snprintf.
    std::snprintf(text, sizeof text, t->name() && *t->name() ? "Port: %s" : "Port: (no name)", t->name());
    emit_message("oneCharString", text);
  } else if ((t->ttype & term_type::kConductor) != 0) {
    emit_message("oneCharString",
                 t->device() || (t->flags2 & term_flags2::kMosfet) ? "Mosfet conductor" : "Conductor");
  } else if (node == PIN || node == SMD) {
    const place_typ* c = t->component();
    emit_message("measureObj", "Component Pin", "");
    emit_message("measureComp", "  ", c && c->pname ? c->pname : "");
    emit_message("measurePin", "        ", t->name() ? t->name() : "");
    emit_message("measurePadStack", "Padstack", "", t->p_pads && t->p_pads->name ? t->p_pads->name : "");
  } else if (node == VIA) {
    emit_message("measureObj", "Via", "");
    if ((t->kind_word & term_kind::kViaArray) != 0) {
      const int rows = t->arrayCount1(), columns = t->arrayCount2();
      // One row of three gives "horizontal" and three rows of one give "vertical". A 1 by 1 or a 2
      // by 2 array has no single direction and gives "no".
      const char* orientation = rows == 1 && columns > 1 ? "horizontal" : columns == 1 && rows > 1 ? "vertical" : "no";
      emit_message("measureViaArray", orientation, format_int(rows), format_int(columns), "no");
    } else {
      emit_message("measurePadStack", "Padstack", "", t->p_pads && t->p_pads->name ? t->p_pads->name : "");
    }
    emit_message("measureLayerRange", "     ", layer_name(t->zlo), layer_name(t->zhi));
  }
  emit_message("twoStringShow", "Net:", net_name(t->net()));
}

void debug_owner_line(const shape_typ* s) {
  const void* o = s->p_object;
  // Each address is written inside a cast to the owner's type, so the text can be pasted into a
  // debugger as an expression. Owner kinds that are not listed print nothing.
  switch (s->objKind()) {
    case OBJ_COMPONENT: out_printf("##    component ((place_typ *)%s)\n", format_address(o)); break;
    case OBJ_WIRE: out_printf("##    wire ((wire_typ *)%s)\n", format_address(o)); break;
    case OBJ_TERM: {
      const term_typ* t = s->term();
      out_printf("##    term ((term_typ *)%s), pt=(%s,%s)\n", format_address(o), t ? user(t->x) : "",
                 t ? user(t->y) : "");
      break;
    }
    case OBJ_KEEPOUT: out_printf("##    keepout ((term_typ *)%s)\n", format_address(o)); break;
    case OBJ_BEND_KEEPOUT: out_printf("##    bendkeepout ((term_typ *)%s)\n", format_address(o)); break;
    case OBJ_VIA_KEEPOUT: out_printf("##    viakeepout ((term_typ *)%s)\n", format_address(o)); break;
    case OBJ_WIRE_KEEPOUT: out_printf("##    wirekeepout ((term_typ *)%s)\n", format_address(o)); break;
    case OBJ_REGION: out_printf("##    region ((region_typ *)%s)\n", format_address(o)); break;
    case OBJ_H_KEEPOUT: out_printf("##    horzkeepout ((term_typ *)%s)\n", format_address(o)); break;
    case OBJ_V_KEEPOUT: out_printf("##    vertkeepout ((term_typ *)%s)\n", format_address(o)); break;
    case OBJ_PLACE_KEEPOUT: out_printf("##    plckeepout ((term_typ *)%s)\n", format_address(o)); break;
    case OBJ_ELONGATE_KEEPOUT:
    case OBJ_ELONGATE_KEEPOUT_2: out_printf("##    elongatekeepout ((term_typ *)%s)\n", format_address(o)); break;
    default: break;
  }
}

const char* state_word(int state) {
  switch (state) {
    case WIRE_FRESH: return " FRESH ";
    case WIRE_HIDDEN: return " HIDDEN ";
    case WIRE_ATTEMPTED: return " ATTEMPTED ";
    // Every state other than the three above reads as deleted, including a value that is not known
    // here.
    default: return " DELETED ";
  }
}

// The fields of a wire after its name, as print_wire and fprint_wire write them.
std::string wire_fields(const wire_typ* w) {
  // One buffer serves all formatted pieces, so each piece is appended to the result before the
  // next snprintf overwrites it.
  char b[512];
  std::string s;
  const term_typ* f = w->termFrom();
  const term_typ* t = w->termTo();
  // The comma joins formatting and appending into one statement, which keeps the else attached to
  // this if without braces.
  if (f) std::snprintf(b, sizeof b, "from x=%s y=%s ", user7(f->x), user7(f->y)), s += b;
  else s += "from NULL termfrom ";
  if (t) std::snprintf(b, sizeof b, "to x=%s y=%s ", user7(t->x), user7(t->y)), s += b;
  else s += "to NULL termto ";
  std::snprintf(b, sizeof b, "z=%d", w->layer);
  s += b;
  if (w->fixed()) s += " PROT";
  s += state_word(w->state());
  if (w->joinType() == JOIN_STRONG) s += " BRIDGE ";
  if (w->isDummyPowerLink()) s += " DUMMY ";
  s += shield_kind_name(w->shieldKind());
  s += " ";
  if (w->shieldKind() == StubWire) s += "SH_STUB_MARK ";
  return s;
}

const char* wire_name(const wire_typ* w) { return format_int(w->list_number); }

// The largest of a rule's eight wire clearances, scaled.
int32_t largest_wire_clearance(const rule_typ* r) {
  if (!r) return 0;
  // Starting from 0 means negative clearances never win, so a rule with nothing but negative
  // values gives 0.
  int32_t best = 0;
  for (int k = 0; k < 8; ++k) best = std::max(best, r->clearance[RULE_WIRE][k]);
  // A scale of 0 means no scaling. Otherwise the result is cut to a whole unit: 1001 at a scale of
  // 1.5 gives 1501.
  if (rule_scale != 0.0) best = static_cast<int32_t>(best * rule_scale);
  return best;
}

const char* layer_type_word(const layer_typ* l) {
  // The jumper bit is tested first, so a layer with both bits set is reported as a jumper.
  if (l->kind_flags & layer_kind_bits::kJumper) return "Jumper";
  if (l->kind_flags & layer_kind_bits::kMixed) return "Mixed ";
  return "Signal";
}
bool layer_routing_enabled(const layer_typ* l) { return l->routable; }

const char* layer_direction_word(const layer_typ* l) {
  switch (l->direction) {
    case LAYER_VERTICAL: return "Vert";
    case LAYER_HORIZONTAL: return "Horz";
    case LAYER_ORTHOGONAL: return "Orth";
    case LAYER_DIAGONAL:
    case LAYER_POSITIVE_DIAGONAL:
    case LAYER_NEGATIVE_DIAGONAL: return "Diag";
    default: return "None";
  }
}

// The key of the four by which two grid values and two offsets differ.
const char* grid_key(const char* base, int32_t gx, int32_t gy, int32_t ox, int32_t oy) {
  // The result points into this static string and holds only until the next call.
  static std::string key;
  key = base;
  // The suffix tells how many values the message takes. With both pairs unequal the base key stays
  // and takes four; grid 25, 25 with offsets 0, 5 gives "2" and takes three; grid 25, 50 with
  // offsets 0, 0 gives "3" and also takes three; both pairs equal give "4" and take two.
  if (gx == gy && ox != oy) key += "2";
  else if (gx != gy && ox == oy) key += "3";
  else if (gx == gy && ox == oy) key += "4";
  return key.c_str();
}

const char* kind_word(const term_typ* t) {
  switch (t->node()) {
    case METAL: return "METAL";
    // A pin is called PWR only when it spans more than one layer and its net is a power net; a
    // power pin on a single layer stays PIN.
    case PIN: return t->zlo != t->zhi && t->net() && t->net()->isPower() ? "PWR" : "PIN";
    case XYZ: return "XYZ";
    case VIA: return "VIA";
    case SMD: return "SMD";
    default: return "AREA";
  }
}

}  // namespace

// -- measure reports ---------------------------------------------------------------------

void format_shape_layers(const shape_typ* s, char* buffer, size_t size) {
  if (!buffer || size == 0) return;
  // Cleared first so that the early returns, and a layer reference that is not found, leave a
  // valid empty string.
  buffer[0] = '\0';
  if (!s) return;
  // With zlo at 0, zhi is the key of a layer reference and not the top of a layer range.
  if (s->zlo == 0) {
    if (const layer_reference* r = find_layer_reference(s->zhi)) std::snprintf(buffer, size, "%s", r->name ? r->name : "");
    return;
  }
  // In a design of four layers, 1 to 4 gives "signal", 2 to 2 gives that layer's name and 2 to 3
  // gives both names. The test for more than one layer makes a single-layer design show the
  // layer's name instead of "signal".
  if (s->zlo == 1 && s->zhi == design_layer_count && design_layer_count > 1) std::snprintf(buffer, size, "signal");
  else if (s->zlo == s->zhi) std::snprintf(buffer, size, "%s", layer_name(s->zlo));
  else std::snprintf(buffer, size, "%s to %s", layer_name(s->zlo), layer_name(s->zhi));
}

void print_shape_info(const shape_typ* s) {
  if (!s) return;
  // Must run before the switch, because on_layer_line and the default case print this buffer.
  format_shape_layers(s, layer_text, sizeof layer_text);
  switch (s->shapeKind()) {
    case PATH:
      emit_message("measureObj", "PATH", "");
      point_line("Point 1  ", s->xpt, s->ypt);
      // For a path, xsize and ysize hold the second end point, not an extent.
      point_line("Point 2  ", s->xsize, s->ysize);
      emit_message("measureWidth", "      ", user(s->diameter), current_unit_name());
      on_layer_line();
      break;
    case CIRCLE:
      emit_message("measureObj", "CIRCLE", "");
      emit_message("measureCirCenter", "     ", user(s->xpt), user(s->ypt));
      // A circle stores its diameter, so the radius is half of it, rounded down to a whole
      // database unit.
      emit_message("measureCirRadius", "     ", user(s->diameter >> 1), "");
      on_layer_line();
      break;
    case RECTANGLE:
      emit_message("measureObj", "RECT", "");
      point_line("Low Point  ", s->xlo, s->ylo);
      point_line("High Point ", s->xhi, s->yhi);
      on_layer_line();
      break;
    case TRIANGLE:
    case TRAPEZOID: {
      emit_message("measureObj", s->shapeKind() == TRIANGLE ? "TRIANGLE" : "TRAPEZOID", "");
      corner_point p[4];
      // Four corners are filled and printed for both kinds, so a triangle also gets a "Point 4"
      // line.
      triangle_vertices(s, p[0], p[1], p[2], p[3]);
      const char* labels[4] = {"Point 1  ", "Point 2  ", "Point 3  ", "Point 4  "};
      for (int i = 0; i < 4; ++i) point_line(labels[i], p[i].x, p[i].y);
      on_layer_line();
      break;
    }
    default:
      // Kinds without a case of their own show their box, their kind number and both raw point
      // pairs.
      emit_message("infoAreaFile", user(s->xlo), user(s->ylo), user(s->xhi), user(s->yhi), layer_text);
      emit_message("whatAreaShape", format_int(s->shapeKind()));
      print_dbu_point(s->xpt, s->ypt, "");
      print_dbu_point(s->xsize, s->ysize, "\n");
      break;
  }
  // Repeats the box in raw database units, which the user-unit lines above round to four decimals.
  if (trace_output_on)
    emit_message("infoCoordintFile", format_int(s->xlo), format_int(s->ylo), format_int(s->xhi), format_int(s->yhi));
  print_object_info(s);
}

void print_object_info(const shape_typ* s) {
  if (!s) return;
  // The addresses are printed before the owner is looked at, so a trace still shows them when the
  // owner pointer is null and the report below stops early.
  if (trace_output_on) {
    out_printf("##    shape ((shape_typ *)%s)\n", format_address(s));
    debug_owner_line(s);
  }
  switch (s->objKind()) {
    case OBJ_COMPONENT: {
      const place_typ* c = s->component();
      if (!c) break;
      emit_message("measureObj", "Component", c->pname ? c->pname : "");
      const image_typ* image = base_image(c->pimage);
      emit_message("measureImage", "      ", image && image->name ? image->name : "");
      placement_calls::component_report_lines(c);
      break;
    }
    case OBJ_WIRE: {
      const wire_typ* w = s->wire();
      if (w && w->net()) emit_message("twoStringShow", "Net:", net_name(w->net()));
      break;
    }
    case OBJ_TERM: terminal_report(s->term()); break;
    case OBJ_KEEPOUT:
    case OBJ_BEND_KEEPOUT:
    case OBJ_VIA_KEEPOUT:
    case OBJ_WIRE_KEEPOUT:
    case OBJ_H_KEEPOUT:
    case OBJ_V_KEEPOUT:
    case OBJ_PLACE_KEEPOUT:
    case OBJ_ELONGATE_KEEPOUT:
    case OBJ_ELONGATE_KEEPOUT_2: keepout_line(s); break;
    case OBJ_REGION: {
      const rule_region* r = static_cast<const rule_region*>(s->p_object);
      if (r) emit_message("regionName", r->name ? r->name : "");
      break;
    }
    case OBJ_PENALTY:
      emit_message("oneCharString", "Penalty:");
      // Only a marker carries its shape inside itself; a penalty box of
      // the fanout or the push is a plain shape with nothing more to tell.
      if (s->stateBit(shape_state::kEmbedded)) print_penalty_info(penalty_marker::of(const_cast<shape_typ*>(s)));
      break;
    case OBJ_MARKER:
      show_marker_details(s);
      break;
    default: break;
  }
}

void print_penalty_info(const penalty_marker* marker) {
  if (!marker) return;
  const shape_typ& s = marker->shape;
  const uint32_t p = s.polygon_word;
  const char* amount = format_dbu(s.diameter);
  // The first matching test decides the report, so a marker with bits 4 and 3 both set is reported
  // only as an inaccessible pin. The penalty's own text is reached only when none of the tests
  // match.
  if (p & (1u << 4)) {
    emit_message("oneCharString", "Inaccessible Pin Violation");
  } else if (p & (1u << 3)) {
    emit_message("oneCharString", "Pin width smaller than minimum process width");
    emit_message("requriedMinWidth", amount);
  } else if (s.state & shape_state::kConnectivityMark20) {
    emit_message("oneCharString", "Re-entrant Path Violation.");
    // The type is checked before the cast because only a clearance marker has object1 at this
    // place. A marker of the other type still gets the heading, but no wire points.
    const clearance_penalty* c = marker->type() == 0 ? static_cast<const clearance_penalty*>(marker) : nullptr;
    const shape_typ* first = c ? static_cast<const shape_typ*>(c->object1) : nullptr;
    if (first && first->objKind() == OBJ_WIRE && first->wire()) {
      const shape_typ* w = first->wire()->shape;
      std::string text;
      char b[96];
      // The start of the first shape is printed once and then the end of each shape, so a chain of
      // two shapes gives three points.
      if (w) std::snprintf(b, sizeof b, " Wire: (%8.4f, %8.4f) ", to_user_units(w->xpt), to_user_units(w->ypt)), text += b;
      for (; w; w = w->next)
        std::snprintf(b, sizeof b, "(%8.4f, %8.4f) ", to_user_units(w->xsize), to_user_units(w->ysize)), text += b;
      emit_message("oneCharString", text.c_str());
    }
  } else if (s.state & shape_state::kConnectivityMark21) {
    emit_message("oneCharString", "Weak Connect Violation.");
  } else if (p & (1u << 6)) {
    emit_message("howmuchAntennaRule", amount);
  } else if (p & (7u << 7)) {
    if (p & (1u << 7)) emit_message("howmuchEndCapWire", amount);
    if (p & (1u << 8)) emit_message("howmuchEndCapArray", amount);
    if (p & (1u << 9)) emit_message("howmuchMinAreaRule", amount);
  } else if (p == (1u << 10)) {
    emit_message("oneCharString", "    Mask edge length shorter than minimum process length");
    emit_message("requiredMinEdgeLen", amount);
  } else {
    char text[512];
    marker->penaltyQuery(text, sizeof text);
    marker->explain();
  }
}

void print_clearance_summary(const shape_typ* s) {
  if (!trace_output_on || !s) return;
  if (s->objKind() != OBJ_WIRE && s->objKind() != OBJ_TERM) return;
  const net_typ* net = s->objKind() == OBJ_WIRE ? (s->wire() ? s->wire()->net() : nullptr)
                                                : (s->term() ? s->term()->net() : nullptr);
  if (!net) return;
  // A net without a class rule is reported with the default rule.
  const rule_typ* r = net->class_rule ? net->class_rule : &default_rule();
  auto value = [&](int a, int b) {
    int32_t c = rule_clearance(r, a, b);
    // A negative clearance means the class rule sets none, so the default rule's value is taken
    // before scaling. A class value of -1, a default of 800 and a scale of 1.5 give 1200. If the
    // default is negative too, the result is 0.
    if (c < 0) c = rule_clearance(&default_rule(), a, b);
    if (rule_scale != 0.0) c = static_cast<int32_t>(c * rule_scale);
    return c < 0 ? 0 : c;
  };
  print_dbu_field("##    clear[PIN][PIN]   ", value(RULE_PIN, RULE_PIN), '\n');
  print_dbu_field("##    clear[PIN][WIRE]  ", value(RULE_PIN, RULE_WIRE), '\n');
  print_dbu_field("##    clear[WIRE][WIRE] ", value(RULE_WIRE, RULE_WIRE), '\n');
  emit_message("blankLine");
}

void show_design_rules() {
  if (design_layer_count <= 0) return;
  // The via grid is the rules floor's; without it there is none.
  int32_t gx = -1, gy = -1, ox = -1, oy = -1;
  // The hook is optional. Without it all four values stay -1, which makes both pairs equal and
  // selects the two-value message.
  if (rule_compiler_hook_table().get_via_grid) rule_compiler_hook_table().get_via_grid(nullptr, &gx, &gy, &ox, &oy);
  const char* key = grid_key("designRuleShow", gx, gy, ox, oy);
  // This ladder has to follow the same cases as grid_key, since the number of values passed must
  // fit the key it chose.
  if (gx == gy && ox == oy) emit_message(key, user7(gx), user7(ox));
  else if (gx == gy) emit_message(key, user7(gx), user7(ox), user7(oy));
  else if (ox == oy) emit_message(key, user7(gx), user7(gy), user7(ox));
  else emit_message(key, user7(gx), user7(gy), user7(ox), user7(oy));
  for (int z = 1; z <= design_layer_count; ++z) {
    const layer_typ* l = layer_record(z);
    if (!l) continue;
    // The four variables are reused here, so the via grid has to be printed before this loop
    // starts.
    get_layer_wire_grid(z, &gx, &gy, &ox, &oy);
    const rule_typ* r = l->layer_rule;
    // A layer without a rule, or with a width that is not positive, shows a width of 0.
    int32_t width = r && r->width > 0 ? r->width : 0;
    if (rule_scale != 0.0) width = static_cast<int32_t>(width * rule_scale);
    const char* type = layer_type_word(l);
    // A layer with routing turned off shows "Off " in place of its direction.
    const char* dir = layer_routing_enabled(l) ? layer_direction_word(l) : "Off ";
    const char* wkey = grid_key("infoMiscMesg", gx, gy, ox, oy);
    // Both texts are copied into strings so that they do not depend on the storage user7 returns
    // while the calls below format up to four more values.
    const std::string w = user7(width), c = user7(largest_wire_clearance(r));
    if (gx == gy && ox == oy) emit_message(wkey, l->name, type, dir, user7(gx), user7(ox), w.c_str(), c.c_str());
    else if (gx == gy) emit_message(wkey, l->name, type, dir, user7(gx), user7(ox), user7(oy), w.c_str(), c.c_str());
    else if (ox == oy) emit_message(wkey, l->name, type, dir, user7(gx), user7(gy), user7(ox), w.c_str(), c.c_str());
    else emit_message(wkey, l->name, type, dir, user7(gx), user7(gy), user7(ox), user7(oy), w.c_str(), c.c_str());
  }
}

void show_net(const net_typ* net, const char* name, const char* title) {
  if (!trace_output_on) return;
  // The name is used only when no net is given. The regular lookup comes first, and the walk
  // through the net lists is tried only when it fails.
  if (!net && name) net = find_net(name);
  if (!net && name) net = find_net_in_list(name);
  if (!net) return;
  // Mode 0 lists terminals and wires. Otherwise the bits add up: 1 writes to a file, 2 lists
  // terminals, 4 lists wires, and 8 lists guides and adds addresses to the terminals listed. Mode
  // 7 therefore puts terminals and wires into the file, while mode 1 alone writes just the
  // heading. A negative control value counts as 0.
  int mode = get_ctrl_value("show_net_mode");
  if (mode < 0) mode = 0;
  FILE* out = stdout;
  if (mode & 1) {
    out = std::fopen("./show.net", "w");
    // If the file cannot be opened, the report goes to standard output instead.
    if (!out) out = stdout;
  }
  const char* net_text = net->name ? net->name : "";
  // The title "brief" reduces the report to this one line, whatever the mode.
  if (title && std::strcmp(title, "brief") == 0) {
    out_fprintf(out, "## Net %s structure error.\n", net_text);
  } else {
    out_fprintf(out, "## Net %s (%s), %s\n", net_text, format_address(net), title ? title : "");
    if (mode == 0 || (mode & 2)) {
      for (const term_typ* t = net->first_term; t; t = t->pterm) {
        std::string line = "## ";
        if (mode == 0 || (mode & 8)) line += std::string(format_address(t)) + " ";
        line += kind_word(t);
        if (t->node() == METAL && (t->flags2 & term_flags2::kPort)) line += std::string(" Port ") + (t->name() ? t->name() : "");
        if (t->isVirtualMember()) line += std::string(" Virtual Pin ") + (t->name() ? t->name() : "");
        if (t->isPinOrSmd()) {
          const place_typ* c = t->component();
          line += std::string(" ") + (c && c->pname ? c->pname : "") + "-" + (t->name() ? t->name() : "");
        }
        char b[160];
        std::snprintf(b, sizeof b, " x=%7.4f y=%7.4f zl=%d zh=%d subnet=%d ", to_user_units(t->x), to_user_units(t->y),
                      t->zlo, t->zhi, t->subnet);
        line += b;
        out_fprintf(out, "%s\n", line.c_str());
      }
    }
    for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
      // print_wire uses the program's own output, while fprint_wire follows the file chosen above.
      if (mode == 0) print_wire(w, "");
      if (mode & 4) fprint_wire(out, w);
    }
    if (mode & 8) {
      for (const guide_typ* g = net->first_guides; g; g = g->next) print_guide(g);
      // print_guide already prints the wires on each guide's path, so this loop adds only the
      // wires that have no guide.
      for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
        if (!w->guide) print_wire(w, "");
    }
  }
  // Only a file opened here is closed; standard output must stay open for the rest of the program.
  if (out != stdout) std::fclose(out);
}

void show_net(const net_typ* net, const char* title) { show_net(net, nullptr, title); }

// -- debugging printers ------------------------------------------------------------------

void debug_note(const char* text) {
  // No line end is added, so the caller's next output continues on the same line.
  if (trace_output_on) out_printf("## %s", text ? text : "");
}

void print_int_field(const char* name, int value, char tail) { out_printf("%s=%d%c", name, value, tail); }
void print_long_field(const char* name, long value, char tail) { out_printf("%s=%ld%c", name, value, tail); }
void print_dbu_field(const char* name, int32_t value, char tail) {
  // Shows the value twice, in user units and then as the raw database integer, so that rounding to
  // four decimals hides nothing.
  out_printf("%s= %7.4f %d%c", name, to_user_units(value), value, tail);
}
void print_user_field(const char* name, double value, char tail) { out_printf("%s=%7.4f%c", name, value, tail); }
void print_dbu_point(int32_t x, int32_t y, const char* tail) {
  out_printf("x%7.4f y%7.4f %s", to_user_units(x), to_user_units(y), tail ? tail : "");
}

void print_dir_short(int dir, int n) {
  static const char* const names[] = {"V", "N", "S", "E", "W", "NE", "SW", "SE", "NW"};
  if (dir >= 0 && dir <= 8) out_printf("%s", names[dir]);
  // The number is printed even when the direction is out of range, so an arc direction such as 9
  // shows only the number.
  out_printf("%d ", n);
}

void print_dir_long(int dir) {
  static const char* const names[] = {"Via ",       "North ",     "South ",     "East  ",  "West  ",
                                      "Northeast ", "Southwest ", "Southeast ", "Northwest ", "Arc UR ",
                                      "Arc LL ",    "Arc LR ",    "Arc UL "};
  // Directions 9 to 12 are the arcs, which this table covers and print_dir_short does not.
  out_printf("%s", dir >= 0 && dir <= 12 ? names[dir] : "Undefined Direction ");
}

void print_term_kind(const term_typ* t, const char* text) {
  if (!t) return;
  switch (t->node()) {
    case METAL: out_printf(" Metal "); break;
    case PIN: out_printf(" Pin "); break;
    case XYZ: out_printf(" Xyz "); break;
    case VIA: out_printf(" Via "); break;
    case SMD: out_printf(" Smd "); break;
    case AREA: out_printf(" Area "); break;
    default: out_printf(" Bad pin type %d \n", t->node()); break;
  }
  print_dbu_point(t->x, t->y, "");
  out_printf(" %d %s", t->zlo, text ? text : "");
}

void print_probe(const char* title, const shape_typ* shape) {
  if (!shape) return;
  // The title depends on trace output, but the rest of the line is printed regardless.
  debug_note(title);
  const probe_typ* p = static_cast<const probe_typ*>(shape);
  // Callers may pass any shape, so the probe fields are read only when the owner kind confirms a
  // probe; other shapes show a cost of 0.
  const bool is_probe = shape->objKind() == OBJ_PROBE;
  out_printf(" cost=%d ", is_probe ? p->cost : 0);
  print_dir_short(shape->dir(), shape->zlo);
  print_dbu_point(shape->xlo, shape->ylo, "");
  print_dbu_point(shape->xhi, shape->yhi, "");
  print_dbu_point(shape->xpt, shape->ypt, "");
  if (is_probe && p->isSource()) out_printf("source ");
  if (log_level >= 3) {
    print_int_field(" DBU xlo", shape->xlo, ' ');
    print_int_field("ylo", shape->ylo, ' ');
    print_int_field("xhi", shape->xhi, ' ');
    print_int_field("yhi", shape->yhi, ' ');
  }
  out_printf("\n");
}

void print_probe_bk_chain(const shape_typ* probe) {
  // Follows the links back towards the source and stops at the first shape that is not a probe, or
  // at the end of the chain.
  for (const shape_typ* p = probe; p && p->objKind() == OBJ_PROBE; p = static_cast<const probe_typ*>(p)->psource)
    print_probe(" bk ", p);
}

void print_probe_chain(const shape_typ* probe) {
  if (!probe) return;
  // The argument has to be a probe, because isSource() is read before any owner kind is tested.
  const probe_typ* p = static_cast<const probe_typ*>(probe);
  out_printf("%s z%d ", p->isSource() ? " Source" : " Target", probe->zlo);
  print_dir_long(probe->dir());
  print_dbu_point(probe->xpt, probe->ypt, "\n");
  const shape_typ* s = probe;
  for (; s && s->objKind() == OBJ_PROBE; s = static_cast<const probe_typ*>(s)->psource) {
    print_probe("", s);
    draw_shape(s);
  }
  out_printf(" Source\n");
  // After the loop s is the shape that ended the walk, which is where the search began. It is null
  // when the last probe has no predecessor.
  if (s) print_shape_info(s);
  // Flushing makes the chain visible at once, for example while the program is stopped in a
  // debugger.
  std::fflush(stdout);
  std::fflush(stderr);
}

void print_wire(const wire_typ* w, const char* text) {
  if (!w) return;
  out_printf(" Wire %s %s%s\n", wire_name(w), wire_fields(w).c_str(), text ? text : "");
}

void fprint_wire(FILE* file, const wire_typ* w) {
  if (!w || !file) return;
  out_fprintf(file, " Wire %s %s\n", wire_name(w), wire_fields(w).c_str());
}

void print_wire_brief(const wire_typ* w, const char* text) {
  if (!w) return;
  out_printf(" Wire %s z=%d%s%s %s\n", wire_name(w), w->layer, state_word(w->state()), shield_kind_name(w->shieldKind()),
             text ? text : "");
}

void print_guide(const guide_typ* g) {
  if (!g) return;
  out_printf(" Guide %s ", format_address(g));
  if (g->from) out_printf("from x=%s y=%s ", user7(g->from->x), user7(g->from->y));
  else out_printf("from NULL termfrom ");
  if (g->to) out_printf("to x=%s y=%s ", user7(g->to->x), user7(g->to->y));
  else out_printf("to NULL termto ");
  out_printf("\n");
  // The items on a guide's path are wires, and each is printed on an indented line of its own.
  for (const link_typ* l = g->path; l; l = l->next) {
    out_printf(" ");
    print_wire(static_cast<const wire_typ*>(l->item), "");
  }
}

void print_path_chain(const shape_typ* chain, const char* title) {
  out_printf("%s\n", title ? title : "");
  double far = 0;
  for (const shape_typ* s = chain; s; s = s->next) {
    print_dir_long(s->dir());
    // The length is the sum of the horizontal and vertical distances, so a step of 3 by 4 counts
    // as 7 and not 5. The total below adds these up over the chain.
    const double del = std::fabs(to_user_units(s->xsize - s->xpt)) + std::fabs(to_user_units(s->ysize - s->ypt));
    far += del;
    out_printf(" z%d xpt=%7.4f ypt=%7.4f xto=%7.4f yto=%7.4f del=%7.4f\n", s->zlo, to_user_units(s->xpt),
               to_user_units(s->ypt), to_user_units(s->xsize), to_user_units(s->ysize), del);
  }
  out_printf("howfar=%7.4f\n", far);
}

void print_shield_structure(const wire_typ* w) {
  if (!trace_output_on || !w) return;
  out_printf("## wire %s shield structure:\n", wire_name(w));
  bool first = true;
  for (const link_typ* l = w->shield_list; l; l = l->next) {
    // Both formats take the same two addresses, so one argument list serves either; the first link
    // is merely worded differently from those after it.
    out_printf(first ? "### has p_shield pointer %s with p_wire pointer %s\n"
                     : "#### p_wire has shield pointer %s with p_wire pointer %s\n",
               format_address(l), format_address(l->item));
    first = false;
  }
}

void print_net_shields(const net_typ* net) {
  if (!trace_output_on || !net) return;
  bool headed = false;
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (!w->shield_list) continue;
    // The heading waits for the first wire with a shield list, so a net without shields prints
    // nothing.
    if (!headed) out_printf("## Shield structures for net %s\n", net_name(net));
    headed = true;
    print_shield_structure(w);
  }
}

void print_open_wires(const net_typ* net, const char* name) {
  if (!net) return;
  out_printf("## Net %s -- pwires without termfrom/termto:\n", name ? name : net_name(net));
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net)
    if (!w->termFrom() || !w->termTo()) print_wire_brief(w, "");
}

void print_net_islands(net_typ* net, const char* name, int mode) {
  if (!net) return;
  // Mode 1 lists open wires, mode 2 reports islands and mode 3 does both; any other mode prints
  // nothing.
  if (mode == 1 || mode == 3) print_open_wires(net, name);
  if (mode != 2 && mode != 3) return;
  // Has to run before the loops below, which compare the subnet numbers on the terminals.
  const int islands = number_net_islands(net);
  out_printf("## Net %s has %d islands\n", name ? name : net_name(net), islands);
  // A live wire whose ends lie in different islands breaks the numbering.
  for (const wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    // Deleted wires and wires with a missing end are passed over, as they cannot join two islands.
    // A live wire between subnets 1 and 2 is printed with both of its terminals.
    if (w->state() == WIRE_DELETED || !w->termFrom() || !w->termTo()) continue;
    if (w->termFrom()->subnet == w->termTo()->subnet) continue;
    print_wire_brief(w, "joins two islands");
    print_term_kind(w->termFrom(), format_int(w->termFrom()->subnet));
    out_printf("\n");
    print_term_kind(w->termTo(), format_int(w->termTo()->subnet));
    out_printf("\n");
  }
  for (const term_typ* t = net->first_term; t; t = t->pterm) {
    // Island numbers start above 0, so a terminal with 0 or a negative number was not reached by
    // the numbering.
    if (t->subnet > 0) continue;
    print_term_kind(t, "in no island");
    out_printf("\n");
  }
}

net_typ* find_net_in_list(const char* name) {
  if (!name) return nullptr;
  // The ordinary nets are searched before the special ones, so an ordinary net wins when both
  // lists hold a matching name. Unnamed nets are skipped before the comparison.
  for (net_typ* n = net_typ::firstNet(); n; n = n->next)
    if (n->name && compare_net_name(n, name)) return n;
  for (net_typ* n = first_special_net(); n; n = n->next)
    if (n->name && compare_net_name(n, name)) return n;
  return nullptr;
}
