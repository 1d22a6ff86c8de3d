/*
 * Reads the report command, finds which report is meant and calls its writer; a second command
 * closes report windows. cmd_report matches the first word against kReportKinds. A row with a
 * writer needs only an optional output name, while a row without one goes to a branch chosen by
 * the row's full name. The functions behind those branches read their own arguments from the
 * shared token stream, so the order of their reads is the order in which the user types. An empty
 * output name means that none was given.
 */
#include "shell/report_command.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "reports/check_reports.h"
#include "checks/antenna_report.h"
#include "route/fanout/end_caps.h"
#include "checks/check_types.h"
#include "reports/class_reports.h"
#include "checks/crosstalk.h"
#include "reports/net_report.h"
#include "reports/net_reports.h"
#include "checks/network_report.h"
#include "checks/irdrop_report.h"
#include "checks/length_report.h"
#include "checks/model_reports.h"
#include "checks/padstack_reports.h"
#include "checks/pair_reports.h"
#include "reports/region_reports.h"
#include "checks/report_output.h"
#include "reports/route_reports.h"
#include "reports/rules_report.h"
#include "checks/routing_status.h"
#include "checks/selection_reports.h"
#include "checks/state_reports.h"
#include "checks/testpoint_reports.h"
#include "database/design.h"
#include "gui/shell/report_window.h"
#include "ic/devplace/result_reports.h"
#include "ic/devplace/row_reports.h"
#include "ic/devplace/type_reports.h"
#include "ic/pinopt/pin_opt_report.h"
#include "place/engine/area_estimate.h"
#include "place/model/place_reports.h"
#include "place/model/place_rule_report.h"
#include "place/model/property_report.h"
#include "runtime/messages.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"

