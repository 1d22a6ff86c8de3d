#include "output/session_writer.h"

#include <cstring>

#include "output/markers_writer.h"
#include "checks/routing_status.h"
#include "runtime/host_requests.h"
#include "database/component.h"
#include "database/net.h"
#include "database/term.h"
#include "output/output_files.h"
#include "output/routes_writer.h"
#include "output/session_library.h"
#include "output/wires_writer.h"
#include "output/write_flags.h"
#include "database/reader_state.h"
#include "reader/design_reader.h"
#include "reader/placement_model_hooks.h"
#include "reader/session_file.h"
#include "runtime/messages.h"
#include "runtime/paths.h"
#include "runtime/product.h"
#include "database/session/switches.h"
#include "reader/pin_placement_hooks.h"
#include "runtime/layout_mode.h"

namespace {

bool placement_changed() {
  for (place_typ* c = place_typ::firstPlace(); c; c = c->next)
    if (c->flag_byte & place_flags::kChanged) return true;
  return false;
}

// The path as the session's first lines name it: quoted when it holds a
// blank.
std::string path_text(const std::string& path) {
  return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

int write_session_body(FILE* f, bool with_wiring, const char* comment, int flags) {
  file_writer w{f};
  std::string session = current_output_file_name();
  if (session.rfind("./", 0) == 0) session = session.substr(2);
  w.put("(session %s\n", path_text(session).c_str());
  w.put("# Session file created by %s\n", version_line());
  std::string base = design_file_path();
  if (base.rfind("./", 0) == 0) base = base.substr(2);
  w.put(" (base_design %s)\n", path_text(base).c_str());
  if (w.failed || write_history_section(f, comment) != 0) return 1;
  if (placement_hooks::same_name_nets_changed() && placement_hooks::write_session_parser(f) != 0) return 1;
  // The keepouts the session added, replaced or deleted; in image-sampler
  // mode the structure's keepouts are not kept to begin with.
  if (!startup.image_sampler && placement_hooks::write_session_structure(f) != 0) return 1;
  // A library that cannot be written does not stop the session.
  if (identical_pins_changed) placement_hooks::write_session_library(f);
  if (placement_changed() || session_placement_read() || (flags & write_flags::kPlacement) ||
      (startup.has_placement && file_exists(startup.placement_file.c_str()))) {
    // The images the components defined from a part library use, which the
    // base design lacks, come before the placement that makes them again.
    // When IC cells are prepared as images, the images whose identical pins
    // changed come instead, under new names that the placement uses; the
    // images take their own names back whatever the placement's write
    // gives.  A board's reader refuses those images' shape pins, so a
    // board prepared in that mode keeps the library it reads back.
    if (is_ic_mode() && data_preparation_mode()) {
      struct restore_names {
        ~restore_names() { placement_hooks::restore_image_names(); }
      } restore;
      if (placement_hooks::write_dataprep_library(f) != 0) return 1;
      if (placement_hooks::write_placement(f, true, flags) != 0) return 1;
    } else {
      if (write_session_image_library(f) != 0) return 1;
      if (placement_hooks::write_placement(f, true, flags) != 0) return 1;
    }
  }
  if (placement_hooks::floor_plan_exists() && placement_hooks::write_floor_plan(f) != 0) return 1;
  if (is_ic_mode() && (flags & write_flags::kPinPlacement) && pin_placement_hook_table.write_section &&
      pin_placement_hook_table.write_section(f))
    return 1;
  if (placement_hooks::write_net_pin_changes(f) != 0 || placement_hooks::write_was_is(f) != 0 ||
      placement_hooks::write_swap_history(f) != 0)
    return 1;
  if (with_wiring) {
    if (write_wiring(f, default_write_flags()) != 0) return 1;
  } else if (write_routes_header(f, flags | write_flags::kTestPoints) != 0) {
    return 1;
  }
  if (write_markers(f) != 0) return 1;
  w.put(")\n");
  return w.failed ? 1 : 0;
}

}  // namespace

std::string session_file_name_for(const char* name) {
  if (!name || !*name) return make_path(output_directory(), "design.ses");
  if (name[0] == '$') return expand_file_name(name);
  return name;
}

int write_session_file(const char* name, bool with_wiring, const char* comment, int flags) {
  const bool force = (flags & write_flags::kOverwrite) != 0;
  const int result = write_named_file(
      name, "$/design.ses", force,
      [&](FILE* f) { return write_session_body(f, with_wiring, comment, flags); }, "sessionSaved");
  if (result == 0) design_modified_flag = false;
  // A monitor following the status file sees the figures of the wiring just
  // saved, whatever changed it since the last pass.
  if (result == 0) write_status_file();
  // The host framework of a messaging session is told of the new file.
  if (result == 0) host_write(name && *name ? name : "$/design.ses");
  return result;
}

int save_session(const char* name, bool with_wiring, const char* comment, int flags) {
  std::string path = session_file_name_for(name);
  if (path.empty()) {
    emit_message("errWriteFile");
    return 1;
  }
  if (is_directory(expand_file_name(path.c_str()).c_str())) path = make_path(path.c_str(), "session");
  if (write_session_file(path.c_str(), with_wiring, comment, flags) != 0) {
    emit_message("errWriteFile", path.c_str());
    return 1;
  }
  write_route_descriptor_file(current_output_file_name());
  return 0;
}
