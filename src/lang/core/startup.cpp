// Interpreter start-up: options, standard variables, the foundation hooks,
// the core contexts, the clients and the site configuration.
#include "lang/core/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lang/core/cells.h"
#include "lang/core/context_toc.h"
#include "lang/core/messages.h"
#include "lang/core/reader.h"
#include "lang/lib/capability.h"
#include "lang/core/toplevel.h"
#include "lang/lib/loader.h"
#include "lang/lib/profiler.h"
#include "lang/lib/tcov.h"
#include "lang/lib/ports.h"
#include "lang/lib/system.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"
#include "runtime/kw_posix.h"

using namespace il;

namespace {

const char* const kVersion = "DREVO06.10";
const char* const kCoreCxtDir = "tools/DREVO06.10/context";

struct ContextEntry {
  std::string name, cxt_dir, src_dir;
  bool load_file = false;
};

bool lisp_ready = false;
bool init_done = false;
bool clients_done = false;
bool first_clients_call = true;
ilStartOptions options;
std::vector<ContextEntry> start_contexts;
std::vector<std::string> client_names, client_records;
ilGCCallback gc_callback = nullptr, gc_saved = nullptr;
bool gc_suspended = false;
FILE* context_log = nullptr;
FILE* init_log = nullptr;
ilValue shell_args = ilNil;

ilValue str(const std::string& s) { return ilMakeString(s.c_str()); }

std::string install_path(const char* relative) {
  char* p = qvdInstallPath(relative);
  std::string out = p ? p : relative;
  if (p) kwFree(p);
  return out;
}

void set_var(const char* name, ilValue v) { symbol_cell(ilIntern(name))->value = v; }

void set_standard_variables() {
  set_var("printlevel", ilNil);
  set_var("printlength", ilNil);
  set_var("pprintresult", sym.t);
  set_var("_globalindent", ilMakeInt(0));
  set_var("_itemsperline", ilMakeInt(5));
  set_var("tracelevel", ilMakeInt(4));
  set_var("tracelength", ilMakeInt(5));
  for (const char* name :
       {"_loadedfiles", "_breakpoints", "_countedfunctions", "_meteredfunctions", "_resumefunctions",
        "_tracedforms", "_tracedcalls", "_tracedproperties", "_tracedvariables", "specialTopLevel",
        "_gcprint", "_ILPath", "_echo", "_closePortOnError", "_insideilparser"})
    set_var(name, ilNil);
  set_var("_stacktrace", ilMakeInt(0));
  ilPutProp(ilIntern("ppnewline"), sym.t, ilIntern("notrace"));
  ilPutProp(ilIntern("_iliTCov"), ilIntern("ilPrintTCov"), ilIntern("printself"));
  symbol_cell(sym.t)->var_flags |= 1;
  symbol_cell(sym.unbound)->var_flags |= 1;
}

// The next argument as an option's value when it does not begin with '-'.
bool take_value(int& i, int argc, char** argv, std::string& value, std::vector<bool>& drop) {
  if (i + 1 < argc && argv[i + 1] && argv[i + 1][0] != '-') {
    value = argv[++i];
    drop[i] = true;
    return true;
  }
  value.clear();
  return false;
}

ilValue source_mode_path(const char* name, bool cxt) {
  for (const ContextEntry& e : start_contexts)
    if (e.name == name) return str(cxt ? e.cxt_dir : e.src_dir);
  return ilNil;
}
ilValue bi_actual_src_path(int, ilValue* a) { return source_mode_path(ilGetString(a[0]), false); }
ilValue bi_actual_cxt_path(int, ilValue* a) { return source_mode_path(ilGetString(a[0]), true); }

}  // namespace

const char* iliVersionString() { return kVersion; }
ilValue iliShellArgs() { return shell_args; }
const ilStartOptions& iliStartOptions() { return options; }
bool iliSourceMode() { return options.source_mode == 0; }

