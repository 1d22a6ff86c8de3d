// The placement file and its sister files: what is written, that it reads
// back to the same placement, and how names, refusals and failures behave.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "place/files/placement_file.h"
#include "database/term.h"
#include "database/units.h"
#include "database/placement/place_data.h"
#include "place/commands/place_ops.h"
#include "reader/placement_section.h"
#include "runtime/layout_mode.h"
#include "runtime/strings.h"
#include "runtime/token_reader.h"
#include "runtime/work_files.h"
#include "shell/do_files.h"
#include "support/capture.h"
#include "support/terminal_input.h"
#include "support/design_builder.h"
#include "support/temp_folder.h"

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A scratch directory, a design in mils at 1000 units per mil with one
// image, and the placement state as a fresh run has it.
class PlacementFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_folder("kvplc").string();
    {
      output_capture quiet;
      reset_units();
      set_master_unit("MIL", 1000);
    }
    pad = db.smd_pad("pad", 10);
    dip = db.image("DIP");
    db.image_pin(dip, "1", -100, 0, pad);
    db.image_pin(dip, "2", 100, 0, pad);
    place_flip_style = FLIP_MIRROR_FIRST;
    plc_clear_lists();
  }
  void TearDown() override {
    plc_clear_lists();
    place_flip_style = FLIP_MIRROR_FIRST;
    batch_mode = true;
    output_capture quiet;
    reset_units();
    std::filesystem::remove_all(dir);
  }
  std::string path(const char* name) const { return dir + "/" + name; }

  design_builder db{2};
  padstack_typ* pad = nullptr;
  image_typ* dip = nullptr;
  std::string dir;
};

TEST_F(PlacementFiles, WritesTheDocumentedLayout) {
  db.component("U1", dip, 0, 0);
  place_typ* u2 = db.component("U2", dip, 5000, 0, 90.0, 1, 2);
  (void)u2;
  output_capture out;
  ASSERT_EQ(write_component_file(COMPONENT_FILE_PLACEMENT, path("a.plc").c_str(), 0), 0);
  std::string text = slurp(path("a.plc"));
  std::string header = " (placement \n# Placement file created by ";
  ASSERT_EQ(text.compare(0, header.size(), header), 0) << text;
  std::string body = text.substr(text.find('\n', header.size()) + 1);
  EXPECT_EQ(body,
            "  (resolution MIL 1000)\n"
            "  (component DIP\n"
            "   (place U1 0 0 front  0 )\n"
            "   (place U2 5000 0 back  270 (mirror x))\n"
            "  )\n"
            " ) \n");
  EXPECT_NE(out.out().find("Placement Written to File " + path("a.plc")), std::string::npos);
}

// Names that hold the delimiters of the format are written quoted, so that
// the file reads back to the same placement.
TEST_F(PlacementFiles, NamesWithDelimitersAreQuotedAndReadBack) {
  image_typ* odd = db.image("SOT(23)");
  db.image_pin(odd, "1", 0, 0, pad);
  place_typ* c = db.component("Q(1)", odd, 700, 800);
  const std::string file = path("odd.plc");
  {
    output_capture quiet;
    ASSERT_EQ(write_placement_file(file.c_str(), 0), 0);
  }
  const std::string text = slurp(file);
  EXPECT_NE(text.find("  (component \"SOT(23)\"\n   (place \"Q(1)\" 700 800 "), std::string::npos) << text;
  c->x = c->y = 0;
  output_capture out;
  EXPECT_EQ(read_placement_file(file.c_str(), 0), 0) << out.err();
  EXPECT_EQ(c->x, 700);
  EXPECT_EQ(c->y, 800);
}

