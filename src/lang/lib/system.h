// The interpreter's status switches, non-local exits, time values and their
// texts, timing of evaluation, the editor and shell built-ins, and the
// compiler's foreach and setof expansions.
#pragma once

#include <cstdio>
#include <functional>

#include "lang/core/il.h"

// ---- status switches ------------------------------------------------------
// The value of a switch as status gives it; an unknown name is the error
// "status": "unknown switch".
ilValue ilStatus(const char* name);
// The work of sstatus: stores the switch with its side effects and gives
// the value; an unknown name is the error "sstatus": "unknown switch".
ilValue iliSetStatus(const char* name, ilValue value);
// A switch as a flag for native readers (false for an unknown name).
bool ilStatusFlag(const char* name);
// The stacktrace switch: frames printed with an error.
int ilStatusStacktrace();
// The files the debugLog and debugContext switches keep open, or null.
FILE* ilDebugLogFile();
FILE* ilContextLogFile();
// The read-only inCxtBuild switch, set by the context builder.
void iliSetInCxtBuild(bool on);

// ---- running programs -----------------------------------------------------
// Runs the line through the platform's command processor (sh -c) and waits;
// its exit status, or -1 when it could not be started.
int ilRunCommandLine(const char* line);
// Replaces the runner of ilRunCommandLine (for hosts and tests); gives the
// previous one.  Null restores the platform's.
using ilCommandRunner = int (*)(const char* line);
ilCommandRunner ilSetCommandRunner(ilCommandRunner runner);

// ---- evaluation support -----------------------------------------------------
// The timing of measureTime around the body: (user system elapsed
// major-page-faults).
ilValue iliMeasureTime(const std::function<void()>& body);
// True when foreach's arguments start with a mapping function's name
// (mapcar, mapcan, mapc, map, maplist) followed by the variables and lists.
bool iliForeachNamesMapper(ilValue args);
// The expansions of (foreach ...) and (setof ...) forms; a setof whose first
// argument is a symbol is given back unchanged.
ilValue iliExpandForeach(ilValue form);
ilValue iliExpandSetof(ilValue form);
// Prints the value and a newline on the port held by _commandport.
void ilPrintToCommandPort(ilValue v);

// Iteration over a user-type object's values (its iteration operations);
// null when the object has none.
struct ilUserIterator;
ilUserIterator* iliUserIterBegin(ilValue obj);
bool iliUserIterNext(ilUserIterator* it, ilValue* next);
void iliUserIterEnd(ilUserIterator* it);

namespace il {
void register_system_builtins();
}
