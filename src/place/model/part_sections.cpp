/*
 * Reads the part sections of a design and its session: the part library with its mappings and part
 * files, the part reference table, the swap history and the pin pair request. The readers begin
 * after the section's keyword and use up its closing parenthesis, returning 0, or 1 on failure. A
 * part is found or made by name and then fetched as the current part, so the two calls must stay
 * together. What is read goes into the part tables as it comes, and a later error does not take it
 * back. Component gates are built once the library is complete.
 */
#include "place/model/part_sections.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "database/component.h"
#include "database/keywords.h"
#include "database/net.h"
#include "database/placement_hook_table.h"
#include "database/term.h"
#include "place/commands/place_ops.h"
#include "place/commands/swap.h"
#include "place/model/parts.h"
#include "reader/design_reader.h"
#include "reader/network_section.h"
#include "reader/reader_services.h"
#include "runtime/links.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/token_reader.h"

namespace {

// A parenthesis in place of a name is refused, so a missing field is noticed here and does not
// shift the fields after it.
int read_name(std::string& name, const char* context) {
  int code;
  if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(context);
  if (name == "(" || name == ")") return report_unrecognized_token(name.c_str(), context);
  return 0;
}

int read_number(int* value, const char* context) {
  if (read_int(value) != 0) return report_failed_to_get_token("integer", context);
  return 0;
}

// (pin name type gate gate_number gate_pin_name pin_number
//  [subgate subgate_number subgate_pin_name]) after "pin".
int read_part_pin(logical_part_typ* part) {
  std::string name, gate_name, gate_pin, subgate_name, subgate_pin;
  int type = 0, gate_number = 0, pin_number = 0, subgate_number = 0;
  // The six fields are read before anything is made, so a pin with a broken beginning adds nothing
  // to the part.
  if (read_name(name, "pin") != 0 || read_number(&type, "pin") != 0 || read_name(gate_name, "pin") != 0 ||
      read_number(&gate_number, "pin") != 0 || read_name(gate_pin, "pin") != 0 ||
      read_number(&pin_number, "pin") != 0)
    return 1;
  part_pin_typ* pin = nullptr;
  new_part_pin(name.c_str(), part, &pin);
  // A wrong type gives a warning, and the pin is still entered with its gate and number.
  if (set_part_pin_type(type, pin) != 0) {
    out_printf("\n##Warning: Wrong pin type defined in ");
    out_printf("part %s pin %s with number %d\n", part->name, pin->name, pin_number);
  }
  part_gate_typ* gate = nullptr;
  new_part_gate(gate_name.c_str(), part, &gate);
  common_pin_typ* common = nullptr;
  // This call may fill in the common pin, which the naming calls below receive, so it has to come
  // before them. The pointer stays null when it sets none.
  add_pin_to_gate(pin, gate, &common);
  gate->gate_number = gate_number;
  set_gate_pin_name(gate_pin.c_str(), pin, common);
  pin->pin_number = pin_number;
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token) != 0) return report_unexpected_eof("pin");
  // The subgate fields are optional as a group: "(pin A 1 G1 1 I1 3)" ends here, while a further
  // token must begin all three.
  if (is_close(token)) return 0;
  unread_token();
  if (read_name(subgate_name, "pin") != 0 || read_number(&subgate_number, "pin") != 0 ||
      read_name(subgate_pin, "pin") != 0)
    return 1;
  subgate_typ* subgate = nullptr;
  new_subgate(subgate_name.c_str(), gate, &subgate);
  subgate->number = subgate_number;
  if (common) subgate->flags |= gate_flags::kHasCommonPins;
  set_subgate_pin_name(subgate_pin.c_str(), pin, subgate, common);
  return expect_close("pin");
}

// Names up to ")", each handed to the action.
template <typename Action>
int read_names(const char* context, Action action) {
  // An empty list is accepted and calls no action. Names are handed on as they are read, so those
  // before an error have already taken effect.
  std::string name;
  int code;
  for (;;) {
    if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof(context);
    if (name == ")") return 0;
    if (name == "(") return report_expected_parens(name.c_str(), context);
    action(name.c_str());
  }
}