// Each case is written, the component is moved away, and the file read back
// must give the stored side, rotation and mirror again.
TEST_F(PlacementFiles, RoundTripKeepsSideRotationAndMirror) {
  struct row {
    const char* label;
    int style;
    int side;
    double rotation;
    int mirror;
    bool flipped_whole;
    int flip_side;
    const char* written;  // the side and rotation as written
  };
  const row rows[] = {
      {"front", FLIP_MIRROR_FIRST, 0, 90, 0, false, 0, " front  90"},
      {"back mirror_first", FLIP_MIRROR_FIRST, 1, 90, 0, false, 0, " back  270"},
      {"back zero", FLIP_MIRROR_FIRST, 1, 0, 0, false, 0, " back  0"},
      {"back fraction", FLIP_MIRROR_FIRST, 1, 90.5, 3, false, 0, " back  269.50 (mirror xy)"},
      {"back mirror off", FLIP_MIRROR_FIRST, 1, 90, 4, false, 0, " back  90 (mirror off)"},
      {"back rotate_first", FLIP_ROTATE_FIRST, 1, 90, 1, false, 0, " back  90 (mirror y)"},
      {"flipped back", FLIP_MIRROR_FIRST, 1, 45, 0, true, 1, " back  45"},
      {"flipped front", FLIP_MIRROR_FIRST, 0, 45, 0, true, 1, " front  315"},
      {"flipped front rotate_first", FLIP_ROTATE_FIRST, 0, 45, 0, true, 1, " front  45"},
      {"flipped front mirror off", FLIP_MIRROR_FIRST, 0, 45, 4, true, 1, " front  45 (mirror off)"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.label);
    place_typ* c = db.component(r.label[0] == 'f' ? "F1" : "B1", dip, 1200, -300, r.rotation, r.side, r.mirror);
    if (r.flipped_whole) {
      c->flip_flags = kFlippedWhole;
      c->flip_byte = static_cast<uint8_t>(r.flip_side);
    }
    place_flip_style = r.style;
    const uint16_t stored = c->rotation;
    std::string file = path("round.plc");
    std::remove(file.c_str());
    {
      output_capture quiet;
      ASSERT_EQ(write_placement_file(file.c_str(), 0), 0);
    }
    std::string text = slurp(file);
    EXPECT_NE(text.find(r.written), std::string::npos) << text;
    EXPECT_EQ(text.find("rotate_first") != std::string::npos, r.style == FLIP_ROTATE_FIRST);
    c->x = c->y = 0;
    c->rotation = 0;
    c->side = static_cast<uint8_t>(1 - r.side);
    {
      output_capture quiet;
      ASSERT_EQ(read_placement_file(file.c_str(), 0), 0);
    }
    EXPECT_EQ(c->x, 1200);
    EXPECT_EQ(c->y, -300);
    EXPECT_EQ(c->side, r.side);
    EXPECT_EQ(c->rotation, stored);
    EXPECT_EQ(c->mirror, r.mirror);
    EXPECT_EQ(place_flip_style, r.style);
    // The component sits where it was read, pins and all.
    ASSERT_NE(c->pins, nullptr);
    // Gone without a trace for the next row: a removal would be recorded
    // and written as a deleted component.
    plc_discard_component(c);
  }
}

TEST_F(PlacementFiles, ChangedOnlyWritesChangedComponentsAndNothingWithoutThem) {
  place_typ* a = db.component("A1", dip, 0, 0);
  place_typ* b = db.component("B1", dip, 500, 0);
  b->flag_byte |= place_flags::kChanged;
  output_capture quiet;
  const int changed_and_reset = plc_write_flags::kChangedOnly | plc_write_flags::kResetChanged;
  ASSERT_EQ(write_placement_file(path("c.plc").c_str(), changed_and_reset), 0);
  std::string text = slurp(path("c.plc"));
  EXPECT_EQ(text.find("A1"), std::string::npos);
  EXPECT_NE(text.find("(place B1 500 0 front  0"), std::string::npos) << text;
  EXPECT_FALSE(b->flag_byte & place_flags::kChanged);
  // Nothing changed since: the file holds nothing at all.
  ASSERT_EQ(write_placement_file(path("d.plc").c_str(), plc_write_flags::kChangedOnly), 0);
  EXPECT_EQ(slurp(path("d.plc")), "");
  // Without the reset flag the marks stay.
  a->flag_byte |= place_flags::kChanged;
  ASSERT_EQ(write_placement_file(path("e.plc").c_str(), plc_write_flags::kChangedOnly), 0);
  EXPECT_TRUE(a->flag_byte & place_flags::kChanged);
  // Written into a session the marks stay even with the reset flag.
  FILE* f = std::fopen(path("s.ses").c_str(), "w");
  ASSERT_EQ(write_placement(f, true, plc_write_flags::kChangedOnly | plc_write_flags::kResetChanged), 0);
  std::fclose(f);
  EXPECT_TRUE(a->flag_byte & place_flags::kChanged);
}

