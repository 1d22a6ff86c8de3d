/*
 * Writes text reports on the undo stack, the selection and the changed nets, and shows start-up
 * messages and plain text files in the report window. The first three pair a writer with a window
 * function, and the two call each other: an empty or window destination goes to the window
 * function, which calls the writer again with a temporary path, and that second call writes the
 * file. The rows come from walking the net, terminal, wire and component lists. The start-up
 * report depends on a path stored beforehand by its setter; with none stored it writes a note that
 * nothing was found.
 */
#include "checks/state_reports.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "checks/report_output.h"
#include "database/component.h"
#include "database/design.h"
#include "database/net.h"
#include "database/term.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/run_flags.h"
#include "runtime/variables.h"
#include "undo/undo_stack.h"

namespace {

std::string startup_file;

// The form the three "*" reports share: the window for no destination or
// "window", else the destination or the default in the run's temporary folder.
int write_state_report(const char* destination, int (*window)(), const char* default_name,
                       void (*body)(FILE*)) {
  // A temporary path passed by show_state_report must not count as a window destination, or the
  // two functions would call each other without end.
  if (!destination || !*destination || report_to_window(destination)) return window();
  const std::string fallback = run_temporary_path(default_name);
  if (fallback.empty()) return 1;
  FILE* f = report_open_file(destination, fallback.c_str(), "w");
  if (!f) return 1;
  body(f);
  report_info_file(destination, fallback.c_str(), "", f);
  return 0;
}

// The window form: the file is written, handed to the window and deleted,
// whether or not the writer succeeded.
int show_state_report(const char* temp_name, const char* title, int (*writer)(const char*)) {
  const std::string path = run_temporary_path(temp_name);
  if (path.empty()) return 1;
  const int result = writer(path.c_str());
  // A failed writer leaves nothing to show, but its result still reaches the caller after the file
  // is removed.
  if (result == 0) report_show_file(path.c_str(), title, title, 1);
  ::unlink(path.c_str());
  return result;
}

void undo_body(FILE* f) { dump_undo_stack(f); }

const char* node_text(int node) {
  switch (node) {
    case METAL: return "METAL";
    case PIN: return "PIN";
    case XYZ: return "XYZ";
    case VIA: return "VIA";
    case SMD: return "SMD";
    case AREA: return "AREA";
    default: return "";
  }
}

// A terminal or wire is tested by its own selection flag, so it can be listed under a net that is
// not itself selected. For example, one selected via on an unselected net gives a Term row and V
// 1, while N stays 0.
void selection_body(FILE* f) {
  int nets = 0, wires = 0, guides = 0, pins = 0, smds = 0, vias = 0, xyz = 0, metal = 0, areas = 0, comps = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    const char* net_name = n->name ? n->name : "";
    if (n->flags & net_flags::kSelected) {
      out_fprintf(f, "Net   : %s\n", net_name);
      ++nets;
    }
    for (term_typ* t = n->first_term; t; t = t->pterm) {
      if (!t->isSelected()) continue;
      switch (t->node()) {
        case METAL: ++metal; break;
        case PIN: ++pins; break;
        case XYZ: ++xyz; break;
        case VIA: ++vias; break;
        case SMD: ++smds; break;
        case AREA: ++areas; break;
        // Other node kinds still get a row, with an empty type, but enter no counter.
        default: break;
      }
      out_fprintf(f, "Term  : net=%s type=%s name=%s x=%d y=%d\n", net_name, node_text(t->node()),
                  t->pname ? t->pname : "", t->x, t->y);
    }
    for (wire_typ* w = n->first_wire; w; w = w->next_in_net) {
      if (!w->isSelected()) continue;
      // A wire without a shape counts as a guide. Its row, like that of a routed wire, prints 0
      // for the coordinates of an end it lacks.
      const bool routed = w->shape != nullptr;
      ++(routed ? wires : guides);
      out_fprintf(f, "%s : net=%s w=%d l=%d z=%d xf=%d yf=%d xt=%d yt=%d\n", routed ? "Wire " : "Guide", net_name,
                  w->width, static_cast<int>(wire_length(w)), static_cast<int>(w->layer), w->from ? w->from->x : 0,
                  w->from ? w->from->y : 0, w->to ? w->to->x : 0, w->to ? w->to->y : 0);
    }
  }
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next) {
    if (!c->isSelected()) continue;
    out_fprintf(f, "Comp  : name=%s\n", c->pname ? c->pname : "");
    ++comps;
  }
  // Ten numbers of at most 11 characters plus 29 characters of letters and spaces make 139, so 160
  // bytes hold the line and its terminator.
  char summary[160];
  std::snprintf(summary, sizeof summary, "N %d W %d G %d P %d S %d V %d X %d M %d A %d C %d", nets, wires, guides,
                pins, smds, vias, xyz, metal, areas, comps);
  out_fprintf(f, "%s\n", summary);
  gui_set_variable("selection_summary", summary, nullptr, 3);
}

