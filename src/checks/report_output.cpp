/*
 * Opens, closes and shows report files and prints lines that reports share. write_report drives a
 * whole report: it opens a file, runs the body and closes it with a message, or for the
 * destination "window" has the writer produce a temporary file and shows that. A file opened for
 * writing stays in a pending list until report_close_file commits it under its final name, so a
 * stream from report_open_file must be closed there and not with fclose. report_file holds the
 * current stream, and print_shape_line writes to it rather than to a parameter.
 */
#include "checks/report_output.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "database/component.h"
#include "database/layers.h"
#include "database/term.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "runtime/display_hooks.h"
#include "runtime/durable_files.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/paths.h"
#include "runtime/product.h"
#include "runtime/token_reader.h"

// Set by report_open_file, to null when the open fails, and cleared when that same stream is
// closed; print_shape_line does nothing while it is null.
FILE* report_file = nullptr;

namespace {

// A report written to a temporary file that takes its final name when closed.
struct pending_report {
  FILE* stream;
  durable_file file;
  std::string final_path;
};
std::vector<pending_report>& pending() {
  static auto* p = new std::vector<pending_report>;
  return *p;
}

std::string last_window_path;
std::string last_window_header;
std::string last_window_title;

std::string expanded_name(const char* name, const char* default_name) {
  const char* chosen = name && *name ? name : (default_name ? default_name : "");
  return expand_file_name(chosen);
}

// A private temporary file that takes the path's place when committed.
FILE* open_temporary_beside(const std::string& path, durable_file& file) {
  if (!open_durable_file(file, path)) return nullptr;
  FILE* f = ::fdopen(file.fd, "w");
  // Without a stream nothing would commit the temporary file later, so it is given up here.
  if (!f) abandon_durable_file(file);
  return f;
}

}  // namespace

FILE* report_open_file(const char* name, const char* default_name, const char* mode) {
  const std::string path = expanded_name(name, default_name);
  FILE* f = nullptr;
  struct stat st;
  const bool is_dir = ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (!path.empty() && !is_dir) {
    // Appending works on the named file directly and skips the pending list; with any other mode,
    // a null one included, the text goes to a temporary file first.
    if (mode && mode[0] == 'a') {
      f = std::fopen(path.c_str(), "a");
      if (f) ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    } else {
      durable_file file;
      f = open_temporary_beside(path, file);
      if (f) pending().push_back({f, std::move(file), path});
    }
  }
  report_file = f;
  if (!f) {
    emit_message("fileOpenFail", path.c_str());
    // The file is named as the cause: the line itself was sound.
    token_error_context_off();
  }
  return f;
}

int report_close_file(FILE* stream) {
  if (!stream) return 0;
  // A check that reports as it goes writes to report_file: it must not find
  // the stream of a report that is closed.
  if (stream == report_file) report_file = nullptr;
  auto& list = pending();
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].stream != stream) continue;
    // The entry leaves the list before the commit, so even after a failure it cannot be mistaken
    // for a later stream that gets the same address.
    pending_report r = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    if (commit_durable_file(r.file, S_IRUSR | S_IWUSR, stream)) return 0;
    emit_message("fileOpenFail", r.final_path.c_str());
    return 1;
  }
  return std::fclose(stream) == 0 ? 0 : 1;
}

int report_info_file(const char* name, const char* default_name, const char* label, FILE* stream) {
  (void)label;
  const std::string path = expanded_name(name, default_name);
  // The file must be closed first: the message that names it is sent only when the commit or
  // fclose succeeded.
  if (report_close_file(stream) != 0) return 1;
  emit_message("reportInfoFile", path.c_str());
  return 0;
}

bool report_to_window(const char* destination) { return destination && strcasecmp(destination, "window") == 0; }

void report_window_header(char* buffer, size_t size, const char* title) {
  std::snprintf(buffer, size, "== %s %s Report ============================", product_title(), title ? title : "");
}

int report_begin(const char* temp_name, const char* title, report_writer writer, void* argument) {
  const std::string kept = run_temporary_path(temp_name);
  if (kept.empty()) return 1;
  if (writer(kept.c_str(), argument) != 0) return 1;
  char header[256];
  report_window_header(header, sizeof header, title);
  report_show_file(kept.c_str(), header, title, 0);
  return 0;
}

// The report window shows the file when a graphical interface runs; in
// batch work the file stays for the user.
void report_show_file(const char* path, const char* header, const char* title, int mode) {
  // Kept so that close_report_window can match the title; null becomes empty, and an empty path
  // means that no report is shown.
  last_window_path = path ? path : "";
  last_window_header = header ? header : "";
  last_window_title = title ? title : "";
  gui_show_file(path, header, title, mode);
}

int write_report(const char* destination, void* argument, report_writer self, const char* temp_name,
                 const char* title, const char* default_name, const char* label, void (*body)(FILE*, void*)) {
  // report_begin calls self with a file path in place of "window", so the second pass goes on to
  // the file branch below: report_regions runs twice for one window report.
  if (report_to_window(destination)) return report_begin(temp_name, title, self, argument);
  FILE* f = report_open_file(destination, default_name, "w");
  if (!f) return 1;
  body(f, argument);
  return report_info_file(destination, default_name, label, f);
}

const char* last_window_report_path() { return last_window_path.c_str(); }
const char* last_window_report_header() { return last_window_header.c_str(); }
const char* last_window_report_title() { return last_window_title.c_str(); }

bool close_report_window(const char* title) {
  // The title must match exactly, case included; a second call for the same report returns false
  // because the path was cleared.
  if (!title || last_window_path.empty() || last_window_title != title) return false;
  last_window_path.clear();
  last_window_header.clear();
  last_window_title.clear();
  return true;
}

// -- line printers --------------------------------------------------------------------------

