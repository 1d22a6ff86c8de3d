#include "runtime/home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "runtime/variables.h"

std::string user_home_dir_value() {
  static std::string home;
  static bool found = false;
  if (!found) {
    found = true;
    const char* h = std::getenv("HOME");
    if (h && *h) {
      home = h;
    } else if (struct passwd* pw = ::getpwuid(::getuid())) {
      home = pw->pw_dir ? pw->pw_dir : "";
    }
    gui_set_variable("user_home_dir", home.c_str(), nullptr, 2);
  }
  return home;
}

std::string home_relative_path(const char* path) {
  std::string home = user_home_dir_value();
  if (home.empty()) return std::string("./") + (path[0] && path[1] ? path + 2 : "");
  return home + (path + 1);
}
