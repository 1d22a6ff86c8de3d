// Questions and pauses when no one is there to answer them.
#pragma once

// Whether a question can be put to the user: the commands come from a
// terminal and no do file runs.  In a batch run (a do file, or commands
// piped or redirected into the program) a question would take the next
// command line as its answer, or wait for an answer that never comes.
bool someone_to_answer();
// A question of a batch run takes its default answer, said on standard
// error with the question's text (on one line) and the answer.
void take_default_answer(const char* question, const char* answer);
