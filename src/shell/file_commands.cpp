/*
 * Carries out the "write" and "read" commands: the first word picks a kind of file, later words
 * give a name and options in parentheses, and that kind's writer or reader does the work.
 * cmd_write finds its word in a table and branches on the full kind name, while cmd_read tests its
 * word against one kind after another. The helpers take their words from one shared token stream,
 * so each must leave it just past what it has read. What a write gathers sits in a write_request,
 * whose permissions are applied after the file is written.
 */
#include "shell/file_commands.h"

#include "gui/toolkit/colour_map.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>
#include <strings.h>

#include "database/markers.h"
#include "gui/shell/key_bindings.h"
#include "gui/toolkit/colour_map.h"
#include "ic/pinopt/pin_placement_file.h"
#include "reader/colors_section.h"
#include "reader/markers_reader.h"
#include "database/design.h"
#include "database/net.h"
#include "place/commands/keepout_file.h"
#include "place/files/placement_file.h"
#include "place/dataprep/identical_relations.h"
#include "place/dataprep/simplified_images.h"
#include "database/layers.h"
#include "database/library.h"
#include "output/corners_conflicts_files.h"
#include "output/drill_list_file.h"
#include "output/design_image_file.h"
#include "output/dummy_chip_file.h"
#include "output/gerber_files.h"
#include "output/output_files.h"
#include "output/hpgl_plot.h"
#include "output/network_files.h"
#include "output/padstack_files.h"
#include "output/routes_writer.h"
#include "output/rules_file.h"
#include "reports/parasitics_file.h"
#include "reports/rules_report.h"
#include "output/session_writer.h"
#include "output/wires_writer.h"
#include "output/write_flags.h"
#include "checks/report_output.h"
#include "selection/ports.h"
#include "route/control/routing_params.h"
#include "route/global/groute_length.h"
#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "shell/define_placement.h"
#include "shell/design_routines.h"
#include "shell/write_options.h"