std::string iliInstallFolder(const char* dir) {
  if (!dir || !*dir || qvdIsRooted(dir) || !qvdHasInstallRoot()) return dir ? dir : "";
  char* p = qvdInstallPath(dir);
  std::string out = p ? p : dir;
  kwFree(p);
  return out;
}

const char* iliDefaultContextDir() {
  static std::string dir = iliInstallFolder("tools/Yarb/etc/context");
  return dir.c_str();
}
const char* iliPrivateContextDir() {
  static std::string dir = iliInstallFolder("tools/Yarb/pvt/etc/context");
  return dir.c_str();
}
FILE* iliContextInitLog() { return init_log; }

void iliScanOptions(int* argc, char** argv, ilStartOptions& o) {
  int n = *argc;
  std::vector<bool> drop(size_t(n > 0 ? n : 0), false);
  for (int i = 1; i < n; ++i) {
    const char* a = argv[i];
    if (!a) continue;
    std::string v;
    bool known = true;
    if (!std::strcmp(a, "-ilStress")) {
      o.stress = true;
    } else if (!std::strcmp(a, "-b")) {
      o.batch = true;
    } else if (!std::strcmp(a, "-ilTest")) {
      o.test = true;
    } else if (!std::strcmp(a, "-ilDebug")) {
      o.debug = true;
    } else if (!std::strcmp(a, "-replay") || !std::strcmp(a, "-test")) {
      o.replay = true;
      continue;  // stays for the host
    } else if (!std::strcmp(a, "-ilZap")) {
    } else if (!std::strcmp(a, "-ilLoadIL")) {
      o.source_mode = 0;
      drop[i] = true;
      take_value(i, n, argv, v, drop);
      o.load_il = v.substr(0, 1023);
    } else if (!std::strcmp(a, "-ilTCov")) {
      drop[i] = true;
      take_value(i, n, argv, o.tcov, drop);
    } else if (!std::strcmp(a, "-ilTCovList")) {
      drop[i] = true;
      take_value(i, n, argv, o.tcov_list, drop);
    } else if (!std::strcmp(a, "-ilTCovReportsOnly")) {
      o.tcov_reports_only = true;
    } else if (!std::strcmp(a, "-ilTCovDir")) {
      drop[i] = true;
      take_value(i, n, argv, o.tcov_dir, drop);
    } else if (!std::strcmp(a, "-ilProf")) {
      drop[i] = true;
      if (!take_value(i, n, argv, o.prof_mode, drop)) o.prof_mode = "time";
    } else if (!std::strcmp(a, "-ilProfFile")) {
      drop[i] = true;
      o.prof_file_given = true;
      take_value(i, n, argv, o.prof_file, drop);
    } else {
      known = false;
    }
    if (known) drop[i] = true;
  }
  int out = 0;
  for (int i = 0; i < n; ++i)
    if (!drop[i]) argv[out++] = argv[i];
  for (int i = out; i < n; ++i) argv[i] = nullptr;
  *argc = out;
}

