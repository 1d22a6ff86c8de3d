#include "shell/file_commands.h"

#include <cstring>
#include <string>
#include <strings.h>

#include "database/placement_file.h"
#include "runtime/messages.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"

namespace {

// The word's own length, but at least n characters, compared with the kind.
bool kind_matches(const char* word, const char* kind, size_t n) {
  size_t len = std::strlen(word);
  if (len < n || len > std::strlen(kind)) return false;
  return strncasecmp(word, kind, len) == 0;
}

// Write options and the output name: "( changed_only )", "( reset_changed )"
// in any order, then an optional name.  0 when read.
int read_write_options(const char* context, int* flags, std::string& name) {
  char token[kTokenBuffer];
  int code;
  while (read_token(&code, token, TOKEN_FILE_NAME) == 0) {
    if (std::strcmp(token, "(") != 0) {
      if (!name.empty()) return report_unrecognized_token(token, context);
      name = token;
      continue;
    }
    if (read_token(&code, token) != 0) return report_unexpected_eof(context);
    if (kind_matches(token, "changed_only", 6)) {
      *flags |= plc_write_flags::kChangedOnly;
    } else if (kind_matches(token, "reset_changed", 5)) {
      *flags |= plc_write_flags::kResetChanged;
    } else {
      emit_message("unknownOption", context, token);
      return 1;
    }
    if (expect_keyword_or_report(")", token, context) != 0) return 1;
  }
  return 0;
}

int cmd_write() {
  char kind[kTokenBuffer];
  int code;
  if (read_token(&code, kind, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("write");
  int flags = 0;
  std::string name;
  if (kind_matches(kind, "placement", 4)) {
    if (read_write_options("write placement", &flags, name) != 0) return 1;
    return write_component_file(COMPONENT_FILE_PLACEMENT, name.c_str(), flags);
  }
  if (kind_matches(kind, "images", 5)) {
    if (read_write_options("write images", &flags, name) != 0) return 1;
    return write_component_file(COMPONENT_FILE_IMAGES, name.c_str(), flags);
  }
  if (kind_matches(kind, "selected_comps", 13)) {
    if (read_write_options("write selected_comps", &flags, name) != 0) return 1;
    if (write_selected_components(name.c_str()) == 0) return 0;
    emit_message("errWriteFile", name.c_str());
    return 1;
  }
  return report_unrecognized_token(kind, "write");
}

int cmd_read() {
  char kind[kTokenBuffer];
  int code;
  if (read_token(&code, kind, TOKEN_STRIP_QUOTES) != 0) return report_unexpected_eof("read");
  if (!kind_matches(kind, "placement", 5)) return report_unrecognized_token(kind, "read");
  char name[kTokenBuffer];
  if (read_token(&code, name, TOKEN_FILE_NAME) != 0) return report_unexpected_eof("read placement");
  return read_placement(name, 0) == 0 ? 0 : 1;
}

}  // namespace

int cmd_parse_file_command(const char* word) {
  if (strings_equal(word, "write", false)) return cmd_write();
  if (strings_equal(word, "read", false)) return cmd_read();
  return -2;
}
