// "edit_rotate", "edit_mirror" and their default and increment words: the
// rotation and mirror that moved and copied objects take, each an undoable
// setting of its own.
#include "runtime/command_registry.h"
#include "runtime/token_reader.h"
#include "shell/command_table.h"
#include "undo/edit_state_undo.h"

namespace {

int mirror_word(int which) {
  char token[kTokenBuffer];
  int code = 0;
  return edit_mirror_command(which, read_token(&code, token) == 0 ? token : nullptr);
}

int rotate_angle(int which) {
  double degrees = 0.0;
  if (read_real(&degrees) != 0) return 1;
  return edit_rotate_command(which, degrees);
}

int edit_mirror_word(const char*) { return mirror_word(0); }
int edit_mirror_default_word(const char*) { return mirror_word(1); }
int edit_mirror_increment_word(const char*) { return mirror_word(2); }
int edit_rotate_word(const char*) { return rotate_angle(0); }
int edit_rotate_default_word(const char*) { return rotate_angle(1); }
int edit_rotate_increment_word(const char*) { return rotate_angle(2); }

void register_edit_option_commands() {
  const struct {
    const char* word;
    int (*handler)(const char*);
  } words[] = {
      {"edit_rotate", edit_rotate_word},
      {"edit_rotate_default", edit_rotate_default_word},
      {"edit_rotate_increment", edit_rotate_increment_word},
      {"edit_mirror", edit_mirror_word},
      {"edit_mirror_default", edit_mirror_default_word},
      {"edit_mirror_increment", edit_mirror_increment_word},
  };
  for (const auto& w : words)
    if (!add_cmd(w.word, 0, w.handler, 2)) return;
}

}  // namespace

void install_edit_option_commands() { add_command_family(register_edit_option_commands); }
