// Violation markers: the markers file read and written back, its errors,
// the markers section of a design and the "-marker" file, the area search
// and the session rule for writing them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "shell/load_design.h"
#include "database/markers.h"
#include "output/markers_writer.h"
#include "reader/markers_reader.h"
#include "database/links.h"
#include "database/units.h"
#include "geometry/shape.h"
#include "database/rule_record.h"
#include "database/rules.h"
#include "runtime/termination.h"
#include "runtime/work_files.h"
#include "shell/command_step.h"
#include "shell/command_table.h"
#include "database/session/switches.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/temp_folder.h"

namespace {

// The text is a printf format: its one %s takes the sections that follow the structure, inside the
// closing parenthesis of the board.
const char* kDesign =
    "(pcb board\n"
    "  (resolution mil 1)\n"
    "  (structure\n"
    "    (layer L1 (type signal))\n"
    "    (layer L2 (type signal))\n"
    "    (boundary (rect pcb 0 0 1000 800))\n"
    "  )\n"
    "%s)\n";

class Markers : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_folder("kvmarkers").string();
  }
  // Markers, their flags, the startup settings, the units and the default rule are shared by the
  // whole process, so each is put back here for the next test.
  void TearDown() override {
    delete_all_markers();
    reset_marker_flags();
    reset_startup_settings();
    reset_units();
    design_default_rule() = rule_typ();
    std::filesystem::remove_all(dir);
  }
  // The unnamed stream closes at the end of its statement, so the file is complete before its path
  // is returned.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  // Loads the small board with the sections after its structure.
  void load(const std::string& after = "") {
    // Longer text would be cut off by snprintf without an error, so the sections passed in have to
    // stay short.
    char text[1024];
    std::snprintf(text, sizeof text, kDesign, after.c_str());
    const std::string path = write("board.dsn", text);
    db.clear();
    startup.design_dir = dir;
    // Declared outside the try block so that the handler can still read what the load printed.
    output_capture quiet;
    auto capture_text = [](output_capture& c) { return c.err() + c.out(); };
    reset_units();
    // One database unit per mil makes the coordinates in the marker texts equal the stored ones,
    // which lets listing() be compared with the numbers as written.
    set_master_unit("MIL", 1);
    try {
      // A load that gives up throws its termination reason; the handler turns that into a test
      // failure carrying the captured output.
      load_design(path.c_str(), false);  // the board ends after its structure
    } catch (const ZORTerminationReason& e) {
      ADD_FAILURE() << "load ended with " << e.code << ": " << capture_text(quiet);
    }
  }
  int read(const std::string& text, std::string* err = nullptr) {
    const std::string path = write("m.mrk", text);
    output_capture capture;
    const int r = read_markers_file(path.c_str());
    if (err) *err = capture.err() + capture.out();
    return r;
  }
  // "rule/info[xlo ylo xhi yhi]" of each marker, newest first.
  static std::string listing() {
    std::string out;
    for (const marker_typ* m = first_marker(); m; m = m->next) {
      out += std::string(m->rule_id) + "/" + (m->info ? m->info : "<none>");
      // Only the first shape of a marker is shown, and a marker without a shape gets no brackets.
      if (const shape_typ* s = m->shape)
        out += "[" + std::to_string(s->xlo) + " " + std::to_string(s->ylo) + " " + std::to_string(s->xhi) + " " +
               std::to_string(s->yhi) + " L" + std::to_string(s->zlo) + "]";
      out += " ";
    }
    return out;
  }
  std::string session_text() {
    char* text = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&text, &size);
    EXPECT_EQ(write_markers(f), 0);
    // The stream has to be closed before text and size are used, since open_memstream brings them
    // up to date on a flush or close. The buffer then belongs to this function and is freed after
    // the copy.
    std::fclose(f);
    std::string out(text, size);
    std::free(text);
    return out;
  }

  design_builder db{0};
  std::string dir;
};

}  // namespace