bool ilInitLisp(int* argc, char** argv) {
  if (lisp_ready) return true;
  ilInitLisp();
  iliProfClear();
  set_standard_variables();
  iliInstallFoundationHooks();
  ilValue args = ilNil;
  for (int i = *argc; i-- > 0;)
    if (argv[i]) args = ilCons(ilMakeString(argv[i]), args);
  shell_args = args;
  IL_PROTECT(shell_args);
  iliScanOptions(argc, argv, options);
  if (options.stress) ilSetGCStress(true);
  // Started in debug mode, the program's functions are made debug code.
  if (options.debug) iliSetStatus("debugMode", sym.t);
  if (!options.tcov_dir.empty()) iliTCovSetDir(options.tcov_dir.c_str());
  iliTCovSetReportsOnly(options.tcov_reports_only);
  // A list file, when given and readable, names what is covered.
  std::string coverage = options.tcov;
  if (!options.tcov_list.empty()) iliTCovReadList(options.tcov_list.c_str(), &coverage);
  if (!coverage.empty()) iliTCovActivate(coverage.c_str());
  if (options.prof_file_given) iliProfSetOutputFile(options.prof_file.c_str());
  if (!options.prof_mode.empty()) {
    // The summary is written by the exit-before functions, as a program's
    // own would be.
    ilValue mode = ilIntern(options.prof_mode.c_str());
    ilValue summary = ilIntern("profileSummary");
    ilValue ignored;
    ilErrSet([&] { return ilCallBuiltin(ilIntern("profile"), 1, &mode); }, true, &ignored);
    ilErrSet([&] { return ilCallBuiltin(ilIntern("regExitBefore"), 1, &summary); }, true, &ignored);
  }
  ilPutProp(ilIntern("system"), sym.t, ilIntern("ILP32"));
  if (options.batch) {
    ilBufferOutputPort(ilPortVariable("poport"));
    ilBufferInputPort(ilPortVariable("piport"));
  }
  iliSetReaderExitHook([](int status) { ilExit(status, false); });
  iliInstallSignalHandlers(options.debug);
  // Started in debug mode, errors enter the debugger unless a handler of
  // the program's own is already there.
  if (options.debug && ilGetFunction(sym.errorHandler) == ilNil)
    ilPutd(sym.errorHandler, ilGetFunction(ilIntern("debugger")));
  if (std::getenv("QVD_DEBUG_CONTEXTS")) context_log = kwOpenTempFile("context", ".log");
  if (std::getenv("QVD_DEBUG_CXTINIT")) init_log = kwOpenTempFile("initCxt", ".log");
  iliSetContextLog(context_log);
  iliSetTocLog(init_log);
  lisp_ready = true;
  return true;
}

const char* ilInit(int* argc, char** argv) {
  if (init_done) return kVersion;
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  qvdInit(argc, argv);
  char* root = qvdInstallPath("");
  if (!root) {
    std::fputs("*FATAL* ilInit: can't locate the proper installation hierarchy,\n"
               "                please double check your setup and try again.\n",
               stderr);
    std::exit(-1);
  }
  kwFree(root);
  kwInit(argc, argv, kVersion, "");
  if (!ilInitLisp(argc, argv)) kwFatal("ilInitLisp failure.\n");
  ilInitContext("drevoCore", kCoreCxtDir, "tools/Yarb/group/il/src/drevoCore");
  if (!start_contexts.empty()) start_contexts.back().load_file = true;
  ilInitContext("drevoDev", kCoreCxtDir, "tools/Yarb/group/il/src/drevoDev");
  ilInitContext("drevoLint", kCoreCxtDir, "tools/Yarb/group/il/src/drevoLint");
  const char* hook = std::getenv("ILTCOV_HOOK_PATH");
  std::string tcov = hook ? hook : install_path("tools/DREVO06.10/context/tCov.ils");
  ilPutProp(ilIntern("ilTCovInit"), str(tcov), ilIntern("autoload"));
  init_done = true;
  return kVersion;
}

const char* ilInitAsClient(int* argc, char** argv) { return ilInit(argc, argv); }

void ilInitContext(const char* name, const char* cxt_dir, const char* src_dir) {
  if (init_log) {
    std::fprintf(init_log, "\nilInitContext  %s (%s %s)\n", name ? name : "", cxt_dir, src_dir);
    kwPrint("ilInitContext %s (%s %s)\n", name ? name : "", cxt_dir, src_dir);
  }
  if (!clients_done) {
    if (!name) return;
    for (const ContextEntry& e : start_contexts)
      if (e.name == name) return;
    start_contexts.push_back(ContextEntry{name, cxt_dir ? cxt_dir : "", src_dir ? src_dir : ""});
    return;
  }
  if (options.source_mode == 2 && name && !ilLoadCapContext(name, cxt_dir, src_dir, false))
    ilWarn("context init", "failed to load context %s", name);
}

