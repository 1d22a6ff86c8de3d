// "define (align_component ...)" and "forget align_component ...": the
// alignment groups of compaction, each change one step of "undo".
#pragma once

// 0, 1 after the report, or -2 for another keyword.
int define_alignment_keyword(const char* keyword);
// The same for the forget kind, inside a command of its own.
int forget_alignment_kind(const char* kind);
