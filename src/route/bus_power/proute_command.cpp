// The proute command: one routing kind with its nets, cells, layers and
// options read into the power router's settings; the pass does the work.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/placement/place_data.h"
#include "route/bus_power/proute_ring.h"
#include "route/bus_power/proute_settings.h"
#include "runtime/display_hooks.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/pool.h"
#include "runtime/token_reader.h"
#include "runtime/wildcard.h"

// Shared by the parser, the trunk search and the pass, and it outlives a command.
// reset_command_settings leaves the route width, the cell row merging, the stripe settings and the
// source and target layer marks as they are.
proute_settings proute;

namespace {

typed_pool net_list_pool("net_list_typ", sizeof(net_list_typ), 1024);
typed_pool pcell_pool("pcell_typ", sizeof(pcell_typ), 1024);

// Text for the messages about a missing or second kind; the command does not parse against it.
const char kKinds[] = "[cell_row|pin_trunk|io_ring]";

// Nonzero means that no word could be read. The token's type code is dropped, so callers that must
// tell a number from a word use read_token directly.
int read_word(char* token) {
  int code = 0;
  return read_token(&code, token, TOKEN_STRIP_QUOTES);
}

// A non-negative dimension and the ")" after it; a negative value is kept
// as -1.
int read_width_option(int32_t* out, const char* context) {
  // The value is stored before the closing parenthesis is checked, so a syntax error there still
  // leaves the new width in the setting.
  int v = 0;
  if (read_dimension_or_report(&v, context) != 0) return 1;
  *out = v < 0 ? -1 : v;
  char token[kTokenBuffer];
  if (read_word(token) != 0 || !is_close(token)) return report_expected_parens(token, "proute");
  return 0;
}

int read_close(char* token) {
  if (read_word(token) != 0 || !is_close(token)) return report_expected_parens(token, "proute");
  return 0;
}

int read_via_array() {
  if (read_int_or_report(&proute.via_array[0], "proute_via_array") != 0) return 1;
  if (read_int_or_report(&proute.via_array[1], "proute_via_array") != 0) return 1;
  // Set only after both numbers were read, so proute_via_array_setting never reports half a pair.
  // The closing parenthesis is left to the caller.
  proute.option_word |= proute_option::kViaArraySet;
  return 0;
}

// Every component whose name (or, with by_image, whose image's name)
// matches the pattern becomes a cell; false when none matched.
bool add_matching_cells(const char* pattern, bool by_image) {
  // The callbacks capture nothing, so the mode and the result list travel to them through the data
  // pointer.
  struct match_state {
    bool by_image;
    std::vector<place_typ*> found;
  } state{by_image, {}};
  name_enumerator names;
  names.first = [](void*) -> void* { return place_typ::firstPlace(); };
  names.next = [](void*, void* item) -> void* { return static_cast<place_typ*>(item)->next; };
  names.name = [](void* data, void* item) -> const char* {
    const auto* c = static_cast<place_typ*>(item);
    // A component or image without a name is offered as an empty string, so the matcher never gets
    // a null pointer.
    if (!static_cast<match_state*>(data)->by_image) return c->pname ? c->pname : "";
    return c->pimage && c->pimage->name ? c->pimage->name : "";
  };
  match_wildcard_names(
      pattern, names,
      [](void* data, void* item, const char*) { static_cast<match_state*>(data)->found.push_back(static_cast<place_typ*>(item)); },
      nullptr, &state, false);
  // Cells are added after the enumeration has ended. pcell_add returns the existing cell for a
  // repeat, so overlapping patterns do no harm, and a pattern that matches only known cells still
  // counts as matched.
  for (place_typ* c : state.found) pcell_add(c);
  return !state.found.empty();
}

// The net list of the net option up to ")": names, (pin ...) and
// (via_array a b) sub-lists.  1 on a syntax error; -1 when a net was not
// found (reported).
int read_net_list(char* token) {
  for (;;) {
    if (read_word(token) != 0) return report_expected_parens("", "proute");
    if (is_close(token)) return 0;
    if (is_open(token)) {
      if (read_word(token) != 0) return report_expected_parens("", "proute");
      if (word_is(token, "pin")) {
        while (read_word(token) == 0 && !is_close(token)) {
          // The pin name goes to the head of the list, which is the net inserted last. Before any
          // net has been read, the names are consumed and dropped. If several names follow, the
          // last one stays, since each frees the one before.
          if (!proute.proute_nets) continue;
          std::free(proute.proute_nets->pin_name);
          proute.proute_nets->pin_name = strdup(token);
        }
      } else if (word_is(token, "via_array")) {
        // The pair applies to the whole command and not to the net before it, because it goes into
        // the shared settings.
        if (read_via_array() != 0 || read_close(token) != 0) return 1;
      }
      // Any other sub-list word is passed over: the names after it are
      // read as nets.
      continue;
    }
    net_typ* net = find_net(token);
    if (!net) {
      emit_message("netNotFound", token);
      return -1;
    }
    // Naming a net here lifts its skip flag, and nothing in this command sets it again. Nets named
    // under stripe keep theirs.
    net->flags &= ~net_flags::kSkip;
    net_list_add(&proute.proute_nets, net);
    proute.nets_given = true;
  }
}

// One parenthesised option after "(".  0, 1 on a syntax error, -1 after a
// lookup failure that ends the command with status 0.
int read_option(char* token) {
  if (read_word(token) != 0) return report_expected_parens("", "proute");
  char word[kTokenBuffer];
  // The word is copied because each further read overwrites token, while the tests below and the
  // final message still need it.
  std::strcpy(word, token);
  if (word_prefix(word, "area", 4)) return read_proute_area(token);
  if (word_is(word, "net")) return read_net_list(token);
  if (word_prefix(word, "component", 4) || word_prefix(word, "image", 4)) {
    const bool by_image = word_prefix(word, "image", 4);
    // Each pattern has to match something: the first that fails ends the command, though cells
    // added by earlier patterns stay in the list. Running out of input ends the list like a
    // closing parenthesis.
    while (read_word(token) == 0 && !is_close(token)) {
      if (add_matching_cells(token, by_image)) continue;
      emit_message(by_image ? "imageNotFound" : "compNotFound", token);
      return -1;
    }
    return 0;
  }
  if (word_prefix(word, "trunk_min_width", 4) || word_prefix(word, "min_trunk_width", 4))
    return read_width_option(&proute.trunk_min_width, "proute");
  if (word_prefix(word, "route_width", 7)) return read_width_option(&proute.route_width, "proute");
  if (word_prefix(word, "use_square_array", 12)) {
    proute.option_word |= proute_option::kUseSquareArray;
    return read_close(token);
  }
  if (word_prefix(word, "via_array", 7)) return read_via_array() != 0 ? 1 : read_close(token);
  if (word_prefix(word, "merge_cell_rows", 7)) {
    if (read_word(token) != 0) return report_unexpected_eof("merge_cell_rows");
    if (word_is(token, "on")) proute.merge_cell_rows = true;
    else if (word_is(token, "off")) proute.merge_cell_rows = false;
    else return report_unrecognized_token(token, "merge_cell_rows");
    return read_close(token);
  }
  if (word_prefix(word, "search_direction", 10)) {
    if (read_word(token) != 0) return report_expected_parens("", "proute");
    // The flags add up over repeated options. A word that matches none of the three is passed over
    // without a message.
    if (word_prefix(token, "pin_exit_dirs_only", 3)) proute.proute_search_flags |= proute_search::kPinExitDirsOnly;
    else if (word_prefix(token, "search_all_sides_off", 9)) proute.proute_search_flags |= proute_search::kSearchAllSidesOff;
    else if (word_prefix(token, "preferred_side_only", 4)) proute.proute_search_flags |= proute_search::kPreferredSideOnly;
    return read_close(token);
  }
  if (word_prefix(word, "pref_layer_direction", 14)) {
    if (read_word(token) != 0) return report_expected_parens("", "proute");
    // The option needs a word after it, but any word turns the flag on; only layer_panel adds the
    // second flag.
    proute.proute_search_flags |= proute_search::kPrefLayerDirection;
    if (word_prefix(token, "layer_panel", 3)) proute.proute_search_flags |= proute_search::kLayerPanel;
    return read_close(token);
  }
  if (word_prefix(word, "power_source_layer", 12)) return read_power_source_layers(token);
  emit_message("unknownOption", "proute", word);
  return 1;
}

// The stripe options after the word stripe.  0, or 1 with the status the
// command ends with in *status.
int read_stripe_options(char* token, int* status) {
  // The options go straight into the shared stripe settings, which the caller must have reset;
  // otherwise values from an earlier stripe command would remain.
  stripe_settings& s = proute.stripe;
  for (;;) {
    // End of input is the normal end of the options, not an error.
    if (read_word(token) != 0) return 0;
    if (!is_open(token)) return 0;  // consumed without being interpreted
    if (read_word(token) != 0) {
      *status = report_expected_parens("", "proute");
      return 1;
    }
    char word[kTokenBuffer];
    std::strcpy(word, token);
    if (word_prefix(word, "direction", 4)) {
      while (read_word(token) == 0 && !is_close(token)) {
        if (word_prefix(token, "vertical", 3)) {
          s.direction = 1;
        } else if (word_prefix(token, "horizontal", 3)) {
          s.direction = 2;
        } else {
          // What follows the word goes back to the main table.
          *status = 1;
          // The caller reads on, since the result is 0, but the status of 1 stays set. If nothing
          // fails earlier, the command ends with it after the loop and no pass runs.
          return 0;
        }
      }
    } else if (word_is(word, "net")) {
      while (read_word(token) == 0 && !is_close(token)) {
        net_typ* net = find_net(token);
        if (!net) {
          emit_message("netNotFound", token);
          *status = 0;
          return 1;
        }
        // Stripe nets have their own list, which is the one checked for the stripe kind; nets from
        // the main net option don't replace them.
        net_list_add(&s.nets, net);
        proute.nets_given = true;
      }
    } else if (word_is(word, "layer")) {
      while (read_word(token) == 0 && !is_close(token)) {
        if (!*token) {
          emit_message("unknownOption", "layer", token);
          *status = 1;
          return 1;
        }
        const layer_typ* l = find_layer(token);
        // Unknown layers, index 0 and built-in layers are refused alike. There is only one stripe
        // layer, so the last of several names wins.
        if (!l || l->index == 0 || l->builtIn()) {
          std::fputs("# <<ERROR:>> STRIPE: layer not found\n", stderr);
          *status = 1;
          return 1;
        }
        s.layer = l->index;
      }
    } else if (word_is(word, "gap") || word_prefix(word, "first_offset", 4)) {
      // Both distances use the same reader, so a negative value is stored as -1 for either.
      int32_t* target = word_is(word, "gap") ? &s.gap : &s.first_offset;
      if (read_width_option(target, "proute") != 0) {
        *status = 1;
        return 1;
      }
    } else if (word_prefix(word, "wire_stripe", 4) || word_prefix(word, "insert_via", 4)) {
      const uint32_t bit = word_prefix(word, "wire_stripe", 4) ? stripe_flag::kWireStripe : stripe_flag::kInsertVia;
      if (read_word(token) != 0) {
        *status = report_unexpected_eof(word);
        return 1;
      }
      // These flags lie outside stripe_settings, so reset_stripe_settings does not change them,
      // and a stripe command that omits the option uses the current state.
      if (word_is(token, "on")) proute.stripe_flags |= bit;
      else if (word_is(token, "off")) proute.stripe_flags &= ~bit;
      else {
        *status = report_unrecognized_token(token, word);
        return 1;
      }
      if (read_close(token) != 0) {
        *status = 1;
        return 1;
      }
    } else if (word_is(word, "area")) {
      int v[4];
      for (int& x : v)
        if (read_dimension_or_report(&x, "area") != 0) {
          *status = 1;
          return 1;
        }
      if (expect_keyword_or_report(")", token, "area") != 0) {
        *status = 1;
        return 1;
      }
      s.has_area = true;
      s.area.set(v[0], v[1], v[2], v[3]);
    } else {
      *status = report_expected_parens(word, "proute");
      return 1;
    }
  }
}

void reset_command_settings() {
  // The lists are emptied here and not only at the end, because a command that goes on to the pass
  // leaves its nets and cells in place.
  free_net_list(&proute.proute_nets);
  free_proute_cells();
  proute.eco = proute.nets_given = proute.has_area = false;
  proute.area = box_typ();
  proute.trunk_min_width = 0;
  proute.pass_count = 1;
  // Only the low ten bits are cleared; higher bits carry over to the next command.
  proute.option_word &= ~0x3FFu;
  proute.proute_search_flags = 0;
  proute.proute_kind = PROUTE_CELL_ROW;
  proute.via_array[0] = proute.via_array[1] = 0;
  // The start values are the opposite ends, so the first signal layer replaces them. With signal
  // layers 2 to 5 of 6 the result is 2 and 5. With none, highest stays 1, which proute_command
  // treats like a design whose only signal layer is layer 1.
  int lowest = design_layer_count, highest = 1;
  for (int n = 1; n <= design_layer_count; ++n) {
    const layer_typ* l = layer_record(n);
    if (!l || !(l->kind_flags & layer_kind_bits::kSignal)) continue;
    if (n < lowest) lowest = n;
    if (n > highest) highest = n;
  }
  proute.lowest_signal_layer = lowest;
  proute.highest_signal_layer = highest;
}

void reset_stripe_settings() {
  // The list has to be freed before the assignment, which overwrites its head and would leave the
  // records unreachable.
  free_net_list(&proute.stripe.nets);
  proute.stripe = stripe_settings();
}

// Cells for the kinds that route cells: the selected components.
void add_selected_cells() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->isSelected()) pcell_add(c);
}

