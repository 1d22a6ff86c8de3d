// The parenthesised option clauses of the write and read commands, the
// permission clause, and the file operation a read leaves for later.
#pragma once

#include <string>

// Reads clauses whose "(" has been read: 0 with the first word after them
// in token (empty at the end of the command), 1 after the report.
// allow_permission: the command takes (permission ...) and (include
// boundary).  The quick-read mark is cleared first and set by (quick).
int parse_write_options(char* token, int* flags, const char* command, bool allow_permission = false,
                        int* group = nullptr, int* other = nullptr);
// (type selected|protected|unprotect ...) words up to ")".
int parse_protect_types(int* flags);
// (permission (group r w) (public noread)): each -1 when not given.
int parse_permission(int* group, int* other);
int parse_access_words(int* permission);
bool quick_read_requested();

// The file a pending read reads, with its option bits.
void set_pending_file(const char* path, int mode);
const std::string& pending_file();
int pending_mode();
// The pending reads: with the file syntax, the wires or routes reader, then
// the command syntax again.  0 or 1.
int run_pending_wires_read();
int run_pending_route_read();
// The read routes command on the pending file: the incremental update
// while routes_update_mode is set (which it clears), the full read
// otherwise.
int run_deferred_read_routes();
// Set while the routing is being updated from a file that names only the
// nets it changes.
extern bool routes_update_mode;
