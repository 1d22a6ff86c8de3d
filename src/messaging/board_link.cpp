#include "messaging/board_link.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>

#include "lang/core/il.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel.h"
#include "messaging/event_manager.h"
#include "messaging/messaging.h"
#include "platform/net_socket.h"
#include "runtime/shell_state.h"
#include "runtime/work_files.h"

int drevo_mode_flag = 0;

namespace {

bool started = false;
bool session_flag = false;
std::string session_name, session_host;
bool clients_pending = true;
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
  // The one client, the interpreter itself, is started by skmps_start; the
  // functions the link's texts call are written over the built-ins here.
  const char* const definitions[] = {
      "procedure(mpsExport(tool service version funcs) "
      "_mpsExport(tool service version funcs nil nil nil))",
      "procedure(mpsImport(tool service version) "
      "let((h) h = _mpsImport(tool service version nil nil) h && list(h)))",
  };
  for (const char* d : definitions) ilErrSetString(d, true);
  return ilNil;
}

const ilBuiltinRow kLinkRows[] = {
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

}  // namespace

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
  ilInitLisp(argc, argv);
  mpssInit(argc, argv);
  mpssRemoveArgs(argc, argv);
  started = true;
}

void abc_init_clients_xyz(int*, char**) {
  ilAddFuncArray(kLinkRows);
  ilErrSetStringQuiet("abc_init_clients_xyz()");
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
