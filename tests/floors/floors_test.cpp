// The floors of the source: a file may include headers of its own floor and
// of the floors below.  The floors are read from src/CMakeLists.txt, which
// builds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(KV_SOURCE_DIR) / "src";

// Top folder -> floor number, bottom first.
std::map<std::string, int> read_floors() {
  std::ifstream in(kSource / "CMakeLists.txt");
  std::map<std::string, int> floors;
  std::string line;
  bool inside = false;
  int number = 0;
  const std::regex entry("^\\s*\"([a-z_]+):([a-z_ ]+)\"");
  while (std::getline(in, line)) {
    if (line.rfind("set(KV_FLOORS", 0) == 0) {
      inside = true;
      continue;
    }
    if (!inside) continue;
    std::smatch m;
    if (std::regex_search(line, m, entry)) {
      std::istringstream folders(m[2].str());
      std::string folder;
      while (folders >> folder) floors[folder] = number;
      ++number;
    }
    if (line.find(')') != std::string::npos) break;
  }
  return floors;
}

// "path: header" for every include that runs up a floor.
std::set<std::string> upward_includes(const std::map<std::string, int>& floors) {
  std::set<std::string> found;
  const std::regex include("^\\s*#\\s*include\\s+\"([a-z_]+)/([^\"]+)\"");
  for (const auto& item : fs::recursive_directory_iterator(kSource)) {
    const fs::path& path = item.path();
    if (!item.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h")) continue;
    const std::string relative = fs::relative(path, kSource).generic_string();
    const std::string top = relative.substr(0, relative.find('/'));
    const auto own = floors.find(top);
    if (own == floors.end()) continue;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const auto target = floors.find(m[1].str());
      if (target != floors.end() && target->second > own->second)
        found.insert(relative + ": " + m[1].str() + "/" + m[2].str());
    }
  }
  return found;
}

TEST(Floors, EveryTopFolderStandsOnAFloor) {
  const auto floors = read_floors();
  ASSERT_FALSE(floors.empty()) << "no KV_FLOORS list in src/CMakeLists.txt";
  for (const auto& item : fs::directory_iterator(kSource))
    if (item.is_directory())
      EXPECT_TRUE(floors.count(item.path().filename().string()))
          << "src/" << item.path().filename().string() << " stands on no floor in src/CMakeLists.txt";
}

// The compiler stops an include that runs up only in a build whose floors
// see their own views; this catches one in a file no build compiles (a
// header no source includes yet).
TEST(Floors, NoIncludeRunsUp) {
  for (const auto& include : upward_includes(read_floors()))
    ADD_FAILURE() << "include runs up the floors: src/" << include;
}

}  // namespace
