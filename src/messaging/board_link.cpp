#include "messaging/board_link.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>

#include "database/net.h"
#include "database/properties.h"
#include "database/wire.h"
#include "database/wire_length.h"
#include "geometry/box.h"
#include "geometry/shape.h"
#include "lang/core/il.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel.h"
#include "messaging/event_manager.h"
#include "messaging/messaging.h"
#include "platform/net_socket.h"
#include "runtime/kw.h"
#include "runtime/kw_paths.h"
#include "runtime/host_requests.h"
#include "runtime/layout_mode.h"
#include "runtime/shell_state.h"
#include "runtime/work_files.h"

int drevo_mode_flag = 0;

namespace {

bool started = false;
bool session_flag = false;
std::string session_name, session_host;
bool clients_pending = true;
// Inside an install tree the interpreter is started whole (core contexts,
// site configuration, the user's contexts); from a bare build folder there
// are none of these, and a whole start would end the run for want of the
// tree, so the interpreter is built without them.
bool whole_start = false;
int* client_argc = nullptr;
char** client_argv = nullptr;
// Handed to the foundation library as the program's name and version.
char identification[256] = "ZOR MPS 1.0";
char sub_version[] = "Sub version";
const ilClient kClients[] = {{"DREVO", ilInitAsClient}};
ilValue export_result = ilNil;
ilValue import_result = ilNil;
bool host_connected = false;

// ---- built-ins -----------------------------------------------------------------

ilValue bi_zor_cmd(int, ilValue* a) {
  if (!ilIsString(a[0])) ilErrorWithValue("zor_cmd", "argument must be a string", a[0]);
  std::string line = ilGetString(a[0]);
  ++do_file_depth;
  struct lower {
    ~lower() { --do_file_depth; }
  } restore;
  return ilMakeInt(run_command(line.c_str()));
}

// Client names are held to what fits a 132-byte name buffer together with
// "_init" and its terminator, the limit client libraries are built against;
// a longer name is refused before anything is loaded.
constexpr size_t kClientNameMax = 132 - sizeof("_init");

// Loads a client library: "<name>.so" (found as the dynamic loader finds
// libraries), then calls its "<name>_init" without arguments. The library
// stays loaded for the run: what its start-up registered lives in it.
ilValue bi_cload(int, ilValue* a) {
  const std::string name = ilGetString(a[0]);
  if (name.size() > kClientNameMax) {
    std::fprintf(stderr, "Library name %s is longer than %zu characters\n", name.c_str(), kClientNameMax);
    return ilNil;
  }
  const std::string file = name + ".so";
  void* library = ::dlopen(file.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!library) {
    std::fprintf(stderr, "Library file %s could not be opened\n", file.c_str());
    return ilNil;
  }
  const std::string start = name + "_init";
  void* entry = ::dlsym(library, start.c_str());
  if (!entry) {
    std::fprintf(stderr, "Library function %s could not be found in library %s.%s\n", start.c_str(), name.c_str(),
                 "so");
    return ilNil;
  }
  reinterpret_cast<void (*)()>(entry)();
  return ilNil;
}

ilValue bi_zor_mode(int, ilValue*) {
  drevo_mode_flag = 0;
  return ilNil;
}

ilValue bi_drevo_mode(int, ilValue*) {
  drevo_mode_flag = 1;
  return ilNil;
}

ilValue bi_drevo_cmd(int, ilValue* a) {
  if (!ilIsString(a[0])) ilErrorWithValue("drevo_cmd", "argument must be a string", a[0]);
  ilValue r = ilErrSetString(ilGetString(a[0]), true);
  return r == ilNil ? ilNil : ilCar(r);
}

ilValue bi_init_clients(int, ilValue*) {
  if (!clients_pending) return ilNil;
  clients_pending = false;
  // The one client is the interpreter itself; its start-up reads the site
  // configuration and loads the contexts.
  if (whole_start) {
    int no_arguments = 0;
    ilInitClients(client_argc ? client_argc : &no_arguments, client_argv, kClients, 1);
  }
  // The functions the link's texts call are written over the built-ins.
  const char* const definitions[] = {
      "procedure(mpsExport(tool service version funcs) "
      "_mpsExport(tool service version funcs nil nil nil))",
      "procedure(mpsImport(tool service version) "
      "let((h) h = _mpsImport(tool service version nil nil) h && list(h)))",
  };
  for (const char* d : definitions) ilErrSetString(d, true);
  return ilNil;
}

// ---- nets as language objects ---------------------------------------------------

struct net_object {
  char text[8];
  ilValue plist;
};
int net_type = 0;

net_object* net_data(ilValue obj) { return static_cast<net_object*>(ilUserObjectData(obj)); }

void net_init(ilValue obj) {
  std::strcpy(net_data(obj)->text, "0");
  net_data(obj)->plist = ilNil;
}
void net_mark(ilValue obj) { ilMark(net_data(obj)->plist); }
ilValue net_eval(ilValue) { return ilMakeInt(0); }
ilValue net_set_plist(ilValue obj, ilValue list, ilValue key) {
  net_data(obj)->plist = list;
  return key;
}
ilValue net_plist(ilValue obj, ilValue) { return net_data(obj)->plist; }

void put(ilValue obj, const char* name, ilValue value) {
  ilValue& plist = net_data(obj)->plist;
  plist = ilPlistSet(plist, value, ilIntern(name));
}

// What a net's routed wiring covers: the wires that have shapes (an
// unrouted connection has none), the box of their shapes (all zero when
// there are none) and their summed length, in database units.
struct routed_extent {
  box_typ box;
  int wires = 0;
  int64_t length = 0;
};

routed_extent routed_extent_of(net_typ* net) {
  routed_extent out;
  bool any = false;
  for (wire_typ* w = net->first_wire; w; w = w->next_in_net) {
    if (w->isUnrouted()) continue;
    ++out.wires;
    out.length += wire_length(w);
    for (const shape_typ* s = w->shape; s; s = s->next) {
      if (!any) out.box = box_typ(s->xlo, s->ylo, s->xhi, s->yhi);
      out.box.set(std::min(out.box.xlo, s->xlo), std::min(out.box.ylo, s->ylo), std::max(out.box.xhi, s->xhi),
                  std::max(out.box.yhi, s->yhi));
      any = true;
    }
  }
  return out;
}

ilValue bi_get_nets(int, ilValue*) {
  ilValue head = ilNil, tail = ilNil;
  net_iter it;
  for (net_typ* net = it.first(false); net; net = it.next()) {
    ilValue obj = ilMakeUserObject(net_type);
    for (user_property_typ* p = net->properties; p; p = p->next) {
      ilValue v = p->kind() == prop_kind::kInteger ? ilMakeInt(p->int_value)
                  : p->kind() == prop_kind::kReal  ? ilMakeFloat(p->real_value)
                                                   : ilMakeString(p->text ? p->text : "");
      put(obj, p->name, v);
    }
    put(obj, "yHi", ilMakeInt(int16_t(net->box_yhi)));
    put(obj, "yLo", ilMakeInt(int16_t(net->box_ylo)));
    put(obj, "xHi", ilMakeInt(int16_t(net->box_xhi)));
    put(obj, "xLo", ilMakeInt(int16_t(net->box_xlo)));
    const routed_extent routed = routed_extent_of(net);
    put(obj, "routedYHi", ilMakeInt(routed.box.yhi));
    put(obj, "routedYlo", ilMakeInt(routed.box.ylo));
    put(obj, "routedXHi", ilMakeInt(routed.box.xhi));
    put(obj, "routedXLo", ilMakeInt(routed.box.xlo));
    put(obj, "wires", ilMakeInt(routed.wires));
    put(obj, "pins", ilMakeInt(net->pin_count));
    put(obj, "manhattanLength", ilMakeInt(net->manhattan_length));
    put(obj, "actualLength", ilMakeInt(routed.length));
    put(obj, "netHasNoShapes", ilMakeInt((net->flags >> 30) & 1));
    put(obj, "selected", ilMakeInt((net->flags >> 4) & 1));
    put(obj, "powerNet", ilMakeInt((net->flags >> 10) & 1));
    put(obj, "containsLengthViolations", ilMakeInt((net->flags >> 2) & 1));
    put(obj, "fixed", ilMakeInt(net->flags & 1));
    put(obj, "netName", ilMakeString(net->name ? net->name : ""));
    ilValue cell = ilCons(obj, ilNil);
    if (tail) ilRplacd(tail, cell);
    else head = cell;
    tail = cell;
  }
  return head;
}

void register_net_type() {
  if (net_type) return;
  ilMethodTable* m = ilMakeMethodTable(0);
  m->slot[IL_M_INIT] = reinterpret_cast<ilMethod>(net_init);
  m->slot[IL_M_MARK] = reinterpret_cast<ilMethod>(net_mark);
  m->slot[IL_M_EVAL] = reinterpret_cast<ilMethod>(net_eval);
  m->slot[IL_M_SETPLIST] = reinterpret_cast<ilMethod>(net_set_plist);
  m->slot[IL_M_PLIST] = reinterpret_cast<ilMethod>(net_plist);
  net_type = ilRegisterType("netType", int(8 + sizeof(net_object)), m);
}

const ilBuiltinRow kLinkRows[] = {
    {"cload", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "t", (void*)bi_cload, 0},
    {"getNets", 0, nullptr, IL_LAMBDA_VEC, 0, 0, "", (void*)bi_get_nets, 0},
    {"zor_cmd", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_zor_cmd, 0},
    {"zor_mode", 0, nullptr, IL_LAMBDA_VEC, 0, 0, "", (void*)bi_zor_mode, 0},
    {"drevo_mode", 0, nullptr, IL_LAMBDA_VEC, 0, 0, "", (void*)bi_drevo_mode, 0},
    {"drevo_cmd", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_drevo_cmd, 0},
    {"abc_init_clients_xyz", 0, nullptr, IL_LAMBDA_VEC, 0, 0, "", (void*)bi_init_clients, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

// ---- the console link -----------------------------------------------------------

uint16_t console_port = 0;
std::mutex trigger_lock;
std::condition_variable trigger_changed;
bool trigger = false;
bool reader_connected = false;
bool console_active = false;
std::string pending_text;

void signal_trigger() {
  std::lock_guard<std::mutex> hold(trigger_lock);
  trigger = true;
  trigger_changed.notify_all();
}

void send_line(int s, const std::string& line) {
  std::string text = line;
  text.push_back('\0');
  size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = net_send(s, text.data() + sent, text.size() - sent);
    if (n <= 0) return;
    sent += size_t(n);
  }
}

// Reads one console line after the main thread has run the previous one.
void reader_thread(bool keep_serving) {
  int s = net_connect_loopback(console_port);
  if (s < 0) std::printf("thread failure connecting to main thread\n");
  {
    std::lock_guard<std::mutex> hold(trigger_lock);
    reader_connected = true;
  }
  signal_trigger();
  if (s < 0) return;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(trigger_lock);
      trigger_changed.wait(hold, [] { return trigger; });
      trigger = false;
    }
    char buffer[8193];
    if (!std::fgets(buffer, sizeof buffer, stdin)) break;
    std::string line = buffer;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    send_line(s, line);
  }
  // The end of the input ends the run, unless a session is served.
  if (!keep_serving) send_line(s, "quit");
}

