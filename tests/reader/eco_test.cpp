// The eco command's readers: tokens, typed values, includes, recording, the
// messages of malformed files, and the commands written for placement and
// network changes.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

#include "database/library.h"
#include "reader/eco_input.h"
#include "reader/eco_tokenizer.h"
#include "database/reader_state.h"
#include "database/units.h"
#include "runtime/run_flags.h"
#include "reader_fixture.h"

namespace {

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Eco : public ReaderTest {
 protected:
  // Every token of the file, "(" and ")" as themselves, words in brackets.
  std::string tokens_of(const std::string& text) {
    EcoTokenizer t;
    t.openFile(write("in.txt", text).c_str(), false);
    std::string out;
    for (int kind; (kind = t.nextToken()) != ECO_TOKEN_EOF;)
      out += kind == ECO_TOKEN_WORD ? "[" + std::string(t.token()) + "]" : std::string(t.token());
    return out;
  }
  // Runs the reader on a tokenizer over the text; the messages on failure.
  template <typename F>
  std::string failure_of(const std::string& text, F reader, bool raw = false) {
    output_capture capture;
    try {
      EcoTokenizer t;
      t.openFile(write("in.txt", text).c_str(), raw);
      reader(t);
    } catch (int code) {
      EXPECT_EQ(code, kEcoFailure);
      return capture.err();
    }
    capture.err();
    return "no failure";
  }
  // Reads a session of the text; the messages when the run fails.
  std::string session_failure(const std::string& text) {
    output_capture capture;
    try {
      EcoSession session;
      session.read(write("bad.ses", text).c_str());
    } catch (int code) {
      EXPECT_EQ(code, kEcoFailure);
      return capture.err();
    }
    capture.err();
    return "no failure";
  }
};

TEST_F(Eco, SplitsTheInputIntoTokens) {
  const struct {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"(a(b))", "([a]([b]))"},
      {"# whole line\n(x)", "([x])"},
      {"  # not a comment", "[#][not][a][comment]"},
      {"(a#b c)", "([a#b][c])"},
      {"(word at end\nhalf", "([word][at][end][half]"},
      {"", ""},
      // Quoted parts of a word hold blanks and parentheses; the quotes go.
      {"(net \"Net-(D1-Pad2)\" (pins R1-2))", "([net][Net-(D1-Pad2)]([pins][R1-2]))"},
      {"(pins \"J3\"-\"D+\" \"a b\")", "([pins][J3-D+][a b])"},
      {"(x \"open\n(y)", "([x][open]([y])"},
      // The character a string_quote list names is a word of its own and
      // quotes the names after it.
      {"(parser (string_quote \")) (n \"a b\")", "([parser]([string_quote][\"]))([n][a b])"},
      {"(parser (string_quote ')) (n 'a b' \"c\")", "([parser]([string_quote][']))([n][a b][\"c\"])"},
      // The words are the design reader's: a file splits here as it does
      // there, down to what its parser section says.
      {"(parser (space_in_quoted_tokens off)) (n \"a b\" c)", "([parser]([space_in_quoted_tokens][off]))([n][a][b][c])"},
      {"(parser (space_in_quoted_tokens off) (space_in_quoted_tokens on)) (n \"a b\")",
       "([parser]([space_in_quoted_tokens][off])([space_in_quoted_tokens][on]))([n][a b])"},
      {"(a;b)", "([a][;][b])"},
      {"(pins a-\\\n1)", "([pins][a-1])"},
      // Only the quote characters a design may name take over the quoting.
      {"(parser (string_quote #)) (n \"a b\")", "([parser]([string_quote][#]))([n][a b])"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens_of(c.text), c.tokens) << c.text;
}

// A file's parser section quotes its own words and those of the files it
// includes; the loaded design's quoting, which its own files are read and
// written under, is not touched.
TEST_F(Eco, AFilesQuotingHoldsForItAndItsIncludesOnly) {
  const char quote = design_quote_char();
  write("part.txt", "('a b' \"c d\")");
  EcoTokenizer t;
  t.openFile(write("main.txt", "(parser (string_quote ')) (file $/part.txt) ('e f')").c_str(), false);
  std::string out;
  for (int kind; (kind = t.nextToken()) != ECO_TOKEN_EOF;) {
    if (kind == ECO_TOKEN_WORD && std::string(t.token()) == "file") {
      t.includeFile();
      continue;
    }
    out += kind == ECO_TOKEN_WORD ? "[" + std::string(t.token()) + "]" : std::string(t.token());
  }
  EXPECT_EQ(out, "([parser]([string_quote][']))(([a b][\"c][d\"])([e f])");
  EXPECT_EQ(design_quote_char(), quote);
}

TEST_F(Eco, RecordingKeepsTheQuotesOfANameItsWordLoses) {
  EcoTokenizer t;
  t.openFile(write("q.txt", "(wire (path F.Cu 1 0 0 1 1) (net \"Net-(D1-Pad2)\"))").c_str(), false);
  t.nextToken();
  t.startRecording(nullptr);
  ASSERT_TRUE(eco_skip_list(t));
  std::string text;
  t.stopRecording(text);
  EXPECT_EQ(text, " wire (path F.Cu 1 0 0 1 1) (net \"Net-(D1-Pad2)\"))");
}

TEST_F(Eco, BoardPlacementsReadWithTheirSidesAnglesAndOptions) {
  const struct {
    const char* place;
    const char* result;  // "x y side rotation mirror", or the message
  } cases[] = {
      {"R2 151.67 -38.55 front 180 (PN 10k)", "151670 -38550 front 180.000000 0"},
      {"U1 1 2 back -90 (mirror x) (PN LM358)", "1000 2000 back 270.000000 1"},
      {"U1 1 2 front 90.000000", "1000 2000 front 90.000000 0"},
      {"U1 1 2 front 450 (lock_type position) (status added)", "1000 2000 front 90.000000 0"},
      {"U1 1 2 front -21.5", "1000 2000 front 338.500000 0"},
      {"U1 1 2 front 1e999", "Invalid rotation"},
      {"U1 1 2 Front 0", "1000 2000 front 0.000000 0"},
      {"U1 1 2 bottom 0", "1000 2000 back 0.000000 0"},
      {"U1 1 2 side 0", "got 'side' while expecting 'front'"},
      {"U1 1 2 front 0 extra", "Expecting a closing paren"},
  };
  for (const auto& c : cases) {
    EcoImageList images;
    EcoPlacementList placement;
    const std::string message = failure_of(std::string("(component A (place ") + c.place + "))",
                                           [&](EcoTokenizer& t) { eco_read_placement(t, images, placement); });
    if (message != "no failure") {
      EXPECT_NE(message.find(c.result), std::string::npos) << c.place << "\n" << message;
      continue;
    }
    ASSERT_EQ(placement.size(), 1u) << c.place;
    const EcoPlacement& p = *placement[0];
    EXPECT_EQ(std::to_string(p.x) + " " + std::to_string(p.y) + (p.back ? " back " : " front ") +
                  std::to_string(p.rotation) + " " + std::to_string(p.mirror),
              c.result)
        << c.place;
  }
}

TEST_F(Eco, SessionSectionNumbersAreBroughtToTheDesignsScaleByTheirResolution) {
  // A board in microns at 10 units each: the design's 151.67 and the
  // session's 1516.7 units are the same place, as are the keepouts.
  set_master_unit("UM", 10);
  EcoSession session;
  ASSERT_EQ(session.read(write("r.ses",
                               "(session s (base_design b) (placement (resolution um 10) (component A "
                               "(place R2 1516700 -385500 front 180))) (structure (resolution um 10) "
                               "(keepout K (rect F.Cu 0 0 100 250))))")
                             .c_str()),
            1);
  ASSERT_EQ(session.placement.size(), 1u);
  EXPECT_EQ(session.placement[0]->x, 151670000);
  EXPECT_EQ(session.placement[0]->y, -38550000);
  ASSERT_EQ(session.structure.keepouts.size(), 1u);
  const auto& box = static_cast<const EcoRect&>(*session.structure.keepouts[0]->shape);
  EXPECT_EQ(box.x2, 10000);
  EXPECT_EQ(box.y2, 25000);
}

// A session written in another unit than the board's counts its numbers in
// its own unit: they land where the design file puts the same point, in the
// design's unit times the scale, for a place, a library image and an image
// that gives a resolution of its own.
TEST_F(Eco, SessionNumbersInAnotherUnitAreBroughtIntoTheDesignsUnit) {
  struct row {
    const char* board;
    int board_resolution;
    const char* section;
    const char* number;
    int design_number;
  };
  for (const row& r : {row{"MM", 1000, "mil 10", "2000", 5080}, row{"MM", 1000, "MM 1000", "5080", 5080},
                       row{"MIL", 1, "mm 1000", "254", 10000}, row{"INCH", 1000, "mil 1", "2500", 2500}}) {
    set_master_unit(r.board, r.board_resolution);
    const std::string n = r.number;
    EcoSession session;
    ASSERT_EQ(session.read(write("u.ses", "(session s (base_design b) (library (resolution " + std::string(r.section) +
                                              ") (image A (spin 1 (shapes (rect M1 0 0 " + n + " 1)))) (image B "
                                              "(resolution " + r.section + ") (spin 1 (shapes (rect M1 0 0 " + n +
                                              " 1))))) (placement (resolution " + r.section + ") (component A (place U1 " +
                                              n + " 0 front 0))))")
                                  .c_str()),
              1)
        << r.section;
    ASSERT_EQ(session.placement.size(), 1u);
    EXPECT_EQ(session.placement[0]->x, r.design_number) << r.board << " " << r.section;
    ASSERT_EQ(session.images.size(), 2u);
    for (const auto& image : session.images) {
      ASSERT_EQ(image->pins.size(), 1u);
      const auto& pad = static_cast<const EcoRect&>(*image->pins[0]->shapes[0]);
      EXPECT_EQ(pad.x2, r.design_number) << image->name << " " << r.board << " " << r.section;
    }
  }
}

TEST_F(Eco, BoardImagesComparePinsByPadstackAndPlace) {
  auto image = [&](const char* body) {
    EcoImageList images;
    EcoTokenizer t;
    t.openFile(write("i.txt", std::string("(image A (outline (path signal 1 0 0 1 1)) (outline (rect signal 0 0 "
                                          "2 2)) (keepout \"\" (circle F.Cu 2 1 1) (clearance_class x)) ") +
                                  body + "))")
                   .c_str(),
               false);
    eco_read_library(t, images);
    EXPECT_EQ(images.size(), 1u);
    return images;
  };
  const auto a = image("(pin Round 1 0 0) (pin Round (rotate 90) 2 2.54 0)");
  ASSERT_EQ(a[0]->pins.size(), 2u);
  EXPECT_EQ(a[0]->pins[1]->name, "2");
  EXPECT_EQ(a[0]->pins[1]->rotation, 9000);
  EXPECT_EQ(a[0]->compare(*image("(pin Round 2 2.54 0 (rotate 90)) (pin Round 1 0 0)")[0]), 0);
  for (const char* other : {"(pin Round 1 0 0) (pin Round (rotate 90) 2 2.55 0)",
                            "(pin Round 1 0 0) (pin Square (rotate 90) 2 2.54 0)",
                            "(pin Round 1 0 0) (pin Round 2 2.54 0)"})
    EXPECT_NE(a[0]->compare(*image(other)[0]), 0) << other;
}

// A keepout's windows are part of what it keeps out: a change file that moved
// or dropped one changed the image, whatever order the windows come in.
TEST_F(Eco, ImageKeepoutsCompareByShapeAndWindows) {
  auto image = [&](const char* keepouts) {
    EcoImageList images;
    EcoTokenizer t;
    t.openFile(write("k.txt", std::string("(image A (pin Round 1 0 0) ") + keepouts + "))").c_str(), false);
    eco_read_library(t, images);
    EXPECT_EQ(images.size(), 1u);
    return images;
  };
  const char* base =
      "(keepout \"\" (rect F.Cu 0 0 10 10) (window (rect F.Cu 1 1 2 2)) (clearance_class x) (window (rect F.Cu 5 5 6 6)))";
  const auto a = image(base);
  ASSERT_EQ(a[0]->keepouts.size(), 1u);
  EXPECT_EQ(a[0]->keepouts[0]->windows.size(), 2u);
  const struct {
    const char* keepouts;
    bool same;
  } cases[] = {
      {base, true},
      {"(keepout \"\" (rect F.Cu 0 0 10 10) (window (rect F.Cu 5 5 6 6)) (window (rect F.Cu 1 1 2 2)))", true},
      {"(keepout \"\" (rect F.Cu 0 0 10 10) (window (rect F.Cu 1 1 2 2)) (window (rect F.Cu 5 5 7 6)))", false},
      {"(keepout \"\" (rect F.Cu 0 0 10 10) (window (rect F.Cu 1 1 2 2)))", false},
      {"(keepout \"\" (rect F.Cu 0 0 10 10))", false},
      {"(keepout \"\" (rect F.Cu 0 0 10 10)) (keepout \"\" (rect F.Cu 1 1 2 2))", false},
  };
  for (const auto& c : cases) {
    const auto b = image(c.keepouts);
    EXPECT_EQ(a[0]->compare(*b[0]) == 0, c.same) << c.keepouts;
    EXPECT_EQ(b[0]->compare(*a[0]) == 0, c.same) << c.keepouts;
  }
}

TEST_F(Eco, TypedReadersAcceptTheirFormsAndNameWhatIsWrong) {
  const struct {
    const char* text;
    int (*read)(EcoTokenizer&);
    const char* result;  // the value, or the message that must appear
  } cases[] = {
      {"+12", [](EcoTokenizer& t) { return t.readInt(); }, "12"},
      {"-12", [](EcoTokenizer& t) { return t.readInt(); }, "-12"},
      {"1-2", [](EcoTokenizer& t) { return t.readInt(); }, "Invalid integer"},
      {"--1", [](EcoTokenizer& t) { return t.readInt(); }, "Invalid integer"},
      {"1.5", [](EcoTokenizer& t) { return t.readInt(); }, "Invalid integer"},
      {"99999999999", [](EcoTokenizer& t) { return t.readInt(); }, "Invalid integer"},
      {"(", [](EcoTokenizer& t) { return t.readInt(); }, "Got ( while expecting an integer"},
      {"12.3456", [](EcoTokenizer& t) { return t.readCoord(); }, "12345"},
      {"-0.0009", [](EcoTokenizer& t) { return t.readCoord(); }, "0"},
      {"1e12", [](EcoTokenizer& t) { return t.readCoord(); }, "Invalid number 1e12"},
      {"12abc", [](EcoTokenizer& t) { return t.readCoord(); }, "Invalid number 12abc"},
      {")", [](EcoTokenizer& t) { return t.readCoord(); }, "Got ')' while expecting a number"},
      {"Front", [](EcoTokenizer& t) { return t.expect("front"), 0; }, "got 'Front' while expecting 'front'"},
      {"", [](EcoTokenizer& t) { return t.expect("front"), 0; }, "Unexpected EOF"},
      {"(", [](EcoTokenizer& t) { return t.readKeyword(); }, "got '(' while expecting a keyword"},
  };
  for (const auto& c : cases) {
    std::string got;
    const std::string message = failure_of(c.text, [&](EcoTokenizer& t) { got = std::to_string(c.read(t)); });
    if (message == "no failure") {
      EXPECT_EQ(got, c.result) << c.text;
    } else {
      EXPECT_NE(message.find(c.result), std::string::npos) << c.text << "\n" << message;
      EXPECT_NE(message.find("in.txt (line 1"), std::string::npos) << message;
    }
  }
}

TEST_F(Eco, AWordBeyondTheTokenLimitIsRefusedNotCut) {
  const std::string message = failure_of(std::string(1500, 'w'), [](EcoTokenizer& t) { t.nextToken(); });
  EXPECT_NE(message.find("Word longer than 1023 characters"), std::string::npos) << message;
}

TEST_F(Eco, IncludedFileIsReadInPlaceRelativeToItsIncluder) {
  write("part.txt", "b (c)");
  EcoTokenizer t;
  t.openFile(write("main.txt", "(a (file $/part.txt) d)").c_str(), false);
  std::string out;
  for (int kind; (kind = t.nextToken()) != ECO_TOKEN_EOF;) {
    if (kind == ECO_TOKEN_OPEN && t.peekToken() == ECO_TOKEN_WORD) {
      t.nextToken();
      if (std::string(t.token()) == "file") {
        t.includeFile();
        continue;
      }
      out += std::string("(") + t.token() + " ";
      continue;
    }
    out += std::string(t.token()) + " ";
  }
  EXPECT_EQ(out, "(a b (c ) d ) ");
}

TEST_F(Eco, RecordingKeepsTheTextOfTheTokensRead) {
  EcoTokenizer t;
  t.openFile(write("in.txt", "(pins a-1) rest").c_str(), false);
  t.startRecording("(image ");
  ASSERT_EQ(t.nextToken(), ECO_TOKEN_OPEN);
  ASSERT_TRUE(eco_skip_list(t));
  std::string text;
  t.stopRecording(text);
  EXPECT_EQ(text, "(image  (pins a-1)");
}

TEST_F(Eco, MalformedSectionsFailWithAMessageNamingTheFault) {
  const struct {
    const char* text;
    int section;  // 0 library, 1 placement, 2 network (design)
    const char* message;
  } cases[] = {
      {"(image A (spin 1 (shapes (rect M1 0 0 1 1))) (identical_pin 2 1))", 0, "Cannot find shape pin named 2"},
      {"(image A) (image A)", 0, "Duplicate image A"},
      {"(image A (spin 1 (shapes (oval M1 1))))", 0, "Unknown keyword oval"},
      {"(component A (place U1 0 0 front ninety))", 1, "Invalid rotation"},
      {"(component A (place U1 0 0 aside 0))", 1, "got 'aside' while expecting 'front'"},
      {"(component A (place U1 0 0 front 0 (mirror z)))", 1, "Invalid mirror specification"},
      {"(component A (place U1 0 0 front 0 extra))", 1, "Expecting a closing paren"},
      {"(component B (place U1 0 0 front 0))", 1, "Cannot find image B in the base design"},
      {"(net N (pins U1))", 2, "Invalid component-pin pair U1"},
      {"(net N (pins U1-9))", 2, "Image A of U1 contains no shape pin named 9"},
      {"(net N (pins U1-1)", 2, "Unexpected EOF"},
  };
  for (const auto& c : cases) {
    const std::string message = failure_of(c.text, [&](EcoTokenizer& t) {
      EcoImageList images;
      EcoPlacementList placement;
      if (c.section != 0) {
        EcoTokenizer lib;
        lib.openFile(write("lib.txt", "(image A (spin 1 (shapes (rect M1 0 0 1 1)))))").c_str(), false);
        eco_read_library(lib, images);
        EcoTokenizer place;
        place.openFile(write("place.txt", "(component A (place U1 0 0 front 0)))").c_str(), false);
        eco_read_placement(place, images, placement);
      }
      if (c.section == 0) eco_read_library(t, images);
      if (c.section == 1) {
        eco_read_placement(t, images, placement);
        eco_resolve_images(placement, images);
      }
      if (c.section == 2) {
        EcoNetwork network;
        eco_read_network(network, t, &placement);
      }
    });
    EXPECT_NE(message.find(c.message), std::string::npos) << c.text << "\n" << message;
  }
}

TEST_F(Eco, PlacementAndPinsAreReadAsWritten) {
  EcoImageList images;
  EcoPlacementList placement;
  EcoTokenizer t;
  t.openFile(write("p.txt",
                   "(component A (place U7 1.5 -2 front 90 (mirror y)) (place U8)) (resolution um 1))"
                   "(image A (spin A-3 (shapes (path M1 5 0 0 1 1))))) (net n (pins U7-A-3) (wire x)))")
                 .c_str(),
             false);
  eco_read_placement(t, images, placement);
  eco_read_library(t, images);
  eco_resolve_images(placement, images);
  ASSERT_EQ(placement.size(), 2u);
  EXPECT_EQ(placement[0]->x, 1500);
  EXPECT_EQ(placement[0]->y, -2000);
  EXPECT_EQ(placement[0]->mirror, 2);
  EXPECT_EQ(placement[1]->x, kEcoNoLocation);
  EXPECT_EQ(placement[1]->rotation, -1);
  EXPECT_EQ(placement[0]->image, images[0].get());
  EcoNetwork network;
  t.expect("(");
  t.expect("net");
  EcoNet net;
  net.read(t, &placement);
  ASSERT_EQ(net.pins.size(), 1u);
  EXPECT_EQ(net.pins[0].pin->name, "A-3");
  EXPECT_TRUE(net.has_wiring);
}

TEST_F(Eco, OnlyASessionMoveOfAComponentUnchangedInTheLoadedDesignIsPlaced) {
  auto design = [&](const char* name, const char* placement) {
    EcoDesign d;
    const std::string text = std::string("(IC d (library (image A (spin 1 (shapes (rect M1 0 0 1 1)))))") +
                             " (placement " + placement + "))";
    EXPECT_EQ(d.read(write(name, text).c_str()), 1);
    return d;
  };
  EcoDesign base = design("base", "(component A (place U1 0 0 front 0) (place U2 0 0 front 0) (place U3 0 0 front 0))");
  EcoDesign loaded = design("loaded", "(component A (place U1 0 0 front 0) (place U3 4 0 front 0))");
  EcoSession session;
  ASSERT_EQ(session.read(write("s.ses",
                               "(session s (base_design base) (placement (component A (place U1 1500 -2000 front 90 "
                               "(mirror y)) (place U2 7 7 front 0) (place U3 9 9 front 0))))")
                             .c_str()),
            1);
  eco_resolve_images(session.placement, base.images);
  eco_merge_placement(base, session);
  const std::string commands = stream_text([&](FILE* f) { eco_write_placement(base, loaded, f); });
  // U2 is gone from the loaded design and U3 was moved there: only U1 follows the session.
  EXPECT_EQ(commands, "place U1 1.5 -2 front 90 (mirror y)\n");
}

TEST_F(Eco, NetsMadeForSerialNodePinsAreNotNamedAsSessionChanges) {
  auto network = [](std::initializer_list<const char*> names) {
    EcoNetwork n;
    for (const char* name : names) {
      auto net = std::make_unique<EcoNet>();
      net->name = name;
      // A net with pins: its going is worth a word.
      net->pins.push_back({});
      n.nets.push_back(std::move(net));
    }
    return n;
  };
  EcoNetwork base = network({"N1", "GONE", "serial_node_pin_net_2"});
  // ZZ sorts after the base's last net, serial_node_pin_net_2.
  EcoNetwork session = network({"N1", "ADDED", "Serial_Node_Pin_Net_1", "ZZ"});
  output_capture capture;
  eco_merge_network(base, session);
  EXPECT_EQ(capture.err(),
            "### Net ADDED is new in session file\n### Net GONE disappeared in session file\n"
            "### Net ZZ is new in session file\n");
}

// A cell routed by the router, then changed by an engineering change: U3
// moves, N2 now ends at U3's other pin and N3 joins the two pins left
// free.  The eco run over the changed design, as a user runs the program,
// gives that design's network and placement, and the wiring of the session
// on the net the change left alone; N2's old wire, which ended at U3's old
// place, is not carried over.
TEST_F(Eco, ARoutedSessionCarriesOverOntoTheChangedDesign) {
  auto design = [](const char* u3, const char* nets) {
    return std::string(R"((IC chip
  (resolution um 1000)
  (unit um)
  (structure
    (layer M1 (type signal))
    (layer M2 (type signal))
    (boundary (rect pcb 0 0 100 100))
    (via V12)
    (rule (width 1) (clearance 1))
  )
  (placement (component CELL (place U1 20 20 front 0) (place U2 60 20 front 0) )") +
           u3 + R"())
  (library
    (image CELL (spin A (shapes (rect M1 -1 -1 1 1))) (spin B (shapes (rect M1 4 -1 6 1))))
    (padstack V12 (shape (rect M1 -1 -1 1 1)) (shape (rect M2 -1 -1 1 1)))
  )
  (network )" + nets + R"()
  (wiring)
)
)";
  };
  write("base.dsn", design("(place U3 20 60 front 0)", "(net N1 (pins U1-B U2-A)) (net N2 (pins U1-A U3-A))"));
  write("changed.dsn", design("(place U3 20 70 front 0)",
                              "(net N1 (pins U1-B U2-A)) (net N2 (pins U1-A U3-B)) (net N3 (pins U2-B U3-A))"));
  write("route.do", "route 5\nwrite session work.ses\nquit\n");
  write("eco.do", "eco work.ses\nwrite session after.ses\nquit\n");
  auto run = [&](const char* design_file, const char* do_file) {
    program_run r;
    r.argv = {KV_PROGRAM, "-nograph", "-ic", design_file, "-nodid", "-do", do_file};
    r.folder = dir;
    r.output = dir + "/" + do_file + ".log";
    r.time_limit_seconds = 60;
    EXPECT_TRUE(run_program(r).succeeded()) << read_file(r.output);
    return read_file(r.output);
  };
  // Each net's session entry: its pins as connected and whether it has a wire.
  auto session_nets = [&](const std::string& file) {
    std::map<std::string, std::string> nets;
    const std::string text = read_file(dir + "/" + file);
    const std::regex net(R"(\(net (\S+) *\n((?:   [ (].*\n)*))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), net); it != std::sregex_iterator(); ++it)
      nets[(*it)[1]] = (*it)[2];
    return nets;
  };
  const std::string routed = run("base.dsn", "route.do");
  auto before = session_nets("work.ses");
  ASSERT_NE(before["N1"].find("(wire"), std::string::npos) << routed;
  ASSERT_NE(before["N2"].find("(wire"), std::string::npos) << routed;

  const std::string log = run("changed.dsn", "eco.do");
  auto after = session_nets("after.ses");
  EXPECT_EQ(after.size(), 3u) << log;
  EXPECT_NE(after["N1"].find("(wire"), std::string::npos) << log;
  EXPECT_NE(after["N1"].find("(connect (terminal pin U1-B) (terminal pin U2-A))"), std::string::npos) << after["N1"];
  EXPECT_EQ(after["N2"].find("(wire"), std::string::npos) << after["N2"];
  EXPECT_EQ(after["N3"].find("(wire"), std::string::npos) << after["N3"];
  // The changed design's placement.
  EXPECT_NE(read_file(dir + "/after.ses").find("(place U3 20000 70000 front  0)"), std::string::npos);
  // Every line of the eco's do file ran.
  EXPECT_EQ(log.find("<<ERROR"), std::string::npos) << log;
}

// An image the session changed is read into the loaded design as a
// library item: found by name with its pins and outline, numbered with the
// image it equals or after the others; a text that does not read leaves
// the image undefined, with the token named, and the run goes on.
TEST_F(Eco, AChangedImageOfTheSessionIsLoadedIntoTheDesign) {
  ASSERT_EQ(load(board_design("(component A (place U1 100 100 front 0))",
                              "(image A (pin p1 1 0 0) (pin p1 2 50 0)) (padstack p1 (shape (rect L1 -5 -5 5 5)))")),
            -1);
  const image_typ* base = find_image("A");
  ASSERT_NE(base, nullptr);
  std::string err;
  {
    output_capture capture;
    eco_load_image("A2", "(image A2 (outline (rect L1 -20 -20 80 20)) (pin p1 1 0 0) (pin p1 2 60 0))");
    eco_load_image("A3", "(image A3 (pin p1 1 0 0) (pin p1 2 50 0))");
    eco_load_image("BAD", "(image BAD (pin p1 1 0 0) (nonsense 3))");
    err = capture.err() + capture.out();
  }
  const image_typ* moved = find_image("A2");
  ASSERT_NE(moved, nullptr);
  EXPECT_TRUE(moved->state & image_state::kDefined);
  // Loaded whole, not as a change of identical pins to bridge again.
  EXPECT_FALSE(moved->state & image_state::kChanged);
  EXPECT_EQ(moved->pin_count, 2);
  ASSERT_NE(moved->outline, nullptr);
  EXPECT_EQ(moved->outline->xhi, 80);
  const image_typ* same = find_image("A3");
  ASSERT_NE(same, nullptr);
  EXPECT_EQ(same->pin_count, 2);
  EXPECT_NE(moved->consolidation, 0);
  EXPECT_NE(moved->consolidation, same->consolidation);
  EXPECT_EQ(same->consolidation, base->consolidation);
  const image_typ* bad = find_image("BAD");
  ASSERT_NE(bad, nullptr);
  EXPECT_FALSE(bad->state & image_state::kDefined);
  EXPECT_NE(err.find("nonsense"), std::string::npos) << err;
  // The design's own image is untouched.
  EXPECT_EQ(base->pin_count, 2);
}

TEST_F(Eco, AMalformedFileEndsTheRunNamingTheFileAndTheFault) {
  const std::string good_design =
      "(IC d (library (image A (spin 1 (shapes (rect M1 0 0 1 1))))) (placement (component A (place U1 0 0 front 0))))";
  const struct {
    const char* session;  // "BASE" stands for the base design's path
    const char* base;
    const char* loaded;
    const char* messages[2];
  } cases[] = {
      {"(session s (base_design BASE) (placemnt))", nullptr, nullptr, {"Unknown keyword", "s.ses (line 1"}},
      {"(session s (base_design BASE)", nullptr, nullptr, {"Unexpected EOF", "s.ses"}},
      {"(session s (base_design BASE))", "(ic d)", nullptr, {"got 'ic' while expecting 'IC'", "base.dsn"}},
      {"(session s (base_design BASE))", "(IC d (placement (component A (place U1)))", nullptr,
       {"Error occurred while reading in", "base.dsn"}},
      {"(session s (base_design BASE))", nullptr, " (network (net N (pins U1-7)))",
       {"Image A of U1 contains no shape pin named 7", "loaded.dsn"}},
      {"(session s (base_design BASE) (placement (component Z (place U1 0 0 front 0))))", nullptr, nullptr,
       {"Cannot find image Z in the base design", "Z"}},
      {"(session s (base_design missing.dsn))", nullptr, nullptr, {"Cannot open file missing.dsn", "missing.dsn"}},
  };
  for (const auto& c : cases) {
    const std::string base = write("base.dsn", c.base ? c.base : good_design);
    std::string session = c.session;
    if (session.find("BASE") != std::string::npos) session.replace(session.find("BASE"), 4, base);
    const std::string session_path = write("s.ses", session);
    const std::string loaded =
        write("loaded.dsn", c.loaded ? good_design.substr(0, good_design.size() - 1) + c.loaded + ")" : good_design);
    output_capture capture;
    bool failed = false;
    try {
      eco_run(session_path.c_str(), loaded.c_str());
    } catch (int code) {
      failed = code == kEcoFailure;
    }
    const std::string err = capture.err();
    EXPECT_TRUE(failed) << c.session;
    for (const char* m : c.messages) EXPECT_NE(err.find(m), std::string::npos) << c.session << "\n" << err;
  }
}

// Keepouts as each kind of file gives them: a design file numbers its
// keepouts in reading order, named or not, afresh for each file; a session
// gives each its number, and an anonymous one must have it.
TEST_F(Eco, KeepoutsAreNumberedByTheirFileKind) {
  EcoDesign first, second;
  const std::string design =
      "(IC d (structure (layer M1 (type signal)) (keepout K1 (rect M1 0 0 1 1)) (via_keepout (rect M1 2 2 3 3))"
      " (wire_keepout K3 (rect M1 4 4 5 5) (rule (clearance 1))) (keepout (rect M1 6 6 7 7) (sequence_number 9))))";
  ASSERT_EQ(first.read(write("a.dsn", design).c_str()), 1);
  ASSERT_EQ(second.read(write("b.dsn", design).c_str()), 1);
  for (const EcoDesign* d : {&first, &second}) {
    ASSERT_EQ(d->structure.keepouts.size(), 4u);
    const int sequences[] = {1, 2, 3, 9};
    const int kinds[] = {kEcoKeepout, kEcoViaKeepout, kEcoWireKeepout, kEcoKeepout};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(d->structure.keepouts[i]->sequence, sequences[i]) << i;
      EXPECT_EQ(d->structure.keepouts[i]->kind, kinds[i]) << i;
    }
    EXPECT_EQ(d->structure.keepouts[0]->name, "K1");
    EXPECT_EQ(d->structure.keepouts[1]->name, "");
  }
  EcoSession session;
  ASSERT_EQ(session.read(write("s.ses",
                               "(session s (base_design b) (structure (keepout K1 (rect M1 0 0 10 10))"
                               " (place_keepout (rect M1 0 0 1 1) (sequence_number 5)) (deleted_keepout 4 7)))")
                             .c_str()),
            1);
  const auto& k = session.structure.keepouts;
  ASSERT_EQ(k.size(), 4u);
  EXPECT_EQ(k[0]->sequence, 0);
  EXPECT_EQ(k[1]->sequence, 5);
  EXPECT_EQ(k[1]->kind, kEcoPlaceKeepout);
  EXPECT_EQ(k[2]->kind, kEcoDeletedKeepout);
  EXPECT_EQ(k[2]->sequence, 4);
  EXPECT_EQ(k[3]->sequence, 7);

  const struct {
    const char* text;
    const char* message;
  } faults[] = {
      {"(session s (structure (keepout (rect M1 0 0 10 10))))", "Missing sequence number for an anonymous keepout"},
      {"(session s (structure (keepout K (rect M1 0 0 10 10) junk)))", "Garbage"},
      {"(session s (structure (boundary (oval M1 5))))", "Unknown keyword oval"},
  };
  for (const auto& f : faults) {
    const std::string err = session_failure(f.text);
    EXPECT_NE(err.find(f.message), std::string::npos) << f.text << "\n" << err;
  }
}

// A session keepout's own rule, type and attributes go into its define
// line, the rule's lengths in the design's unit as the shape's numbers are
// brought there; its place rule goes too while the section's unit, which
// its lengths are in, is the design's.  The kinds no comparison looks at
// are read like the others.
TEST_F(Eco, SessionKeepoutRulesAndWordsComeInTheDesignsUnit) {
  struct row {
    const char* board;
    int board_resolution;
    const char* section;
    const char* rule;
    const char* clauses;
    const char* words;
  };
  for (const row& r :
       {row{"UM", 10, "um 10", "(clearance 1000) (clearance 10000 (type wire_area)) (width 50)",
            " (width 5) (clearance 100) (clearance 1000 (type wire_area))",
            " (type protect) (attr test) (place_rule (spacing 10))"},
        row{"MM", 1000, "mil 10", "(clearance 100 (type via_via_same_net)) (clearance 20 (type area_area))",
            " (clearance 0.05 (type area_area)) (clearance 0.254 (type via_via_same_net))",
            " (type protect) (attr test)"},
        row{"UM", 10, "um 10", "", "", " (type protect) (attr test) (place_rule (spacing 10))"}}) {
    set_master_unit(r.board, r.board_resolution);
    EcoSession session;
    ASSERT_EQ(session.read(write("k.ses", "(session s (base_design b) (structure (resolution " + std::string(r.section) +
                                              ") (vertical_keepout V (rect M1 0 0 10 10) (rule " + r.rule +
                                              ") (type protect) (attr test) (place_rule (spacing 10)))))")
                                  .c_str()),
              1)
        << r.section;
    ASSERT_EQ(session.structure.keepouts.size(), 1u);
    const EcoKeepout& k = *session.structure.keepouts[0];
    EXPECT_EQ(k.kind, kEcoVerticalKeepout);
    EXPECT_EQ(k.rule, r.clauses) << r.board << " " << r.section;
    EXPECT_EQ(k.words, r.words) << r.board << " " << r.section;
  }
}

// The session's boundary and keepouts are carried over only where the base
// design and the loaded design agree: a boundary the loaded design changed
// stays, and keepouts go over only when the two designs' keepouts are the
// same (names aside; their windows count).  Deleted keepouts are removed at
// once, by number.
TEST_F(Eco, SessionStructureFollowsWhereBothDesignsAgree) {
  std::vector<int> deleted;
  static std::vector<int>* removed = nullptr;
  removed = &deleted;
  const auto saved = eco_delete_keepout_hook;
  eco_delete_keepout_hook = [](int n) { removed->push_back(n); };
  const std::string session_text =
      "(session s (base_design b) (structure (boundary (rect pcb 0 0 200000 100000))"
      " (keepout K9 (rect M1 0 0 10000 10000) (window (rect M1 1000 1000 2000 2000)))"
      " (bend_keepout (rect M2 1000 1000 2000 2500) (sequence_number 3))"
      " (deleted_keepout 2)))";
  const struct {
    const char* loaded_boundary;
    const char* loaded_keepout_name;
    const char* loaded_keepout_corner;
    const char* commands;
    std::vector<int> deleted;
    const char* loaded_window = "";
    // The loaded design holds its bend keepout first: the numbers the
    // session gives go to its keepouts of the same kind and shape.
    bool bend_first = false;
  } cases[] = {
      {"0 0 100 100", "K2", "7 7",
       "define (boundary (rect  pcb 0 0 200 100))\n"
       "define (keepout K9  (rect  M1 0 0 10 10) (window (rect  M1 1 1 2 2)))\n"
       "define (bend_keepout  (rect  M2 1 1 2 2.5) (sequence_number 3))\n",
       {2}},
      // Only the names differ: the keepouts still agree.
      {"0 0 100 100", "OTHER", "7 7",
       "define (boundary (rect  pcb 0 0 200 100))\n"
       "define (keepout K9  (rect  M1 0 0 10 10) (window (rect  M1 1 1 2 2)))\n"
       "define (bend_keepout  (rect  M2 1 1 2 2.5) (sequence_number 3))\n",
       {2}},
      {"0 0 150 100", "K2", "7 7",
       "define (keepout K9  (rect  M1 0 0 10 10) (window (rect  M1 1 1 2 2)))\n"
       "define (bend_keepout  (rect  M2 1 1 2 2.5) (sequence_number 3))\n",
       {2}},
      // The loaded design moved a keepout: the session's keepouts stay out.
      {"0 0 100 100", "K2", "6 7", "define (boundary (rect  pcb 0 0 200 100))\n", {}},
      // ... or opened a window in one: that keepout, too, is another.
      {"0 0 100 100", "K2", "7 7", "define (boundary (rect  pcb 0 0 200 100))\n", {},
       " (window (rect M1 7.2 7.2 7.5 7.5))"},
      {"0 0 100 100", "K2", "7 7",
       "define (boundary (rect  pcb 0 0 200 100))\n"
       "define (keepout K9  (rect  M1 0 0 10 10) (window (rect  M1 1 1 2 2)))\n"
       "define (bend_keepout  (rect  M2 1 1 2 2.5) (sequence_number 1))\n",
       {3}, "", true},
  };
  auto design = [](const char* boundary, const char* name, const char* corner, const char* window = "",
                   bool bend_first = false) {
    const std::string bend = " (bend_keepout (rect M2 1 1 2 2))";
    return std::string("(IC d (structure (boundary (rect pcb ") + boundary + "))" + (bend_first ? bend : "") +
           " (keepout K1 (rect M1 5 5 6 6)) (keepout " + name + " (rect M1 " + corner + " 8 8)" + window + ")" +
           (bend_first ? "" : bend) + "))";
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.loaded_boundary) + " " + c.loaded_keepout_name + " " + c.loaded_keepout_corner);
    EcoDesign base, loaded;
    EcoSession session;
    ASSERT_EQ(session.read(write("s.ses", session_text).c_str()), 1);
    ASSERT_EQ(base.read(write("base.dsn", design("0 0 100 100", "K2", "7 7")).c_str()), 1);
    ASSERT_EQ(loaded.read(write("loaded.dsn", design(c.loaded_boundary, c.loaded_keepout_name, c.loaded_keepout_corner,
                                                     c.loaded_window, c.bend_first))
                              .c_str()),
              1);
    eco_merge_structure(base.structure, session.structure);
    deleted.clear();
    EXPECT_EQ(stream_text([&](FILE* f) { eco_write_structure(base.structure, loaded.structure, f); }), c.commands);
    EXPECT_EQ(deleted, c.deleted);
  }
  eco_delete_keepout_hook = saved;
  removed = nullptr;
}