void ilInitClients(int* argc, char** argv, const ilClient* table, int n) {
  for (int i = 0; table && i < n; ++i) {
    const ilClient& c = table[i];
    bool seen = false;
    for (const std::string& s : client_names) seen = seen || s == c.name;
    if (seen) {
      ilWarn("ilInitClients", "Client process '%s' has already been initialized.\n", c.name);
      continue;
    }
    std::string result;
    if (ilIsInitialized()) {
      const char* r = nullptr;
      ilValue trapped;
      if (ilErrSet([&] { r = c.init(argc, argv); return ilNil; }, true, &trapped))
        result = r ? r : "";
      else
        result = "*Error Occurred*", r = "*Error Occurred*";
      if (!r) kwFatal("%s initialization failure.\n", c.name);
    } else {
      const char* r = c.init(argc, argv);
      if (!r) kwFatal("%s initialization failure.\n", c.name);
      result = r;
    }
    client_names.push_back(c.name);
    client_records.push_back(std::string(c.name) + " " + result);
  }
  if (!table) return;
  if (first_clients_call && iliSourceMode()) {
    first_clients_call = false;
    static const ilBuiltinRow kSourceModeRows[] = {
        {"_iliGetActualSrcPath", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_actual_src_path, 0},
        {"_iliGetActualCxtPath", 1, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_actual_cxt_path, 0},
        {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
    };
    ilAddFuncArray(kSourceModeRows);
    return;
  }
  first_clients_call = false;
  if (clients_done) return;
  ilEvalString("setDrevoPath( strcat(prependInstallPath(\"local\") \" . ~ \"))");
  if (!iliFindOnLoadPath("config.il").empty()) ilEvalString("loadi \"config.il\"");
  // An install tree without a folder for a start-up context has none to
  // load: it is passed over rather than warned about at every start.
  if (options.source_mode == 2) {
    for (const ContextEntry& e : start_contexts) {
      std::string dir = iliInstallFolder(e.cxt_dir.c_str());
      if (!e.cxt_dir.empty() && !kwIsDir(dir.c_str())) continue;
      if (!ilLoadCapContext(e.name.c_str(), e.cxt_dir.c_str(), e.src_dir.c_str(), e.load_file))
        ilWarn("context init", "failed to load context %s", e.name.c_str());
    }
  }
  start_contexts.clear();
  clients_done = true;
}

void ilRegGCCallback(ilGCCallback fn) { gc_callback = fn; }
long iliCallGCCallback(long argument) { return gc_callback ? gc_callback(argument) : 0; }
void iliSuspendGCCallback() {
  if (!gc_suspended) {
    gc_saved = gc_callback;
    gc_callback = nullptr;
  } else {
    gc_callback = gc_saved;
  }
  gc_suspended = !gc_suspended;
}

bool iliLoadILAfterInit() {
  if (!iliSourceMode()) return true;
  std::string name = options.load_il.empty() ? "contextBuild.il" : options.load_il;
  ilErrSetString(("loadi(\"" + name + "\")").c_str(), true);
  options.load_il.clear();
  return true;
}

namespace {

ilValue bi_version(int, ilValue*) { return ilMakeString(kVersion); }
ilValue bi_cxt_path(int, ilValue*) { return str(install_path(kCoreCxtDir)); }
ilValue bi_init_context(int, ilValue* a) {
  std::string name = ilGetString(a[0]), cxt = ilGetString(a[1]), src = ilGetString(a[2]);
  ilInitContext(name.c_str(), cxt.c_str(), src.c_str());
  return sym.t;
}
ilValue bi_print_blend(int, ilValue*) {
  for (const std::string& r : client_records) iliPortWrite(symbol_cell(sym.poport)->value, r + " \n");
  return sym.t;
}

const ilBuiltinRow kStartupRows[] = {
    {"getDrevoVersion", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_version, 0},
    {"_ilGetDrevoCxtPath", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_cxt_path, 0},
    {"_initContext", 1, nullptr, IL_LAMBDA_VEC, 3, 3, "ttt", (void*)bi_init_context, 0},
    {"printBlend", 1, nullptr, IL_LAMBDA_VEC, 0, 0, nullptr, (void*)bi_print_blend, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

namespace il {
void register_startup_builtins() { ilAddFuncArray(kStartupRows); }
}  // namespace il