namespace {

// The word's first n characters are the kind's (the word at least n long).
bool kind_matches(const char* word, const char* kind, size_t n) {
  // The length test refuses abbreviations that are too short; letters after the n-th are not
  // compared. With "routes" and n 4, "rou" fails while "rout" and "routes" both match, so where
  // two kinds begin alike the longer one must be tested first.
  return std::strlen(word) >= n && strncasecmp(word, kind, n) == 0;
}
bool file_exact(const char* word, const char* kind) { return strcasecmp(word, kind) == 0; }

// What the options of one write gave.
struct write_request {
  // Zero flags and an empty name stand for nothing given. The -1 in group and other means that no
  // permission clause was read, which 0 could not say, since 0 is a permission digit of its own.
  int flags = 0;
  std::string name;
  int group = -1, other = -1;
};

// The optional name and the option clauses in any order up to the end of
// the command.  0 when read.
int read_write_request(const char* context, write_request& r, bool allow_permission) {
  char token[kTokenBuffer];
  int code;
  // A command that ends here is complete: the name stays empty, and the writer gets that empty
  // name.
  if (read_token(&code, token, TOKEN_FILE_NAME) != 0) return 0;
  for (;;) {
    if (std::strcmp(token, "(") == 0) {
      // parse_write_options hands back in token the word that follows the clauses, or an empty
      // string at the end of the command. That word is then treated as the file name, which is why
      // its quotes are taken off here.
      if (parse_write_options(token, &r.flags, context, allow_permission, &r.group, &r.other) != 0) return 1;
      if (!*token) return 0;
      strip_quote_chars(token, '"');
    }
    // One name at most: a second word is refused rather than replacing the first.
    if (!r.name.empty()) return report_unrecognized_token(token, context);
    r.name = token;
    if (read_token(&code, token, TOKEN_FILE_NAME) != 0) return 0;
  }
}

// After a write to a named file: the group and public permissions given.
void apply_output_permissions(const write_request& r) {
  // Both digits and a name are needed. A write that fell back on a default name has no name here,
  // so its file keeps the permissions it was created with.
  if (r.name.empty() || r.group < 0 || r.other < 0) return;
  const std::string path = expand_file_name(r.name.c_str());
  // The owner can read and write whatever was asked; the clause sets the other two digits. Group 4
  // and other 0 give octal 640. A failing chmod is only reported, and the write still counts as
  // done.
  const mode_t mode = static_cast<mode_t>((6 << 6) | (r.group << 3) | r.other);
  if (::chmod(path.c_str(), mode) != 0) emit_message("failChangeFilePerm", path.c_str());
}

// "write wire_load": the estimated loads of the global routes (unless
// "use_routed_wires_only"), then the loads of the nets wired whole.
int write_wire_load_command() {
  const char* context = "write wire_load";
  write_request r;
  // An unknown word sets failed instead of ending the loop, so that one run reports all the
  // unknown words of the line. The test after the loop then returns before the output file is
  // opened, and an existing file is left untouched.
  bool selected_only = false, routed_only = false, failed = false;
  char token[kTokenBuffer];
  int code;
  while (read_token(&code, token, TOKEN_FILE_NAME) == 0) {
    if (std::strcmp(token, "(") != 0) {
      if (!r.name.empty()) {
        emit_message("unknownOption", context, token);
        failed = true;
        continue;
      }
      strip_quote_chars(token, '"');
      r.name = token;
      continue;
    }
    if (read_token(&code, token) != 0) return report_expected_parens("", context);
    if (kind_matches(token, "select", 6)) {
      selected_only = true;
    } else if (kind_matches(token, "use_routed", 10)) {
      routed_only = true;
    } else if (kind_matches(token, "perm", 4)) {
      if (parse_permission(&r.group, &r.other) != 0) return 1;
    } else {
      emit_message("unknownOption", context, token);
      failed = true;
    }
    if (read_token(&code, token) != 0 || std::strcmp(token, ")") != 0) return report_expected_parens(token, context);
  }
  if (failed) return 1;
  // Without a name a null pointer is passed, and "$/design.wl" serves as the default. The same
  // pair goes to report_info_file below, so the two calls must stay in step.
  FILE* f = report_open_file(r.name.empty() ? nullptr : r.name.c_str(), "$/design.wl", "w");
  if (!f) return 1;
  // Both parts go into the one open file, the estimated loads first; "use_routed_wires_only" drops
  // the first part and the selection limits both.
  if (!routed_only) write_estimated_loads(f, selected_only);
  write_routed_loads(f, selected_only);
  report_info_file(r.name.empty() ? nullptr : r.name.c_str(), "$/design.wl", "Wire_load", f);
  apply_output_permissions(r);
  return 0;
}

// "write dspf": ( selected ) and ( use_routed_wires_only ), then the name.
int write_dspf_command() {
  const char* context = "write dspf";
  bool selected_only = false, routed_only = false;
  char token[kTokenBuffer];
  int code;
  if (read_token(&code, token, TOKEN_FILE_NAME) != 0) return report_unexpected_eof(context);
  // Clauses must come before the name here. Each turn ends by reading the next word, so the word
  // that ends the loop is the name itself; if the line ends after a clause, the name is made empty
  // instead of leaving ")" in the buffer.
  while (std::strcmp(token, "(") == 0) {
    if (read_token(&code, token) != 0) return report_expected_parens("", context);
    if (kind_matches(token, "selected", 3)) selected_only = true;
    else if (kind_matches(token, "use_routed_wires_only", 5)) routed_only = true;
    else return report_unrecognized_token(token, context);
    if (read_token(&code, token) != 0 || std::strcmp(token, ")") != 0) return report_expected_parens(token, context);
    if (read_token(&code, token, TOKEN_FILE_NAME) != 0) {
      token[0] = '\0';
      break;
    }
  }
  // write_dspf returns 1 for success, the reverse of the commands' 0, so the result is turned
  // round here.
  return write_dspf(token, selected_only, routed_only) == 1 ? 0 : 1;
}

// "-wire", a name, (comment ...) and the write options of a session.
int write_session_command() {
  char token[kTokenBuffer];
  int code;
  write_request r;
  // The clauses are merged into the default flags, so an option that is not given keeps its
  // default.
  r.flags = default_write_flags();
  bool with_wiring = false;
  std::string comment;
  while (read_token(&code, token, TOKEN_FILE_NAME) == 0) {
    if (std::strncmp(token, "-w", 2) == 0) {
      with_wiring = true;
      continue;
    }
    if (std::strcmp(token, "(") != 0) {
      if (!r.name.empty()) return 1;
      r.name = token;
      continue;
    }
    if (read_token(&code, token) != 0) return report_unexpected_eof("write session");
    if (file_exact(token, "comment")) {
      // A later comment clause replaces an earlier one. The words up to ")" are joined with single
      // spaces, so the spacing between them as typed is not kept: (comment first   pass) gives
      // "first pass".
      comment.clear();
      for (;;) {
        std::string word;
        if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("comment");
        if (word == ")") break;
        if (!comment.empty()) comment += ' ';
        comment += word;
      }
    } else if (kind_matches(token, "permission", 4)) {
      if (parse_permission(&r.group, &r.other) != 0) return 1;
    } else if (file_exact(token, "include") || file_exact(token, "overwrite") || kind_matches(token, "merge_st", 8) ||
               file_exact(token, "view")) {
      // The option word goes back to the reader, so that parse_write_options starts right after
      // "(" as it does for the other writes and reads the word itself.
      unread_token();
      char rest[kTokenBuffer];
      if (parse_write_options(rest, &r.flags, "write session", true) != 0) return 1;
    } else {
      // Other clauses are passed over.
      int depth = 1;
      // Depth starts at 1 for the parenthesis already read, so nested ones do not end the clause
      // early: in (foo (bar) baz) it goes 1, 2, 1, 0. The end of the command stops the loop too.
      while (depth > 0 && read_token(&code, token) == 0) {
        if (std::strcmp(token, "(") == 0) ++depth;
        else if (std::strcmp(token, ")") == 0) --depth;
      }
    }
  }
  // An absent comment is passed as null, not as an empty string. The permissions follow only when
  // the session was saved.
  if (save_session(r.name.c_str(), with_wiring, comment.empty() ? nullptr : comment.c_str(), r.flags) != 0) return 1;
  apply_output_permissions(r);
  return 0;
}

// A refusal that names its cause: the line is not shown again as a syntax
// error.
int refuse_design_image() {
  skip_rest_of_line();
  token_error_context_off();
  return 1;
}

// Net names up to ")" for code_entire_net or code_port_only.  A net that
// does not exist ends the command (1); one that has no ports is skipped.
int read_image_net_list(std::vector<net_typ*>& nets) {
  int code;
  for (;;) {
    std::string word;
    if (read_token_text(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("write design_image");
    if (word == ")") return 0;
    net_typ* net = find_net(word.c_str());
    if (!net) {
      emit_message("netNotFound", word.c_str());
      return refuse_design_image();
    }
    // Not an error: the net is named in a message and left out, and the rest of the list still
    // counts.
    if (!net_has_ports(net) || !net->ports) {
      emit_message("netNotIO", word.c_str());
      continue;
    }
    nets.push_back(net);
  }
}

// "write design_image": the block written as one library image.
int write_design_image_command() {
  const char* context = "write design_image";
  design_image_request request;
  write_request r;
  char token[kTokenBuffer];
  int code;
  bool have_name = false, have_net_list = false;
  // Clauses and the file name may come in any order. A clause that reads its own ")", as the net
  // lists and the permission do, must continue past the check at the end of the loop, which would
  // otherwise demand a second one.
  while (read_token(&code, token, TOKEN_FILE_NAME) == 0) {
    if (std::strcmp(token, "(") != 0) {
      if (have_name) {
        emit_message("unknownOption", context, token);
        return refuse_design_image();
      }
      request.file = token;
      have_name = true;
      continue;
    }
    if (read_token(&code, token) != 0) return report_unexpected_eof(context);
    if (kind_matches(token, "simplify", 6)) {
      if (read_token(&code, token) != 0) return report_unexpected_eof(context);
      if (kind_matches(token, "on", 2)) request.simplify = true;
      else if (kind_matches(token, "off", 3)) request.simplify = false;
      else {
        emit_message("unknownArgUsed", token);
        return refuse_design_image();
      }
    } else if (file_exact(token, "scan_scale")) {
      double scale = 0;
      if (read_real_or_report(&scale, "scan_scale") != 0) return 1;
      // Written as a negated comparison so that a value that is not a number is refused as well;
      // 0.8 itself is also refused, and 0.81 is taken.
      if (!(scale > 0.8)) {
        char seen[32];
        std::snprintf(seen, sizeof seen, "%g", scale);
        emit_message("smallArgment", "0.8", seen);
        return refuse_design_image();
      }
      request.scan_scale = scale;
    } else if (kind_matches(token, "block_name", 8)) {
      std::string block;
      // A ")" at this place means that the clause holds no name; without the test the parenthesis
      // would become the block's name.
      if (read_token_text(&code, block, TOKEN_STRIP_QUOTES) != 0 || block == ")")
        return report_unexpected_eof(context);
      request.block = block;
    } else if (kind_matches(token, "code_entire_net", 10) || kind_matches(token, "code_port_only", 10)) {
      const bool entire = kind_matches(token, "code_entire_net", 10);
      // The two net clauses exclude each other, and neither may be repeated, because both fill the
      // same set and a second list would mix two opposite meanings.
      if (have_net_list) {
        emit_message("onlyoneOption", context, "[code_entire_net|code_port_only]");
        return refuse_design_image();
      }
      have_net_list = true;
      std::vector<net_typ*> nets;
      if (read_image_net_list(nets) != 0) return 1;
      // port_only holds the nets of which only the ports are written. With nets A, B and C having
      // ports, code_entire_net A leaves B and C in the set, while code_port_only A puts just A in
      // it. A net listed twice changes nothing.
      if (entire) {
        // Only the listed I/O nets are written whole.
        for (net_typ* n = net_typ::firstNet(); n; n = n->next)
          if (net_has_ports(n)) request.port_only.insert(n);
        for (net_typ* n : nets) request.port_only.erase(n);
      } else {
        for (net_typ* n : nets) request.port_only.insert(n);
      }
      continue;
    } else if (kind_matches(token, "permission", 4)) {
      if (parse_permission(&r.group, &r.other) != 0) return 1;
      continue;
    } else {
      emit_message("unknownOption", context, token);
      return refuse_design_image();
    }
    if (read_token(&code, token) != 0 || std::strcmp(token, ")") != 0)
      return report_failed_to_get_token(")", context);
  }
  if (request.block.empty()) {
    emit_message("optionMissing", context, "[block_name|<file_name>]");
    return refuse_design_image();
  }
  // Without a file name the block names the file: block "alu" is written to "alu.img".
  std::string name = request.file.empty() ? request.block + ".img" : request.file;
  name = expand_file_name(name.c_str());
  int verdict = ok_to_overwrite_file(name.c_str(), false);
  // Verdict 1 makes the name a folder: "out" becomes "out/design.img", and the question is asked
  // again for that file. Any verdict but 0 after this writes nothing, yet the command returns 0.
  if (verdict == 1) {
    name += "/design.img";
    verdict = ok_to_overwrite_file(name.c_str(), false);
  }
  if (verdict != 0) return 0;
  request.file = name;
  if (write_design_image(request) != 0) return 1;
  // The request holds the name finally chosen, so it is copied over for the permissions to reach
  // the file that was really written.
  r.name = name;
  apply_output_permissions(r);
  return 0;
}

// The words of "read colormap" and "write colormap": the file name and
// ( form ), in any order.  0 when they were read.
int read_colormap_request(const char* context, std::string& name, bool& form) {
  char token[kTokenBuffer];
  int code;
  // An empty name is no error here. The callers differ on it: reading a colour map refuses it,
  // writing one passes it on to the writer.
  while (read_token(&code, token, TOKEN_FILE_NAME) == 0) {
    if (std::strcmp(token, "(") == 0) {
      if (read_token(&code, token) != 0 || !kind_matches(token, "form", 4)) return report_unrecognized_token(token, context);
      if (read_token(&code, token) != 0 || std::strcmp(token, ")") != 0) return report_failed_to_get_token(")", context);
      form = true;
      continue;
    }
    if (!name.empty()) return report_unrecognized_token(token, context);
    name = token;
  }
  return 0;
}

// "write environment": the colour map and the key bindings into the user's
// settings folder, so that the next session starts with them.  Options
// (colors), (keys) and (permission ...); with neither colors nor keys
// both files are written.  The result of the last file written.
int write_environment_command() {
  const char* context = "write environment";
  write_request r;
  bool colors = false, keys = false;
  char token[kTokenBuffer];
  int code;
  while (read_token(&code, token) == 0) {
    if (std::strcmp(token, "(") != 0 || read_token(&code, token) != 0) return report_unrecognized_token(token, context);
    if (kind_matches(token, "perm", 4)) {
      // The permission clause reads its own closing parenthesis.
      if (parse_permission(&r.group, &r.other) != 0) return report_failed_to_get_token(")", context);
      continue;
    }
    if (kind_matches(token, "colors", 5)) colors = true;
    else if (kind_matches(token, "keys", 3)) keys = true;
    else return report_unrecognized_token(token, context);
    if (read_token(&code, token) != 0 || std::strcmp(token, ")") != 0) return report_failed_to_get_token(")", context);
  }
  // Neither word given means both files. This has to wait until the whole line is read, since a
  // permission clause alone must not count as a choice.
  if (!colors && !keys) colors = keys = true;
  const std::string folder = user_settings_dir(true);
  if (folder.empty()) {
    emit_message("noUserSettingsDir");
    return 1;
  }
  int result = 0;
  auto write_one = [&](const char* file, int (*writer)(const char*)) {
    // Storing the path in the request lets each file take the permissions right after its own
    // write, before the second file's path replaces it.
    r.name = folder + "/" + file;
    result = writer(r.name.c_str());
    if (result == 0) apply_output_permissions(r);
  };
  if (colors) write_one("colors", [](const char* name) { return write_colormap(name, false); });
  if (keys) write_one("keys", write_defkey_file);
  return result;
}

// "write simplified_image": image names and the layer choices, each image
// then written to its own file.  0, or 1 after a message.
int write_simplified_image_command() {
  const char* context = "write simplified_image";
  simplified_image_options options;
  // Layer indexes run from 1 to design_layer_count, so each table has one more entry than there
  // are layers: with 4 layers it has 5, and the indexes 1 to 4 can be used unshifted.
  options.no_simplification.assign(static_cast<size_t>(design_layer_count) + 1, false);
  options.as_big_keepout.assign(static_cast<size_t>(design_layer_count) + 1, false);
  std::vector<image_typ*> images;
  char token[kTokenBuffer];
  int code;
  auto refuse = [](const char* key, const char* a, const char* b) {
    emit_message(key, a, b);
    skip_rest_of_line();
    return 1;
  };
  while (read_token(&code, token, TOKEN_STRIP_QUOTES) == 0) {
    if (std::strcmp(token, "(") != 0) {
      image_typ* image = find_image(token);
      // Images are only collected here and are written after the whole line is read, so an unknown
      // image or layer ends the command before any file is written.
      if (!image) return refuse("unknownObjectType", "image", token);
      images.push_back(image);
      continue;
    }
    if (read_token(&code, token) != 0) return report_unexpected_eof(context);
    const bool big = kind_matches(token, "as_big_keepout", 8);
    if (!big && !kind_matches(token, "no_simplification", 8)) return refuse("unknownOption", context, token);
    // A reference, not a copy: the layers read below are marked straight in the options, in the
    // table of the clause being read.
    std::vector<bool>& table = big ? options.as_big_keepout : options.no_simplification;
    for (;;) {
      if (read_token(&code, token) != 0) return report_unexpected_eof(context);
      if (std::strcmp(token, ")") == 0) break;
      if (kind_matches(token, "all_layers", 6)) {
        table.assign(table.size(), true);
        // Every layer keeps its own keepouts: the pins are written alone,
        // their identical names made sound first.
        if (!big) {
          check_same_identical_pin_names({}, false, false);
          options.pin_groups = false;
        }
        continue;
      }
      const layer_typ* layer = find_layer(token);
      // The index is checked against the table's range as well as the layer's existence, because
      // it is used as a subscript next.
      if (!layer || layer->index < 1 || layer->index > design_layer_count) {
        emit_message("layerNotFound", token);
        skip_rest_of_line();
        return 1;
      }
      table[layer->index] = true;
    }
  }
  int result = 0;
  // Results are combined with |=, so one failing image does not keep the others from being
  // written, and the command still reports the failure. With no image named, nothing is written
  // and the result is 0.
  for (image_typ* image : images) result |= write_simplified_image(image, options);
  return result;
}

int write_kind_not_available(const char* kind) {
  // Stand-in until each kind's writer exists: the kind is named and nothing
  // is written.
  skip_rest_of_line();
  emit_message("writeKindNotAvailable", kind);
  return 1;
}

struct write_kind {
  const char* name;
  int letters;  // 0: the whole word
  // Kinds so marked are passed over outside IC mode, as if they were not in the table.
  bool ic_only;
};
// The first row that fits wins, so a longer name must stand before a shorter one that begins
// alike. "wire_load" needs 7 letters and precedes "wire" with 3: "wire_lo" gives the loads, while
// "wire_l" is too short for that row and falls to "wire". "route_guides" precedes "routes" for the
// same reason.
const write_kind kWriteKinds[] = {
    {"wire_load", 7, false},      {"wire", 3, false},           {"route_guides", 7, false},
    {"routes", 4, false},         {"network", 4, false},        {"placement", 4, false},
    {"estimated_load", 8, false}, {"floor_plan", 4, false},     {"dlx", 3, false},
    {"images", 5, false},         {"padstacks", 4, false},      {"via_images", 5, false},
    {"conflicts", 4, false},      {"corners", 4, false},        {"gerber", 6, false},
    {"hpgl", 4, false},           {"rules_didfile", 0, false},  {"rules", 0, false},
    {"session", 4, false},        {"selected_comps", 13, false}, {"selected_nets", 12, false},
    {"dummy_ic", 0, false},       {"layer_props", 10, false},   {"design_image", 12, true},
    {"design_from_spice", 15, true}, {"spice", 5, true},        {"dspf", 4, false},
    {"simplified_image", 12, true}, {"single_image", 12, true}, {"colormap", 5, false},
    {"keys", 3, false},           {"environment", 3, false},    {"pin_models", 5, false},
    {"pin_placement", 6, true},   {"pin_optimization", 7, true},
};

const write_kind* find_write_kind(const char* word) {
  for (const write_kind& k : kWriteKinds) {
    if (k.ic_only && !is_ic_mode()) continue;
    // The pointer leads into the constant table and stays valid; null means that no row available
    // in the present mode fits.
    if (k.letters == 0 ? file_exact(word, k.name) : kind_matches(word, k.name, static_cast<size_t>(k.letters))) return &k;
  }
  return nullptr;
}

}  // namespace

int cmd_write() {
  char word[kTokenBuffer];
  int code;
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("write");
  const write_kind* kind = find_write_kind(word);
  if (!kind) return report_unrecognized_token(word, "write");
  // From here on the full name from the table is compared, not the word typed, so "write netw"
  // reaches the "network" row. A kind's name must therefore be spelled alike in the table and in
  // its branch.
  const std::string k = kind->name;
  write_request r;
  if (k == "wire" || k == "routes" || k == "route_guides") {
    r.flags = default_write_flags();
    // Route guides go through the same writer as routes; this flag is what tells them apart.
    if (k == "route_guides") r.flags |= write_flags::kGuides;
    const std::string context = "write " + k;
    if (read_write_request(context.c_str(), r, true) != 0) return 1;
    const int result = k == "wire" ? write_autosave_wires(r.name.c_str(), r.flags) : save_routes(r.name.c_str(), r.flags);
    // Permissions are set only after a write that succeeded, so a failed write does not change the
    // mode of a file already there.
    if (result == 0) apply_output_permissions(r);
    return result;
  }
  if (k == "session") return write_session_command();
  if (k == "placement" || k == "images" || k == "selected_comps" || k == "floor_plan") {
    const std::string context = "write " + k;
    if (read_write_request(context.c_str(), r, true) != 0) return 1;
    int result;
    if (k == "selected_comps") {
      result = write_selected_components(r.name.c_str());
      if (result != 0) emit_message("errWriteFile", r.name.c_str());
    } else {
      const int file = k == "placement" ? COMPONENT_FILE_PLACEMENT
                       : k == "images"  ? COMPONENT_FILE_IMAGES
                                        : COMPONENT_FILE_FLOOR_PLAN;
      result = write_component_file(file, r.name.c_str(), r.flags);
    }
    if (result == 0) apply_output_permissions(r);
    return result;
  }
  // The other output files: each kind's writer with the name given; a
  // failure is reported as each kind's writer asks.
  using plain_writer = int (*)(const char*);
  // Every row has the same plain function type, so a lambda in this table may not capture
  // anything. With report_failure set, the loop below emits errWriteFile; where it is false, a
  // failure returns without that message from here.
  static const struct {
    const char* kind;
    plain_writer write;
    bool report_failure;
  } kOtherFiles[] = {
      {"network", write_network_file, true},     {"dlx", write_drill_file, true},
      {"corners", write_corners_file, true},     {"conflicts", write_conflicts_file, true},
      {"padstacks", report_write_error, false},  {"via_images", report_write_error, false},
      {"gerber", write_gerber_files, false},     {"selected_nets", write_selected_nets_file, false},
      {"hpgl", write_hpgl_plot, true},
      {"rules", [](const char* name) {
         return write_rules_file(name, [](FILE* f) { print_rules_body(f, rules_section::kAll, true); });
       }, false},
      {"layer_props", [](const char* name) { return write_layer_props_file(name), 0; }, false},
  };
  // Kept out of the table because its writer also takes the flags, which the table's function type
  // has no room for.
  if (k == "dummy_ic") {
    if (read_write_request("write dummy_ic", r, true) != 0) return 1;
    return write_dummy_chip_file(r.name.c_str(), r.flags);
  }
  for (const auto& file : kOtherFiles) {
    if (k != file.kind) continue;
    const std::string context = "write " + k;
    if (read_write_request(context.c_str(), r, true) != 0) return 1;
    // The default is set before the write, so that the permissions apply to it too; elsewhere an
    // empty name would make them be skipped.
    if (k == "selected_nets" && r.name.empty()) r.name = "net_selected";
    const int result = file.write(r.name.c_str());
    if (result != 0 && file.report_failure) emit_message("errWriteFile", r.name.c_str());
    if (result == 0) apply_output_permissions(r);
    return result;
  }
  if (k == "colormap") {
    std::string name;
    bool form = false;
    if (read_colormap_request("write colormap", name, form) != 0) return 1;
    return write_colormap(name.c_str(), form);
  }
  if (k == "keys") {
    int code = 0;
    std::string name;
    // A missing name is allowed and reaches the writer as an empty string; whatever follows the
    // name on the line is dropped.
    if (read_token_text(&code, name, TOKEN_FILE_NAME) != 0) name.clear();
    skip_rest_of_line();
    return write_defkey_file(name.c_str());
  }
  if (k == "environment") return write_environment_command();
  if (k == "wire_load") return write_wire_load_command();
  if (k == "dspf") return write_dspf_command();
  if (k == "design_image") return write_design_image_command();
  if (k == "simplified_image") return write_simplified_image_command();
  if (k == "single_image") {
    std::string pattern;
    if (read_token_text(&code, pattern, TOKEN_FILE_NAME) != 0) pattern.clear();
    skip_rest_of_line();
    return write_single_image(pattern.c_str());
  }
  // Both words write the same file through the same writer, and messages about either name "write
  // pin_placement".
  if (k == "pin_placement" || k == "pin_optimization") {
    if (read_write_request("write pin_placement", r, true) != 0) return 1;
    return write_pin_placement_file(r.name.c_str());
  }
  if (k == "estimated_load" || k == "pin_models") {
    // Nothing is written for these kinds.
    skip_rest_of_line();
    return 0;
  }
  // A kind that is in the table but has no branch above ends here, so a new row needs its branch
  // as well.
  return write_kind_not_available(kind->name);
}

namespace {

// The file name and the read options of a read of wires, routes or placement.
int read_file_and_options(const char* context, bool name_required, std::string& name, int* mode) {
  char token[kTokenBuffer];
  int code;
  while (read_token(&code, token, TOKEN_FILE_NAME) == 0) {
    if (std::strcmp(token, "(") == 0) {
      if (parse_write_options(token, mode, context) != 0) return 1;
      // Leaves the loop instead of returning, so that a line with options alone still meets the
      // test for a required name below.
      if (!*token) break;
      strip_quote_chars(token, '"');
    }
    if (!name.empty()) return report_unrecognized_token(token, context);
    name = token;
  }
  if (name_required && name.empty()) return report_unexpected_eof(context);
  return 0;
}

// "read colormap": the palette form's own read refreshes nothing;
// otherwise the view follows the new colours.
int read_colormap_words() {
  const char* context = "read colormap";
  std::string name;
  bool form = false;
  if (read_colormap_request(context, name, form) != 0) return 1;
  if (name.empty()) return report_unexpected_eof(context);
  if (read_colormap_command(name.c_str()) != 0) return 1;
  // With the form clause the layer panel, the stale colour indices and the view are left alone;
  // the list of highlight colours is updated in both cases.
  if (!form) {
    layer_panel_refresh();
    clear_stale_color_indices();
    repaint_whole_view();
  }
  gui_update_listvar("hilight_clr");
  return 0;
}

}  // namespace

int cmd_read() {
  char kind[kTokenBuffer];
  int code;
  if (read_token(&code, kind, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("read");
  std::string name;
  int mode = 0;
  // The words are tested in this order against their own shortest forms, apart from the table that
  // "write" uses, so a changed abbreviation has to be changed in both places.
  if (kind_matches(kind, "wires", 4)) {
    if (read_file_and_options("read wires", false, name, &mode) != 0) return 1;
    // Wires are the one kind here with a default file; for routes and most others a missing name
    // is refused while the options are read.
    if (name.empty()) name = "$/design.w";
    // run_pausable_command is given only the kind, so the file and its mode must be set as pending
    // before it starts. Routes are read in the same way.
    set_pending_file(name.c_str(), mode);
    return run_pausable_command(kKindReadWires);
  }
  if (kind_matches(kind, "routes", 4)) {
    if (read_file_and_options("read routes", true, name, &mode) != 0) return 1;
    set_pending_file(name.c_str(), mode);
    return run_pausable_command(kKindReadRoutes);
  }
  if (kind_matches(kind, "placement", 5)) {
    if (read_file_and_options("read placement", true, name, &mode) != 0) return 1;
    return read_placement(name.c_str(), mode) == 0 ? 0 : 1;
  }
  if (kind_matches(kind, "marker", 4)) {
    // Without a name the reader says the name is empty.
    if (read_file_and_options("read marker", false, name, &mode) != 0) return 1;
    // Set before the file is read, so it holds even when the reading fails.
    set_markers_read();
    return read_markers_file(name.c_str()) == 0 ? 0 : 1;
  }
  if (kind_matches(kind, "pin_models", 5)) {
    skip_rest_of_line();
    return 0;
  }
  if (kind_matches(kind, "floor_plan", 5)) {
    if (read_file_and_options("read floor_plan", true, name, &mode) != 0) return 1;
    return read_floor_plan_command(name.c_str());
  }
  if (file_exact(kind, "gerber")) {
    if (read_file_and_options("read gerber", true, name, &mode) != 0) return 1;
    return read_gerber_file(expand_file_name(name.c_str()).c_str());
  }
  if (kind_matches(kind, "keepout", 7)) {
    if (read_file_and_options("read keepout", true, name, &mode) != 0) return 1;
    return plc_read_keepout_file(name.c_str());
  }
  if (kind_matches(kind, "colormap", 5)) return read_colormap_words();
  if (kind_matches(kind, "pin_placement", 6) || kind_matches(kind, "pin_optimization", 7)) {
    if (read_file_and_options("read pin_placement", true, name, &mode) != 0) return 1;
    const int result = read_pin_placement_file(expand_file_name(name.c_str()).c_str());
    // The view is redrawn only after a read that succeeded; a failure returns the reader's own
    // result.
    if (result == 0) repaint_whole_view();
    return result;
  }
  return report_unrecognized_token(kind, "read");
}