// The design numbering counts the keepout kinds no comparison looks at, as
// the design reader does, and a session's entry of such a kind whose number
// names a keepout the loaded design dropped is passed over.  A number naming
// no keepout of the base the loaded design shares is left off the definition
// (the keepout is new there), and its deletion is not made.
TEST_F(Eco, SessionNumbersNamingNoSharedKeepoutAreLeftOff) {
  std::vector<int> deleted;
  static std::vector<int>* removed = nullptr;
  removed = &deleted;
  const auto saved = eco_delete_keepout_hook;
  eco_delete_keepout_hook = [](int n) { removed->push_back(n); };
  EcoDesign base, loaded;
  EcoSession session;
  ASSERT_EQ(session.read(write("s.ses", "(session s (base_design b) (structure"
                                        " (elongate_keepout (rect M1 0 0 1000 1000) (sequence_number 1))"
                                        " (keepout (rect M1 5000 5000 6000 6500) (sequence_number 2))"
                                        " (keepout (rect M1 0 0 2000 2000) (sequence_number 7))"
                                        " (deleted_keepout 1 8)))")
                             .c_str()),
            1);
  ASSERT_EQ(base.read(write("base.dsn", "(IC d (structure (elongate_keepout (rect M1 0 0 1 1))"
                                        " (keepout K1 (rect M1 5 5 6 6))))")
                          .c_str()),
            1);
  ASSERT_EQ(loaded.read(write("loaded.dsn", "(IC d (structure (keepout K1 (rect M1 5 5 6 6))))").c_str()), 1);
  ASSERT_EQ(base.structure.keepouts.size(), 2u);
  EXPECT_EQ(base.structure.keepouts[1]->sequence, 2);
  eco_merge_structure(base.structure, session.structure);
  EXPECT_EQ(stream_text([&](FILE* f) { eco_write_structure(base.structure, loaded.structure, f); }),
            "define (keepout  (rect  M1 5 5 6 6.5) (sequence_number 1))\n"
            "define (keepout  (rect  M1 0 0 2 2))\n");
  EXPECT_TRUE(deleted.empty());
  eco_delete_keepout_hook = saved;
  removed = nullptr;
}

