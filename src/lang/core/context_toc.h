// The index of known contexts and the function-name prefixes their tables
// of contents declare, so that the context defining a function can be found.
#pragma once

#include <string>

#include "lang/core/il.h"

// The prefix of a function name (at most 9 characters) into out[10].
void iliFunNamePrefix(const char* name, char* out);
int iliFindContext(const char* name);
// The table-of-contents directory recorded for a context, or empty.
std::string iliContextTocDir(const char* name);
// The source directory recorded for a context, or empty.
std::string iliContextSrcDir(const char* name);
void iliReadTocFiles(const char* name, const char* dir, const char* src_dir);
bool iliFindFunContext(const char* fn, std::string* cxt_name, std::string* cxt_dir, bool scan);
bool iliFunContextPath(const char* fn, std::string* path, bool scan);
ilValue ilGetContextFns(const char* name, ilValue list, bool all);
const char* iliDefaultCxtPath();
const char* iliDefaultSrcPath();
// Where reports of missing tables of contents go during start-up (or null).
void iliSetTocLog(FILE* log);
// Forgets every context and prefix.
void iliClearContextIndex();