namespace {

// Apart from report_proute_failures, these functions fit placement_report to the table's writer
// signature: each passes a fixed report number and ignores the second argument.
int report_swap_kind(const char* destination, void*) { return placement_report(1, destination); }
int report_rooms_kind(const char* destination, void*) { return placement_report(2, destination); }
int report_proute_failures(const char* destination, void*) {
  // Static, so the text outlives the call; the same array is passed every time.
  static char kind[] = "proute via_on_mesh";
  return report_via_on_mesh(destination, kind);
}
int report_clusters_kind(const char* destination, void*) { return placement_report(3, destination); }
int report_power_kind(const char* destination, void*) { return placement_report(12, destination); }
int report_place_status_kind(const char* destination, void*) { return placement_report(7, destination); }
int report_interchange_kind(const char* destination, void*) { return placement_report(6, destination); }
int report_associate_kind(const char* destination, void*) { return placement_report(8, destination); }
int report_family_kind(const char* destination, void*) { return placement_report(10, destination); }

// A kind word matches the whole name (letters 0) or the name's first
// `letters` characters, the word being at least that long; case is not
// minded.  The writer is null where a kind has its own argument shape or
// no writer yet.
struct report_kind {
  // Also the key that cmd_report compares, so renaming a row without a writer means changing its
  // branch as well.
  const char* name;
  size_t letters;
  // Outside IC mode such a row is skipped, as if the name did not exist.
  bool ic_only;
  report_writer writer;
};

// In the order of comparison: an earlier kind wins over a later one that
// shares its first letters.
const report_kind kReportKinds[] = {
    {"network", 0, false, nullptr},
    {"crosstalk", 0, false, report_xtalk},
    {"eco", 0, true, nullptr},
    {"placement", 0, false, report_plcment},
    {"io_port", 0, true, report_ioport},
    {"estimated_load", 8, false, nullptr},
    {"port_texting", 4, true, report_port},
    {"conduits", 7, true, report_conduit},
    {"groute", 0, false, nullptr},
    {"groute_blocked_pins", 9, true, report_gr_blk_pin},
    {"status", 0, false, report_status},
    {"conflicts", 8, false, nullptr},
    {"unconnections", 6, false, report_unconn},
    {"corners", 6, false, report_corners},
    {"rules", 4, false, nullptr},
    {"histogram", 5, false, report_histgram},
    {"padstacks", 4, false, report_padstack},
    {"via_images", 5, false, report_padstack},
    {"order_violations", 9, false, nullptr},
    {"netecl", 0, false, report_netecl},
    {"ecl", 0, false, report_netecl},
    {"stack_via_depth", 0, false, report_stackviadepth},
    {"jumpers", 0, false, report_jumpers},
    {"antenna_rule", 9, false, report_antenna},
    {"end_cap_violation", 7, false, report_end_cap_violations},
    {"pin_opt_constraint", 11, false, report_pin_opt_rules},
    {"via_property", 8, false, nullptr},
    {"vias", 3, false, report_vias},
    {"no_fanout", 0, false, report_nofanout},
    {"power_fanout_order_violations", 0, false, report_pwr_fan_order_viol},
    {"elongation_violations", 0, false, report_elongation_viols},
    {"class_class", 0, false, report_clscls},
    {"classes", 5, false, report_classes},
    {"group_sets", 8, false, report_grpset},
    {"groups", 5, false, report_group},
    {"testpoint", 5, false, report_tstpt},
    {"diode", 3, false, nullptr},
    {"tie", 3, false, nullptr},
    {"proute_failures", 8, false, report_proute_failures},
    {"lengths", 6, false, report_length_rules},
    {"irdrop", 6, false, report_irdrop},
    {"place_irdrop", 7, false, nullptr},
    {"design_property", 8, false, report_design_property},
    {"property", 8, false, nullptr},
    {"design", 4, false, nullptr},
    {"file", 0, false, nullptr},
    {"README", 0, false, nullptr},
    {"net", 0, false, nullptr},
    {"netlength", 6, false, nullptr},
    {"component_spacings", 12, false, report_component_spacings},
    {"folding_threshold", 12, false, report_folding_threshold},
    {"component", 4, false, nullptr},
    {"image", 0, false, nullptr},
    {"layer_property", 5, false, nullptr},
    {"regions", 3, false, report_regions},
    {"rowcolumns", 6, false, report_rowcolumns},
    {"dlp_violations", 6, false, report_dlp_violations},
    {"place_density", 9, false, report_place_density},
    {"placedensity", 9, false, report_place_density},
    {"place_congestion", 9, false, report_place_density},
    {"placecongestion", 9, false, report_place_density},
    {"utilization", 6, false, report_utilization},
    {"pin_stat", 8, false, report_pin_stat},
    {"bundles", 6, false, report_bundles},
    {"pairs", 4, false, nullptr},
    {"keepouts", 4, false, report_keepouts},
    {"swap", 0, false, report_swap_kind},
    {"rooms", 4, false, report_rooms_kind},
    {"clusters", 4, false, report_clusters_kind},
    {"place_rule", 8, false, nullptr},
    {"interchange", 5, false, report_interchange_kind},
    {"place_status", 10, false, report_place_status_kind},
    {"place_lengths", 12, false, nullptr},
    {"associate", 6, false, report_associate_kind},
    {"family", 4, false, report_family_kind},
    {"place_area_estimation", 10, false, nullptr},
    {"power_dissipation", 9, false, report_power_kind},
    {"*undo", 0, false, nullptr},
    {"*selected", 0, false, nullptr},
    {"*modified", 0, false, nullptr},
    {"invocation", 0, false, report_startup},
    {"selected_objects", 0, false, report_select_object},
    {"uilist", 0, false, nullptr},
    {"emissions", 3, false, report_emissions},
    {"pin_model_assignments", 20, false, report_cpmodels},
    {"pin_models", 5, false, report_models},
};

// The engineering reports are known only in the engineering mode.
bool engineering_only(const report_kind& k) {
  // Decided by name, as the table has no field for it; another engineering report would have to be
  // added here.
  return std::strcmp(k.name, "*selected") == 0 || std::strcmp(k.name, "*modified") == 0;
}

// For "vias" with 3 letters, "via" matches and "vi" is too short. "viaduct" matches as well, since
// nothing after the third letter is compared.
bool matches(const char* word, const report_kind& k) {
  if (k.letters == 0) return strcasecmp(word, k.name) == 0;
  return std::strlen(word) >= k.letters && strncasecmp(word, k.name, k.letters) == 0;
}

// The first row that fits wins, so the table's order matters. "class_class" must stand before
// "classes", whose first 5 letters it shares, and "design_property" before "design"; the other way
// round, the longer word would pick the wrong report.
const report_kind* find_report_kind(const char* word) {
  for (const report_kind& k : kReportKinds) {
    // Skipping a row does not end the search: the word may still fit a later one. If none fits,
    // the caller gets null and reports an unknown option.
    if (k.ic_only && !is_ic_mode()) continue;
    if (engineering_only(k) && !view_engr) continue;
    if (matches(word, k)) return &k;
  }
  return nullptr;
}

// The optional output name: empty when the line ends.
std::string read_output_name() {
  // Also used for other optional words, such as the network key or the file mode. Callers often
  // pass c_str() of the returned temporary straight to a writer; it lives only until that call is
  // over, so the pointer must not be kept.
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token, TOKEN_FILE_NAME) != 0) return {};
  return token;
}

