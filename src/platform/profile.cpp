/*
 * Keeps settings as text values in named sections of a per-user INI file. Nothing is cached: each
 * read parses the whole file, and each change parses it, alters the map and writes everything
 * back. Only sections, keys and values go through the map, so a rewrite drops comment lines and
 * puts sections and keys in sorted order. The profile name must be set before the first access
 * that should use it.
 */
#include "platform/profile.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

namespace {
std::string profile_name = "kestrove";

using section_map = std::map<std::string, std::map<std::string, std::string>>;

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// An empty XDG_CONFIG_HOME counts as unset; without HOME either, the current directory serves.
std::string config_dir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME")) base = std::string(home) + "/.config";
  else base = ".";
  return base + "/kestrove";
}

// A missing file gives an empty map. Lines without "=" are skipped, a repeated key keeps its last
// value, and only the first "=" divides: "a=b=c" stores "b=c" under "a".
section_map read_all() {
  section_map m;
  std::ifstream in(profile_path());
  std::string line, section;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = trim(line.substr(1, line.size() - 2));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    m[section][trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
  }
  return m;
}
}  // namespace

void set_profile_name(const std::string& name) { profile_name = name; }

std::string profile_path() { return config_dir() + "/" + profile_name + ".ini"; }

std::string profile_get_string(const char* section, const char* key, const char* default_value) {
  section_map m = read_all();
  auto s = m.find(section);
  if (s != m.end()) {
    auto k = s->second.find(key);
    if (k != s->second.end()) return k->second;
  }
  return default_value ? default_value : "";
}

// A missing or empty value gives the default, but text that is no number gives 0, and "12px" gives
// 12.
int profile_get_int(const char* section, const char* key, int default_value) {
  std::string v = profile_get_string(section, key, "");
  if (v.empty()) return default_value;
  return std::atoi(v.c_str());
}

namespace {
bool write_all(const section_map& m) {
  std::string dir = config_dir();
  ::mkdir(dir.c_str(), 0700);
  std::ofstream out(profile_path());
  if (!out) return false;
  for (const auto& [name, keys] : m) {
    out << "[" << name << "]\n";
    for (const auto& [k, v] : keys) out << k << "=" << v << "\n";
  }
  return static_cast<bool>(out);
}
}  // namespace

bool profile_write_string(const char* section, const char* key, const char* value) {
  section_map m = read_all();
  m[section][key] = value ? value : "";
  return write_all(m);
}

std::vector<std::pair<std::string, std::string>> profile_section_values(const char* section) {
  section_map m = read_all();
  auto s = m.find(section);
  if (s == m.end()) return {};
  return {s->second.begin(), s->second.end()};
}

// A key that is not there counts as removed, and the file is left untouched. A section goes with
// its last key.
bool profile_delete_key(const char* section, const char* key) {
  section_map m = read_all();
  auto s = m.find(section);
  if (s == m.end() || s->second.erase(key) == 0) return true;
  if (s->second.empty()) m.erase(s);
  return write_all(m);
}

bool profile_storable(const char* text, char forbidden) {
  if (!text) return false;
  for (const char* c = text; *c; ++c)
    if (*c == '\n' || *c == '\r' || (forbidden && *c == forbidden)) return false;
  return true;
}
