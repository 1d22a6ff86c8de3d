// Compiling verification rules files: a rules file is a program of the
// extension language whose rule blocks (drcExtractRules) call the rule
// functions; each call appends a task to the rule program of the file.
#pragma once

#include <string>

#include "lang/core/il.h"
#include "verify/rule_program.h"

namespace verify_rules {

// Registers the rule functions in the interpreter, each write-protected;
// a user's function of the same name gives way.  Every compilation
// registers them again.
void register_rule_functions();

// Evaluates a rule function's numeric argument: true with the number, or
// false after the error "<fn> requires number<extra>".
bool vcGetNumber(ilValue form, const char* fn, double& out, const char* extra);

// The program of the rules file for the host's cell.  A file compiled
// before for the same scale and not changed since is not loaded again.
// Null, after the diagnostics, when the file has errors or cannot be read.
const verify::rule_program* compile_rules_file(const std::string& path, const verify::rule_host& host);

// How many times a rules file was loaded.
int rules_file_loads();
void forget_compiled_rules();

}  // namespace verify_rules
