/*
 * Parses the parenthesised option clauses of the write commands into a flag word, and holds the
 * file name, mode and quick switch that the wires and routes reads use later. parse_write_options
 * runs the clause loop and hands nested word lists to the other parsers, which consume their own
 * closing parenthesis. The name and mode reach the loaders only through the shared pending record,
 * so set_pending_file has to come before either run function. The quick switch sits in that record
 * too, but is set by the option parser.
 */
#include "shell/write_options.h"

#include <cstring>
#include <strings.h>

#include "output/write_flags.h"
#include "reader/wiring_section.h"
#include "route/cleanup/refresh.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"

namespace {

struct pending_state {
  std::string path;
  int mode = 0;
  bool quick = false;
};

// Created on first use and never deleted, so the reference pending_file() returns stays valid,
// though its text changes with the next set_pending_file.
pending_state& pending() {
  static auto* p = new pending_state;
  return *p;
}

bool write_exact(const char* word, const char* name) { return strcasecmp(word, name) == 0; }
// Only the first n characters are compared, and the word must have at least n: with
// "selected_only" and 6, "select" and "selected" match, "selec" does not. Whatever follows the
// first n characters is not checked.
bool write_first_n(const char* word, const char* name, size_t n) {
  return std::strlen(word) >= n && strncasecmp(word, name, n) == 0;
}

int write_expect_close(const char* clause) {
  char token[kTokenBuffer];
  return expect_keyword_or_report(")", token, clause);
}

// Reads words up to and including the closing parenthesis. Flags are changed word by word, so
// those before an unrecognized word keep their effect although the call fails.
int read_include(int* flags, bool allow_permission, const char* context, bool exclude) {
  char word[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, word) != 0) return report_unexpected_eof(context);
    if (write_exact(word, ")")) return 0;
    namespace f = write_flags;
    // An exclude list can only clear the virtual pin flag; any other word is an error.
    if (exclude) {
      if (write_first_n(word, "virtual_pin", 7)) *flags &= ~f::kVirtualPins;
      else return report_unrecognized_token(word, context);
      continue;
    }
    if (write_first_n(word, "gwires", 5)) *flags |= f::kGWires;
    else if (write_first_n(word, "testpoint", 5)) *flags |= f::kTestPoints;
    else if (write_first_n(word, "guides", 5) || write_first_n(word, "unroutes", 4)) *flags |= f::kGuides;
    else if (write_first_n(word, "placement", 5)) *flags |= f::kPlacement;
    else if (allow_permission && write_exact(word, "boundary")) *flags |= f::kBoundary;
    else if (std::strlen(word) >= 4 && strncasecmp(word, "fill_pins", std::strlen(word)) == 0 &&
             std::strlen(word) <= 9)
      *flags |= f::kFillPins;
    else if (write_first_n(word, "pin_placement", 6) || write_first_n(word, "pin_optimization", 7)) *flags |= f::kPinPlacement;
    else if (write_first_n(word, "virtual_pin", 7)) *flags |= f::kVirtualPins;
    else return report_unrecognized_token(word, context);
  }
}

}  // namespace

bool quick_read_requested() { return pending().quick; }

// The types add up: "protected unprotect)" sets both flags. An unknown word or the end of input
// gives 1 without a message from here.
int parse_protect_types(int* flags) {
  char word[kTokenBuffer];
  int code;
  for (;;) {
    if (read_token(&code, word) != 0) return 1;
    if (write_exact(word, ")")) return 0;
    if (write_first_n(word, "selected", 3)) *flags |= write_flags::kSelectedOnly;
    else if (write_first_n(word, "protected", 4)) *flags |= write_flags::kProtected;
    else if (write_first_n(word, "unprotect", 4)) *flags |= write_flags::kUnprotected;
    else return 1;
  }
}

// Builds a mask with 4 for read and 2 for write. Words apply in order and the later one wins:
// "read write noread)" goes 4, 6, 2.
int parse_access_words(int* permission) {
  char word[kTokenBuffer];
  int code;
  *permission = 0;
  for (;;) {
    if (read_token(&code, word) != 0) return 1;
    if (write_exact(word, ")")) return 0;
    if (write_first_n(word, "noread", 3)) *permission &= ~4;
    else if (write_first_n(word, "nowrite", 3)) *permission &= ~2;
    else if (word[0] == 'r' || word[0] == 'R') *permission |= 4;
    else if (word[0] == 'w' || word[0] == 'W') *permission |= 2;
    else return 1;
  }
}

