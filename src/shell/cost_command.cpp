/*
 * Parses the keyword and value of a cost or tax command and stores the result in one of two router
 * cost records or on a layer, and also handles the edit and bell commands. The keyword is looked
 * up in a table whose rows point at record members, so one routine serves both records and the tax
 * flag picks between them. A row without a member sends the rest of the line to the layer parser.
 * The cost and bell handlers open an undoable command and record the settings before changing
 * anything.
 */
#include "shell/cost_command.h"

#include <cstring>

#include "database/layers.h"
#include "gui/shell/gui_state.h"
#include "database/keywords.h"
#include "route/bus_power/bus_mode.h"
#include "route/control/route_costs.h"
#include "rules/routing_controls.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "reader/cost_values.h"
#include "shell/settings.h"
#include "shell/undoable_command.h"
#include "undo/undo_commands.h"

namespace {

// A keyword of the cost record and the field it sets.
struct cost_field {
  // At most one of the two member pointers is set. With both null the row names no field, which is
  // how set_cost recognises the layer form.
  const char* name;
  int letters;  // 0: the whole word
  double router_cost_record::*real;
  int32_t router_cost_record::*integer;
};

using R = router_cost_record;
const cost_field kFields[] = {
    {"way", 0, &R::way, nullptr},
    {"distance", 0, &R::distance, nullptr},
    {"groute_congestion", 8, &R::groute_congestion, nullptr},
    {"via", 0, nullptr, &R::via},
    {"off_center", 0, nullptr, &R::off_center},
    {"side_exit", 0, nullptr, &R::side_exit},
    {"narrow_pin", 0, nullptr, &R::narrow_pin},
    {"off_grid", 0, nullptr, &R::off_grid},
    {"excess", 0, nullptr, &R::excess},
    {"extra", 0, &R::extra, nullptr},
    {"bend", 0, nullptr, &R::bend},
    {"crossing", 5, nullptr, &R::crossing},
    {"drag", 0, nullptr, &R::drag},
    {"layer", 0, nullptr, nullptr},
    {"overlap", 6, nullptr, &R::overlap},
    {"push", 0, nullptr, &R::push},
    {"shortage", 0, nullptr, &R::shortage},
    {"thin", 0, nullptr, &R::thin},
    {"contact", 0, nullptr, &R::contact},
    {"tandem", 0, nullptr, &R::tandem},
    {"parallel", 0, nullptr, &R::parallel},
    {"squeeze", 0, nullptr, &R::squeeze},
    {"diagonal", 0, nullptr, &R::diagonal},
    {"penalty", 0, nullptr, &R::penalty},
    {"random", 0, nullptr, &R::random},
    {"cycle", 0, nullptr, &R::cycle},
    {"tjwire", 0, nullptr, &R::tjwire},
    {"tjvia", 0, nullptr, &R::tjvia},
    {"zero_cap", 0, nullptr, &R::zero_cap},
    {"overflow", 0, nullptr, &R::overflow},
    {"unsel_layer", 0, nullptr, &R::unsel_layer},
    {"layer_coeff", 0, nullptr, &R::layer_coeff},
    {"reserve_track", 0, nullptr, &R::reserve_track},
    {"via_threshold", 0, nullptr, &R::via_threshold},
    {"cross_formula", 0, nullptr, &R::cross_formula},
};

// Tries the rows in table order and returns the first match. Null makes set_cost report an unknown
// option, so groute_congestion after cost is refused just like a word that is not in the table.
const cost_field* find_field(const char* word, bool is_tax) {
  for (const cost_field& f : kFields) {
    if (!(f.letters ? word_prefix(word, f.name, f.letters) : word_is(word, f.name))) continue;
    // Only the tax record takes a congestion factor.
    if (f.real == &R::groute_congestion && !is_tax) return nullptr;
    return &f;
  }
  return nullptr;
}

// A cost word or number; a missing or bad one is reported.
int read_value(bool is_tax, const char* kind, int* value) {
  char token[kTokenBuffer];
  int code = 0;
  if (read_token(&code, token) != 0) return report_unexpected_eof(kind);
  // The token is read only to keep its text for the error message; putting it back lets
  // read_cost_value read the same token itself.
  unread_token();
  if (read_cost_value(is_tax, kind, value) != 0) return report_unrecognized_token(token, kind);
  return 0;
}

// layer name value [(type way|length)]
int cost_of_layer(bool is_tax) {
  char name[kTokenBuffer];
  int code = 0;
  if (read_token(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("cost");
  layer_typ* layer = find_layer(name);
  if (!layer) {
    emit_message("unknownObjectType", "layer", name);
    return 1;
  }
  int value = 0;
  if (read_value(is_tax, "layer", &value) != 0) return 1;
  bool length = false;
  char token[kTokenBuffer];
  // The clause is optional: when the line ends after the value, the way cost is set. Anything that
  // does follow must be a complete parenthesised type clause.
  if (read_token(&code, token) == 0) {
    if (!is_open(token)) return report_expected_parens(token, "cost");
    if (read_token(&code, token) != 0 || !word_is(token, "type")) {
      emit_message("unknownObjectType", "cost", token);
      return 1;
    }
    if (read_token(&code, token) != 0 || (!word_is(token, "way") && !word_is(token, "length"))) {
      emit_message("unknownObjectType", "type", token);
      return 1;
    }
    length = word_is(token, "length");
    if (read_token(&code, token) != 0 || !is_close(token)) {
      emit_message("missRightParen", token);
      return 1;
    }
  }
  if (!length) {
    // Nothing is stored until the whole clause has parsed, so a syntax error leaves the layer as
    // it was. The way cost is the value divided by 2540000, so 254 gives 0.0001, and the working
    // copy is set along with it.
    layer->way_cost = layer->working_way_cost = value / 2540000.0;
    return 0;
  }
  const int before = layer->length_cost;
  // Unlike the way cost, the length cost is kept as an integer within 0 to kForbidCost: -5 becomes
  // 0, and anything above the limit becomes the limit.
  layer->length_cost = value < 0 ? 0 : value >= kForbidCost ? kForbidCost : value;
  // Runs only when the length cost rises to kForbidCost from below; repeating a forbidding value
  // does not call it again.
  if (layer->length_cost == kForbidCost && before < kForbidCost) omnibus_set_mode(1);
  return 0;
}

int set_cost(bool is_tax) {
  char word[kTokenBuffer];
  int code = 0;
  if (read_token(&code, word) != 0) return report_unexpected_eof("cost");
  const cost_field* field = find_field(word, is_tax);
  if (!field) {
    emit_message("unknownOption", "cost", word);
    return 1;
  }
  if (!field->real && !field->integer) return cost_of_layer(is_tax);
  router_cost_record& record = is_tax ? user_taxes : user_costs;
  // The congestion factor is read straight into its field as a real number, bypassing the cost
  // words and integers that read_value accepts. find_field lets it through for tax only, so the
  // record here is user_taxes.
  if (field->real == &R::groute_congestion) return read_real_or_report(&(record.*field->real), word);
  int value = 0;
  if (read_value(is_tax, word, &value) != 0) return 1;
  // The other real fields still receive an integer from read_value, converted to double.
  if (field->real) record.*field->real = value;
  else record.*field->integer = value;
  // The flag is recomputed each time diagonal is set, so a later value below kForbidCost permits
  // diagonals again.
  if (field->integer == &R::diagonal) route_controls.diagonals_forbidden = value >= kForbidCost;
  return 0;
}

}  // namespace

int cmd_cost(bool is_tax) {
  undoable_command command(is_tax ? "tax" : "cost");
  // The snapshot must come before set_cost, which writes directly into the live records and
  // layers; taken later, it would already hold the new values.
  record_settings_snapshot();
  return command.finish(set_cost(is_tax));
}

int cmd_edit() {
  char word[kTokenBuffer];
  int code = 0;
  declare_undo_neutral();
  // A missing or different word returns 1 with no message from here.
  if (read_token(&code, word) != 0 || !word_is(word, "component")) return 1;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return 1;
  // Stand-in until the link to a host design framework exists: without
  // the link the component is not handed over, as the command specifies.
  return 0;
}

int cmd_bell() {
  char word[kTokenBuffer];
  int code = 0;
  undoable_command command("bell");
  record_settings_snapshot();
  if (read_token(&code, word) != 0) {
    warning_beep_on = !warning_beep_on;
  } else if (std::strcmp(word, "on") == 0) {
    warning_beep_on = true;
  } else if (std::strcmp(word, "off") == 0) {
    warning_beep_on = false;
  } else {
    // An unknown word is reported but leaves the switch unchanged, and the command still finishes
    // with 0.
    report_unrecognized_token(word, "bell");
  }
  command.finish(0);
  return 0;
}
