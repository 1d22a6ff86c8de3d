/*
 * Gives each reader test a scratch folder and known global settings, and loads design text through
 * the program's own load_design. Text made by small_design or board_design goes to load, which
 * writes it to a file and passes the path to load_file; there a termination is caught and returned
 * as a code with the captured output. Units, start-up settings, the output directory and the PCB
 * rule are shared by the whole process, so a derived fixture must call the base SetUp and
 * TearDown.
 */
#include "reader_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "shell/load_design.h"
#include "database/reader_state.h"
#include "database/units.h"
#include "database/zones/design_zoning.h"
#include "database/zones/zone.h"
#include "support/design_text.h"
#include "reader/parser_section.h"
#include "database/rules.h"
#include "database/testpoint_rules.h"
#include "runtime/termination.h"
#include "runtime/paths.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "database/session/switches.h"
#include "support/temp_folder.h"

text_source::text_source(const char* text) {
  run_command_string(text, "# ();");
  set_command_syntax(KEEP_QUOTES, '"', '#', "# ();", nullptr);
}

// Pops the one input opened by the constructor, so nested sources have to end in reverse order, as
// block scope ensures.
text_source::~text_source() { pop_work_file(); }

void ReaderTest::SetUp() {
  dir = make_temp_folder("kvreader").string();
  output_capture quiet;
  reset_units();
  set_master_unit("MIL", 1);
  reset_startup_settings();
  startup.design_dir = dir;
  // What a load writes (the status file) goes to the scratch folder.
  saved_output_directory = output_directory();
  set_output_directory(dir.c_str());
  // Each test is a read of its own: what a read warns of once is warned of again.
  reset_reader_state();
}

void ReaderTest::TearDown() {
  set_output_directory(saved_output_directory.c_str());
  std::filesystem::remove_all(dir);
  reset_units();
  reset_startup_settings();
  reset_parser_settings();
  // The PCB rule owns its test-point record; its other fields are values.
  free_testpoint_rule(static_cast<testpoint_rule_typ*>(design_default_rule().testpoint_rule));
  // Must follow the free above: the assignment overwrites the pointer, and the record could no
  // longer be reached.
  design_default_rule() = rule_typ();
}

std::string ReaderTest::write(const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name;
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // a load opens it.
  std::ofstream(path) << text;
  return path;
}

int ReaderTest::load_file(const std::string& path, std::string* output) {
  output_capture capture;
  // Stays -1 unless the load throws a termination reason; any other exception passes through to
  // the test.
  int code = -1;
  unbuild_zone_indexes();
  try {
    load_design(path.c_str(), whole_design);
  } catch (const ZORTerminationReason& end) {
    code = end.code;
  }
  if (output) *output = capture.out() + capture.err();
  return code;
}

int ReaderTest::load(const std::string& text, std::string* output, const std::string& name) {
  return load_file(write(name, text), output);
}

int ReaderTest::load_zoned(const std::string& text, std::string* output) {
  const int code = load(text, output);
  // A load that was terminated may leave a partly read design, so it is not zoned.
  if (code == -1) {
    zone_design(false);
    zone_unzoned_net_shapes();
  }
  return code;
}

std::string small_design(const std::string& structure_entries, const std::string& after) {
  return "(pcb test\n"
         "  (resolution mil 1)\n"
         "  (structure\n"
         "    (layer L1 (type signal))\n"
         "    (layer L2 (type signal))\n"
         "    (boundary (rect pcb 0 0 1000 800))\n" +
         structure_entries +
         "\n  )\n" + after + ")\n";
}

// The structure entries are the last parameter here but the first of small_design; all are
// strings, so a mix-up compiles.
std::string board_design(const std::string& placement, const std::string& library, const std::string& network,
                         const std::string& structure_entries) {
  return small_design(structure_entries, "  (placement " + placement + ")\n  (library " + library +
                                             ")\n  (network " + network + ")\n  (wiring)\n");
}