// Every token to the end of the line: "(" opens check-option clauses that
// apply to this report only, any other token is the output name.
int report_conflicts_command() {
  // Kept apart from token, which every read overwrites. If several names are given, the last one
  // wins.
  std::string name;
  int result = 0;
  char token[kTokenBuffer];
  int code;
  while (read_token(&code, token, TOKEN_FILE_NAME) == 0) {
    if (std::strcmp(token, "(") != 0) {
      name = token;
      continue;
    }
    // parse_check_options is started with the "(" still unread.
    unread_token();
    int put_back = 0;
    bool ended = false;
    if (parse_check_options(&put_back, &ended) != 0) {
      result = 1;
      break;
    }
    // The line ended inside the option reader. The result is still 0, so the report is written.
    if (ended) break;
    if (put_back) {
      // A clause of another command: no report is written with options
      // the user did not mean.
      if (read_token(&code, token) == 0) report_unrecognized_token(token, "report conflicts");
      skip_rest_of_line();
      result = 1;
      break;
    }
  }
  if (result == 0) result = report_conflict(name.c_str());
  // Every path comes through here, which is why the loop leaves by break and not by return.
  // Otherwise options read before a bad clause would stay in force for later checks.
  copy_check_options(check_types, configured_check_types);
  return result;
}

