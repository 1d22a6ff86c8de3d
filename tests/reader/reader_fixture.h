// What the reader tests share: text read as the data of a design file, and
// whole designs written to a scratch folder and loaded as at start-up.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/capture.h"
#include "support/design_builder.h"

// Makes the text the active input source with the syntax of a design file
// (quotes kept, the double quote as quote character) for as long as it lives.
class text_source {
 public:
  explicit text_source(const char* text);
  ~text_source();
};

// A scratch folder and an empty database; the units are mils at one
// database unit per mil unless a design says otherwise.
class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Writes the file into the scratch folder; its path.
  std::string write(const std::string& name, const std::string& text);
  // Loads the design text as the program does at start-up: the termination
  // code (-1 when the load went through) and, in output, what it printed.
  int load(const std::string& text, std::string* output = nullptr, const std::string& name = "board.dsn");
  int load_file(const std::string& path, std::string* output = nullptr);
  // load, then the wiring entered in the zone index as a routing pass
  // enters it, for tests that search the index.
  int load_zoned(const std::string& text, std::string* output = nullptr);

  std::string dir;
  std::string saved_output_directory;
  // The program requires a design to reach its network section; the tests
  // of the sections before it read designs that end earlier.
  bool whole_design = false;
  design_builder db{0};
};

// A two-layer design of the given structure entries (after the layers and
// the boundary) and of the given sections after the structure.
std::string small_design(const std::string& structure_entries, const std::string& after = "");
// The same design with the bodies of its placement, library and network
// sections, and an empty wiring section.
std::string board_design(const std::string& placement, const std::string& library, const std::string& network = "",
                         const std::string& structure_entries = "");
