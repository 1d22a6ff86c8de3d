// The product's names and version, which every floor may print (journal
// headers, reports, messages).  The start-up sets the title, the program
// name and the version line from its arguments; until then they hold the
// defaults.
#pragma once

const char* product_title();
const char* product_version();
const char* maker_name();
// "<title> V<version> made <date> at <time>".
const char* version_line();
const char* program_name();

void set_product_title(const char* title);
void set_version_line(const char* line);
void set_program_name(const char* name);