// The session's rows, columns and spacings replace the loaded design's only
// where that design kept the base's; a spacing whose types come in the
// other order, or whose use limit differs past the fourth place, is the
// same spacing or row.  Coordinates are in the design's unit in either file.
TEST_F(Eco, FloorPlanFollowsWhereBothDesignsAgree) {
  const std::string session_text =
      "(session s (base_design b) (floor_plan"
      " (column C1 (area 0 20 10 80) (alignment left))"
      " (row R1 (area 0 0 100 10) (allow_type undefined) (alignment bottom) (allow_orient 0)"
      " (add_rail VDD M1 2 inside 0.5 sharable) (max_util 0.85) (attached_comp U1))"
      " (component_spacing (type A B) (distance 5 2) (allow_overlap))))";
  const std::string base_plan =
      "(row R1 (area 0 0 50 10) (alignment bot) (max_util 0.85004)) (row_column_cluster K (add_row_column R1))"
      " (component_spacing (type B A) (distance 5 2) (allow_overlap))";
  const struct {
    const char* loaded_plan;
    const char* commands;
  } cases[] = {
      {"(row R1 (area 0 0 50 10) (alignment bot) (max_util 0.85)) (component_spacing (type A B) (distance 5 2)"
       " (allow_overlap))",
       "delete all rows\ndelete all columns\n"
       "define (row R1 (area 0 0 100 10) (allow_type undefined) (alignment bot) (allow_orient 0)"
       " (add_rail VDD M1 2 inside 0.5 sharable) (max_util 0.85) (attached_comp U1))\n"
       "define (column C1 (area 0 20 10 80) (alignment left))\n"},
      // The loaded design changed its row: the session's rows stay out.
      {"(row R1 (area 0 0 60 10) (alignment bot))", ""},
      // A column of the row's name and area is another thing.
      {"(column R1 (area 0 0 50 10) (alignment bot))", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loaded_plan);
    EcoDesign base, loaded;
    EcoSession session;
    ASSERT_EQ(session.read(write("s.ses", session_text).c_str()), 1);
    ASSERT_EQ(base.read(write("base.dsn", "(IC d (floor_plan " + base_plan + "))").c_str()), 1);
    ASSERT_EQ(loaded.read(write("loaded.dsn", std::string("(IC d (floor_plan ") + c.loaded_plan + "))").c_str()), 1);
    ASSERT_EQ(session.floor_plan.rows.size(), 2u);
    EXPECT_EQ(session.floor_plan.rows[1]->x2, 100000);  // scaled although a session's numbers are raw
    eco_merge_floor_plan(base.floor_plan, session.floor_plan);
    EXPECT_EQ(stream_text([&](FILE* f) { eco_write_floor_plan(base.floor_plan, loaded.floor_plan, f); }),
              c.commands);
  }
  // A session changing only the spacing carries it over on its own.
  EcoDesign base, loaded;
  EcoSession session;
  ASSERT_EQ(session.read(write("s.ses", "(session s (floor_plan (component_spacing (type A B) (distance 7))))").c_str()), 1);
  ASSERT_EQ(base.read(write("base.dsn", "(IC d (floor_plan " + base_plan + "))").c_str()), 1);
  ASSERT_EQ(loaded.read(write("loaded.dsn", "(IC d (floor_plan " + base_plan + "))").c_str()), 1);
  eco_merge_floor_plan(base.floor_plan, session.floor_plan);
  EXPECT_EQ(stream_text([&](FILE* f) { eco_write_floor_plan(base.floor_plan, loaded.floor_plan, f); }),
            "define (component_spacing (type A B) (distance 7 0))\n");

  const struct {
    const char* plan;
    const char* message;
  } faults[] = {
      {"(row R (area 0 0 1 1) (alignment middle))", "Invalid alignment specification"},
      {"(row R (add_rail VDD M1 2 inside 0 shared))", "got 'shared' while expecting 'sharable'"},
      {"(row R (add_rail VDD M1 2 beside 0))", "Unknown rail position"},
      {"(row_cluster K (add_row_column R))", "Unrecognized keyword"},
      {"(cluster K (type soft))", "Unsupported floor plan cluster type"},
  };
  for (const auto& f : faults) {
    const std::string err = session_failure(std::string("(session s (floor_plan ") + f.plan + "))");
    EXPECT_NE(err.find(f.message), std::string::npos) << f.plan << "\n" << err;
  }
  // What a session's floor plan carries besides its rows is read past.
  EcoSession carried;
  ASSERT_EQ(carried.read(write("c.ses", "(session s (floor_plan (resolution INCH 25400000) (unit um)"
                                        " (io_port_type(pad_in)) (row R1 (area 0 0 100 10) (alignment bot))"
                                        " (row_column_cluster K (add_row_column R1))))")
                             .c_str()),
            1);
  ASSERT_EQ(carried.floor_plan.rows.size(), 1u);
  EXPECT_EQ(carried.floor_plan.rows[0]->x2, 100000);
}