std::string describe_object_text(const term_typ* t) {
  char* text = describe_object(t, nullptr);
  std::string s = text ? text : "";
  delete[] text;
  return s;
}

char* describe_object(const term_typ* t, char* kind_text) {
  // A null terminal returns before kind_text is written, so callers set that buffer to an empty
  // string beforehand.
  if (!t) return nullptr;
  std::string name, kind;
  if (const place_typ* c = t->component(); c && c->pname && *c->pname) name = std::string(c->pname) + "-";
  switch (t->node()) {
    case METAL:
      // The comma puts both changes under the one condition: a named port gets its name and the
      // kind "Port METAL", other metal adds no name of its own.
      if ((t->flags2 & term_flags2::kPort) && t->pname) name += t->pname, kind += "Port ";
      kind += "METAL";
      break;
    case XYZ:
    case VIA:
      if (t->isVirtualMember() && t->pname) name += t->pname, kind += "Virtual ";
      kind += t->node() == VIA ? "VIA" : "XYZ";
      break;
    case AREA:
      kind += "AREA";
      break;
    case PIN:
    case SMD:
      if (t->pname) name += t->pname;
      break;
    default:
      kind += " ???";
      break;
  }
  // The longest text is "Virtual VIA" or "Virtual XYZ", 11 characters plus the terminating null,
  // which the caller's buffer must hold.
  if (kind_text) std::strcpy(kind_text, kind.c_str());
  // The caller owns this array and must release it with delete[].
  char* out = new char[name.size() + 1];
  std::memcpy(out, name.c_str(), name.size() + 1);
  return out;
}

void print_object_line(FILE* stream, const term_typ* t) {
  if (!stream || !t) return;
  char kind[64] = "";
  char* name = describe_object(t, kind);
  out_fprintf(stream, "%s (%s)", name ? name : "", kind);
  delete[] name;
}

const char* report_layer_name(int layer) {
  const layer_typ* l = layer_record(layer);
  return l && l->name ? l->name : "";
}

double report_length(int32_t length) {
  double d;
  to_user_units_d(length, &d);
  return d;
}

void print_layer_range(FILE* stream, int first, int last) {
  if (!stream) return;
  // Layer 0 or the full stack is written as one word; a range of 2 to 3 lists both layer names
  // with a comma between.
  if (first == 0 || (first == 1 && last == design_layer_count)) {
    out_fprintf(stream, "signal");
    return;
  }
  for (int l = first; l <= last; ++l) out_fprintf(stream, "%s%s", l > first ? ", " : "", report_layer_name(l));
}

void print_shape_line(const shape_typ* s, bool with_layer, const char* trailing) {
  FILE* f = report_file;
  if (!f || !s) return;
  // A terminal's circle of zero diameter has no extent, so no line is printed.
  if (s->shapeKind() == CIRCLE && s->diameter == 0 && s->objKind() == OBJ_TERM) return;
  const char* layer_text;
  if (s->zlo == 1 && s->zhi == design_layer_count) {
    layer_text = "signal";
  } else if (s->zlo == 0) {
    // With zlo 0, zhi is not used as a layer number but as the key of a layer reference, whose
    // name is printed instead.
    const layer_reference* r = find_layer_reference(s->zhi);
    layer_text = r && r->name ? r->name : "";
  } else {
    layer_text = report_layer_name(s->zlo);
  }
  switch (s->shapeKind()) {
    case PATH:
      out_fprintf(f, " PATH ");
      if (with_layer) out_fprintf(f, "%-8s ", layer_text);
      out_fprintf(f, " %8.4f  %8.4f", report_length(s->xpt), report_length(s->ypt));
      // For a path, xsize and ysize hold its second point, not a size.
      out_fprintf(f, " to %8.4f  %8.4f", report_length(s->xsize), report_length(s->ysize));
      out_fprintf(f, is_ic_mode() ? " wire width=%8.4f" : " apt width=%8.4f", report_length(s->diameter));
      break;
    case CIRCLE:
      out_fprintf(f, " CIRC ");
      if (with_layer) out_fprintf(f, "%-8s ", layer_text);
      out_fprintf(f, " %8.4f  %8.4f", report_length(s->xpt), report_length(s->ypt));
      // Half the diameter exactly: an odd diameter's radius lies half a step
      // off the grid, where the check measures it.
      out_fprintf(f, " radius=%8.4f", report_length(s->diameter) / 2);
      break;
    case RECTANGLE:
      out_fprintf(f, " RECT ");
      if (with_layer) out_fprintf(f, "%-8s ", layer_text);
      out_fprintf(f, " %8.4f  %8.4f", report_length(s->xlo), report_length(s->ylo));
      out_fprintf(f, " to %8.4f  %8.4f", report_length(s->xhi), report_length(s->yhi));
      break;
    default:
      out_fprintf(f, " AREA shape: %d", s->shapeKind());
      out_fprintf(f, " %8.4f  %8.4f", report_length(s->xlo), report_length(s->ylo));
      out_fprintf(f, " to %8.4f  %8.4f", report_length(s->xhi), report_length(s->yhi));
      break;
  }
  if (s->connect()) out_fprintf(f, " *connect off*");
  out_fprintf(f, "%s\n", trailing ? trailing : "");
}

// A rotation in degrees: two decimals only when it has a fraction.
void print_rotation(FILE* f, const char* with_fraction, const char* whole, double degrees) {
  // with_fraction must take a double and whole an int: 22.5 goes to the first, 90.0 to the second
  // as 90.
  const double whole_part = static_cast<double>(static_cast<long long>(degrees));
  if (degrees - whole_part > 1e-6) out_fprintf(f, with_fraction, degrees);
  else out_fprintf(f, whole, static_cast<int>(whole_part));
}