int report_groute_command() {
  char word[kTokenBuffer];
  int code;
  if (read_token(&code, word, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("report groute");
  // Five letters decide: "block" is enough, "bloc" is not, and whatever follows the fifth letter
  // is not compared.
  const auto sub = [&](const char* kind) { return std::strlen(word) >= 5 && strncasecmp(word, kind, 5) == 0; };
  if (sub("blocked_pins")) return report_gr_blk_pin(read_output_name().c_str());
  if (sub("layer_direction")) return report_groute_layer_direction(read_output_name().c_str());
  if (sub("failure")) return report_groute_failure(read_output_name().c_str());
  if (!sub("length")) return 0;
  static int selected_only = 1;
  // The word after length is "all", a word starting with "select", or the output itself. "length
  // out.rpt" writes to out.rpt, and "length selected out.rpt" adds the selected_only flag. An
  // output that is itself called "all" has to be given as "length all all".
  if (read_token(&code, word, TOKEN_FILE_NAME) != 0) return report_groute_length("");
  if (strcasecmp(word, "all") == 0) return report_groute_length(read_output_name().c_str());
  if (strncmp(word, "select", 6) == 0) return report_groute_length(read_output_name().c_str(), &selected_only);
  return report_groute_length(word);
}

int report_eco_command() {
  char first[kTokenBuffer], second[kTokenBuffer];
  int code;
  // Both names are required, and the second is not read when the first is missing. The user types
  // the output last, but report_eco takes it first.
  if (read_token(&code, first, TOKEN_FILE_NAME) != 0 || read_token(&code, second, TOKEN_FILE_NAME) != 0) {
    emit_message("nameNotAvail", "Design");
    return 1;
  }
  return report_eco(read_output_name().c_str(), first, second);
}

// "report network [name] [-key]": a first word starting with "-" is the key.
int report_network_command() {
  // With a leading "-" word the name stays empty and no further word is read. Otherwise the second
  // word is passed as the key, whether or not it starts with "-".
  std::string first = read_output_name();
  if (!first.empty() && first[0] == '-') return report_network("", first.c_str());
  const std::string key = read_output_name();
  return report_network(first.c_str(), key.c_str());
}

// The object's name comes first, then the optional output name; what the
// name is ("Net", "Component") is told when it is missing.
int report_named_object(const char* what, int (*writer)(const char* destination, const char* name)) {
  // Serves the kinds that differ only in writer and label: "component U1 out.rpt" ends as
  // report_comp_by_name("out.rpt", "U1").
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) {
    emit_message("nameNotAvail", what);
    return 1;
  }
  return writer(read_output_name().c_str(), name);
}

// "report net name [output] [length_per_layer]": the per-layer word may
// stand in the output's place; after an output only that word may follow.
int report_net_command() {
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) {
    emit_message("nameNotAvail", "Net");
    return 1;
  }
  // Compares 11 characters without regard to case, so anything that starts with "length_per_"
  // counts.
  const auto per_layer_word = [](const std::string& word) { return strncasecmp(word.c_str(), "length_per_", 11) == 0; };
  std::string output = read_output_name();
  // "net CLK length_per_layer" ends here with an empty output name. "net CLK out.rpt
  // length_per_layer" passes this test and reaches the last return with both values.
  if (per_layer_word(output)) return report_net_by_name("", name, true);
  const std::string next = read_output_name();
  if (next.empty()) return report_net_by_name(output.c_str(), name, false);
  if (!per_layer_word(next)) return 0;
  return report_net_by_name(output.c_str(), name, true);
}

// The "pairs" row matches on 4 letters, so "pair_rules" arrives through it too. The row's name is
// the same for both, and only the typed word tells them apart.
int report_pairs_command(const char* word) {
  const std::string name = read_output_name();
  if (strncmp(word, "pair_rules", 10) == 0) return report_pair_rules(name.c_str(), nullptr);
  return report_pairs(name.c_str(), nullptr);
}

// "[name] [( words )]": the optional output name, then the optional list
// whose words are handed to take_word.  -1 when both were read, else the
// command's result (a token out of place, or the line ending inside the list).
template <typename TakeWord>
int read_report_options(std::string* name, TakeWord take_word) {
  // The go-ahead is -1 because 0 is already a command result. Callers therefore return any value
  // of 0 or more unchanged and write their report only on -1.
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token, TOKEN_FILE_NAME) != 0) return -1;
  // A "(" at once means that no name was given. In "rules out.txt ( net )" the name is copied out
  // first, because token is reused to read the "(".
  if (std::strcmp(token, "(") != 0) {
    *name = token;
    if (read_token(&code, token, TOKEN_FILE_NAME) != 0) return -1;
    if (std::strcmp(token, "(") != 0) {
      const int result = report_failed_to_get_token("(", "report");
      skip_rest_of_line();
      return result;
    }
  }
  for (;;) {
    // The list has to be closed before the line ends. Its words are read without TOKEN_FILE_NAME,
    // unlike the output name.
    if (read_token(&code, token) != 0) return report_unexpected_eof("report");
    if (std::strcmp(token, ")") == 0) break;
    // The next read overwrites token, so take_word must use the word at once and not store the
    // pointer.
    take_word(token);
  }
  skip_rest_of_line();
  return -1;
}