TEST_F(Eco, NetTextIsWrittenOneItemALineWithTheNetNamedInItsWiring) {
  EcoTokenizer t;
  t.openFile(write("n.txt", "N1 (pins A-1) (wire (path M1 0 0 0 10 0)))").c_str(), true);
  EcoNet net;
  net.read(t, nullptr);
  EXPECT_EQ(stream_text([&](FILE* f) { net.writeWires(f); }),
            "# Net N1\n  (pins A-1)\n  (wire (path M1 0 0 0 10 0) (net N1))\n");
}

}  // namespace

// With the debugging output on, each file read whole is noted before the
// run goes on; the file that failed is not.
TEST_F(Eco, DebuggingOutputNotesEachFileReadIn) {
  const std::string session_path = write("s.ses", "(session s (base_design missing.dsn))");
  for (bool trace : {false, true}) {
    SCOPED_TRACE(trace);
    trace_output_on = trace;
    output_capture capture;
    EXPECT_THROW(eco_run(session_path.c_str(), "loaded.dsn"), int);
    trace_output_on = false;
    const std::string err = capture.err();
    EXPECT_EQ(err.find("## " + session_path + " successfully read in.") != std::string::npos, trace) << err;
    EXPECT_EQ(err.find("missing.dsn successfully"), std::string::npos) << err;
  }
}