// The user is asked before an existing file is replaced; "No" keeps it.
TEST_F(PlacementFiles, OverwriteAskedAndRefusalWritesNothing) {
  db.component("U1", dip, 0, 0);
  std::string file = path("keep.plc");
  spit(file, "old contents\n");
  // The answers typed at a terminal: no, then yes.
  terminal_input typed("1\n0\n");
  batch_mode = false;
  {
    output_capture out;
    EXPECT_EQ(write_component_file(COMPONENT_FILE_PLACEMENT, file.c_str(), 0), 0);
    std::string err = out.err();
    EXPECT_NE(err.find(file + " already exists."), std::string::npos) << err;
    EXPECT_EQ(err.find("Placement Written"), std::string::npos) << err;
  }
  EXPECT_EQ(slurp(file), "old contents\n");
  {
    output_capture out;
    EXPECT_EQ(write_component_file(COMPONENT_FILE_PLACEMENT, file.c_str(), 0), 0);
  }
  EXPECT_NE(slurp(file).find("(place U1"), std::string::npos);
}

TEST_F(PlacementFiles, DirectoryNameTakesTheDefaultBaseName) {
  db.component("U1", dip, 0, 0);
  output_capture out;
  ASSERT_EQ(write_component_file(COMPONENT_FILE_PLACEMENT, dir.c_str(), 0), 0);
  EXPECT_NE(slurp(path("design.plc")).find("(place U1"), std::string::npos);
  ASSERT_EQ(write_component_file(COMPONENT_FILE_IMAGES, dir.c_str(), 0), 0);
  EXPECT_TRUE(exists(path("design.img")));
  plc_swap_history(0).push_back({"U1-1", "U1-2", swap_kind::kPins});
  ASSERT_EQ(write_component_file(COMPONENT_FILE_SWAP, dir.c_str(), 0), 0);
  EXPECT_TRUE(exists(path("swap.file")));
}

TEST_F(PlacementFiles, WriteFailuresAreReported) {
  db.component("U1", dip, 0, 0);
  {
    // The device takes the open but not the data.
    output_capture out;
    EXPECT_EQ(write_component_file(COMPONENT_FILE_PLACEMENT, "/dev/full", 0), 1);
    std::string err = out.err();
    EXPECT_NE(err.find("Error writing file /dev/full"), std::string::npos) << err;
    EXPECT_EQ(err.find("Placement Written"), std::string::npos) << err;
  }
  {
    output_capture out;
    std::string bad = path("no/such/dir.plc");
    EXPECT_EQ(write_component_file(COMPONENT_FILE_PLACEMENT, bad.c_str(), 0), 1);
    std::string err = out.err();
    EXPECT_NE(err.find(bad + " cannot be opened for write."), std::string::npos) << err;
    EXPECT_NE(err.find("Error writing file " + bad), std::string::npos) << err;
  }
}