// With no cell named or selected, cell rows serve the standard cells and
// the IO ring the IO pads.
void add_cells_of_kind(int kind) {
  // Other kinds get 0 and add nothing: via_on_mesh may run without cells, while pin_trunk then
  // ends with a message.
  const uint8_t wanted = kind == PROUTE_CELL_ROW ? elec_type::kStdCell : kind == PROUTE_IO_RING ? elec_type::kIoPad : 0;
  if (!wanted) return;
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->electrical && (c->electrical->type & wanted)) pcell_add(c);
}

}  // namespace

// A net appears once in a list, and a repeat returns the existing entry without moving it. New
// entries go to the head, so a, b, a gives the order b, a.
net_list_typ* net_list_add(net_list_typ** list, net_typ* net) {
  for (net_list_typ* e = *list; e; e = e->next)
    if (e->net == net) return e;
  auto* e = static_cast<net_list_typ*>(net_list_pool.alloc());
  // Only net and next are written here, yet free_net_list releases the pin name and the shapes, so
  // this relies on the pool handing out cleared records.
  e->net = net;
  e->next = *list;
  *list = e;
  return e;
}

pcell_typ* pcell_add(place_typ* component) {
  for (pcell_typ* c = proute.proute_cells; c; c = c->next)
    if (c->component == component) return c;
  auto* c = static_cast<pcell_typ*>(pcell_pool.alloc());
  c->component = component;
  // One entry more than there are layers, so layer numbers starting at 1 index directly: 6 layers
  // need 7 entries. The parentheses below set them all to zero.
  const size_t n = static_cast<size_t>(design_layer_count) + 1;
  c->left_widths = new int32_t[n]();
  c->right_widths = new int32_t[n]();
  c->next = proute.proute_cells;
  proute.proute_cells = c;
  return c;
}

