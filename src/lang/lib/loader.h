// The loader: program files and program text evaluated line by line, the
// syntax chosen by a file's extension, files found along the load path, and
// the reader entry points on strings.
#pragma once

#include <string>

#include "lang/core/il.h"

// Syntax modes: 0 plain, 1 ils, 3 scm.
int iliSyntaxModeOf(ilValue symbol);
// The syntax mode a file name's extension selects.
int iliFileSyntaxMode(const char* name);
// The full name of a file found along the load path (the value of _ILPath),
// or empty when none is readable.
std::string iliFindOnLoadPath(const char* name);

ilValue ilLoad(const char* name, bool ignore_errors);
ilValue ilInclude(const char* name);
ilValue ilIncludePort(ilValue port);
// At the start of a read of a file port at line 1: an enciphered file's
// header is read and its password checked against the pending one (used
// up); true when the port reads an enciphered file.
bool iliCheckPassword(const char* caller, ilValue port, const char* name);
ilValue iliLoadPort(ilValue port, int syntax_mode, bool ignore_errors, const char* name);
ilValue iliLoadString(const char* text, int syntax_mode);
ilValue iliLineReadString(const char* text, int syntax_mode, bool string_port);
ilValue iliReadString(const char* text, int syntax_mode);
ilValue iliEvalStringForms(const char* text, int syntax_mode, bool string_port);
ilValue iliStringToThunk(const char* text);
ilValue ilStringToThunkMode(const char* text, int mode);
const char* ilCurrentInputFileName();
ilValue ilSetEcho(bool on);
bool iliCommandComplete(const char* text, bool line_mode);
