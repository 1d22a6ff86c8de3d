// The tests of the expression functions is_selected and isa: whether objects
// of a kind are selected, and whether a named object of a kind exists.
#pragma once

// For a text that begins (blanks aside) with "comps", "wires" or "nets": 1
// when at least one component, one wire of a net or one net is selected;
// else 0.
int is_selected_test(const char* text);
// 1 when an object of the kind with that name exists (class, cluster,
// component, group, group_set, net and rc_cluster by name, wildcards
// allowed), for rfile when the file exists and for wfile when it can be
// opened for appending; else 0.  An unknown kind emits unknownOption and
// gives -1.
int isa_test(const char* name, const char* kind);
