// The diagnostics of a rules file's compilation: every rule function and
// every pass of the compiler reports through one printer, which keeps the
// highest severity seen; whether the rules may run is decided from it.
// Beside it stand the statement counter and the call depth that the rule
// functions share, and the keyword codes that check records store.
#pragma once

namespace verify {

// 0 none, 1 info, 2 warning, 3 error; -1 when a pass of the optimiser
// failed.  Above 2 or below 0 the rules cannot run.
extern int vcHighestSeverity;
// The number of the rule statement being compiled (1 when a block's body
// starts); a task takes its sequence number from it.
extern int vcStatementCounter;
// How deep the rule-function calls of the current statement are nested;
// -1 once a diagnostic was printed for the statement, until it ends.
extern int vcCallDepth;

// Prints one diagnostic: the level's prefix ("info:   ", "warn:   ",
// "error:  "), the texts given (each may be null) and ".", the line at
// most 2000 characters before the full stop.
void vcMessage(int level, const char* first = nullptr, const char* second = nullptr, const char* third = nullptr);
// Prints the diagnostic of a message-catalogue entry through vcMessage:
// the entry's text with the arguments put in ($1 ..) at the level of its
// class (info 1, warning 2, anything else 3).
void vcMessageKey(const char* key, const char* a1 = nullptr, const char* a2 = nullptr, const char* a3 = nullptr);
// Prints a finished line and a newline.
void vcMessageLine(const char* text);
// Echoes the statement being compiled: its number and its text, "%6d. %s".
void vcEchoStatement(const char* text);
// Ends a statement: after a diagnostic its number and call text are
// echoed; the counter advances and the depth goes back to 0.
void vcEndStatement(const char* call_text);

// The keyword of a check's code ('^' sep, '_' width, ...), "???" for an
// unknown code; the text lives until the next call.
const char* vcSpacingKeywordName(int code);
// The code of a check keyword, 0 for none.
int vcSpacingKeywordCode(const char* keyword);

// Whether a name matches a pattern of the rules: "?regex" (a regular
// expression), "*", "**", "prefix*", "*suffix", "*middle*", or the name
// itself.
bool vcWildcardMatch(const char* pattern, const char* name);

}  // namespace verify