// "report rules [name] [( section words )]": the words choose the sections.
int report_rules_command() {
  // A word must match in full, in any case: "classes" selects nothing. "padstack" and "via_image"
  // stand for the same bits.
  static const struct {
    const char* word;
    uint32_t bits;
  } kSections[] = {
      {"PCB", rules_section::kPcb},         {"layer", rules_section::kLayer},
      {"layerset", rules_section::kLayerSet}, {"class", rules_section::kClass},
      {"net", rules_section::kNet},         {"group", rules_section::kGroup},
      {"group_set", rules_section::kGroupSet}, {"fromto", rules_section::kFromTo},
      {"class_class", rules_section::kClassClass}, {"region", rules_section::kRegion},
      {"padstack", rules_section::kPadstack}, {"via_image", rules_section::kPadstack},
      {"all", rules_section::kAll},
  };
  std::string name;
  // Bits add up, so "( net class )" gives kNet | kClass. With no list, 0 is passed on to
  // report_rules.
  uint32_t sections = 0;
  // Words that name no section are passed over.
  const int result = read_report_options(&name, [&](const char* word) {
    for (const auto& s : kSections)
      if (strcasecmp(word, s.word) == 0) sections |= s.bits;
  });
  if (result >= 0) return result;
  return report_rules(name.c_str(), &sections);
}

// "report order_violations [name] [( no_stubs )]".
int report_order_violations_command() {
  std::string name;
  // Stays 1 unless the list holds "no_stubs" in lower case; other words change nothing. The writer
  // gets it by address.
  int with_stubs = 1;
  const int result = read_report_options(&name, [&](const char* word) {
    if (std::strcmp(word, "no_stubs") == 0) with_stubs = 0;
  });
  if (result >= 0) return result;
  return report_order_viols(name.c_str(), &with_stubs);
}

// "report place_rule [name] [( kinds )]": the words choose the rule owners;
// a word that names none fails the report before any file is written.
int report_place_rule_command() {
  std::string name;
  uint32_t kinds = 0;
  bool bad = false;
  const int result = read_report_options(&name, [&](const char* word) {
    // Held in 64 bits so that a negative value can mark an unknown word while all 32 bits of kinds
    // stay usable.
    const int64_t bits = place_rule_kind_word(word);
    // Only noted here, because take_word cannot stop the reader. The report fails after the list
    // has been read to its end.
    if (bits < 0) bad = true;
    else kinds |= static_cast<uint32_t>(bits);
  });
  if (result >= 0) return result;
  if (bad) return 1;
  return report_place_rules(name.c_str(), kinds);
}

// "report uilist name [output]".
int report_ui_list_command() {
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) {
    emit_message("nameNotAvail", "List");
    return 1;
  }
  return report_uilist(read_output_name().c_str(), name);
}

// "report file name [window]": the word "window" after the name asks for
// the window's own mode.
int report_file_command() {
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) {
    emit_message("nameNotAvail", "File");
    return 1;
  }
  const std::string mode = read_output_name();
  skip_rest_of_line();
  // Gives 2 for "window" in any case, and 1 when the word is missing or different.
  return show_named_file(name, strcasecmp(mode.c_str(), "window") == 0 ? 2 : 1);
}

// "report place_area_estimation [name] [( side both|front|back )]": a "("
// right after the kind is the option, and the default file is written.  An
// option that cannot be read leaves the report with its title only.
int report_area_estimation_command() {
  // If the line holds no option, this goes to the writer just as it was constructed.
  plc_area_request request;
  std::string name;
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token, TOKEN_FILE_NAME) != 0) return report_area_estimation("", &request);
  // Put back so that the read below meets the "(" whether or not a name came before it.
  if (std::strcmp(token, "(") == 0) unread_token();
  else name = token;
  if (read_token(&code, token) == 0) {
    static const char* const kSides[] = {"front", "back", "both"};
    // Taken as malformed until the whole clause has been read and the side is known. "( side back
    // )" clears the flag and sets side to 1; "( side left )" or a missing ")" leaves it set.
    request.malformed = true;
    char side[kTokenBuffer];
    // The reads are chained with &&, so the first mismatch stops them. The side needs its own
    // buffer because token is overwritten by the ")".
    if (std::strcmp(token, "(") == 0 && read_token(&code, token) == 0 && strcasecmp(token, "side") == 0 &&
        read_token(&code, side) == 0 && read_token(&code, token) == 0 && std::strcmp(token, ")") == 0) {
      // The position in kSides is the stored value: 0 for front, 1 for back, 2 for both.
      // Reordering the array would change what the writer receives.
      for (int i = 0; i < 3; ++i)
        if (strcasecmp(side, kSides[i]) == 0) request.side = i, request.malformed = false;
    }
    skip_rest_of_line();
  }
  return report_area_estimation(name.c_str(), &request);
}

}  // namespace

