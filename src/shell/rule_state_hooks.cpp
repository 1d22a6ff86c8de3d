#include "runtime/command_hooks.h"
#include "runtime/shell_state.h"

// The command runner journals block lines unless rules are being compiled.
void install_rule_state_hooks() {
  command_hooks.rule_compilation_state = [] { return rule_compilation_state; };
}