TEST_F(Markers, FileReadsWritesAndReadsBackInReverseOrder) {
  load();
  // Taken before the read so that the check shows one added level; two stacked units would give
  // depth + 2.
  const int depth = unit_stack_depth();
  ASSERT_EQ(read("(markers\n"
                 "  (unit mil)\n"
                 "  (unit mil)\n"
                 "  (marker (rect L1 10 10 20 30) (ruleID clr_1) (info too close here))\n"
                 "  (note something (nested 1) else)\n"
                 "  (marker (rect L2 100 100 140 120) (ruleID w2))\n"
                 ")\n"),
            0);
  EXPECT_EQ(unit_stack_depth(), depth + 1) << "the second unit replaces the first";
  const std::string first = listing();
  // The later marker comes first, the unknown note is skipped together with its nested list, and
  // the words of the info are joined by a space.
  EXPECT_EQ(first, "w2/<none>[100 100 140 120 L2] clr_1/too close here[10 10 20 30 L1] ");
  for (const marker_typ* m = first_marker(); m; m = m->next)
    for (const shape_typ* s = m->shape; s; s = s->next) EXPECT_EQ(s->p_object, m);

  // The area search finds the shapes of the markers that reach into it.
  link_typ* found = nullptr;
  // The box reaches the clr_1 rectangle at 10 to 20 by 10 to 30 but not w2, which starts at 100.
  // As the older of the two markers, clr_1 is first_marker()->next.
  find_markers_in_box(&found, 0, 0, 50, 50);
  int n = 0;
  for (link_typ* l = found; l; l = l->next) {
    ++n;
    EXPECT_EQ(static_cast<shape_typ*>(l->item)->p_object, first_marker()->next);
  }
  EXPECT_EQ(n, 1);
  free_links(found);

  // Markers from a design's own section are not written into a session;
  // read by the "read" command they are.
  EXPECT_EQ(session_text(), "");
  // Reading through read_markers_file alone does not set this flag, as the empty session text just
  // above shows.
  set_markers_read();
  const std::string written = session_text();
  EXPECT_EQ(written.rfind(" (markers\n  (resolution INCH 1000)\n  (marker ", 0), 0u) << written;
  EXPECT_NE(written.find("\n   (ruleID clr_1)\n   (info too close here)\n  )\n"), std::string::npos) << written;
  const size_t w2 = written.find("(ruleID w2)");
  ASSERT_NE(w2, std::string::npos);
  // The search is limited to the w2 marker, which is written first; without the limit the info
  // line of clr_1 would be found.
  EXPECT_EQ(written.substr(w2, written.find("(marker", w2) - w2).find("(info"), std::string::npos)
      << "no info line without info";

  delete_all_markers();
  EXPECT_EQ(first_marker(), nullptr);
  ASSERT_EQ(read(written), 0);
  // The writer goes from newest to oldest and reading puts each marker in front, so one round trip
  // reverses the list. The coordinates survive because 1000 counts per inch is one count per mil.
  EXPECT_EQ(listing(), "clr_1/too close here[10 10 20 30 L1] w2/<none>[100 100 140 120 L2] ");
  EXPECT_EQ(unit_stack_depth(), depth + 1) << "the written resolution scales the markers, not the unit";
}

TEST_F(Markers, BadFilesStopTheReadAndKeepWhatWasRead) {
  load();
  struct bad_case {
    const char* name;
    const char* text;
    const char* message;
    int kept;
  };
  // A null message means the error text is not checked, and kept is the number of markers left
  // afterwards. In the third row marker a is already complete when b fails, so one remains.
  const bad_case cases[] = {
      {"empty list", "(markers)\n", nullptr, 0},
      {"wrong head", "(wiring (marker (rect L1 0 0 1 1) (ruleID a)))\n", "markers", 0},
      {"token after the rule", "(markers (marker (rect L1 0 0 1 1) (ruleID a)) (marker (rect L1 0 0 1 1) (ruleID b) x))\n",
       "marker", 1},
      {"no shape", "(markers (marker (ruleID a)))\n", nullptr, 0},
  };
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    delete_all_markers();
    std::string err;
    const int r = read(c.text, &err);
    // The expected result hangs on the row's name, so renaming "empty list" would turn its
    // expected 0 into 1.
    EXPECT_EQ(r, std::string(c.name) == "empty list" ? 0 : 1) << err;
    if (c.message) {
      EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    int n = 0;
    for (const marker_typ* m = first_marker(); m; m = m->next) ++n;
    EXPECT_EQ(n, c.kept);
  }
  output_capture capture;
  EXPECT_EQ(read_markers_file((dir + "/missing.mrk").c_str()), 1);
  EXPECT_NE(capture.err().find("Cannot open file"), std::string::npos);
}

TEST_F(Markers, DesignSectionAndMarkerSwitchFile) {
  write("extra.mrk", "(markers (marker (circle L1 20 500 500) (ruleID from_switch)))\n");
  // The switch settings must be in place before load(), which changes only the design folder among
  // the startup settings.
  startup.has_markers = true;
  startup.marker_file = dir + "/extra.mrk";
  // The design's section reads the pending file first, then its own.
  load("  (markers (marker (rect L2 0 0 10 10) (ruleID from_design) (info x)))\n");
  // Position 0 means the design's own marker is the newest, so the pending file was read before
  // it.
  EXPECT_EQ(listing().find("from_design/x"), 0u) << listing();
  EXPECT_NE(listing().find("from_switch"), std::string::npos);
  EXPECT_FALSE(markers_read());
  delete_all_markers();
  // Without a section the file is read after the design, once.
  startup.has_markers = true;
  startup.marker_file = dir + "/extra.mrk";
  load();
  int n = 0;
  for (const marker_typ* m = first_marker(); m; m = m->next) ++n;
  EXPECT_EQ(n, 1);
  EXPECT_EQ(load_pending_markers_file(), 0);
}

// The commands: "read marker" reads a file and marks the markers as read
// (a session then carries them), "delete markers" frees them all.
TEST_F(Markers, ReadAndDeleteCommands) {
  // The static initializer registers the commands once per process, even when the test is
  // repeated.
  static const bool registered = (register_all_commands(), true);
  (void)registered;
  set_command_executor(execute_command_string);
  load();
  const std::string path = write("cmd.mrk", "(markers (marker (rect L1 0 0 10 10) (ruleID r1)))\n");
  {
    output_capture quiet;
    EXPECT_EQ(run_command(("read marker " + path).c_str()), 0);
  }
  EXPECT_EQ(listing(), "r1/<none>[0 0 10 10 L1] ");
  // Unlike the read() helper, the command sets the flag that lets a session carry the markers.
  EXPECT_TRUE(markers_read());
  {
    output_capture quiet;
    EXPECT_NE(run_command(("read marker " + dir + "/none.mrk").c_str()), 0);
    EXPECT_EQ(run_command("delete markers"), 0);
  }
  EXPECT_EQ(first_marker(), nullptr);
}