// The head moves on before its record is released, so the list ends up null and a second call does
// nothing. The pin name came from strdup and therefore goes to std::free.
void free_net_list(net_list_typ** list) {
  while (net_list_typ* e = *list) {
    *list = e->next;
    std::free(e->pin_name);
    free_links(e->shapes);
    net_list_pool.free(e);
  }
}

void free_proute_cells() {
  while (pcell_typ* c = proute.proute_cells) {
    proute.proute_cells = c->next;
    // The cell owns both arrays. They must go before the record returns to the pool, since their
    // only pointers are in it.
    delete[] c->left_widths;
    delete[] c->right_widths;
    pcell_pool.free(c);
  }
}

bool proute_via_array_setting(int* first, int* second) {
  // When no pair was given, the outputs are left untouched, so the caller has to look at the
  // result first.
  if (!(proute.option_word & proute_option::kViaArraySet)) return false;
  *first = proute.via_array[0];
  *second = proute.via_array[1];
  return true;
}

bool proute_use_square_array() { return (proute.option_word & proute_option::kUseSquareArray) != 0; }

// Names at the top level mark source layers, and those inside a power_target_layer sub-list mark
// target layers. Other sub-lists are read and ignored. For example, A B (power_target_layer C)
// marks A and B as sources and C as a target.
int read_power_source_layers(char* token) {
  for (;;) {
    if (read_word(token) != 0) return report_expected_parens("", "proute");
    if (is_close(token)) return 0;
    if (is_open(token)) {
      if (read_word(token) != 0) return report_expected_parens("", "proute");
      const bool target = word_prefix(token, "power_target_layer", 13);
      while (read_word(token) == 0 && !is_close(token)) {
        if (!target) continue;
        const layer_typ* l = find_layer(token);
        if (!l || l->index == 0 || l->builtIn()) return 1;
        proute.target_layers[l->index] = true;
      }
      continue;
    }
    const layer_typ* l = find_layer(token);
    // An unknown layer ends the reading with 1 and no message from here; layers marked before it
    // stay marked.
    if (!l || l->index == 0 || l->builtIn()) return 1;
    proute.source_layers[l->index] = true;
  }
}

