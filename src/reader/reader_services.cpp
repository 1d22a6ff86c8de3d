/*
 * Turns tokens of the design file and its sister files into coordinates, units, properties, shape
 * lists and nets for the section readers. A section's (unit ...) or (resolution ...) statement
 * goes through read_section_unit, and the scale it leaves in reader_scale_factor then governs the
 * coordinate readers until a section_unit_scope ends or end_section_resolution clears it. Those
 * readers share one path, read_one, which chooses between user units and section integers by
 * reader_scaling_flag. The list helpers consume tokens in order, so each relies on its caller
 * having taken exactly the "(" or keyword before it.
 */
#include "reader/reader_services.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "database/component.h"
#include "database/links.h"
#include "database/net.h"
#include "database/properties.h"
#include "database/term.h"
#include "database/term_create.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/keywords.h"
#include "database/zones/zone.h"
#include "reader/network_section.h"
#include "database/reader_state.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "database/session/switches.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "undo/undo.h"

// Zero or less means no scaling: the readers multiply by it only when it is above 0.
double reader_scale_factor = -1.0;

namespace {

// An integer of the section's resolution in database units: the token's
// own text, so that a number too large for an integer is not cut to one
// that fits.  2 after an overflow, as a dimension in the user unit.
int read_section_integer(int32_t* out, const char* descriptor) {
  char text[kTokenBuffer];
  int code;
  if (read_token(&code, text) != 0) return descriptor ? report_unexpected_eof(descriptor) : 1;
  if (code != TOKEN_INT) {
    // The token goes back so that read_int_or_report meets the same one and words the report.
    unread_token();
    int ignored;
    return descriptor ? read_int_or_report(&ignored, descriptor) : 1;
  }
  // The order is scale, cut the fraction, check the range, snap. For example "12" with factor 2.5
  // gives 30, and on a grid of 8 it ends as 32.
  double v = std::strtod(text, nullptr);
  if (reader_scale_factor > 0) v *= reader_scale_factor;
  int32_t value;
  if (round_to_int(std::trunc(v), &value)) {
    emit_message("overFlowDetect");
    return 2;
  }
  *out = snap_to_precision(value);
  return 0;
}

// One coordinate; descriptor names the construct in the reports (none:
// no report in normal mode).
int read_one(int32_t* out, const char* descriptor, bool nonneg) {
  int v;
  // The section path returns before nonneg is looked at, so a negative integer passes through
  // unchanged here.
  if (reader_scaling_flag) return read_section_integer(out, descriptor);
  if (descriptor) {
    if (read_dimension_or_report(&v, descriptor) != 0) return 1;
  } else if (read_dimension(&v) != 0) {
    return 1;
  }
  *out = nonneg && v < 0 ? -1 : v;
  return 0;
}

}  // namespace

// A null descriptor is replaced because null tells read_one to stay quiet; the checked form must
// take the reporting path.
int read_coord_checked(int32_t* out, const char* descriptor) { return read_one(out, descriptor ? descriptor : "", false); }
int read_coord(int32_t* out) { return read_one(out, "", false); }
int read_nonneg_coord(int32_t* out) { return read_one(out, nullptr, true); }

// x is already written when y fails, so neither value should be used unless the result is 0.
int read_point_checked(int32_t* x, int32_t* y, const char* descriptor) {
  if (read_coord_checked(x, descriptor) != 0) return 1;
  return read_coord_checked(y, descriptor);
}

int read_point(int32_t* x, int32_t* y) {
  if (read_one(x, nullptr, false) != 0) return 1;
  return read_one(y, nullptr, false);
}

// Unlike section integers, these reals are rounded rather than truncated and are not snapped to
// the grid.
int read_scaled_point(int32_t* x, int32_t* y) {
  int32_t* outs[2] = {x, y};
  for (int32_t* out : outs) {
    double v;
    if (read_real(&v) != 0) return 1;
    if (reader_scaling_flag && reader_scale_factor > 0) v *= reader_scale_factor;
    int r;
    if (round_to_int(v, &r)) {
      emit_message("overFlowDetect");
      return 2;
    }
    *out = r;
  }
  return 0;
}

int32_t snap_to_precision(int32_t value) {
  const int32_t g = precision_grid;
  if (g <= 1 || value == 0) return value;
  // The sum is taken in 64 bits because half the grid added to a value near the int32 limit would
  // overflow. With a grid of 10, 14 becomes 19 and then 10, 15 becomes 20, and -15 becomes -20.
  const int64_t moved = value > 0 ? static_cast<int64_t>(value) + g / 2 : static_cast<int64_t>(value) - g / 2;
  return static_cast<int32_t>(moved - moved % g);
}

section_unit_scope::section_unit_scope() : saved_scaling(reader_scaling_flag), saved_factor(reader_scale_factor) {}