// The body of a logical part: its pins, and the components that use it.
int read_logical_part_pins(logical_part_typ* part) {
  begin_part_pin_list();
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("logical_part");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "logical_part");
    if (read_token(&code, token) != 0) return report_unexpected_eof("logical_part");
    int result;
    if (word_prefix(token, "pin", 3)) {
      result = read_part_pin(part);
    } else if (word_is(token, "image")) {
      // The image names are checked for form and dropped.
      result = read_names("image", [](const char*) {});
    } else if (word_is(token, "component")) {
      result = read_names("component", [part](const char* name) { add_component_to_part(name, part); });
    } else {
      return report_unrecognized_token(token, "logical_part");
    }
    if (result != 0) return 1;
  }
}

// (component ...), (image ...) and (physical ...) of a mapping; other items
// are read over.
int read_part_mapping(bool logical) {
  // The part is the one the caller has just found or made; another lookup in between would send
  // the items to the wrong part.
  logical_part_typ* part = logical ? current_logical_part() : current_physical_part();
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("part_mapping");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "part_mapping");
    if (read_token(&code, token) != 0) return report_unexpected_eof("part_mapping");
    int kind = word_prefix(token, "component", 4) ? kPartItemComponent
               : word_prefix(token, "image", 4)   ? kPartItemImage
               : word_prefix(token, "physical", 3) ? kPartItemPhysical
                                                   : 0;
    // The keyword in the token can serve as the context of error messages because read_names reads
    // into a buffer of its own.
    int result = kind ? read_names(token, [&](const char* name) { map_part_item(name, kind, logical, part); })
                      : skip_sexpr();
    if (result != 0) return 1;
  }
}

// A part file holds one (logical_part name ...): the name in the file says
// which part it fills.
int read_part_file(const std::string& path) {
  // If the open fails there is nothing to close. After it succeeds, both good and bad contents run
  // on to close_sexpr_file.
  if (open_sexpr_file(path.c_str(), false) != 0) return 1;
  char token[kTokenBuffer];
  int code;
  std::string name;
  // Failure is the starting value, so a file that does not begin with a named logical part returns
  // 1 without a further branch.
  int result = 1;
  if (read_token(&code, token) == 0 && is_open(token) && read_token(&code, token) == 0 &&
      word_prefix(token, "logical_part", 10) && read_name(name, "logical_part") == 0) {
    find_or_new_logical_part(name.c_str());
    logical_part_typ* part = current_logical_part();
    result = read_logical_part_pins(part);
    // A body that broke off leaves the mark unset, so the part does not pass for a defined one.
    if (result == 0) part->defined = 1;
  }
  close_sexpr_file();
  return result;
}

// Every logical part still without pins is looked for as "<part>.part" in
// the directories, in order; the first readable file is the one read.
int read_part_files(const std::vector<std::string>& directories) {
  // The parts are gathered before a file is read, because a file may name a new part and so add to
  // the list being walked.
  std::vector<logical_part_typ*> wanted;
  for (logical_part_typ* p = first_logical_part(); p; p = p->next)
    if (!p->defined) wanted.push_back(p);
  for (logical_part_typ* part : wanted)
    for (const std::string& dir : directories) {
      std::string path = design_relative_path(dir + "/" + part->name + ".part");
      // A part with no readable file in these directories is passed over without an error. A file
      // that can be read but is malformed ends the search, and later directories are not tried for
      // it.
      if (access(path.c_str(), R_OK) != 0) continue;
      if (read_part_file(path) != 0) return 1;
      break;
    }
  return 0;
}

// Also reads the entries of the part reference table, so errors there name "part_instance" as
// their context.
int read_part_instance(logical_part_typ* part) {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("part_instance");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "part_instance");
    if (read_token(&code, token) != 0) return report_unexpected_eof("part_instance");
    if (!word_is(token, "component")) return report_unrecognized_token(token, "part_instance");
    if (read_names("component", [part](const char* name) { add_component_to_part(name, part); }) != 0) return 1;
  }
}

void build_all_component_gates() {
  // The links carry untyped items, and the cast holds as long as a part's component list contains
  // nothing but place_typ objects.
  for (logical_part_typ* p = first_logical_part(); p; p = p->next)
    for (link_typ* l = p->components; l; l = l->next) plc_build_component_gates(static_cast<place_typ*>(l->item));
}

}  // namespace