int cmd_report() {
  char word[kTokenBuffer];
  int code;
  if (read_token(&code, word, TOKEN_FILE_NAME) != 0) return 1;
  const report_kind* kind = find_report_kind(word);
  if (!kind) {
    emit_message("unknownOption", "report", word);
    return 1;
  }
  // The row's full name, not the typed word, so "comp" still reaches the component branch. A
  // std::string makes the tests below compare text rather than pointers.
  const std::string k = kind->name;
  // Writers called from the table get null as their second argument. A kind that needs a value
  // there has no writer in its row and is handled below.
  if (kind->writer) return kind->writer(read_output_name().c_str(), nullptr);
  if (k == "conflicts") return report_conflicts_command();
  if (k == "groute") return report_groute_command();
  if (k == "eco") return report_eco_command();
  if (k == "pairs") return report_pairs_command(word);
  if (k == "network") return report_network_command();
  if (k == "rules") return report_rules_command();
  if (k == "place_rule") return report_place_rule_command();
  if (k == "property") return report_property();
  if (k == "order_violations") return report_order_violations_command();
  if (k == "net") return report_net_command();
  if (k == "netlength") return report_named_object("Net", report_netlen_by_name);
  if (k == "component") return report_named_object("Component", report_comp_by_name);
  if (k == "layer_property") return report_named_object("Layer", report_layer_by_name);
  if (k == "via_property") return report_named_object("Via", report_via_by_name);
  if (k == "image") return report_named_object("Image", report_image_by_name);
  // The same writer as the "irdrop" row, which passes null; the pointer to 1 marks the placement
  // form. "place_lengths" below shares the writer of "lengths" in the same way.
  if (k == "place_irdrop") {
    int placement = 1;
    return report_irdrop(read_output_name().c_str(), &placement);
  }
  if (k == "place_lengths") {
    int placement = 1;
    return report_length_rules(read_output_name().c_str(), &placement);
  }
  // The writer tells the two apart by the row's name, so a short form such as "dio" arrives as
  // "diode".
  if (k == "diode" || k == "tie") return report_diode_tie(read_output_name().c_str(), kind->name);
  if (k == "*undo") return write_undo_report(read_output_name().c_str());
  // This branch and the next are reached only with view_engr set, since find_report_kind skips
  // their rows otherwise.
  if (k == "*selected") return write_selection_report(read_output_name().c_str());
  if (k == "*modified") return write_modified_report(read_output_name().c_str());
  if (k == "uilist") return report_ui_list_command();
  if (k == "file") return report_file_command();
  if (k == "design") {
    // This kind takes no arguments, so further words are dropped.
    skip_rest_of_line();
    return show_design_file();
  }
  if (k == "README") {
    skip_rest_of_line();
    return show_readme_file();
  }
  if (k == "place_area_estimation") return report_area_estimation_command();
  // estimated_load, the one kind left: the name is read and nothing is
  // written.
  read_output_name();
  // A new row with a null writer and no branch above would also end here: a name read, nothing
  // written, and success returned.
  return 0;
}

int cmd_remove_report() {
  char name[kTokenBuffer];
  int code;
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("remove_report");
  skip_rest_of_line();
  // The same name is given to both closing functions, and the command returns 0 whatever they
  // find.
  close_report_window(name);
  close_report_window_of(name);
  return 0;
}
