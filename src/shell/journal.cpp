/*
 * Keeps the session's journal stream in journal_file and the path it was opened under in
 * opened_path. Both ways of opening set the stream before they call the header writer, which
 * writes nothing while journal_file is null. The comment, flush, quit and close calls likewise do
 * nothing without a journal, so callers need not test for one. Closing clears the stream but
 * leaves the path readable.
 */
#include "shell/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/startup_list.h"
#include "runtime/work_files.h"
#include "runtime/shell_state.h"
#include "shell/start.h"
#include "database/session/switches.h"

namespace {
std::string opened_path;
}  // namespace

const std::string& journal_path() { return opened_path; }

// A file already at the path is emptied by mode "w". On failure the function returns before the
// current stream and path are touched.
bool open_journal_named(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    emit_message("openfileFail", path.c_str());
    return false;
  }
  journal_file = f;
  opened_path = path;
  emit_message("didFileName", path.c_str());
  write_journal_header();
  return true;
}

std::string default_journal_name() { return timestamp_file_name(startup.design_dir.c_str(), ".did"); }

FILE* create_journal_exclusively(const std::string& first, std::string* path) {
  // The name must be longer than the extension: a bare ".did" counts as having none, so its second
  // try is ".did-2".
  const bool did = first.size() > 4 && first.compare(first.size() - 4, 4, ".did") == 0;
  const std::string stem = did ? first.substr(0, first.size() - 4) : first;
  for (int n = 1; n <= 1000; ++n) {
    *path = n == 1 ? first : stem + "-" + std::to_string(n) + (did ? ".did" : "");
    // O_EXCL makes the test for an existing file and its creation one step, so two runs cannot
    // both take the same name.
    int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return ::fdopen(fd, "w");
    // Only a taken name is worth another number; other errors end the search, with *path left at
    // the name that failed for the caller's message.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

void open_journal() {
  std::string path;
  FILE* f = nullptr;
  if (startup.has_journal) {
    // A journal name given at start is reused as it is, and an existing file there is overwritten;
    // only the default name moves on to a free one.
    path = expand_file_name(startup.journal_file.c_str());
    f = std::fopen(path.c_str(), "w");
  } else {
    // The default name is made from the time of the start: two runs started
    // in the same second in one folder would share it.
    f = create_journal_exclusively(expand_file_name(default_journal_name().c_str()), &path);
  }
  if (!f) {
    emit_message("openfileFail", path.c_str());
    return;
  }
  journal_file = f;
  opened_path = path;
  emit_message("didFileName", path.c_str());
  write_journal_header();
}

void write_journal_header() {
  FILE* j = journal_file;
  if (!j) return;
  out_fprintf(j, "# %s\n", maker_name());
  out_fprintf(j, "# %s Automatic Router\n", product_title());
  out_fprintf(j, "# %s\n", version_line());
  out_fprintf(j, "# Running on host %s\n", startup.host_name.c_str());
  out_fprintf(j, "# \n");
  out_fprintf(j, "#            Command Line Parameters\n");
  out_fprintf(j, "#            -----------------------\n");
  out_fprintf(j, "# Design File Name : %s\n", design_path().c_str());
  print_init_options(j);
  if (startup.has_output) out_fprintf(j, "# Output File Name : %s\n", startup.output_file.c_str());
  if (startup.has_status) out_fprintf(j, "# Status File Name : %s\n", startup.status_file.c_str());
  if (startup.has_placement && !startup.placement_file.empty())
    out_fprintf(j, "# Placement File Name : %s\n", startup.placement_file.c_str());
  if (startup.has_place_status)
    out_fprintf(j, "# Placement Status File Name : %s\n", startup.place_status_file.c_str());
  if (startup.has_wires && !startup.wires_file.empty())
    out_fprintf(j, "# Wires File Name : %s\n", startup.wires_file.c_str());
  if (startup.ignore_prewires) out_fprintf(j, "# Wires in design and default wires files ignored.\n");
  if (startup.keep_orphans) out_fprintf(j, "# -noclean specified . Orphan shapes not removed.\n");
  if (graphics_level <= 0) out_fprintf(j, "# -nog specified. Graphics not utilized.\n");
  if (startup.simplify_polygons) out_fprintf(j, "# -sim specified. Polygons simplified.\n");
  if (startup.big_screen) out_fprintf(j, "# -bigscr specified. Wide screen width attempted.\n");
  if (startup.demo) out_fprintf(j, "# -demo specified. Router in demo mode\n");
  if (startup.quit_after_startup) out_fprintf(j, "# -quit specified. Router will quit upon dofile completion.\n");
  // Pushes the header out of the stream's buffer now instead of waiting for later commands to fill
  // it.
  std::fflush(j);
}

void journal_comment(const char* text) {
  // The text goes through "%s" so that percent signs in it are written literally; no line end is
  // added.
  if (journal_file && text) out_fprintf(journal_file, "%s", text);
}

void flush_journal() {
  if (journal_file) std::fflush(journal_file);
}

void journal_quit() {
  if (journal_file) out_fprintf(journal_file, "quit -c\n");
}

void close_journal() {
  if (!journal_file) return;
  std::fclose(journal_file);
  // With the pointer cleared, a second close or a late write returns early instead of using a
  // closed stream.
  journal_file = nullptr;
}