// Clauses may come in any order, and their results build on what has been read so far. An error
// returns at once and skips the two passes at the end.
int read_part_library() {
  char token[kTokenBuffer];
  int code;
  std::string name;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("part_library");
    if (is_close(token)) break;
    if (!is_open(token)) return report_expected_parens(token, "part_library");
    if (read_token(&code, token) != 0) return report_unexpected_eof("part_library");
    int result;
    // The whole word has to match, so "logical_part_mapping" goes on to the next test and is not
    // taken for a part.
    if (std::string(token) == "logical_part") {
      if (read_name(name, "logical_part") != 0) return 1;
      find_or_new_logical_part(name.c_str());
      logical_part_typ* part = current_logical_part();
      // A part is skipped as a repeat when it is marked defined and has gates. One that was made
      // by a mapping or an instance clause is not yet marked, and its body is read now.
      if (part->defined && part->gates) {
        emit_message("partHasDefined", part->name);
        result = skip_sexpr();
      } else {
        result = read_logical_part_pins(part);
        part->defined = 1;
      }
    } else if (word_prefix(token, "logical_part_mapping", 16)) {
      if (read_name(name, "logical_part_mapping") != 0) return 1;
      // This makes the named part current, which is how read_part_mapping gets hold of it.
      find_or_new_logical_part(name.c_str());
      result = read_part_mapping(true);
    } else if (word_prefix(token, "physical_part_mapping", 17)) {
      if (read_name(name, "physical_part_mapping") != 0) return 1;
      find_or_new_physical_part(name.c_str());
      result = read_part_mapping(false);
    } else if (word_prefix(token, "directory", 6)) {
      std::vector<std::string> directories;
      result = read_names("directory", [&](const char* dir) { directories.emplace_back(dir); });
      // The files are read as soon as the clause closes, so the search covers the parts known by
      // then that are still undefined; a part first named further down is not looked for.
      if (result == 0) result = read_part_files(directories);
    } else if (word_prefix(token, "part_instance", 9)) {
      if (read_name(name, "part_instance") != 0) return 1;
      find_or_new_logical_part(name.c_str());
      result = read_part_instance(current_logical_part());
    } else {
      return report_unrecognized_token(token, "part_library");
    }
    if (result != 0) return 1;
  }
  // Both passes wait for the end of the library because a later clause can still add pins,
  // subgates or components to a part read earlier.
  number_equivalent_subgates();
  build_all_component_gates();
  return 0;
}

// The entries of a session's (swap_history ...): (pins ... a b) takes its
// last two names, (subgates c1 g1 s1 c2 g2 s2) and (gates c1 g1 c2 g2) their
// names three and three or two and two, joined by single blanks as the
// swaps name them; a terminator swap names its gates as a gate swap does.
int read_swap_history() {
  char token[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("swap_history");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_failed_to_get_token(")", "swap_history");
    if (read_token(&code, token) != 0) return report_unexpected_eof("swap_history");
    // Zero names marks the pin form, whose length is open; otherwise the number says how many
    // names make up one side of the swap.
    int kind = 0, names = 0;
    if (word_prefix(token, "pins", 3)) kind = swap_kind::kPins;
    else if (word_prefix(token, "subgates", 7)) kind = swap_kind::kSubgates, names = 3;
    else if (word_prefix(token, "terminators", 4)) kind = swap_kind::kTerminators, names = 2;
    else if (word_prefix(token, "gates", 4)) kind = swap_kind::kGates, names = 2;
    else return report_unrecognized_token(token, "swap_history");
    std::vector<std::string> words;
    std::string word;
    for (;;) {
      if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("swap_history");
      if (word == ")") break;
      if (word == "(") return report_expected_parens(word.c_str(), "swap_history");
      words.push_back(word);
    }
    // With U1 G1 S1 U2 G2 S2 and three names a side, the calls give "U1 G1 S1" and "U2 G2 S2".
    // There is no range check here, so the number of words must be tested first.
    auto joined = [&words](size_t from, size_t count) {
      std::string text;
      for (size_t i = from; i < from + count; ++i) text += (i > from ? " " : "") + words[i];
      return text;
    };
    if (names == 0) {
      // Anything before the last two names is ignored: "N1 A B" records A and B.
      if (words.size() < 2) return report_failed_to_get_token("pin", "swap_history");
      plc_swap_history_add(words[words.size() - 2], words.back(), kind);
    } else {
      // The count must be exact, six for subgates and four for the other two; one name too many is
      // refused like one too few.
      if (words.size() != static_cast<size_t>(2 * names)) return report_failed_to_get_token(")", "swap_history");
      plc_swap_history_add(joined(0, names), joined(names, names), kind);
    }
  }
}