section_unit_scope::~section_unit_scope() {
  // One pop is enough, since read_section_unit pushes only while its flag is clear and sets the
  // unit afterwards.
  if (pushed) pop_unit();
  reader_scaling_flag = saved_scaling;
  reader_scale_factor = saved_factor;
}

// Clears the mode outright instead of going back to an enclosing section's resolution; a nested
// body needs section_unit_scope for that.
void end_section_resolution() {
  reader_scaling_flag = false;
  reader_scale_factor = -1.0;
}

int read_section_unit(bool resolution, bool* unit_pushed, bool apply_unit) {
  const char* context = resolution ? "resolution" : "unit";
  char unit[kTokenBuffer];
  int code;
  if (read_token(&code, unit, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(context);
  int value = 0;
  if (resolution && read_int_or_report(&value, context) != 0) return 1;
  if (!lookup_unit(unit)) {
    emit_message("unitUnknownSym", unit);
    return 1;
  }
  if (resolution && value <= 0) {
    emit_message("tokenNotPositiveInt", format_int(value), context);
    return 1;
  }
  if (apply_unit || !resolution) {
    // Pushing a second time would leave an extra unit on the stack after the section's single pop.
    if (*unit_pushed) set_unit(unit);
    else push_unit(unit);
    *unit_pushed = true;
  }
  // The checks above come first, so the scale in force stays untouched by an unknown unit or a
  // count of zero or less.
  if (resolution) reader_scale_factor = scale_for_unit(unit, value);
  char token[kTokenBuffer];
  if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, context);
  return 0;
}

// Clearing the pending value makes a second call do nothing. A pending 0.25 at a resolution of
// 1000 becomes 250; any fraction left is cut off.
void convert_pending_circle_tolerance() {
  if (pending_circle_tolerance <= 0.0) return;
  circle_tolerance = static_cast<int32_t>(pending_circle_tolerance * current_resolution());
  pending_circle_tolerance = 0.0;
}

int skip_sexpr() {
  char token[kTokenBuffer];
  int code;
  // Starts at 1 for the "(" the caller has read. In "a (b) c)" the depth goes 1, 2, 1, 0, and the
  // last ")" is consumed.
  int depth = 1;
  while (read_token(&code, token) == 0) {
    if (std::strcmp(token, "(") == 0) ++depth;
    else if (std::strcmp(token, ")") == 0 && --depth == 0) return 0;
  }
  return 1;
}

std::string design_relative_path(const std::string& name) {
  if (name.empty() || name[0] == '/' || name[0] == '~' || name[0] == '$') return name;
  return make_path(startup.design_dir.c_str(), name.c_str());
}

// A new design_read_serial empties the set, so names are warned about again in the next read. The
// set and the serial belong together and must outlive the calls.
bool first_in_this_read(const std::string& key, std::set<std::string>* seen, unsigned* serial) {
  if (*serial != design_read_serial) seen->clear(), *serial = design_read_serial;
  return seen->insert(key).second;
}

int skip_unread_list(const char* kind, const char* name) {
  static auto* warned = new std::set<std::string>;
  static unsigned serial = 0;
  // Only the warning is limited to once; the list itself is skipped on every call.
  if (first_in_this_read(std::string(kind) + " " + name, warned, &serial)) emit_message("entryNotRead", kind, name);
  if (skip_sexpr() == 0) return 0;
  return report_section_cut(name);
}

int report_section_cut(const char* section) {
  // At the end of the file there is no token to show; the reader names the line.
  token_error_context_off();
  return report_unexpected_eof(section);
}

// Each pass takes the "(" and read_user_property consumes the rest through the matching ")".
// Properties read before an error stay in the list.
int read_user_properties(user_property_typ** list, const char* context) {
  char token[kTokenBuffer];
  int code;
  int count = 0;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("property");
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, "property");
    // One reading for every kind of object: a value of several words (an
    // exit direction's "top left") is one text, wherever the property sits.
    if (read_user_property(list) != 0) return 1;
    ++count;
  }
  if (count == 0) {
    emit_message("optionMissing", context, "property");
    return 1;
  }
  return 0;
}

