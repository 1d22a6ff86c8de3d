#include "shell/delete_command.h"

#include <cstring>
#include <strings.h>

#include "checks/markers.h"
#include "geometry/fences.h"
#include "runtime/messages.h"
#include "runtime/token_reader.h"
#include "shell/shell_state.h"

namespace {
// The word agrees with the name in its first n characters at least.
bool agrees(const char* word, const char* name, size_t n) {
  const size_t len = std::strlen(word);
  return len >= n && strncasecmp(word, name, len) == 0;
}
}  // namespace

int cmd_delete(const char* word) {
  char what[kTokenBuffer];
  int code = 0;
  if (read_token(&code, what, TOKEN_STRIP_QUOTES) != 0) return 0;
  if (agrees(what, "fence", 5)) {
    // The question is asked only where a user answers it.
    ok_to_delete_fences(graphics_level > 0);
    return 0;
  }
  if (agrees(what, "markers", 4)) {
    delete_all_markers();
    return 0;
  }
  // Stand-in until the other objects "delete" removes (wires, nets, regions,
  // conflicts, test points and the rest) can be deleted: their
  // words are refused as an unknown word is.
  emit_message("unknownOption", word, what);
  return 1;
}
