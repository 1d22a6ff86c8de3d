// The rules file: every object that carries rules, and every rule, as
// commands of the command language, so that running it as a do file makes
// the rule set again on another load of the design.
#pragma once

#include <cstdio>

// Writes the body of the rules file: the rules report in its command form
// with every category.  The report lives above this floor, so its caller
// hands it in.
using rules_body_fn = void (*)(FILE* stream);

// 0 on success or when declined, 1 on failure.
int write_rules_file(const char* name, rules_body_fn write_rules_as_commands);
