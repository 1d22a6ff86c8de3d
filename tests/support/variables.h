// Reading what the program published in its command-language variables.
#pragma once

#include <string>

// The variable's text: texts the code publishes land in the "@" entry of a
// name, numbers in the plain entry; "" when neither holds a value.
std::string published_var(const char* name);
