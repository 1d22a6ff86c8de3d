// The frame of a design read: the header, the sections in their order,
// nested and compressed files, and names as the file gives them.
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "database/design.h"
#include "database/layers.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "place/commands/same_name_join.h"
#include "reader/design_reader.h"
#include "reader/parser_section.h"
#include "database/reader_state.h"
#include "reader_fixture.h"
#include "runtime/hash_table.h"
#include "database/session/switches.h"

namespace {

using DesignReader = ReaderTest;

TEST_F(DesignReader, SectionKeywordsByTheirLeadingLetters) {
  std::string out;
  EXPECT_EQ(load("(Board t (RESO mil 1) (struct (layer L1 (type signal)) (boundary (rect pcb 0 0 9 9)))"
                 " (plac) (lib) (network) (wiring))",
                 &out),
            -1)
      << out;
  EXPECT_STREQ(design_technology(), "Board") << "an unknown technology is kept as written";
  EXPECT_EQ(load("(pcb t (str (layer L1 (type signal))))", &out), 5) << "str is not structure";
  EXPECT_NE(out.find("token 5 = str"), std::string::npos) << out;
}

TEST_F(DesignReader, OrderRulesBetweenSections) {
  const std::string structure = "(structure (layer L1 (type signal)) (boundary (rect pcb 0 0 9 9)))";
  const struct {
    std::string design;
    const char* message;
  } cases[] = {
      {"(pcb t " + structure + " (resolution mil 1))", "RESOLUTION has to be processed first"},
      {"(pcb t (resolution mil 1) " + structure + " " + structure + ")", "STRUCTURE block has to be processed first."},
      {"(pcb t " + structure + " (placement) (network))", "LIBRARY has to be processed before NETWORK."},
      {"(pcb t " + structure + " (placement) (library) (wiring))", "NETWORK has to be processed before WIRES."},
      {"(pcb t (library))", "PLACEMENT has to be processed before LIBRARY."},
      {"(pcb t (resolution mil 1) (parser))", "parser descriptor has to be processed first"},
      {"(pcb t (time_resolution nsec 0))", "Expected positive integer, saw 0 while parsing time_resolution"},
      {"(pcb t (time_resolution fortnight 10))", "Unrecognized resolution unit fortnight"},
      {"(pcb t (menu))", "token 5 = menu"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.design);
    std::string out;
    design_builder fresh{0};
    EXPECT_EQ(load(c.design, &out), 5);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

// A file cut short is a failed read that names where the file ended, never
// a smaller board: cut anywhere before the network is done, it fails.
TEST_F(DesignReader, AFileCutShortIsRefused) {
  whole_design = true;
  const std::string whole = board_design("(component I (place U1 100 100 front 0))",
                                         "(image I (pin P 1 0 0) (pin P 2 10 0)) (padstack P (shape (rect L1 0 0 5 5)))",
                                         "(net A (pins U1-1))\n(net B (pins U1-2))\n");
  const struct {
    const char* after;  // the file is cut just before the text that follows this
    const char* message;
  } cases[] = {
      {"(pcb test", "Unexpected end of file while parsing PCB"},
      {"(layer L2 (type signal))\n", "Unexpected end of file while parsing structure"},
      {"(library ", "Unexpected end of file while parsing library"},
      {"(padstack P (shape (rect L1 0 0 5 5)))", "Unexpected end of file while parsing library"},
      {"(net A (pins U1-1))\n", "Unexpected end of file while parsing network"},
      {"(net B (pins U1-2))\n", "Unexpected end of file while parsing network"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    const size_t at = whole.find(c.after);
    ASSERT_NE(at, std::string::npos);
    const std::string cut = whole.substr(0, at + std::strlen(c.after));
    std::string out;
    design_builder fresh{0};
    EXPECT_EQ(load(cut, &out), 5) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("board.dsn, line "), std::string::npos) << "names the file and its line: " << out;
  }
  // Cut after the network, the design is whole; a network of no nets too.
  std::string out;
  design_builder fresh{0};
  EXPECT_EQ(load(whole.substr(0, whole.find("(wiring)")), &out), -1) << out;
  EXPECT_NE(find_net("B"), nullptr);
  design_builder again{0};
  EXPECT_EQ(load(small_design("", "(placement) (library) (network)"), &out), -1) << out;
  // A whole file that closes without a network is refused for what it
  // lacks, not as a file cut short.
  design_builder once_more{0};
  EXPECT_EQ(load(small_design(""), &out), 5) << "a design without a network: " << out;
  EXPECT_NE(out.find("No network section in design file"), std::string::npos) << out;
  EXPECT_EQ(out.find("Unexpected end of file"), std::string::npos) << out;
}

TEST_F(DesignReader, ASecondLibraryIsPassedOver) {
  std::string out;
  EXPECT_EQ(load(small_design("", "(placement) (library) (library (image X)) (network) (wiring)"), &out), -1) << out;
  EXPECT_NE(out.find("Ignore the extra <library_descriptor>"), std::string::npos);
}

TEST_F(DesignReader, FilesThatAreNoDesign) {
  std::string out;
  EXPECT_EQ(load("hello\n", &out), 5);
  EXPECT_NE(out.find("Expected ( or ), saw hello while parsing first token in design or session file"),
            std::string::npos)
      << out;
  EXPECT_EQ(load("", &out), 5);
  EXPECT_EQ(load_file(dir + "/nowhere.dsn", &out), 3);
  EXPECT_NE(out.find("Program could not open the design file."), std::string::npos);
}

TEST_F(DesignReader, ParserSettings) {
  std::string out;
  // The quote settings take effect at once (here each stands on its own line).
  ASSERT_EQ(load("(pcb t (parser (string_quote ')\n (space_in_quoted_tokens on)\n (host_cad 'ACME CAD')"
                 " (write_resolution a 1 b 2) (routes_include testpoint guides)"
                 " (constant Z 1) (constant A 2) (same_pin_name_in_net (type strong) (net N1)) (same_pin_name weak))"
                 " (resolution mil 1)"
                 " (structure (layer 'Top Side' (type signal)) (boundary (rect pcb 0 0 9 9))))",
                 &out),
            -1)
      << out;
  EXPECT_EQ(design_parser.string_quote, '\'');
  EXPECT_EQ(design_parser.host_cad, "ACME CAD");
  EXPECT_NE(find_layer("Top Side"), nullptr) << "blanks in a quoted name";
  EXPECT_EQ(design_parser.routes_include, routes_include_bits::kVirtualPin | routes_include_bits::kTestpoint |
                                              routes_include_bits::kGuides);
  ASSERT_EQ(design_parser.constants.size(), 2u);
  EXPECT_EQ(design_parser.constants[0].first, "A") << "kept sorted";
  EXPECT_EQ(design_parser.same_pin_name, WEAK);
  // A name that names no net yet is kept as it is.
  ASSERT_EQ(same_name_joins().size(), 1u);
  EXPECT_EQ(same_name_joins()[0].type, 2);
  EXPECT_EQ(same_name_joins()[0].nets, std::vector<std::string>{"N1"});
  EXPECT_EQ(load("(pcb t (parser (same_pin_name_in_net (x))))", &out), 5) << "an unknown form fails the read";
  EXPECT_EQ(load("(pcb t (parser (string_quote x)))", &out), 5);
}

// "#" starts a comment at the start of any word, through both ways of
// reading a file; inside a word or inside quotes it is part of the name.
TEST_F(DesignReader, AHashAtTheStartOfAWordBeginsAComment) {
  const std::string plain = board_design(
      "(component D (place U1 0 0 front 0) (place U2 500 0 front 0)) # a remark (with a bracket\n",
      "(padstack p1 (shape (rect L1 -5 -5 5 5)))\n"
      "      # an indented line (of text\n"
      "  (image D (pin p1 1 0 0) (pin p1 2 100 0) (pin p1 3 200 0)(pin p1 4 300 0))",
      "\n    (net \"#PWR01\" (pins U1-1 U2-1)) #(net LOST (pins U1-4 U2-4))\n"
      "    (net N# (pins U1-2 U2-2))\n"
      "    (net C (pins U1-3 U2-3))#)\n");
  std::string declared = plain;
  declared.insert(declared.find('\n') + 1, "  (parser (string_quote \")) # the quote character\n");
  for (const bool stream : {false, true}) {
    SCOPED_TRACE(stream ? "read through a descriptor" : "read by lines");
    const bool saved = startup.turbo_lexer;
    startup.turbo_lexer = stream;
    design_builder fresh{0};
    std::string out;
    const int code = load(declared, &out);
    startup.turbo_lexer = saved;
    ASSERT_EQ(code, -1) << out;
    EXPECT_NE(find_net("#PWR01"), nullptr) << "a quoted name keeps its #";
    EXPECT_NE(find_net("N#"), nullptr) << "a # inside a word";
    EXPECT_NE(find_net("C"), nullptr);
    EXPECT_EQ(find_net("LOST"), nullptr) << "commented out";
    EXPECT_NE(out.find("Nets Processed 3, Net Terminals 6"), std::string::npos) << out;
  }
}

// A design reads the same through a descriptor as by lines: the quote
// character is the one the parser section names (none before it, so the
// quote that the clause names is a plain character), a quoted part inside a
// word belongs to that word, and a name in quotes may hold blanks.
TEST_F(DesignReader, BothWaysOfReadingGiveTheSameDesign) {
  const auto design = [](const std::string& parser, const std::string& net, const std::string& pins) {
    std::string d = board_design("(component D (place U1 0 0 front 0) (place U2 500 0 front 0))",
                                 "(padstack p1 (shape (rect L1 -5 -5 5 5)))\n"
                                 "  (image D (pin p1 1 0 0) (pin p1 2 100 0))",
                                 "(net " + net + " (pins " + pins + "))");
    return d.insert(d.find('\n') + 1, parser + "\n");
  };
  const struct {
    const char* what;
    std::string text;
    const char* net;
    const char* host;
  } cases[] = {
      {"the double quote named, blanks allowed in quotes",
       design("(parser (string_quote \")\n (space_in_quoted_tokens on)\n (host_cad \"KiCad's Pcbnew\"))",
              "\"my net\"", "U1-1 U2-1"),
       "my net", "KiCad's Pcbnew"},
      {"quoted parts of a pin reference", design("(parser (string_quote \") (host_cad Eagle))", "\"D+\"",
                                                 "\"U1\"-\"1\" \"U2\"-\"1\""),
       "D+", "Eagle"},
      {"the apostrophe named", design("(parser (string_quote ') (space_in_quoted_tokens on))", "'A B'", "U1-1 U2-1"),
       "A B", ""},
      {"no quote named: a host name in quotes is several words",
       design("(parser (host_cad \"EasyEDA Pro\"))", "N1", "U1-1 U2-1"), "N1", "EasyEDA Pro"},
      {"a lone quoted name keeps its quotes until the net reader takes them off",
       design("(parser (string_quote \")\n (space_in_quoted_tokens on))", "\"N2\"", "\"U1\"-1 U2-\"1\""), "N2", ""},
      {"quoted blanks split: a name with a blank reads as two words, its quote closed at the line's end",
       design("(parser (string_quote \")\n (space_in_quoted_tokens off)\n (host_cad \"Acme CAD\"\n))", "N3",
              "U1-1 U2-1"),
       "N3", "Acme CAD"},
  };
  const auto without_times = [](const std::string& out) {
    std::string kept, line;
    std::istringstream in(out);
    while (std::getline(in, line))
      if (line.find("Statistics ---") == std::string::npos) kept += line + "\n";
    return kept;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string outputs[2];
    for (const bool stream : {false, true}) {
      SCOPED_TRACE(stream ? "read through a descriptor" : "read by lines");
      const bool saved = startup.turbo_lexer;
      startup.turbo_lexer = stream;
      design_builder fresh{0};
      std::string out;
      const int code = load(c.text, &out);
      startup.turbo_lexer = saved;
      ASSERT_EQ(code, -1) << out;
      const net_typ* net = find_net(c.net);
      ASSERT_NE(net, nullptr) << out;
      int pins = 0;
      for (const term_typ* t = net->first_term; t; t = t->pterm) pins += t->isPinOrSmd();
      EXPECT_EQ(pins, 2);
      EXPECT_EQ(design_parser.host_cad, c.host);
      outputs[stream] = without_times(out);
    }
    EXPECT_EQ(outputs[0], outputs[1]);
  }
  // Quoting set in the middle of a line holds at once on both ways, for the
  // rest of that line too: a name with a blank after it is two words (and
  // the quote that a blank left open runs to the line's end, so the design
  // is refused the same way).  A quote left open closes at the line's end.
  const std::string refused[] = {
      design("(parser (string_quote \") (space_in_quoted_tokens off) (host_cad \"Acme CAD\"))", "N4", "U1-1 U2-1"),
      design("(parser (string_quote \") (space_in_quoted_tokens off))", "\"my net\"", "U1-1 U2-1"),
      // A line that ends in quotes is shown closed, as it was read.
      design("(parser (string_quote \")\n (space_in_quoted_tokens on))", "\"open", "U1-1 U2-1"),
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    std::string outputs[2];
    int codes[2];
    for (const bool stream : {false, true}) {
      const bool saved = startup.turbo_lexer;
      startup.turbo_lexer = stream;
      design_builder fresh{0};
      std::string out;
      codes[stream] = load(text, &out);
      startup.turbo_lexer = saved;
      outputs[stream] = without_times(out);
    }
    EXPECT_EQ(codes[0], 5) << outputs[0];
    EXPECT_EQ(codes[1], 5) << outputs[1];
    EXPECT_EQ(outputs[0], outputs[1]);
  }
}

TEST_F(DesignReader, NamesAreKeptWholeAtAnyLength) {
  const std::string long_name(3000, 'n');
  const std::string high = "L\xc3\xa4yer\xff";
  std::string out;
  ASSERT_EQ(load("(pcb \"" + long_name + "\" (resolution mil 1) (structure (layer " + high +
                     " (type signal)) (layer " + long_name + " (type signal)) (boundary (rect pcb 0 0 9 9))"
                     " (keepout (rect " + long_name + " 0 0 5 5))))",
                 &out),
            -1)
      << out;
  ASSERT_NE(find_layer(high.c_str()), nullptr);
  EXPECT_EQ(find_layer(high.c_str())->index, 1);
  ASSERT_NE(find_layer(long_name.c_str()), nullptr);
  EXPECT_EQ(std::string(image_typ::firstImage()->name), long_name) << "the design's own image";
  EXPECT_EQ(out.find("exceeds maximum length"), std::string::npos) << out;
}

TEST_F(DesignReader, NestedSectionFiles) {
  write("layers.dsn", "(layer Top (type signal)) (layer Bottom (type signal))");
  write("rest.dsn", "(placement) (library)");
  std::string out;
  ASSERT_EQ(load("(pcb t (resolution mil 1) (structure (file layers.dsn) (boundary (rect pcb 0 0 9 9)))"
                 " (file rest.dsn) (network))",
                 &out),
            -1)
      << out;
  EXPECT_EQ(design_layer_count, 2);
  EXPECT_EQ(design_read_stage, 5);
  write("broken.dsn", "(layer Top (type signal)) (layer Bottom (tipe signal))");
  EXPECT_EQ(load("(pcb t (structure (file broken.dsn)))", &out), 5);
  EXPECT_NE(out.find("broken.dsn, line 1: token 13 = tipe"), std::string::npos) << out;
}

TEST_F(DesignReader, ACompressedDesignIsExpandedWithoutTouchingIt) {
  const std::string text = small_design("(layer L3 (type signal))");
  const std::string compressed = dir + "/zipped.dsn.gz";
  gzFile gz = gzopen(compressed.c_str(), "wb");
  ASSERT_NE(gz, nullptr);
  gzwrite(gz, text.data(), static_cast<unsigned>(text.size()));
  gzclose(gz);
  const auto size = std::filesystem::file_size(compressed);
  std::string out;
  ASSERT_EQ(load_file(dir + "/zipped.dsn", &out), -1) << out;
  EXPECT_EQ(design_layer_count, 3);
  EXPECT_NE(out.find("Running gzip expansion on " + compressed), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(compressed));
  EXPECT_EQ(std::filesystem::file_size(compressed), size);
  EXPECT_FALSE(std::filesystem::exists(dir + "/zipped.dsn")) << "the user's folder gains no expanded file";
  // Named with its suffix, the compressed file is read the same way.
  design_builder fresh{0};
  ASSERT_EQ(load_file(compressed, &out), -1) << out;
  EXPECT_EQ(design_layer_count, 3);
  EXPECT_EQ(std::filesystem::file_size(compressed), size);
  // Data that is not gzip is not expanded: the open fails as for a missing file.
  std::ofstream(dir + "/other.dsn.Z") << "not compressed data";
  EXPECT_EQ(load_file(dir + "/other.dsn", &out), 3);
}

TEST_F(DesignReader, TechnologyAgainstTheProgramsMode) {
  ic_mode_flag = true;
  std::string out;
  EXPECT_EQ(load(small_design(""), &out), 5);
  EXPECT_NE(out.find("does not support PCB technology."), std::string::npos) << out;
  ic_mode_flag = false;
  EXPECT_EQ(load("(ic t)", &out), 5);
  EXPECT_NE(out.find("does not support IC technology."), std::string::npos) << out;
}
}  // namespace