int read_proute_area(char* token) {
  int code = 0;
  if (read_token(&code, token) != 0) return report_expected_parens("", "proute");
  if (is_close(token)) {
    int32_t xlo, ylo, xhi, yhi;
    view_window(&xlo, &ylo, &xhi, &yhi);
    // An area option without numbers takes the visible window. If that window is empty, there is
    // no area limit and everything meets the area.
    proute.has_area = xlo < xhi && ylo < yhi;
    if (proute.has_area) proute.area.set(xlo, ylo, xhi, yhi);
    return 0;
  }
  // The token just read may be the first coordinate, so it goes back for the dimension reader.
  unread_token();
  int v[4];
  for (int& x : v)
    if (read_dimension_or_report(&x, "troute (area)") != 0) return 1;
  proute.has_area = true;
  proute.area.set(v[0], v[1], v[2], v[3]);
  return read_close(token);
}

int proute_command(bool* run_pass) {
  *run_pass = false;
  // This must run before the first token is read, since the kind check below needs the highest
  // signal layer computed here.
  reset_command_settings();
  char token[kTokenBuffer];
  bool have_kind = false;
  bool first = true;
  int status = 0;
  int code = 0;
  // The exits that run no pass go through here to drop the net list. Cells and stripe nets are not
  // freed; they stay until the next reset.
  auto finish = [&](int result) {
    free_net_list(&proute.proute_nets);
    return result;
  };
  for (;;) {
    if (read_token(&code, token, TOKEN_STRIP_QUOTES) != 0) break;
    first = false;
    int kind = -1;
    if (word_is(token, "cell_row")) kind = PROUTE_CELL_ROW;
    else if (word_is(token, "ring")) return finish(proute_ring_command());
    else if (word_is(token, "pin_trunk")) kind = PROUTE_PIN_TRUNK;
    else if (word_is(token, "stripe")) kind = PROUTE_STRIPE;
    else if (strncasecmp(token, "via_on_mesh", 8) == 0) kind = PROUTE_VIA_ON_MESH;
    else if (word_is(token, "io_ring")) kind = PROUTE_IO_RING;
    else if (word_is(token, "protect_trunk")) kind = PROUTE_PROTECT_TRUNK;
    if (kind >= 0) {
      if (have_kind) {
        emit_message("onlyoneOption", "proute", kKinds);
        return finish(1);
      }
      have_kind = true;
      proute.proute_kind = kind;
      // A highest signal layer of 1 means that nothing above layer 1 can carry these two kinds.
      if ((kind == PROUTE_CELL_ROW || kind == PROUTE_IO_RING) && proute.highest_signal_layer == 1) {
        // Refused without a word, the line would read as a pass that failed.
        emit_message("prouteNeedsUpperLayer", token);
        return finish(1);
      }
      if (kind == PROUTE_STRIPE) {
        reset_stripe_settings();
        if (read_stripe_options(token, &status) != 0) return finish(status);
      }
      continue;
    }
    if (word_is(token, "eco")) {
      proute.eco = true;
    } else if (is_open(token)) {
      const int r = read_option(token);
      if (r > 0) return finish(1);
      // A failed lookup has already been reported and ends the command with status 0, but run_pass
      // stays false.
      if (r < 0) return finish(0);
    } else if (code == TOKEN_INT) {
      // A bare integer is the number of passes; 0 and negative numbers are refused, and the last
      // of several wins.
      const long n = std::strtol(token, nullptr, 10);
      if (n < 1) {
        emit_message("tokenNotPositiveInt", token, "proute");
        return finish(1);
      }
      proute.pass_count = static_cast<int>(n);
    } else {
      emit_message("unknownOption", "proute", token);
      return finish(1);
    }
  }
  if (first || !have_kind) {
    emit_message("optionMissing", "proute", kKinds);
    return finish(1);
  }
  // This catches the status that read_stripe_options left behind while letting the main loop read
  // on.
  if (status != 0) return finish(status);
  const int kind = proute.proute_kind;
  auto missing_nets = [&]() {
    emit_message("optionMissing", "cell_row|pin_trunk|power_stripe", "[(net {<net_id>})]");
    return finish(0);
  };
  if ((kind == PROUTE_CELL_ROW || kind == PROUTE_PIN_TRUNK) && !proute.proute_nets) return missing_nets();
  if (kind == PROUTE_STRIPE && !proute.stripe.nets) return missing_nets();
  if (kind != PROUTE_STRIPE && kind != PROUTE_PROTECT_TRUNK) {
    // Selected components join those named by options. Only if both give nothing does the kind
    // choose cells by itself.
    add_selected_cells();
    if (!proute.proute_cells) add_cells_of_kind(kind);
    if (!proute.proute_cells && kind != PROUTE_VIA_ON_MESH) {
      emit_message("noActiveComp");
      return finish(0);
    }
  }
  *run_pass = true;
  // Returns without finish, because the pass still needs the nets and cells gathered here.
  return 0;
}
