// A file written whole under a private name beside its target and put in the
// target's place only once every byte and the new name are on the disk: a
// failure at any step, or a crash, leaves the old file (or none), never half
// of a new one.  Every writer that replaces a file goes through here.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

struct durable_file {
  int fd = -1;
  std::string target;     // the name the file takes (a link's file: the link stays a link)
  std::string temporary;  // the private name it is written under
};

// The file a link names (the path itself when it is no link), so that a
// link written through stays a link.
std::string file_behind_link(const std::string& path);

// Opens a private temporary file (mkstemp, readable and writable by the
// user only) in the target's folder.  False, with nothing made, when there
// is none (no folder, no right to write in it, a name ending in "/").
bool open_durable_file(durable_file& file, const std::string& target);

// Puts the written file in place: what the stream (opened on the file's
// descriptor, or none) still holds is written, the file is synced, given the
// mode and closed, renamed onto the target, and the folder synced.  False
// when any of these fails: then the temporary is gone and the target is as
// it was (unless only the folder's sync failed, after the rename).  Either
// way the descriptor and the stream are closed.
bool commit_durable_file(durable_file& file, mode_t mode, FILE* stream = nullptr);

// Gives the file up: closes it (through the stream when there is one) and
// removes the temporary; the target is untouched.
void abandon_durable_file(durable_file& file, FILE* stream = nullptr);
