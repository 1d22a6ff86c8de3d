// The calls between the floors: a floor may use only what its own floor and
// the floors below define.  An include that runs up is stopped by the
// compiler (each floor's library sees only its own and the lower floors'
// headers), but a function declared low and defined high links all the same;
// this test reads the built objects of every floor with nm and finds each
// symbol a floor needs that only a higher floor defines.  Such a use is mended
// by moving the definition down, the caller up, or by a hook the higher floor
// registers.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(KV_SOURCE_DIR) / "src";

struct floor_objects {
  std::string library;
  std::vector<std::string> objects;
};

// The objects of each floor's library, bottom first, as the build wrote them.
std::vector<floor_objects> read_floor_objects() {
  std::ifstream in(KV_FLOOR_OBJECTS);
  std::vector<floor_objects> floors;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("floor ", 0) == 0)
      floors.push_back({line.substr(6), {}});
    else if (!line.empty() && !floors.empty())
      floors.back().objects.push_back(line);
  }
  return floors;
}

// The source files an object was compiled from, relative to src/: the one
// source, or each file a unity batch includes.
std::vector<std::string> sources_of(const std::string& object) {
  const std::string dir_mark = ".dir/";
  const fs::path compiled = object.substr(0, object.size() - 2);  // less ".o"
  std::vector<std::string> sources;
  if (compiled.parent_path().filename() == "Unity") {
    std::ifstream in(compiled);
    const std::regex include("^#include \"([^\"]+)\"");
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (std::regex_search(line, m, include))
        sources.push_back(fs::path(m[1].str()).lexically_relative(kSource).generic_string());
    }
    return sources;
  }
  const auto at = object.find(dir_mark);
  const fs::path source = at == std::string::npos ? compiled : fs::path(compiled.string().substr(at + dir_mark.size()));
  sources.push_back(source.lexically_normal().generic_string());
  return sources;
}

std::string demangled(const std::string& symbol) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(symbol.c_str(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && text ? std::string(text.get()) : symbol;
}

// nm's lines for the objects: "object:address type name" or, for a symbol an
// object needs, "object: U name".
std::vector<std::string> nm_lines(const std::vector<std::string>& options,
                                  const std::vector<std::string>& objects) {
  temp_folder scratch("kv_floor_calls_");
  program_run run;
  run.argv.push_back("nm");
  run.argv.insert(run.argv.end(), options.begin(), options.end());
  run.argv.insert(run.argv.end(), objects.begin(), objects.end());
  run.output = scratch / "nm.txt";
  const program_result result = run_program(run);
  EXPECT_TRUE(result.succeeded()) << "nm failed on the objects of a floor";
  std::vector<std::string> lines;
  std::ifstream in(run.output);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

struct symbol_use {
  std::string object;
  std::string symbol;
};

// Splits an "object:address type name" line of nm -A.
bool split_nm_line(const std::string& line, std::string& object, char& type, std::string& symbol) {
  std::istringstream words(line);
  std::string place, kind;
  if (!(words >> place >> kind >> symbol) || kind.size() != 1) return false;
  const auto colon = place.rfind(':');
  if (colon == std::string::npos) return false;
  object = place.substr(0, colon);
  type = kind[0];
  return true;
}

// Every use of a symbol that no floor at or below the user's defines but a
// higher one does, as the using object and the symbol.
std::vector<symbol_use> upward_uses(const std::vector<floor_objects>& floors) {
  std::map<std::string, size_t> lowest_definer;
  std::vector<std::pair<size_t, symbol_use>> needs;
  const std::string defined_types = "TDBRVWu";
  for (size_t floor = 0; floor < floors.size(); ++floor) {
    std::string object, symbol;
    char type = 0;
    for (const auto& line : nm_lines({"-A", "-g", "--defined-only"}, floors[floor].objects))
      if (split_nm_line(line, object, type, symbol) && defined_types.find(type) != std::string::npos &&
          !lowest_definer.count(symbol))
        lowest_definer[symbol] = floor;
    for (const auto& line : nm_lines({"-A", "-u"}, floors[floor].objects))
      if (split_nm_line(line, object, type, symbol)) needs.push_back({floor, {object, symbol}});
  }
  std::vector<symbol_use> uses;
  for (const auto& [floor, use] : needs) {
    const auto definer = lowest_definer.find(use.symbol);
    if (definer != lowest_definer.end() && definer->second > floor) uses.push_back(use);
  }
  return uses;
}

TEST(FloorCalls, NoFloorUsesWhatOnlyAHigherFloorDefines) {
  const auto floors = read_floor_objects();
  ASSERT_FALSE(floors.empty()) << "no floor objects listed in " << KV_FLOOR_OBJECTS;
  for (const auto& floor : floors)
    for (const auto& object : floor.objects)
      ASSERT_TRUE(fs::exists(object)) << object << " is not built; build the floors' libraries first";

  // A unity batch's object cannot say which of its files makes a use, so
  // the message names every file of the batch; with KV_UNITY=OFF each
  // object is one file.
  for (const auto& use : upward_uses(floors)) {
    std::string callers;
    for (const auto& source : sources_of(use.object)) callers += (callers.empty() ? "" : " or ") + source;
    ADD_FAILURE() << "a floor uses what only a higher floor defines: " << callers << ": " << demangled(use.symbol);
  }
}

}  // namespace
