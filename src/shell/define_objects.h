// The keywords of "define" that add objects to the layout itself rather
// than rules: routing and placement boundaries and wiring polygons.  Each
// reads the rest of its parenthesised group; the object it makes is taken
// back by "undo" like any edit.
#pragma once

// The definition for the keyword: 0, 1 after the report, or -2 when the
// keyword is not one of these.
int define_object_keyword(const char* keyword);

// The IC keywords of device-level placement: component_spacing,
// folding_threshold, io_port_type, row, column and row_column_cluster;
// outside IC mode, or for another keyword, -2.
int define_ic_keyword(const char* keyword);
// The forget kinds row, column and row_column_cluster, each one step of
// "undo"; outside IC mode, or for another kind, -2.
int forget_ic_kind(const char* kind);
// The same kinds for "delete", where they are the delete command's words.
int delete_ic_kind(const char* kind);
// "delete all" of rows, columns, both ("row_columns") or every cluster
// (kind 0 to 3), one step of "undo"; outside IC mode -2.
int delete_all_ic_rows(int kind);
