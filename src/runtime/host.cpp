#include "runtime/host.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <string>

#include "runtime/strings.h"

void host_identification(char** host_name, char** system, char** processor) {
  struct utsname u;
  bool have_uname = ::uname(&u) == 0;
  if (host_name) {
    char name[256] = {0};
    std::string h = ::gethostname(name, sizeof name - 1) == 0 && name[0] ? name : "unixid";
    for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    *host_name = dup_string(h.c_str());
  }
  if (system) {
    std::string s = have_uname ? std::string(u.sysname) + " " + u.release : "UNIX?.?";
    *system = dup_string(s.c_str());
  }
  if (processor) {
    std::string p = have_uname && u.machine[0] ? u.machine : "?UNIX?";
    *processor = dup_string(p.c_str());
  }
}
