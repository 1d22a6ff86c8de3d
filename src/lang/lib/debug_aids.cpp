// Aids for debugging programs and the interpreter itself: the source line a
// list was read from, the line counter of a file being read, the test aids
// of the break handler and of stepping, and the few routines a native
// debugger attached to the process calls by name.
#include "lang/lib/debug_aids.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/native_call.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel_eval.h"
#include "lang/lib/ports.h"
#include "lang/lib/printer.h"
#include "runtime/kw.h"

namespace il {
namespace {

// Set by the start-up options -replay and -test, toggled by a test aid.
int replay = -1;

ilValue t_or_nil(bool b) { return b ? ilSymT() : ilNil; }

// The descriptors open in this process, in order.  The listing's own
// descriptor is left out.
std::vector<int> open_descriptors() {
  std::vector<int> fds;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    int own = ::dirfd(d);
    while (dirent* e = ::readdir(d)) {
      char* end = nullptr;
      long fd = std::strtol(e->d_name, &end, 10);
      if (end != e->d_name && *end == '\0' && fd != own) fds.push_back(int(fd));
    }
    ::closedir(d);
    std::sort(fds.begin(), fds.end());
    return fds;
  }
  long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
  struct stat st;
  for (int fd = 0; fd < limit; ++fd)
    if (::fstat(fd, &st) == 0) fds.push_back(fd);
  return fds;
}

void print_descriptors(ilValue port) {
  for (int fd : open_descriptors()) {
    struct stat st;
    if (::fstat(fd, &st) != 0) continue;
    std::string line = "File " + std::to_string(fd) + " open, type is ";
    if (S_ISDIR(st.st_mode))
      line += "directory\n";
    else if (S_ISREG(st.st_mode))
      line += "ordinary file\n";
    else if (S_ISCHR(st.st_mode))
      line += "character special file\n";
    ilPortPuts(line.c_str(), port);
  }
  ilDrainPort(port);
}

int cons_line(ilValue v) { return ilIsListWord(v) ? cons_cell(v)->w2 : 0; }

ilValue bi_expr_line(int, ilValue* a) { return ilMakeInt(cons_line(a[0])); }

ilValue bi_set_port_line(int, ilValue* a) {
  ilPortCell* p = ilPortOf(a[0]);
  if (p->direction != IL_PORT_IN || !p->stream || p->string_source) return ilNil;
  p->line = uint16_t(ilGetInt(a[1]));
  return ilSymT();
}

ilValue bi_is_binary(int, ilValue* a) { return t_or_nil(ilIsCellOf(symbol_cell(a[0])->function, IL_BINARY)); }

ilValue bi_test_break_handler(int, ilValue* a) {
  ilSetFnReadProtected(a[0]);
  return ilSymT();
}

ilValue bi_test_single_stepping(int, ilValue*) {
  iliSetReplayMode(!iliReplayMode());
  return ilSymT();
}

void announce_cleanup(void*) { ilPrintOut("Cleanup Function called.\n"); }

ilValue bi_dbx(int, ilValue*) {
  if (iliStartOptions().test) {
    iliTlPushCleanup(announce_cleanup, nullptr);
    ilError("causeError", "Testing Cleanup Functions");
  }
  return ilSymT();
}

ilValue bi_print_file_descriptors(int, ilValue*) {
  print_descriptors(ilPortVariable("errport"));
  return ilSymT();
}

const ilBuiltinRow kDebugAidRows[] = {
    {"_ilGetExprLine", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "l", (void*)bi_expr_line, 0},
    {"iliGetDebugLine", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "l", (void*)bi_expr_line, 0},
    {"iliSetDebugPortLine", 1, nullptr, IL_LAMBDA_VEC, 2, 2, "px", (void*)bi_set_port_line, 0},
    {"_ilIsBinary", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_is_binary, 0},
    {"_ilTestBreakHandler", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "s", (void*)bi_test_break_handler, 0},
    {"_ilTestSingleStepping", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_test_single_stepping, 0},
    {"dbx", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_dbx, 0},
    {"printFileDescriptors", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_print_file_descriptors, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

void register_debug_aid_builtins() { ilAddFuncArray(kDebugAidRows); }

}  // namespace il

using namespace il;

bool iliReplayMode() {
  if (replay < 0) replay = iliStartOptions().replay ? 1 : 0;
  return replay == 1;
}
void iliSetReplayMode(bool on) { replay = on ? 1 : 0; }

void ilDbxSymbolValue(const char* name) {
  ilValue port = ilDbxPort();
  ilValue s = ilFindSymbol(name);
  std::string text;
  if (!s || symbol_cell(s)->value == ilSymUnbound()) {
    text = std::string(name) + " is undefined\n";
  } else {
    char address[32];
    std::snprintf(address, sizeof address, "0x%lx", static_cast<unsigned long>(s));
    text = "Value of symbol " + std::string(name) + " is " + ilPrintString(symbol_cell(s)->value) + " at " +
           address + "\n";
  }
  ilPortPuts(text.c_str(), port);
  ilDrainPort(port);
}

void ilDbxSymbolWord(const char* name) {
  ilValue port = ilDbxPort();
  ilValue s = ilFindSymbol(name);
  std::string text;
  if (!s) {
    text = std::string(name) + " is undefined\n";
  } else {
    char word[32];
    std::snprintf(word, sizeof word, "0x%lx", static_cast<unsigned long>(symbol_cell(s)->value));
    text = "Value of symbol " + std::string(name) + " is " + word + "\n";
  }
  ilPortPuts(text.c_str(), port);
  ilDrainPort(port);
}

ilValue ilDbxCall(const char* name) {
  ilValue port = ilDbxPort();
  ilValue s = ilFindSymbol(name);
  if (!s || symbol_cell(s)->function == ilNil) {
    ilPortPuts((std::string(name) + " is not a valid function\n").c_str(), port);
    ilDrainPort(port);
    return ilNil;
  }
  return ilFuncallArgs(s, 0, nullptr);
}

void ilDbxFileDescriptors() { print_descriptors(ilDbxPort()); }

void ilDbxPrintStruct(ilValue v) {
  ilDbxPort();
  ilValue printer = ilFindSymbol("printstruct");
  if (!printer || symbol_cell(printer)->function == ilNil) {
    kwPrint("printstruct function undefined.");
    return;
  }
  ilFuncallArgs(printer, 1, &v);
}
