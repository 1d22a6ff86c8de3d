#include "support/design_text.h"

#include <fstream>

#include "shell/load_design.h"
#include "database/units.h"
#include "database/zones/zone.h"
#include "runtime/paths.h"
#include "runtime/termination.h"
#include "database/session/switches.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/temp_folder.h"

std::filesystem::path load_design_text(const std::string& text, const char* folder_prefix, const char* master_unit) {
  namespace fs = std::filesystem;
  const fs::path dir = make_temp_folder(folder_prefix);
  const fs::path file = dir / "case.dsn";
  std::ofstream(file) << text;
  // The program reads one design per run, into an empty database; the
  // reader does not free a last design's images, padstacks and layers, so
  // a fixture that loaded over them would read its design against another
  // one's, and be refused with a syntax error that names neither.
  design_builder::empty_database();
  output_capture quiet;
  reset_units();
  if (master_unit) set_master_unit(master_unit, 1);
  reset_startup_settings();
  startup.design_dir = dir.string();
  load_design(file.string().c_str());
  return dir;
}

bool load_design_file_quietly(const std::filesystem::path& original) {
  const std::filesystem::path file = scratch_copy_of_design(original);
  output_capture quiet;
  reset_units();
  set_master_unit("MIL", 1);
  reset_startup_settings();
  startup.design_dir = file.parent_path().string();
  // The run's files ("$/...") go beside the design, as the program's own
  // start-up puts them, not into the folder the tests were started in.
  set_output_directory(startup.design_dir.c_str());
  try {
    load_design(file.string().c_str());
  } catch (const ZORTerminationReason&) {
    return false;
  }
  return true;
}

std::filesystem::path scratch_copy_of_design(const std::filesystem::path& design) {
  namespace fs = std::filesystem;
  // The shared designs are read-only to the tests, but a load writes its
  // status file into the design's folder: the tests load a copy instead.
  static const temp_folder copies("kv_design_copies_");
  const fs::path copy = copies / design.filename().string();
  fs::copy_file(design, copy, fs::copy_options::overwrite_existing);
  return copy;
}

std::string small_board_parts(const std::string& via_padstack) {
  return R"(  (placement
    (component R0805
      (place R1 500 500 front 0)
      (place R2 500 1000 front 90)
    )
    (component SOIC8
      (place U1 1300 750 front 0)
    )
    (component CONN2
      (place J1 200 750 back 0)
    )
  )
  (library
    (image R0805 (pin smd_pad 1 -40 0) (pin smd_pad 2 40 0))
    (image SOIC8
      (pin soic_pad 1 -150 75) (pin soic_pad 2 -150 25) (pin soic_pad 3 -150 -25) (pin soic_pad 4 -150 -75)
      (pin soic_pad 5 150 -75) (pin soic_pad 6 150 -25) (pin soic_pad 7 150 25) (pin soic_pad 8 150 75))
    (image CONN2 (pin thru_pad 1 0 -50) (pin thru_pad 2 0 50))
    (padstack smd_pad (shape (rect TOP -25 -30 25 30)) (attach off))
    (padstack soic_pad (shape (rect TOP -40 -12 40 12)) (attach off))
    (padstack thru_pad (shape (circle TOP 60)) (shape (circle BOTTOM 60)) (attach off))
    (padstack )" + via_padstack + R"( (shape (circle TOP 30)) (shape (circle BOTTOM 30)) (attach off))
  )
)";
}

void unbuild_zone_indexes() {
  for (ZoneIndex* z : {route_zone_index(), probe_zone_index(), place_zone_index(), region_zone_index(),
                       marker_zone_index()})
    z->destroy();
}