void prompt() {
  std::fputs(pause_mode ? "# Pause command <<" : "# Enter command <", stderr);
  std::fflush(stderr);
}

void console_line_handler(void*, int* sock, void**) {
  char buffer[4096];
  ssize_t n = net_recv(*sock, buffer, sizeof buffer);
  if (n <= 0) {
    signal_trigger();
    return;
  }
  pending_text.append(buffer, size_t(n));
  size_t end;
  while ((end = pending_text.find('\0')) != std::string::npos) {
    std::string line = pending_text.substr(0, end);
    pending_text.erase(0, end + 1);
    if (!line.empty()) run_command(line.c_str());
    prompt();
  }
  signal_trigger();
}

// ---- requests to the host framework ----------------------------------------------

// Each backslash doubled, so that the text survives as a string literal.
std::string escaped(const char* text) {
  std::string out;
  for (const char* c = text ? text : ""; *c; ++c) {
    if (*c == '\\') out += '\\';
    out += *c;
  }
  return out;
}

// Sends one request when a host is connected; a failure is dropped.
ilValue send_request(const std::string& text) {
  if (!host_connected || import_result == ilNil) return ilNil;
  return ilErrSetStringQuiet(text.c_str());
}

std::string request_text(const char* name, const std::string& args) {
  return std::string("if(pmx_Yarb_handle pmx_Yarb_handle->pmxiService(\"") + name + "\"," + args + ",\"" +
         session_name + "\"))";
}