TEST_F(PlacementFiles, LocksStatusAndElectricalData) {
  place_typ* s = db.component("S1", dip, 0, 0);
  s->lock = place_lock::kSubgate;
  place_typ* f = db.component("F1", dip, 0, 100);
  f->lock = place_lock::kFixed;
  place_typ* r = db.component("R1", dip, 0, 200);
  r->electrical = new_place_elec();
  r->electrical->type = elec_type::kResistor | elec_type::kLarge;
  r->electrical->value = dup_string("10k");
  r->electrical->power = 0.25;
  r->electrical->height = 40;
  r->lock = place_lock::kPosition | place_lock::kImage;
  place_typ* io = db.component("IO1", dip, 0, 400);
  io->electrical = new_place_elec();
  io->electrical->type = elec_type::kIoFrame;
  place_typ* a = db.component("A1", dip, 0, 300);
  a->state_word |= place_state::kAdded;
  a->logical_part = dup_string("LP7");
  output_capture quiet;
  ASSERT_EQ(write_placement_file(path("l.plc").c_str(), 0), 0);
  std::string text = slurp(path("l.plc"));
  EXPECT_NE(text.find("(place S1 0 0 front  0 (lock_type subgate) )"), std::string::npos) << text;
  EXPECT_NE(text.find("(place F1 0 100 front  0 )"), std::string::npos) << text;
  EXPECT_NE(text.find("(place R1 0 200 front  0\n    (property (type resistor) (type large) (value 10k) "
                      "(power_dissipation  0.2500) (height 40) \n    )\n    (lock_type position image) )"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("(place A1 0 300 front  0(status added) (logical_part LP7) )"), std::string::npos) << text;
  EXPECT_NE(text.find("(place IO1 0 400 front  0\n    (property (type io_frame) \n    )"), std::string::npos) << text;
  // Read back into bare components: locks, electrical data and logical part.
  r->lock = 0;
  free_place_elec(r->electrical);
  r->electrical = nullptr;
  s->lock = 0;
  io->electrical->type = 0;
  ASSERT_EQ(read_placement_file(path("l.plc").c_str(), 0), 0);
  EXPECT_EQ(io->electrical->type, elec_type::kIoFrame);
  EXPECT_EQ(s->lock, place_lock::kSubgate);
  EXPECT_EQ(r->lock, place_lock::kPosition | place_lock::kFixed | place_lock::kImage);
  ASSERT_NE(r->electrical, nullptr);
  EXPECT_STREQ(r->electrical->value, "10k");
  EXPECT_EQ(r->electrical->height, 40);
  EXPECT_DOUBLE_EQ(r->electrical->power, 0.25);
}

// The lists of a placed component that other parts of the program own are
// taken in stride: the part number is kept, rules and gates are read past,
// and what follows them still counts.
TEST_F(PlacementFiles, PartNumberRulesAndGatesOfAPlacedComponent) {
  place_typ* c = db.component("U1", dip, 0, 0);
  spit(path("pn.plc"),
       "(placement (component DIP\n"
       "  (place U1 100 200 front 0 (pn 74HC00) (rule (clearance 8 (type wire_pin)))\n"
       "   (place_rule (spacing 20)) (gates (gate A (pins 1 2))) (mirror x))))\n");
  output_capture out;
  ASSERT_EQ(read_placement_file(path("pn.plc").c_str(), 0), 0) << out.err();
  ASSERT_NE(c->part_number, nullptr);
  EXPECT_STREQ(c->part_number, "74HC00");
  EXPECT_EQ(c->x, 100);
  EXPECT_EQ(c->mirror, 2) << "the mirror after the skipped lists";
  // A floor-plan file of a design without floor plans is no failure.
  EXPECT_EQ(write_component_file(COMPONENT_FILE_FLOOR_PLAN, path("fp").c_str(), 0), 0);
  EXPECT_EQ(out.err().find("Error writing file"), std::string::npos);
}

TEST_F(PlacementFiles, ReadingScalesAnotherUnit) {
  place_typ* c = db.component("U1", dip, 0, 0);
  const int depth = unit_stack_depth();
  spit(path("mm.plc"), "(placement (resolution mm 1000)\n (component DIP (place U1 1000 -2000 front 0)))\n");
  output_capture out;
  ASSERT_EQ(read_placement_file(path("mm.plc").c_str(), 0), 0);
  EXPECT_EQ(c->x, 39370);
  EXPECT_EQ(c->y, -78740);
  EXPECT_NE(out.out().find("Processing Placement File " + path("mm.plc")), std::string::npos);
  // The unit of the file does not outlive it.
  EXPECT_STREQ(current_unit_name(), "MIL");
  EXPECT_EQ(unit_stack_depth(), depth);
}

TEST_F(PlacementFiles, ReadInstallsRemovesAndRecords) {
  net_typ* n = db.net("N1");
  place_typ* gone = db.component("G1", dip, 0, 0);
  term_typ* p1 = db.connect(n, gone, "1");
  place_typ* other = db.component("K1", dip, 900, 0);
  term_typ* p2 = db.connect(n, other, "1");
  db.connection(n, p1, p2);
  spit(path("eco.plc"),
       "(placement\n"
       " (component DIP\n"
       "  (place N9 300 400 back 90)\n"
       "  (place G1 (status deleted))\n"
       "  (place X5 (status deleted))))\n");
  output_capture out;
  ASSERT_EQ(read_placement_file(path("eco.plc").c_str(), 0), 0);
  EXPECT_NE(out.out().find("Component G1 has been removed from the design file."), std::string::npos);
  EXPECT_EQ(find_component("G1"), nullptr);
  // The net lost the pin and the connection to it.
  EXPECT_EQ(n->first_wire, nullptr);
  EXPECT_EQ(n->first_term, p2);
  place_typ* made = find_component("N9");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->x, 300);
  EXPECT_EQ(made->side, 1);
  EXPECT_EQ(made->rotation, 27000);
  EXPECT_TRUE(made->state_word & place_state::kAdded);
  EXPECT_NE(made->pins, nullptr);
  // The removed component is recorded beside the absent one: a session
  // written now must take it out again when it is read back.
  ASSERT_EQ(plc_deleted_components().size(), 2u);
  EXPECT_EQ(plc_deleted_components()[0].component, "G1");
  EXPECT_EQ(plc_deleted_components()[0].image, "DIP");
  EXPECT_EQ(plc_deleted_components()[1].component, "X5");
  // The deleted components are written back as such, the new one as added.
  output_capture quiet;
  ASSERT_EQ(write_placement_file(path("w.plc").c_str(), 0), 0);
  std::string text = slurp(path("w.plc"));
  EXPECT_NE(text.find("   (place N9 300 400 back  90(status added) )\n"), std::string::npos) << text;
  EXPECT_NE(text.find("  (component DIP\n   (place G1 (status deleted))\n   (place X5 (status deleted))\n  )\n"),
            std::string::npos)
      << text;
}

