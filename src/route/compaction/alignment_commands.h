// "define (align_component ...)" and "forget align_component ...": the
// alignment groups of compaction, each change one step of "undo".  The
// define and forget commands hand over the keyword they read.
#pragma once

// 0, 1 after the report, or -2 for another keyword.
int define_alignment(const char* keyword);
// The same for the forget kind, inside a command of its own.
int forget_alignment(const char* kind);