void request_highlight(const char* kind, const char* name, const char* colour) {
  send_request(request_text("highlight", std::string("list(\"") + kind + "\",\"" + escaped(name) + "\",\"" +
                                             colour + "\")"));
}

void request_write(const char* file) {
  send_request(request_text("write", std::string("list(\"") + file + "\")"));
}

void request_move(const char* component, double x, double y, const char* orientation) {
  char point[96];
  std::snprintf(point, sizeof point, "list(%f %f)", x, y);
  send_request(request_text("move", std::string("list(\"") + escaped(component) + "\"," + point + ",\"" +
                                        orientation + "\")"));
}

void request_edit(const char* component) {
  send_request(request_text("edit", std::string("list(\"") + escaped(component) + "\")"));
}

void request_place_status(const char* text, int percent) {
  send_request(request_text("placeStatus", std::string("list(\"") + text + "\" " + std::to_string(percent) + ")"));
}

void request_msg(const char* message, const char* class_word) {
  if (!is_ic_mode() || graphics_flag > 0) return;
  send_request(std::string("if(pmx_Yarb_handle pmx_Yarb_handle->pmxiService(\"msg\", list(\"") + escaped(message) +
               "\" \"" + class_word + "\"), \"" + session_name + "\"))");
}

}  // namespace