int read_user_property(user_property_typ** list) {
  std::string name, text;
  int code = 0;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0 || is_close(name.c_str()))
    return report_unexpected_eof("property");
  if (read_token_text(&code, text, TOKEN_STRIP_QUOTES) != 0 || is_close(text.c_str()))
    return report_unexpected_eof("property");
  prop_value value;
  int kind = prop_kind::kText;
  char token[kTokenBuffer] = "";
  // The first value token alone decides the kind: 5 followed by another word is an error, while
  // top followed by left becomes the text "top left".
  if (code == TOKEN_INT || code == TOKEN_REAL) {
    kind = code == TOKEN_INT ? prop_kind::kInteger : prop_kind::kReal;
    if (kind == prop_kind::kInteger) value.int_value = std::atoi(text.c_str());
    else value.real_value = std::atof(text.c_str());
    if (read_token(&code, token) != 0 || !is_close(token)) return report_expected_parens(token, "property");
  } else {
    for (;;) {
      std::string more;
      if (read_token_text(&code, more, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("property");
      if (is_close(more.c_str())) break;
      // A value ends at its ")": an opening one means the value ran on
      // into the next item (a quote the file's syntax does not close), which
      // must not be swallowed as words of the value.
      if (is_open(more.c_str())) return report_unrecognized_token(more.c_str(), "property");
      text += " " + more;
    }
    value.text = text.c_str();
  }
  set_user_property(list, name.c_str(), value, kind);
  return 0;
}

void append_shape(shape_typ** head, shape_typ* chain) {
  if (!chain) return;
  while (*head) head = &(*head)->next;
  *head = chain;
}

// *tail must be the last shape of the list, and null only when the list is empty, because *head is
// then overwritten.
void append_shape_tracked(shape_typ** head, shape_typ** tail, shape_typ* chain) {
  if (!chain) return;
  if (*tail) (*tail)->next = chain;
  else *head = chain;
  // The chain may hold several shapes, so the tail moves to its end.
  shape_typ* last = chain;
  while (last->next) last = last->next;
  *tail = last;
}

// The shape leaves its zone index while it still has the old owner and enters the new one after
// the change, since the index is chosen by kind. Shapes not zoned just change owner.
void set_shape_owner_rezoned(shape_typ* shape, void* owner, int owner_kind) {
  const bool move = shape->zoned() && zone_index_for_kind(shape->objKind()) != zone_index_for_kind(owner_kind);
  if (move) unzone_shape(shape);
  shape->setOwner(owner, owner_kind);
  if (move) zone_add_shape(shape);
}

// The names go first because they are reached only through the links.
void free_name_list(link_typ* list) {
  for (link_typ* l = list; l; l = l->next) free_string(static_cast<char*>(l->item));
  free_links(list);
}

void attach_shapes_to_term(term_typ* term, shape_typ* chain, net_typ* net, int owner_kind) {
  // Without a terminal the chain is not attached and remains the caller's.
  if (!term) return;
  append_shape(&term->shape, chain);
  // The chain was appended at the end, so this loop meets only the new shapes and leaves the
  // terminal's earlier ones alone.
  for (shape_typ* s = chain; s; s = s->next) {
    if (owner_kind) set_shape_owner_rezoned(s, term, owner_kind);
    else s->setOwner(term, OBJ_TERM);
  }
  // A terminal already on the net is not added twice.
  if (net && term->net() != net) net->addTerm(term);
}

net_typ* create_sp_net_undoable() {
  char name[32];
  // The counter moves on before the net is made, so a count of 0 gives "sp_net1" and each call
  // tries a fresh number.
  std::snprintf(name, sizeof name, "sp_net%d", ++sp_net_count);
  return irtu_CreateSpecialNet(name, true, false, 0);
}

// Only the prefix is compared, so "sp_net" followed by any text matches; null does not.
bool is_sp_net_name(const char* name) { return name && std::strncmp(name, "sp_net", 6) == 0; }

net_typ* new_reader_net(const char* name, bool add_to_list) {
  net_typ* net = get_net(name);
  if (net && add_to_list) reader_nets().push_back(net);
  // Runs even when get_net gives null, which then becomes the current net, though null is never
  // listed.
  set_current_net(net);
  return net;
}

// Stand-in until the boundary reset of the routing boundary reads a
// placement file's boundary: the list is read past so that the rest of the
// file is understood.
int read_boundary_keepout() {
  return skip_sexpr();
}

// The dash test comes first so that a caller passing no_dash can tell a malformed reference from a
// pin that was not found.
term_typ* find_pin_reference(const char* reference, bool* no_dash) {
  const bool none = pin_reference_dash(reference) < 0;
  if (no_dash) *no_dash = none;
  if (none) return nullptr;
  std::string component, pin;
  place_typ* c = nullptr;
  return find_referenced_pin(reference, &component, &pin, &c);
}

// token needs room for kTokenBuffer characters. After a 0 the caller must read the entry through
// its own ")" before calling again.
int next_list_keyword(char* token, const char* context) {
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  if (is_close(token)) return -1;
  if (!is_open(token)) return report_expected_parens(token, context);
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  return 0;
}

int expect_close(const char* context) {
  char token[kTokenBuffer];
  int code;
  // At the end of the input there is no token to show.
  if (read_token(&code, token) != 0) return report_unexpected_eof(context);
  if (!is_close(token)) return report_expected_parens(token, context);
  return 0;
}

// Unlike expect_close, gives the same report for the end of the input and for a wrong token.
int read_list_close(const char* context) {
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0 || !is_close(token)) return report_failed_to_get_token(")", context);
  return 0;
}