int read_part_reference_table() {
  char token[kTokenBuffer];
  int code;
  std::string name;
  for (;;) {
    if (read_token(&code, token) != 0) return report_unexpected_eof("part_reference_table");
    if (is_close(token)) return 0;
    if (!is_open(token)) return report_expected_parens(token, "part_reference_table");
    // An entry's name follows its parenthesis directly, without a keyword. read_part_instance then
    // reads the component lists and the entry's closing parenthesis.
    if (read_name(name, "part_reference_table") != 0) return 1;
    find_or_new_logical_part(name.c_str());
    if (read_part_instance(current_logical_part()) != 0) return 1;
  }
}

int read_component_group() {
  // The contents are read over and nothing is stored; a failed skip is reported as the end of the
  // input.
  if (skip_sexpr() == 0) return 0;
  return report_unexpected_eof("component_group");
}

// A result of 0 does not promise two pins: an entry that ends early returns what it gathered, so a
// caller that needs a pair has to count. A failure empties both pin lists, including anything they
// held before the call.
int plc_read_pin_pair(pin_pair_request* request) {
  auto fail = [request] {
    request->pins.clear();
    request->between.clear();
    return 1;
  };
  std::string token;
  int code;
  for (;;) {
    // The end of a command line ends the entry as its ")" does.
    if (read_token_text(&code, token, TOKEN_STRIP_QUOTES) != 0) return 0;
    if (token == ")") return 0;
    if (token == "(") {
      std::string keyword;
      if (read_token_text(&code, keyword, TOKEN_STRIP_QUOTES) != 0) return fail();
      if (word_is(keyword.c_str(), "new_net")) {
        std::string name;
        if (read_token_text(&code, name, TOKEN_STRIP_QUOTES) != 0 || name == "(" || name == ")") return fail();
        // The name must be unused, since the clause asks for a net that does not exist yet.
        if (find_net(name.c_str())) {
          emit_message("netHasBeenDefined", name.c_str());
          return fail();
        }
        request->new_net = name;
        if (read_token_text(&code, token, TOKEN_STRIP_QUOTES) != 0 || token != ")") {
          report_expected_parens(token.c_str(), "new_net");
          return fail();
        }
      } else if (word_is(keyword.c_str(), "between")) {
        // Takes one or two pins. With two, the passes 0 and 1 store them and pass 2 expects the
        // ")"; a ")" on pass 0 yields no pin and fails.
        for (int n = 0;; ++n) {
          if (read_token_text(&code, token, TOKEN_STRIP_QUOTES) != 0) return fail();
          if (token == ")" && n > 0) break;
          if (n == 2) {
            report_expected_parens(token.c_str(), "between");
            return fail();
          }
          term_typ* pin = token == "(" || token == ")" ? nullptr : referenced_pin_or_report(token.c_str());
          // The size is tested besides the loop count because a second "between" clause adds to
          // the same list, and the limit of two holds for both together.
          if (!pin || request->between.size() >= 2) return fail();
          request->between.push_back(pin);
        }
      } else {
        report_unrecognized_token(keyword.c_str(), "add_pin_pair");
        return fail();
      }
    } else if (word_prefix(token.c_str(), "selected", 6)) {
      // The selection replaces the pins named before it, while names after it are added to it.
      // With two pins selected, "A selected" gives those two, and "selected A" fails on the third
      // pin.
      request->pins.clear();
      for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
        for (term_typ* t = c->pins; t; t = t->next_in_list)
          if (t->isSelected()) request->pins.push_back(t);
      // The limit is tested after the walk, so three or more selected pins fail the request and
      // the first two are not quietly taken.
      if (request->pins.size() > 2) {
        emit_message("moreThanTwoPinSpecified");
        return fail();
      }
    } else {
      term_typ* pin = referenced_pin_or_report(token.c_str());
      if (!pin || request->pins.size() >= 2) return fail();
      request->pins.push_back(pin);
    }
  }
}
