#include "runtime/product.h"

#include <string>

namespace {
std::string title = "Kestrove";
std::string version_text;
std::string program = "kestrove";
}  // namespace

const char* product_title() { return title.c_str(); }
const char* product_version() { return "1.0"; }
const char* maker_name() { return "Malvory"; }
const char* version_line() { return version_text.c_str(); }
const char* program_name() { return program.c_str(); }

void set_product_title(const char* t) { title = t; }
void set_version_line(const char* line) { version_text = line; }
void set_program_name(const char* name) { program = name; }