// The variable's text holds at most this many characters of names.
constexpr size_t kModifiedTextLimit = 4096;

void modified_body(FILE* f) {
  out_fprintf(f, "Nets With Modified Routing:\n");
  std::string text;
  size_t total = 0;
  int count = 0;
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) {
    if (!(n->flags & net_flags::kChanged)) continue;
    const char* name = n->name ? n->name : "";
    out_fprintf(f, "\t%s\n", name);
    ++count;
    // A name costs its length plus the space after it. With three-letter names, 1023 nets make
    // 4092; the next reaches 4096, so it gets a row and is counted, but its name is left out of
    // the text. The break ends the rows in the file as well.
    total += std::strlen(name) + 1;
    if (total >= kModifiedTextLimit) {
      text += " [more]";
      break;
    }
    text += name;
    text += ' ';
  }
  gui_set_variable("modified_nets", text.c_str(), nullptr, 3);
  if (count > 0) out_fprintf(f, "modified_nets = '%s'\n", text.c_str());
  else out_fprintf(f, "\t***no nets modified***\n");
}

const char kStartupTitle[] = "Invocation Error/Warning Messages";

bool read_text_file(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  // An empty file inserts nothing and sets the fail state of the string stream, which is not
  // tested: text becomes empty and the function still returns true.
  all << in.rdbuf();
  text = all.str();
  return true;
}

int show_file(const std::string& path, int mode) {
  report_show_file(path.c_str(), path.c_str(), path.c_str(), mode);
  return 0;
}

}  // namespace

int write_undo_report(const char* destination) {
  return write_state_report(destination, report_undo, "undo.rpt", undo_body);
}
int report_undo() { return show_state_report("undo.tmp", "Undo Report", write_undo_report); }

int write_selection_report(const char* destination) {
  return write_state_report(destination, report_selected, "selected.rpt", selection_body);
}
int report_selected() { return show_state_report("selected.tmp", "Selection Report", write_selection_report); }

int write_modified_report(const char* destination) {
  // Tested here too, since a caller can name a file and never pass through report_modified.
  if (!view_engr) return 1;
  return write_state_report(destination, report_modified, "modified.rpt", modified_body);
}
int report_modified() {
  if (!view_engr) return 1;
  return show_state_report("modified.tmp", "Routing Modified Report", write_modified_report);
}

void set_startup_message_file(const char* path) { startup_file = path ? path : ""; }
// The pointer belongs to startup_file and holds good until the next set_startup_message_file.
const char* startup_message_file() { return startup_file.c_str(); }

int report_startup(const char* destination, void*) {
  const bool window = !destination || !*destination || report_to_window(destination);
  const char* default_name = "$/startup.rpt";
  if (!startup_file.empty()) {
    if (window) {
      // The collected messages stay on disk after being shown, unlike the note made below, which
      // is deleted.
      report_show_file(startup_file.c_str(), kStartupTitle, kStartupTitle, 0);
      return 0;
    }
    std::string text;
    if (read_text_file(startup_file.c_str(), text)) {
      FILE* f = report_open_file(destination, default_name, "w");
      if (!f) return 1;
      // The text goes through %s so that percent signs in the messages are not read as format
      // directives.
      out_fprintf(f, "%s", text.c_str());
      report_info_file(destination, default_name, "", f);
    }
    return 0;
  }
  std::string path;
  if (window) {
    path = run_temporary_path("noerror.tmp");
    if (path.empty()) return 1;
  }
  FILE* f = report_open_file(window ? path.c_str() : destination, default_name, "w");
  if (!f) return 1;
  out_fprintf(f, "========================================================\n");
  out_fprintf(f, "No Errors or Warnings have been found during invocation.\n");
  out_fprintf(f, "========================================================\n");
  report_info_file(window ? path.c_str() : destination, default_name, "", f);
  if (window) {
    report_show_file(path.c_str(), kStartupTitle, kStartupTitle, 0);
    ::unlink(path.c_str());
  }
  return 0;
}

int show_design_file() {
  const char* path = make_path(output_directory(), "design");
  return show_file(path ? path : "design", 0);
}

int show_named_file(const char* name, int mode) { return show_file(expand_file_name(name ? name : ""), mode); }

int show_readme_file() {
  const std::string dir = install_subdir("README");
  const char* path = make_path(dir.c_str(), is_ic_mode() ? "hollwen.txt" : "kestrove.txt");
  return show_file(path ? path : "", 1);
}