void install_host_request_hooks() {
  host_requests.highlight = request_highlight;
  host_requests.write = request_write;
  host_requests.move = request_move;
  host_requests.edit = request_edit;
  host_requests.place_status = request_place_status;
  host_requests.msg = request_msg;
}

void skmps_start(int* argc, char** argv) {
  for (int i = 1; i < *argc; ++i) {
    if (strcasecmp(argv[i], "-mpssession") == 0) {
      session_flag = true;
      if (i + 1 < *argc) session_name = argv[i + 1];
    } else if (strcasecmp(argv[i], "-mpshost") == 0) {
      session_flag = true;
      if (i + 1 < *argc) session_host = argv[i + 1];
    }
  }
  kwInit(argc, argv, identification, sub_version);
  whole_start = qvdHasInstallRoot();
  if (whole_start) ilInit(argc, argv);
  else ilInitLisp(argc, argv);
  mpssInit(argc, argv);
  mpssRemoveArgs(argc, argv);
  started = true;
}

void abc_init_clients_xyz(int* argc, char** argv) {
  client_argc = argc;
  client_argv = argv;
  register_net_type();
  ilAddFuncArray(kLinkRows);
  ilErrSetStringQuiet("abc_init_clients_xyz()");
  client_argc = nullptr;
  client_argv = nullptr;
}

bool drevo_link_started() { return started; }
bool mps_session_requested() { return session_flag; }
const char* mps_session_name() { return session_name.c_str(); }

int check_extension_expression(const char*) { return 1; }

bool drevo_evaluate(const char* text) {
  if (!started || !check_extension_expression(text)) return false;
  return ilErrSetString(text, true) != ilNil;
}

void skmps_connect_services() {
  if (!started || export_result != ilNil) return;
  host_connected = false;
  export_result = ilErrSetStringQuiet("mpsExport(\"zor\" \"zor\" \"v1\" '(zor_cmd drevo_cmd))");
  ilAddProtect(&export_result, __FILE__, __LINE__);
  import_result = ilErrSetStringQuiet("pmx_Yarb_handle=mpsImport(\"YARB\" \"PMX\" \"v1\")");
  ilAddProtect(&import_result, __FILE__, __LINE__);
  ilValue first = ilCar(ilCar(import_result));
  host_connected = ilIsUserObject(first);
}

int skmps_console_link() {
  int listener = net_listen_loopback(console_port, 5, &console_port);
  if (listener < 0) return 1;
  std::thread(reader_thread, session_flag).detach();
  {
    std::unique_lock<std::mutex> hold(trigger_lock);
    trigger_changed.wait(hold, [] { return reader_connected; });
  }
  net_wait_readable(listener, 5000);
  int s = net_accept(listener);
  net_close(listener);
  if (s < 0) return 1;
  emInputId id;
  emAddInput(&id, s, console_line_handler, nullptr);
  prompt();
  console_active = true;
  return emMainLoop();
}

int skmps_process_events() {
  if (!console_active) return 1;
  return emProcessEvents(-1);
}

void skmps_exit() {
  if (started) mpssExit();
}