TEST_F(PlacementFiles, BadInputFailsTheReadAndKeepsWhatWasRead) {
  place_typ* c = db.component("U1", dip, 0, 0);
  place_typ* d = db.component("U2", dip, 0, 0);
  const int depth = unit_stack_depth();
  struct row {
    const char* text;
    const char* message;
  };
  const row rows[] = {
      {"(placement (component NOSUCH (place U1 1 1 front 0)))", "Image NOSUCH not found in image list."},
      {"(placement (component DIP (place U1 10 20 front 0)) (bogus 1))",
       "Unrecognized token bogus while parsing placement"},
      {"(placement (component DIP (place U1 10 20 sideways 0)))", "Unrecognized token sideways while parsing place"},
      {"(placement (component DIP (place U1 10 20 front 0 (mirror z))))", "Unrecognized token z while parsing mirror"},
      {"(placement (unit furlong))", "Unrecognized unit symbol furlong"},
      {"(wiring)", "Expected ( or ), saw ) while parsing placement file"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    spit(path("bad.plc"), r.text);
    output_capture out;
    EXPECT_EQ(read_placement_file(path("bad.plc").c_str(), 0), 1);
    EXPECT_NE(out.err().find(r.message), std::string::npos) << out.err();
    EXPECT_EQ(unit_stack_depth(), depth);
  }
  // The component read before the bad item stays where the file put it.
  EXPECT_EQ(c->x, 10);
  // A file that names itself stops at the nesting limit.
  spit(path("self.inc"), "(file \"" + path("self.inc") + "\")");
  spit(path("self.plc"), "(placement (file \"" + path("self.inc") + "\") (component DIP (place U2 7 7 front 0)))");
  {
    output_capture out;
    EXPECT_EQ(read_placement_file(path("self.plc").c_str(), 0), 1);
    EXPECT_NE(out.err().find("is nested more than 20 files deep"), std::string::npos) << out.err();
  }
  EXPECT_EQ(work_file_depth(), 0);
  // A nested file is read in place.
  spit(path("inner.plc"), "(component DIP (place U2 8 9 front 0))");
  spit(path("outer.plc"), "(placement (file \"" + path("inner.plc") + "\"))");
  output_capture quiet;
  EXPECT_EQ(read_placement_file(path("outer.plc").c_str(), 0), 0);
  EXPECT_EQ(d->x, 8);
  EXPECT_EQ(d->y, 9);
  EXPECT_EQ(read_placement_file(path("missing.plc").c_str(), 0), 1);
}

TEST_F(PlacementFiles, ResetFlagOfTheReadClearsChangedMarks) {
  place_typ* c = db.component("U1", dip, 0, 0);
  spit(path("m.plc"), "(placement (component DIP (place U1 50 50 front 0)))");
  output_capture quiet;
  ASSERT_EQ(read_placement_file(path("m.plc").c_str(), 0), 0);
  EXPECT_TRUE(c->flag_byte & place_flags::kChanged);
  c->x = 0;
  ASSERT_EQ(read_placement_file(path("m.plc").c_str(), kReadPlacementResetChanged), 0);
  EXPECT_FALSE(c->flag_byte & place_flags::kChanged);
}

TEST_F(PlacementFiles, MirrorWordsOfFileAndCommandForms) {
  struct row {
    const char* word;
    bool command;
    int result;
    int code;
  };
  const row rows[] = {{"y", false, 0, 1}, {"x", false, 0, 2}, {"xy", false, 0, 3}, {"off", false, 0, 4},
                      {"reset", false, 1, -1}, {"z", false, 1, -1}, {"x", true, 0, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.word);
    run_command_string(r.word, "# ();");
    int code = -1;
    output_capture out;
    EXPECT_EQ(parse_place_mirror(&code, r.command), r.result);
    EXPECT_EQ(code, r.code);
    EXPECT_EQ(out.err().find("Mirroring is ignored for PCB designs.") != std::string::npos, r.command);
    pop_work_file();
  }
}

TEST_F(PlacementFiles, SwapImageSelectedAndWasIsSections) {
  image_typ* rot = db.image("ROT");
  db.image_pin(rot, "A", 0, 50, pad, 90.0);
  db.image_pin(rot, "B", 0, -50, pad, 22.5);
  place_typ* u = db.component("U1", dip, 0, 0);
  db.component("V1", rot, 0, 0);
  db.image("UNUSED");
  u->flag_byte |= place_flags::kSelected;
  output_capture quiet;
  ASSERT_EQ(write_image_file(path("i.img").c_str()), 0);
  std::string img = slurp(path("i.img"));
  EXPECT_EQ(img.find("UNUSED"), std::string::npos);
  EXPECT_NE(img.find(" (image ROT\n"), std::string::npos) << img;
  EXPECT_NE(img.find("  (pin pad A 0 50(rotate 90))\n  (pin pad B 0 -50(rotate 22.50))\n )\n"), std::string::npos)
      << img;
  EXPECT_NE(img.find("  (pin pad 1 -100 0)\n"), std::string::npos) << img;

  ASSERT_EQ(write_selected_components(path("sel").c_str()), 0);
  EXPECT_EQ(slurp(path("sel")), "U1\n");
  u->flag_byte &= ~place_flags::kSelected;
  ASSERT_EQ(write_selected_components(path("sel2").c_str()), 0);
  EXPECT_EQ(slurp(path("sel2")), "");

  // No swaps: no swap history at all.
  FILE* f = std::fopen(path("swap").c_str(), "w");
  ASSERT_EQ(write_swap_history(f), 0);
  plc_swap_history(0).push_back({"U1-1", "U1-2", swap_kind::kPins});
  plc_swap_history(1).push_back({"G1", "G2", swap_kind::kGates});
  plc_swap_history(1).push_back({"Q", "R", 64});
  ASSERT_EQ(write_swap_history(f), 0);
  std::fclose(f);
  std::string swaps = slurp(path("swap"));
  EXPECT_EQ(swaps.substr(0, 16), " (swap_history \n");
  EXPECT_NE(swaps.find("  (pins U1-1   U1-2)\n  (gates G1   G2)\n ) \n"), std::string::npos) << swaps;

  net_typ* n = db.net("N1");
  term_typ* p1 = db.connect(n, u, "1");
  term_typ* p2 = db.connect(n, u, "2");
  plc_set_pin_name_before_swap(p1, "U1-2");
  plc_set_pin_name_before_swap(p2, "U1-2");  // unchanged: not listed
  f = std::fopen(path("wasis").c_str(), "w");
  ASSERT_EQ(write_was_is(f), 0);
  std::fclose(f);
  EXPECT_EQ(slurp(path("wasis")), "# Was-is File: Swapped pins result\n (was_is\n   (pins U1-2 U1-1)\n )\n");
}

// A recorded net is written as what changed against its record: pins the
// record lacks as added, names no pin has any more as deleted; once any net
// is recorded, the others list their pins as added.
TEST_F(PlacementFiles, NetPinChangesListAddedAndDeletedPins) {
  image_typ* six = db.image("SIX");
  for (const char* pin : {"1", "2", "3", "4", "5", "6"}) db.image_pin(six, pin, 0, 0, pad);
  place_typ* u = db.component("U1", six, 0, 0);
  place_typ* v = db.component("V1", dip, 0, 0);
  net_typ* n1 = db.net("N1");
  net_typ* n2 = db.net("N2");
  net_typ* n3 = db.net("N3");
  // The nets of the design file, as its reading leaves them.
  for (net_typ* n : {n1, n2, n3}) n->flags2 |= net_flags::kDesignNet;
  for (const char* pin : {"1", "2", "3", "4", "5", "6"}) db.connect(n1, u, pin);
  db.connect(n2, v, "1");
  db.connect(n2, v, "2");
  FILE* f = std::fopen(path("none").c_str(), "w");
  // Nothing recorded, or only a net that is as it was (a change undone):
  // no section at all.
  ASSERT_EQ(write_net_pin_changes(f), 0);
  plc_net_pin_changes().push_back({"N3", {}});
  ASSERT_EQ(write_net_pin_changes(f), 0);
  plc_net_pin_changes().push_back({"N1", {"U1-1", "W1-1", "W1-2", "W2-1", "W2-2", "W3-1", "W3-2"}});
  ASSERT_EQ(write_net_pin_changes(f), 0);
  std::fclose(f);
  // Pins come from the net's terminal list, newest first.
  EXPECT_EQ(slurp(path("none")),
            " (net_pin_changes\n"
            "  (Net N1\n"
            "   (add_pins U1-6 U1-5 U1-4 U1-3 U1-2)\n"
            "   (delete_pins W1-1 W1-2 W2-1 W2-2 W3-1 \n                W3-2)\n"
            "  )\n"
            "  (Net N2\n"
            "   (add_pins V1-2 V1-1)\n"
            "  )\n"
            " )\n");
}

// The nets a design makes up for itself, and those defined after the
// design was loaded, are not in its design file: the section carries their
// pins with nothing recorded, and only theirs, on a board as in a cell.
// The nets of identical pins are made again from the images.
TEST_F(PlacementFiles, MadeUpNetsListTheirPins) {
  place_typ* u = db.component("U1", dip, 0, 0);
  place_typ* v = db.component("V1", dip, 0, 0);
  place_typ* w = db.component("W1", dip, 0, 0);
  net_typ* n1 = db.net("N1");
  n1->flags2 |= net_flags::kDesignNet;
  db.connect(n1, v, "2");
  net_typ* joined = db.net("must_join_pin_net_1");
  db.connect(joined, u, "1");
  db.connect(joined, u, "2");
  db.connect(db.net("serial_node_pin_net_3"), v, "1");
  db.connect(db.net("DEFINED"), w, "1");
  db.connect(db.net("ZORNET_IP_1"), w, "2");
  const std::string made_up =
      " (net_pin_changes\n"
      "  (Net must_join_pin_net_1\n"
      "   (add_pins U1-2 U1-1)\n"
      "  )\n"
      "  (Net serial_node_pin_net_3\n"
      "   (add_pins V1-1)\n"
      "  )\n"
      "  (Net DEFINED\n"
      "   (add_pins W1-1)\n"
      "  )\n"
      " )\n";
  for (bool ic : {false, true}) {
    ic_mode_flag = ic;
    FILE* f = std::fopen(path("made_up").c_str(), "w");
    ASSERT_EQ(write_net_pin_changes(f), 0);
    std::fclose(f);
    ic_mode_flag = false;
    EXPECT_EQ(slurp(path("made_up")), made_up) << "IC mode " << ic;
  }
}

TEST_F(PlacementFiles, InstanceModeListsSubstitutions) {
  image_typ* cell = db.image("CELLA");
  db.image_pin(cell, "1", 0, 0, pad);
  place_typ* q = db.component("I1", cell, 40, 60, 90.0, 0, 1);
  q->state_word |= place_state::kSubstituted;
  hide_components();
  image_typ* top = db.image("TOPIMG");
  db.image_pin(top, "1", 0, 0, pad);
  db.component("CELLA", top, 0, 0);
  plc_instance_mode = true;
  output_capture quiet;
  EXPECT_EQ(write_placement_file(path("sub.plc").c_str(), 0), 0);
  plc_instance_mode = false;
  std::string text = slurp(path("sub.plc"));
  EXPECT_NE(text.find("  (component TOPIMG\n   (place I1 40 60 front 90 (mirror y) (status substituted))\n  )\n"),
            std::string::npos)
      << text;
}

// A component whose image was derived from a library image is written under
// the library image and reads back onto its own image, unchanged.
TEST_F(PlacementFiles, DerivedImagesAreWrittenUnderTheirOrigin) {
  image_typ* derived = db.image("DIP_1");
  db.image_pin(derived, "1", -100, 0, pad);
  db.image_pin(derived, "2", 100, 0, pad);
  derived->derived_from = dip;
  place_typ* c = db.component("U1", derived, 10, 10);
  output_capture quiet;
  ASSERT_EQ(write_component_file(COMPONENT_FILE_PLACEMENT, path("d.plc").c_str(), 0), 0);
  EXPECT_EQ(c->pimage, derived);
  std::string text = slurp(path("d.plc"));
  EXPECT_NE(text.find("  (component DIP\n   (place U1 10 10 front  0)\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("DIP_1"), std::string::npos) << text;
  c->x = 0;
  ASSERT_EQ(read_placement_file(path("d.plc").c_str(), 0), 0);
  EXPECT_EQ(c->pimage, derived);
  EXPECT_EQ(c->x, 10);
}

}  // namespace