// Expects the opening parenthesis of "permission" and its name to be read already. "(group read
// write) (public read))" gives group 6 and other 4; one that is not named ends as 0, and a
// repeated one replaces its earlier value.
int parse_permission(int* group, int* other) {
  char word[kTokenBuffer];
  int code;
  *group = *other = 0;
  for (;;) {
    if (read_token(&code, word) != 0) return 1;
    if (write_exact(word, ")")) return 0;
    if (!write_exact(word, "(")) return 1;
    if (read_token(&code, word) != 0) return 1;
    int* target = write_exact(word, "group") ? group : write_exact(word, "public") ? other : nullptr;
    if (!target) return 1;
    if (parse_access_words(target) != 0) return 1;
  }
}

// The caller has already consumed the first "(", so reading starts at a clause name. Flags are
// only added to or cleared here, never initialised, so the caller must set a starting value. For
// "type protected) (include gwires) myfile" two flags are set and token returns "myfile".
int parse_write_options(char* token, int* flags, const char* command, bool allow_permission, int* group, int* other) {
  // Cleared on entry, so a quick clause from an earlier command does not carry over.
  pending().quick = false;
  int code;
  char word[kTokenBuffer];
  if (read_token(&code, word) != 0) return report_unexpected_eof(command);
  namespace f = write_flags;
  for (;;) {
    int result = 0;
    if (write_first_n(word, "selected_only", 6)) *flags |= f::kSelectedOnly, result = write_expect_close(word);
    else if (write_first_n(word, "overwrite", 6)) *flags |= f::kOverwrite, result = write_expect_close(word);
    else if (write_first_n(word, "changed_only", 6)) *flags |= f::kChangedOnly, result = write_expect_close(word);
    else if (write_first_n(word, "reset_changed", 5)) *flags |= f::kResetChanged, result = write_expect_close(word);
    else if (write_exact(word, "ignore_net")) *flags |= f::kIgnoreNet, result = write_expect_close(word);
    else if (write_exact(word, "network_only")) *flags |= f::kNetworkOnly, result = write_expect_close(word);
    else if (write_first_n(word, "merge_straight_paths", 8)) *flags |= f::kMergeStraightPaths, result = write_expect_close(word);
    else if (write_exact(word, "ignore_image_id")) *flags |= f::kIgnoreImageId, result = write_expect_close(word);
    else if (write_exact(word, "quick")) pending().quick = true, result = write_expect_close(word);
    else if (write_exact(word, "include")) result = read_include(flags, allow_permission, "include", false);
    else if (write_exact(word, "exclude")) result = read_include(flags, allow_permission, "exclude", true);
    else if (write_first_n(word, "type", 3)) result = parse_protect_types(flags);
    else if (allow_permission && write_first_n(word, "permission", 4)) {
      int g = -1, o = -1;
      result = parse_permission(&g, &o);
      // Both are written only when the clause occurs, so a caller can preset values that mean no
      // permission was given.
      if (group) *group = g;
      if (other) *other = o;
    } else {
      return report_unrecognized_token(word, command);
    }
    if (result != 0) return 1;
    // This command takes a single clause per call: nothing after its ")" is read, and the empty
    // token says so.
    if (std::strcmp(command, "write session") == 0) {
      token[0] = '\0';
      return 0;
    }
    // Input ending after a complete clause is success, told by the empty token.
    if (read_token(&code, token) != 0) {
      token[0] = '\0';
      return 0;
    }
    // This token is already consumed, so it goes back to the caller through the buffer instead of
    // being lost.
    if (!write_exact(token, "(")) return 0;
    if (read_token(&code, word) != 0) return report_unexpected_eof(command);
  }
}

void set_pending_file(const char* path, int mode) {
  pending().path = path ? path : "";
  pending().mode = mode;
}

const std::string& pending_file() { return pending().path; }
int pending_mode() { return pending().mode; }

int run_pending_wires_read() {
  // Stand-in until the quick wires reader exists (nothing sets
  // quick_read_active): a quick read reads the file in full.
  mark_wires_before_read();
  return load_wires_pass(pending().path.c_str(), pending().mode) != 0 ? 1 : 0;
}

bool routes_update_mode = false;

int run_deferred_read_routes() {
  // Stand-in until the companion-solver link exists: its routing-change
  // update is what sets routes_update_mode, so every read is the full one.
  const bool update = routes_update_mode;
  // Copied and cleared before the load, so an update request serves one read only, even when that
  // read fails.
  routes_update_mode = false;
  return load_routes_pass(pending().path.c_str(), pending().mode, update);
}

int run_pending_route_read() { return run_deferred_read_routes(); }
