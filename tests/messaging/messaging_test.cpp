// The messaging library between two processes on loopback: this program
// starts the project's name server and a second copy of itself as the peer,
// which exports a service of language functions; this process imports it
// and calls them, and speaks raw bytes to it where a well-behaved library
// never would.
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "lang/core/il.h"
#include "lang/core/startup.h"
#include "lang/core/toplevel.h"
#include "messaging/event_manager.h"
#include "messaging/messaging.h"
#include "messaging/mps_internal.h"
#include "messaging/mpsc.h"
#include "messaging/mpsc_printed.h"
#include "messaging/name_client.h"
#include "messaging/xdr_stream.h"
#include "platform/net_socket.h"
#include "runtime/kw.h"
#include "support/capture.h"
#include "support/temp_folder.h"
#include "suite_child.h"

extern char** environ;

namespace {

// The peer's service: add and the others exported; sub defined but not
// exported, and counting its calls, so that a call that reached the peer
// shows.
const char* const kPeerProgram[] = {
    "subbed = 0",
    "counted = 0",
    "procedure(add(a b) a + b)",
    "procedure(sub(a b) subbed = subbed + 1 a - b)",
    "procedure(stall(x) mpsSleep(nil 5) x)",
    "procedure(listLength(l) counted = counted + 1 length(l))",
    "procedure(tally() list(subbed counted))",
    "procedure(size(s) strlen(s))",
    "procedure(more() extra = _mpsExport(\"T\" \"calc2\" \"1.0\" '(add) nil nil nil) t)",
    "peerService = _mpsExport(\"T\" \"calc\" \"1.0\" '(add stall listLength tally more size) nil nil nil)",
};

// The session every case of this program speaks in.  The messaging reads
// its session once, when a process first starts it, and several suites
// here start it (the wire cases, the values of the build without the
// interpreter, the peers); so the session is in the environment before any
// case runs, whichever of them a shuffled run starts first.
const char kSession[] = "kv_mps_test";
const bool session_in_environment = [] { return ::setenv("QVD_MPS_SESSION", kSession, 1) == 0; }();

void start_language(const char* name) {
  static bool started = false;
  if (started) return;
  started = true;
  int argc = 1;
  char program[64];
  std::snprintf(program, sizeof program, "%s", name);
  char* argv[] = {program, nullptr};
  ilInitLisp(&argc, argv);
  mpssInit(&argc, argv);
}

ilValue eval(const char* text) {
  ilValue r = ilErrSetString(text, true);
  return r == ilNil ? ilSym("evalFailed") : ilCar(r);
}

TEST(messaging_switches, the_session_switches_leave_the_arguments_with_their_words) {
  struct removal_case {
    std::vector<std::string> given, left;
  };
  const removal_case cases[] = {
      {{"prog", "-mpssession", "s1", "x"}, {"prog", "x"}},
      {{"prog", "-mpshost"}, {"prog"}},
      {{"prog", "-mpssession", "-mpshost", "h", "-nodid"}, {"prog", "-nodid"}},
      {{"prog", "-MPSSESSION", "s1"}, {"prog", "-MPSSESSION", "s1"}},
  };
  for (const removal_case& c : cases) {
    std::vector<std::string> text = c.given;
    std::vector<char*> words;
    for (std::string& w : text) words.push_back(w.data());
    words.push_back(nullptr);
    int count = static_cast<int>(text.size());
    mpssRemoveArgs(&count, words.data());
    EXPECT_EQ(c.left, std::vector<std::string>(words.begin(), words.begin() + count)) << c.given[1];
    EXPECT_EQ(nullptr, words[size_t(count)]);
  }
}

TEST(messaging_switches, the_process_id_text_hashes_the_short_host_name) {
  char id[64];
  mpssMakeProcessId("Ab.x", 7, id, sizeof id);
  EXPECT_STREQ("7@321:", id);
  mpssMakeProcessId("ab", 7, id, 6);  // cut to the buffer
  EXPECT_STREQ("7@321", id);
}

TEST(messaging_buffers, the_pool_reuses_its_buffers_and_overflows_outside) {
  mpssBufferInit();
  char* a = mpssGetBuffer(1025);
  EXPECT_TRUE(mpssIsPooled(a));
  mpssFreeBuffer(a);
  int reuses = mpssBufferCounts().reuses;
  EXPECT_EQ(a, mpssGetBuffer(1025));
  EXPECT_EQ(reuses + 1, mpssBufferCounts().reuses);
  mpssFreeBuffer(a);
  char* big = mpssGetBuffer(16385);
  EXPECT_FALSE(mpssIsPooled(big));
  mpssFreeBuffer(big);
  // With every entry taken the next buffer lives outside, and goes when
  // it is given back.
  std::vector<char*> taken;
  for (size_t i = 0; i <= kMpsPoolEntries; ++i) {
    char* b = mpssGetBuffer(1024);
    taken.push_back(b);
    if (!mpssIsPooled(b)) break;
  }
  ASSERT_FALSE(mpssIsPooled(taken.back()));
  EXPECT_LE(taken.size(), kMpsPoolEntries + 1);
  int returns = mpssBufferCounts().returns;
  for (char* b : taken) mpssFreeBuffer(b);
  EXPECT_EQ(returns + int(taken.size()) - 1, mpssBufferCounts().returns);
  char* again = mpssGetBuffer(1024);
  EXPECT_TRUE(mpssIsPooled(again));
  mpssFreeBuffer(again);
}

// A peer serves until the suite stops it, however long a loaded machine
// makes the suite, and goes by itself when the suite is gone without
// stopping it.
[[noreturn]] void serve_while_the_suite_runs() {
  const pid_t suite = ::getppid();
  while (::getppid() == suite) emProcessEvents(1);
  std::_Exit(0);
}

// Started with KV_MPS_PEER set, this case is the peer: it exports the
// service and serves it until it is stopped.
TEST(messaging_peer_child, run) {
  if (!std::getenv("KV_MPS_PEER")) GTEST_SKIP();
  start_language("kv_mps_peer");
  // A line the interpreter refuses (a name taken by a built-in, say) ends
  // the peer before it is ready, so that the importer's first check shows
  // this log rather than a wrong answer later.
  for (const char* line : kPeerProgram)
    if (eval(line) == ilSym("evalFailed")) {
      std::printf("peer program refused: %s\n", line);
      std::fflush(stdout);
      std::_Exit(1);
    }
  std::printf("peer ready: %s\n", ilPrintToString(eval("peerService")).c_str());
  std::fflush(stdout);
  serve_while_the_suite_runs();
}

// Started with KV_MPSC_PEER set, this case is a peer of the build without
// the interpreter: it exports native functions and serves them.
int client_applied = 0;
mpsc::mpsValue client_add(int, mpsc::mpsValue* a) {
  return mpsc::mpsMakeInt(mpsc::mpsIntValue(a[0]) + mpsc::mpsIntValue(a[1]));
}
mpsc::mpsValue client_length(int, mpsc::mpsValue* a) {
  ++client_applied;
  return mpsc::mpsMakeInt(mpsc::mpsLength(a[0]));
}
mpsc::mpsValue client_applied_count(int, mpsc::mpsValue*) { return mpsc::mpsMakeInt(client_applied); }
mpsc::mpsValue client_stall(int, mpsc::mpsValue* a) {
  ::sleep(5);
  return mpsc::mpsCopyDeep(a[0]);
}

mpsc::mpsValue client_caller(int, mpsc::mpsValue*) {
  const char* name = mpsc::mpsCallerName();
  return mpsc::mpsMakeString(name ? name : "none");
}
// The answer shares its cells with the value left to be freed after it.
mpsc::mpsValue client_shared(int, mpsc::mpsValue* a) {
  mpsc::mpsValue kept = mpsc::mpsList1(mpsc::mpsMakeInt(mpsc::mpsIntValue(a[0]) * 2));
  mpsc::mpsFreeAfterReply(kept);
  return mpsc::mpsList2(kept, a[0]);
}

TEST(messaging_client_peer_child, run) {
  if (!std::getenv("KV_MPSC_PEER")) GTEST_SKIP();
  using namespace mpsc;
  char program[] = "kv_mpsc_peer";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  mpsDefineProcedure("add", client_add, 2, 2, "xx");
  mpsDefineProcedure("listLength", client_length, 1, 1, "l");
  mpsDefineProcedure("applied", client_applied_count, 0, 0, "");
  mpsDefineProcedure("stall", client_stall, 1, 1, "g");
  mpsDefineProcedure("sub", client_add, 2, 2, "xx");
  mpsDefineProcedure("callerName", client_caller, 0, 0, "");
  mpsDefineProcedure("shared", client_shared, 1, 1, "x");
  mpsValue functions =
      mpsBuildList("%S %S %S %S %S %S", "add", "listLength", "applied", "stall", "callerName", "shared");
  mpsHandle* e = mpsExport("C", "calc", "1.0", functions, nullptr, nullptr);
  std::printf("client peer %s\n", e ? "ready" : "refused");
  std::fflush(stdout);
  serve_while_the_suite_runs();
}

std::string self_path() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return std::string(buffer, n > 0 ? size_t(n) : 0);
}

pid_t spawn(std::vector<std::string> argv, const std::vector<std::string>& extra_env,
            const std::string& output, int input = -1, const std::string& folder = "") {
  return spawn_with_suite(std::move(argv), extra_env, output, input, folder);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

double seconds_since(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// Waits until the child's log holds the text, or the child has ended, or
// a minute has gone: a loaded machine starts a sanitized peer slowly.
void wait_for_log(const std::string& log, const char* text, pid_t child) {
  auto start = std::chrono::steady_clock::now();
  while (read_file(log).find(text) == std::string::npos && seconds_since(start) < 60) {
    // Asked without reaping it: the suite's tear-down still waits for it.
    siginfo_t ended{};
    if (child <= 0 || ::waitid(P_PID, id_t(child), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != 0)
      return;
    ::usleep(100000);
  }
}

// Started with KV_MPS_STARTER set to a port: starts a name server there as
// every case here starts its children, says its process id once it
// answers, and waits to be killed.
TEST(messaging_starter_child, run) {
  const char* port = std::getenv("KV_MPS_STARTER");
  if (!port) GTEST_SKIP();
  const std::string log = std::string(std::getenv("KV_MPS_STARTER_LOG"));
  pid_t server = spawn({KV_NAME_SERVER, "-port", port}, {}, log);
  if (server <= 0) std::_Exit(3);
  for (auto start = std::chrono::steady_clock::now(); seconds_since(start) < 60; ::usleep(100000)) {
    int s = net_connect_loopback(uint16_t(std::atoi(port)));
    if (s < 0) continue;
    net_close(s);
    std::printf("name server %d\n", int(server));
    std::fflush(stdout);
    break;
  }
  ::sleep(120);
  std::_Exit(4);
}

// Ended or a zombie waiting for whoever inherited it.
bool process_gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return true;
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'Z';
}

// A test program killed outright takes its name server with it: none is
// left on the port to answer the next run with services that are gone.
TEST(messaging_children, a_killed_starter_takes_its_name_server_with_it) {
  temp_folder here("kv_mps_starter_");
  uint16_t port = 0;
  net_close(net_listen_loopback(0, 1, &port));
  const std::string log = (here / "starter.log").string();
  pid_t starter = spawn({self_path(), "--gtest_filter=messaging_starter_child.run"},
                        {"KV_MPS_STARTER=" + std::to_string(port),
                         "KV_MPS_STARTER_LOG=" + (here / "names.log").string()},
                        log);
  ASSERT_GT(starter, 0);
  wait_for_log(log, "name server ", starter);
  const std::string text = read_file(log);
  const size_t at = text.find("name server ");
  const pid_t server = at == std::string::npos ? -1 : pid_t(std::atoi(text.c_str() + at + 12));
  ::kill(starter, SIGKILL);
  ::waitpid(starter, nullptr, 0);
  ASSERT_GT(server, 0) << text;
  bool gone = false, answers = true;
  for (auto start = std::chrono::steady_clock::now(); seconds_since(start) < 5 && !(gone && !answers);
       ::usleep(100000)) {
    gone = process_gone(server);
    int s = net_connect_loopback(port);
    answers = s >= 0;
    if (answers) net_close(s);
  }
  // The case stops what it started when the watch failed.
  if (!gone) ::kill(server, SIGTERM);
  EXPECT_TRUE(gone);
  EXPECT_FALSE(answers);
}

class messaging_peers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new temp_folder("kv_mps_");
    // A port of our own for the name server, so that runs side by side
    // keep apart.
    uint16_t port = 0;
    int probe = net_listen_loopback(0, 1, &port);
    net_close(probe);
    port_text = std::to_string(port);
    ::setenv("QVD_NAME_SERVER_PORT", port_text.c_str(), 1);
    ASSERT_TRUE(session_in_environment);
    name_server = spawn({KV_NAME_SERVER, "-port", port_text}, {}, (*folder / "names.log").string());
    for (auto start = std::chrono::steady_clock::now(); !smanPing(nullptr) && seconds_since(start) < 60;)
      ::usleep(100000);
    peer_log = (*folder / "peer.log").string();
    peer = spawn({self_path(), "--gtest_filter=messaging_peer_child.run"}, {"KV_MPS_PEER=1"}, peer_log);
    start_language("kv_test_messaging");
    wait_for_log(peer_log, "peer ready: mpsE_", peer);
    service = mpssImport("T", "calc", "1.0", nullptr, nullptr, false);
    ilAddProtect(&service, __FILE__, __LINE__);
    // The peer of the build without the interpreter keeps its debug log in
    // the folder, where its bad messages show.
    client_peer_log = (*folder / "client_peer.log").string();
    client_peer = spawn({self_path(), "--gtest_filter=messaging_client_peer_child.run"},
                        {"KV_MPSC_PEER=1", "QVD_DEBUG_MPS=1", "QVD_TMP_DIR=" + folder->path().string()},
                        client_peer_log);
    client_debug_log = (*folder / ("qvd_mpsc_" + std::to_string(client_peer) + ".log")).string();
    wait_for_log(client_peer_log, "client peer ", client_peer);
    client_service = mpssImport("C", "calc", "1.0", nullptr, nullptr, false);
    ilAddProtect(&client_service, __FILE__, __LINE__);
  }
  static void TearDownTestSuite() {
    for (pid_t p : {client_peer, peer, name_server})
      if (p > 0) {
        ::kill(p, SIGTERM);
        ::waitpid(p, nullptr, 0);
      }
    delete folder;
  }

  static ilValue call(const char* fn, ilValue args, int timeout = 0) {
    return mpssRemoteCall(service, ilSym(fn), args, ilNil, timeout, ilNil);
  }

  // A raw connection to the peer's export, past the preamble.
  static int raw_client(const char* tool = "T") {
    smanEntry e;
    e.session = "kv_mps_test";
    e.tool = tool;
    e.service = "calc";
    e.version = "1.0";
    if (!smanLookupNoCheck(nullptr, e) || e.port == 0) return -1;
    int s = net_connect_loopback(uint16_t(e.port));
    unsigned char preamble[4] = {0, 0, 0, 101};
    net_send(s, preamble, 4);
    return s;
  }

  // True when the peer closes the connection within the seconds; the
  // bytes it sent before go to *received.
  static bool closed_by_peer(int s, int seconds, std::string* received = nullptr) {
    auto start = std::chrono::steady_clock::now();
    while (seconds_since(start) < seconds) {
      if (net_wait_readable(s, 200) <= 0) continue;
      char buffer[4096];
      ssize_t n = net_recv(s, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && !net_would_block(errno))) return true;
      if (n > 0 && received) received->append(buffer, size_t(n));
    }
    return false;
  }

  static temp_folder* folder;
  static std::string port_text, peer_log, client_peer_log, client_debug_log;
  static pid_t name_server, peer, client_peer;
  static ilValue service, client_service;
};

temp_folder* messaging_peers::folder = nullptr;
std::string messaging_peers::port_text, messaging_peers::peer_log, messaging_peers::client_peer_log,
    messaging_peers::client_debug_log;
pid_t messaging_peers::name_server = -1, messaging_peers::peer = -1, messaging_peers::client_peer = -1;
ilValue messaging_peers::service = ilNil, messaging_peers::client_service = ilNil;

// Bytes of XDR words and strings.
struct wire {
  std::vector<char> bytes;
  wire& word(uint32_t v) {
    uint32_t n = htonl(v);
    const char* p = reinterpret_cast<const char*>(&n);
    bytes.insert(bytes.end(), p, p + 4);
    return *this;
  }
  wire& text(const std::string& s) {
    word(uint32_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    while (bytes.size() % 4) bytes.push_back(0);
    return *this;
  }
  // A whole message: header (type, body length) and the body.
  static std::vector<char> message(unsigned type, const wire& body, uint32_t announced = 0) {
    wire m;
    m.word(type).word(announced ? announced : uint32_t(body.bytes.size()));
    m.bytes.insert(m.bytes.end(), body.bytes.begin(), body.bytes.end());
    return m.bytes;
  }
};

void send_all(int s, const std::vector<char>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = net_send(s, bytes.data() + sent, bytes.size() - sent);
    if (n <= 0) {
      if (n < 0 && !net_would_block(errno)) return;
      net_wait_writable(s, 1000);
      continue;
    }
    sent += size_t(n);
  }
}

// What an importer of either peer meets: add answers 5; sub, not part of
// the service, is refused here; a peer busy for 5 seconds does not answer
// within 3; a list of the length (40,000 bytes and more) travels in parts.
void expect_calls_answer_refuse_and_time_out(ilValue handle, int length) {
  auto call = [&](const char* fn, ilValue args, int timeout) {
    return mpssRemoteCall(handle, ilSym(fn), args, ilNil, timeout, ilNil);
  };
  EXPECT_EQ(5, ilGetInt(call("add", ilList2(ilMakeInt(2), ilMakeInt(3)), 20)));
  EXPECT_EQ(ilSym("MPS_ERROR"), call("sub", ilList2(ilMakeInt(2), ilMakeInt(3)), 20));
  EXPECT_EQ("calling an unexported function (sub)", std::string(ilGetString(eval("mpsGetErrString()"))));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ilSym("MPS_TIMEOUT"), call("stall", ilCons(ilMakeInt(1), ilNil), 3));
  double waited = seconds_since(start);
  EXPECT_GE(waited, 2.0);
  EXPECT_LE(waited, 4.5);
  ilValue big = ilNil;
  for (int i = 0; i < length; ++i) big = ilCons(ilMakeInt(i), big);
  EXPECT_EQ(length, ilGetInt(call("listLength", ilCons(big, ilNil), 20)));
}

TEST_F(messaging_peers, blocking_calls_answer_refuse_and_time_out) {
  ASSERT_TRUE(mpssIsHandle(service)) << read_file(peer_log);
  // The peer serves the whole suite: the lists it counted come from the
  // cases before this one too.
  const int counted = ilGetInt(ilCar(ilCdr(call("tally", ilNil, 20))));
  // The stalled call's late answer is dropped on the way.
  expect_calls_answer_refuse_and_time_out(service, 5000);
  // A string too long for one part travels as a part of its own.
  std::string text(20000, 'x');
  EXPECT_EQ(20000, ilGetInt(call("size", ilCons(ilMakeString(text.c_str()), ilNil), 20)));
  ilValue tally = call("tally", ilNil, 20);
  EXPECT_EQ(0, ilGetInt(ilCar(tally))) << "sub never reached the peer";
  EXPECT_EQ(counted + 1, ilGetInt(ilCar(ilCdr(tally)))) << "the list was counted once";
}

std::vector<std::string> client_errors;
void client_error(const char* text) { client_errors.push_back(text); }

// The build without the interpreter imports the same service and meets the
// same answers: a sum, a refusal before sending, a time-out, a long call in
// pieces applied once.
TEST_F(messaging_peers, the_build_without_the_interpreter_calls_the_same_service) {
  using namespace mpsc;
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  mpsRegErrorHook(client_error);
  mpsHandle* h = mpsImport("T", "calc", "1.0", "kv_mps_test", nullptr);
  ASSERT_NE(nullptr, h) << read_file(peer_log);
  mpsValue args = mpsList2(mpsMakeInt(2), mpsMakeInt(3));
  mpsValue sum = mpsCall(h, "add", args);
  EXPECT_TRUE(mpsIsInt(sum));
  EXPECT_EQ(5, mpsIntValue(sum));
  mpsFreeDeep(sum);
  mps_symbol* tally = mpsIntern("tally");
  EXPECT_EQ(mpsValue(mpsIntern("MPS_ERROR")), mpsCall(h, "sub", args));
  ASSERT_FALSE(client_errors.empty());
  EXPECT_EQ("MPS: calling an unexported function (sub)", client_errors.back());
  mpsFreeDeep(args);

  auto start = std::chrono::steady_clock::now();
  mpsValue one = mpsList1(mpsMakeInt(1));
  EXPECT_EQ(mpsValue(mpsIntern("MPS_TIMEOUT")), mpsCall_S(h, "stall", one, 3));
  mpsFreeDeep(one);
  double waited = seconds_since(start);
  EXPECT_GE(waited, 2.0);
  EXPECT_LE(waited, 4.5);

  mpsValue ints = nullptr;
  for (int i = 0; i < 10000; ++i) ints = mpsMakeCons(mpsMakeInt(i), ints);
  mpsValue before = mpsCall_S(h, "tally", nullptr, 20);
  mpsValue big = mpsList1(ints);
  mpsValue length = mpsCall_S(h, "listLength", big, 20);
  EXPECT_EQ(10000, mpsIntValue(length));
  mpsValue after = mpsCall_S(h, "tally", nullptr, 20);
  // Applied once, and sub never reached the peer.
  EXPECT_EQ(0, mpsIntValue(mpsCar(after)));
  EXPECT_EQ(mpsIntValue(mpsNth(before, 2)) + 1, mpsIntValue(mpsNth(after, 2)));
  (void)tally;
  for (mpsValue v : {big, length, before, after}) mpsFreeDeep(v);
  EXPECT_EQ(1, mpsCheck(h));
  EXPECT_TRUE(mpsClose(h));
}

// The checked import finds the running peer and nothing for a service no
// one exports; an encapsulated function checks as its handle does.
TEST_F(messaging_peers, the_checked_import_and_the_check_of_an_encapsulated_function) {
  using namespace mpsc;
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  EXPECT_EQ(nullptr, mpsImportWithCheck("T", "nothing", "1.0", "kv_mps_test", nullptr));
  mpsHandle* h = mpsImportWithCheck("T", "calc", "1.0", "kv_mps_test", nullptr);
  ASSERT_NE(nullptr, h) << read_file(peer_log);
  mpsValue ef = mpsMakeEF(h, mpsIntern("add"));
  mpsValue number = mpsMakeInt(1);
  EXPECT_EQ(1, mpsCheckEncap(ef));
  EXPECT_EQ(0, mpsCheckEncap(number));
  EXPECT_EQ(0, mpsCheckEncap(nullptr));
  EXPECT_TRUE(mpsClose(h));
  EXPECT_EQ(0, mpsCheckEncap(ef));
  mpsFreeDeep(ef);
  mpsFreeDeep(number);
}

// A function applied for a client knows the client's program name, and
// what it leaves to be freed after the answer goes once, shared or not.
TEST_F(messaging_peers, an_applied_function_knows_its_caller_and_frees_after_the_answer) {
  using namespace mpsc;
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  mpsHandle* h = mpsImport("C", "calc", "1.0", "kv_mps_test", nullptr);
  ASSERT_NE(nullptr, h) << read_file(client_peer_log);
  mpsValue name = mpsCall_S(h, "callerName", nullptr, 20);
  EXPECT_EQ(" \"" + std::string(mpscProgramName()) + "\"", mpsc_printed(name));
  mpsFreeDeep(name);
  for (int round = 0; round < 2; ++round) {
    mpsValue args = mpsList1(mpsMakeInt(4));
    mpsValue shared = mpsCall_S(h, "shared", args, 20);
    EXPECT_EQ(" ( ( 8 ) 4 )", mpsc_printed(shared)) << read_file(client_peer_log);
    mpsFreeDeep(shared);
    mpsFreeDeep(args);
  }
  EXPECT_EQ(1, mpsCheck(h));
  EXPECT_TRUE(mpsClose(h));
}

// Non-blocking calls of the build without the interpreter: the answer
// reaches the callback through the reader, a call that is not answered in
// time gets MPS_TIMEOUT from the event manager's timer, once, and its late
// answer is dropped.
struct client_answers {
  std::vector<std::string> seen;
};
void client_answer(mpsc::mpsValue result, void* data) {
  static_cast<client_answers*>(data)->seen.push_back(mpsc_printed(result));
}

TEST_F(messaging_peers, non_blocking_calls_of_the_build_without_the_interpreter_reach_their_callback_once) {
  using namespace mpsc;
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  mpsHandle* h = mpsImport("T", "calc", "1.0", "kv_mps_test", nullptr);
  ASSERT_NE(nullptr, h) << read_file(peer_log);
  client_answers sum, stalled;
  mpsValue args = mpsList2(mpsMakeInt(2), mpsMakeInt(3));
  mpsCall_A(h, "add", args, client_answer, 10, &sum);
  mpsFreeDeep(args);
  // One event is one read, not this answer: a slow peer may have answered
  // the hand-shake twice (the import repeats it after two seconds without
  // a reply), and the late reply comes first.  So read until the answer
  // is in, within the call's own time-out.
  auto asked = std::chrono::steady_clock::now();
  while (sum.seen.empty() && seconds_since(asked) < 10) mpsNextEventT(h, 1);
  EXPECT_EQ(std::vector<std::string>{" 5"}, sum.seen);
  mpsValue one = mpsList1(mpsMakeInt(1));
  mpsCall_A(h, "stall", one, client_answer, 2, &stalled);
  mpsFreeDeep(one);
  auto start = std::chrono::steady_clock::now();
  while (stalled.seen.empty() && seconds_since(start) < 10) emProcessEvents(1);
  EXPECT_EQ(std::vector<std::string>{" MPS_TIMEOUT"}, stalled.seen);
  EXPECT_LE(seconds_since(start), 4.5);
  // The answer after its time-out reaches nobody.
  mpsNextEventT(h, 10);
  EXPECT_EQ(1u, stalled.seen.size());
  EXPECT_EQ(1u, sum.seen.size());
  EXPECT_TRUE(mpsClose(h));
}

// And the other way: the interpreter-bound build calls the service the
// build without the interpreter exports.
// A server that hangs up on every connection: the import of the build
// without the interpreter gives up with null, and nothing else breaks.
TEST_F(messaging_peers, an_import_whose_server_hangs_up_gives_null) {
  uint16_t port = 0;
  int listener = net_listen_loopback(0, 5, &port);
  ASSERT_GE(listener, 0);
  smanEntry e;
  e.session = "kv_mps_test";
  e.tool = "H";
  e.service = "hangup";
  e.version = "1.0";
  e.host = net_host_name();
  e.port = port;
  e.pid = 1;  // not this process
  e.protocol = 101;
  ASSERT_TRUE(smanExport(nullptr, e));
  std::thread hang_up([listener] {
    for (int i = 0; i < 40 && net_wait_readable(listener, 3000) > 0; ++i) net_close(net_accept(listener));
  });
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpsc::mpscInit(&argc, argv);
  EXPECT_EQ(nullptr, mpsc::mpsImport("H", "hangup", "1.0", "kv_mps_test", nullptr));
  smanUnexportPort(nullptr, port);
  net_close(listener);
  hang_up.join();
}

// Started with KV_MPSC_EXIT set: a process of the build without the
// interpreter exports a service, takes a client and shuts down twice; its
// exit status says whether the client was told and the export left the
// name server.
TEST(messaging_exit_child, run) {
  if (!std::getenv("KV_MPSC_EXIT")) GTEST_SKIP();
  using namespace mpsc;
  char program[] = "kv_mpsc_exit";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  mpsDefineProcedure("only", client_add, 2, 2, "xx");
  mpsValue functions = mpsBuildList("%S", "only");
  if (!mpsExport("E", "leaving", "1.0", functions, "kv_mps_test", nullptr)) std::_Exit(2);
  if (!mpsIsExported("E", "leaving", "1.0", "kv_mps_test", nullptr)) std::_Exit(3);
  // A client of the export, on a thread of its own: it must be told that
  // the server leaves (message 15) and then closes its end.
  smanEntry mine;
  mine.session = "kv_mps_test";
  mine.tool = "E";
  mine.service = "leaving";
  mine.version = "1.0";
  if (!smanLookupNoCheck(nullptr, mine) || mine.port == 0) std::_Exit(5);
  int s = net_connect_loopback(uint16_t(mine.port));
  unsigned char preamble[4] = {0, 0, 0, 101};
  net_send(s, preamble, 4);
  emProcessEvents(1);  // the listener accepts it
  bool told = false;
  std::thread client([s, &told] {
    std::string got;
    while (got.size() < 8 && net_wait_readable(s, 10000) > 0) {
      char buffer[64];
      ssize_t n = net_recv(s, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, size_t(n));
    }
    told = got.size() >= 8 && got[3] == 15;
    net_close(s);
  });
  auto start = std::chrono::steady_clock::now();
  mpscExit();
  mpscExit();
  client.join();
  if (!told) std::_Exit(6);
  if (seconds_since(start) > 4) std::_Exit(7);
  // The name server's own table, without its probe of the port.
  smanEntry e;
  e.session = "kv_mps_test";
  e.tool = "E";
  e.service = "leaving";
  e.version = "1.0";
  std::_Exit(smanLookupNoCheck(nullptr, e) && e.port != 0 ? 4 : 0);
}

TEST_F(messaging_peers, shut_down_withdraws_the_exports_of_the_build_without_the_interpreter) {
  std::string log = (*folder / "exit_child.log").string();
  pid_t child = spawn({self_path(), "--gtest_filter=messaging_exit_child.run"}, {"KV_MPSC_EXIT=1"}, log);
  ASSERT_GT(child, 0);
  int status = -1;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status)) << read_file(log);
  EXPECT_EQ(0, WEXITSTATUS(status)) << read_file(log);
}

// Started with KV_MPSC_BB set: a message server of our own for the
// blackboard, in the session it is given.  Its store is a list; a
// template matches the values equal to it; it takes exit time-outs up to
// 20 seconds; "tally" tells (registrations exits).  An interest keeps its
// template and the callback it came with: a value put that equals the
// template is told to that callback, over the connection the interest came
// by, until the interest's id is withdrawn; "interests" counts those left.
// It serves until the case that started it stops it.
std::vector<mpsc::mpsValue> bb_store;
int bb_exit_timeout = 5, bb_registrations = 0, bb_exits = 0;
struct bb_interest {
  int id;
  mpsc::mpsValue pattern, callback;
};
std::vector<bb_interest> bb_interests;
mpsc::mpsValue bb_put(int, mpsc::mpsValue* a) {
  bb_store.push_back(mpsc::mpsCopyDeep(a[0]));
  for (const bb_interest& i : bb_interests)
    if (mpsc::mpsEqual(i.pattern, a[0])) {
      mpsc::mpsValue args = mpsc::mpsList1(mpsc::mpsCopyDeep(a[0]));
      mpsc::mpsApply(i.callback, args);
      mpsc::mpsFreeDeep(args);
    }
  return nullptr;
}
mpsc::mpsValue bb_take(mpsc::mpsValue pattern, bool remove) {
  for (auto it = bb_store.begin(); it != bb_store.end(); ++it)
    if (mpsc::mpsEqual(*it, pattern)) {
      mpsc::mpsValue v = *it;
      if (!remove) return mpsc::mpsCopyDeep(v);
      bb_store.erase(it);
      return v;  // freed once sent
    }
  return nullptr;
}
mpsc::mpsValue bb_get(int, mpsc::mpsValue* a) { return bb_take(a[0], true); }
mpsc::mpsValue bb_read(int, mpsc::mpsValue* a) { return bb_take(a[0], false); }
mpsc::mpsValue bb_set_exit(int, mpsc::mpsValue* a) {
  bb_exit_timeout = std::min(20, mpsc::mpsIntValue(a[0]));
  return mpsc::mpsMakeInt(bb_exit_timeout);
}
mpsc::mpsValue bb_get_exit(int, mpsc::mpsValue*) { return mpsc::mpsMakeInt(bb_exit_timeout); }
mpsc::mpsValue bb_reg(int, mpsc::mpsValue* a) {
  // The arguments go when the call is answered: the interest keeps copies.
  if (mpsc::mpsIsEF(a[2])) bb_interests.push_back({bb_registrations + 1, mpsc::mpsCopyDeep(a[0]), mpsc::mpsCopyDeep(a[2])});
  return mpsc::mpsMakeInt(++bb_registrations);
}
mpsc::mpsValue bb_unreg(int, mpsc::mpsValue* a) {
  std::erase_if(bb_interests, [&](const bb_interest& i) {
    if (!mpsc::mpsIsInt(a[0]) || mpsc::mpsIntValue(a[0]) != i.id) return false;
    mpsc::mpsFreeDeep(i.pattern);
    mpsc::mpsFreeDeep(i.callback);
    return true;
  });
  return nullptr;
}
mpsc::mpsValue bb_interest_count(int, mpsc::mpsValue*) { return mpsc::mpsMakeInt(int(bb_interests.size())); }
mpsc::mpsValue bb_exit(int, mpsc::mpsValue*) {
  ++bb_exits;
  return nullptr;
}
mpsc::mpsValue bb_nothing(int, mpsc::mpsValue*) { return nullptr; }
mpsc::mpsValue bb_tally(int, mpsc::mpsValue*) {
  return mpsc::mpsList2(mpsc::mpsMakeInt(bb_registrations), mpsc::mpsMakeInt(bb_exits));
}

TEST(messaging_bb_child, run) {
  if (!std::getenv("KV_MPSC_BB")) GTEST_SKIP();
  using namespace mpsc;
  char program[] = "qvdMsgServer";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  mpsDefineProcedure("put", bb_put, 1, 1, "g");
  mpsDefineProcedure("get", bb_get, 1, 1, "g");
  mpsDefineProcedure("read", bb_read, 1, 1, "g");
  mpsDefineProcedure("setExitTimeout", bb_set_exit, 2, 2, "xx");
  mpsDefineProcedure("getExitTimeout", bb_get_exit, 0, 0, "");
  mpsDefineProcedure("regClause", bb_reg, 3, 3, "ggg");
  mpsDefineProcedure("unregClause", bb_unreg, 1, 1, "g");
  mpsDefineProcedure("interests", bb_interest_count, 0, 0, "");
  mpsDefineProcedure("exit", bb_exit, 1, 1, "x");
  mpsDefineProcedure("dump", bb_nothing, 0, 0, "");
  mpsDefineProcedure("tally", bb_tally, 0, 0, "");
  mpsValue functions = mpsBuildList("%S %S %S %S %S %S %S %S %S %S %S", "put", "get", "read", "setExitTimeout",
                                    "getExitTimeout", "regClause", "unregClause", "exit", "dump", "tally",
                                    "interests");
  mpsHandle* e = mpsExport("qvdMsgServer", "BB", "v1.0", functions, nullptr, nullptr);
  std::printf("message server %s\n", e ? "ready" : "refused");
  std::fflush(stdout);
  serve_while_the_suite_runs();
}

// The message server a case starts is stopped when the case ends, however
// it ends: a failed check that leaves the case early leaves no server
// serving the session to the cases after it.
struct stopped_with_the_case {
  pid_t pid;
  ~stopped_with_the_case() {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

// The blackboard of the build without the interpreter against a message
// server of the session: what is put is got back as a copy of its own and
// then gone, read leaves it; a blocking get of a value already there
// registers nothing; an exit time-out the server does not take is false;
// after the server is told to leave, a put opens a new connection.
TEST_F(messaging_peers, the_blackboard_keeps_values_in_the_message_server) {
  using namespace mpsc;
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  const std::string session = mpsDefaultSessionName();
  std::string log = (*folder / "bb.log").string();
  pid_t server = spawn({self_path(), "--gtest_filter=messaging_bb_child.run"},
                       {"KV_MPSC_BB=1", "QVD_MPS_SESSION=" + session}, log);
  ASSERT_GT(server, 0);
  stopped_with_the_case stop{server};
  wait_for_log(log, "message server ", server);
  ASSERT_NE(std::string::npos, read_file(log).find("message server ready")) << read_file(log);
  mpsHandle* probe = mpsImport("qvdMsgServer", "BB", "v1.0", session.c_str(), nullptr);
  ASSERT_NE(nullptr, probe);

  EXPECT_EQ(nullptr, mpsGet(mpsBuildList("%S %d", "a", 1)));
  mpsPut(mpsBuildList("%S %d", "a", 1));
  mpsPut(mpsBuildList("%S %d", "b", 2));
  mpsValue read = mpsRead(mpsBuildList("%S %d", "b", 2));
  EXPECT_EQ(" ( b 2 )", mpsc_printed(read));
  mpsValue got = mpsGet(mpsBuildList("%S %d", "a", 1));
  EXPECT_EQ(" ( a 1 )", mpsc_printed(got));
  EXPECT_EQ(nullptr, mpsGet(mpsBuildList("%S %d", "a", 1)));
  mpsValue blocked = mpsBGet(mpsBuildList("%S %d", "b", 2));
  EXPECT_EQ(" ( b 2 )", mpsc_printed(blocked));
  for (mpsValue v : {read, got, blocked}) mpsFreeDeep(v);
  mpsValue tally = mpsCall_S(probe, "tally", nullptr, 20);
  EXPECT_EQ(" ( 0 0 )", mpsc_printed(tally));
  mpsFreeDeep(tally);

  EXPECT_FALSE(mpsSetBBExitTimeout(30));
  EXPECT_TRUE(mpsSetBBExitTimeout(10));
  int seconds = -1;
  EXPECT_TRUE(mpsGetBBExitTimeout(&seconds));
  EXPECT_EQ(10, seconds);

  mpsBBExit();
  mpsPut(mpsBuildList("%S %d", "c", 3));
  mpsValue again = mpsGet(mpsBuildList("%S %d", "c", 3));
  EXPECT_EQ(" ( c 3 )", mpsc_printed(again));
  mpsFreeDeep(again);
  tally = mpsCall_S(probe, "tally", nullptr, 20);
  EXPECT_EQ(" ( 0 1 )", mpsc_printed(tally));
  mpsFreeDeep(tally);
  EXPECT_TRUE(mpsConnectBB(nullptr, nullptr));
  EXPECT_FALSE(mpsFlushMsgs());
  EXPECT_TRUE(mpsClose(probe));
}

// Started with KV_MPSC_BB_PUT set: another client of the session's
// message server, which puts (d 4) after a few seconds and leaves.
TEST(messaging_bb_putter_child, run) {
  if (!std::getenv("KV_MPSC_BB_PUT")) GTEST_SKIP();
  using namespace mpsc;
  char program[] = "kv_mpsc_putter";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  ::sleep(3);
  mpsPut(mpsBuildList("%S %d", "d", 4));
  std::printf("put %s\n", mpsFlushMsgs() ? "queued" : "sent");
  std::fflush(stdout);
  mpscExit();
  std::_Exit(0);
}

// A blocking get of a value nobody has put yet registers an interest and
// waits on the connection; when another client puts the value, the server
// calls the interest's callback back over that connection, the get that
// follows has the value, and the interest is withdrawn.
TEST_F(messaging_peers, a_blocking_get_waits_until_the_server_calls_back) {
  using namespace mpsc;
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  const std::string session = mpsDefaultSessionName();
  const std::string server_log = (*folder / "bb_wait.log").string();
  pid_t server = spawn({self_path(), "--gtest_filter=messaging_bb_child.run"},
                       {"KV_MPSC_BB=1", "QVD_MPS_SESSION=" + session}, server_log);
  ASSERT_GT(server, 0);
  stopped_with_the_case stop{server};
  wait_for_log(server_log, "message server ", server);
  ASSERT_NE(std::string::npos, read_file(server_log).find("message server ready")) << read_file(server_log);
  ASSERT_TRUE(mpsConnectBB(nullptr, nullptr));
  mpsHandle* probe = mpsImport("qvdMsgServer", "BB", "v1.0", session.c_str(), nullptr);
  ASSERT_NE(nullptr, probe);
  const std::string putter_log = (*folder / "bb_putter.log").string();
  pid_t putter = spawn({self_path(), "--gtest_filter=messaging_bb_putter_child.run"},
                       {"KV_MPSC_BB_PUT=1", "QVD_MPS_SESSION=" + session}, putter_log);
  ASSERT_GT(putter, 0);
  auto start = std::chrono::steady_clock::now();
  // A wait that is never woken ends the test program rather than hanging it.
  ::alarm(90);
  mpsValue got = mpsBGet(mpsBuildList("%S %d", "d", 4));
  ::alarm(0);
  EXPECT_EQ(" ( d 4 )", mpsc_printed(got));
  EXPECT_GE(seconds_since(start), 2.0);
  mpsFreeDeep(got);
  ::waitpid(putter, nullptr, 0);
  EXPECT_NE(std::string::npos, read_file(putter_log).find("put sent")) << read_file(putter_log);
  mpsValue tally = mpsCall_S(probe, "tally", nullptr, 20);
  EXPECT_EQ(" ( 1 0 )", mpsc_printed(tally));
  mpsFreeDeep(tally);
  mpsValue left = mpsCall_S(probe, "interests", nullptr, 20);
  EXPECT_EQ(0, mpsIntValue(left));
  mpsFreeDeep(left);
  EXPECT_TRUE(mpsClose(probe));
}

// An export of the build without the interpreter announced on one more
// host: another name for this machine is taken, another machine refused,
// and only an export can be announced.
TEST_F(messaging_peers, an_export_is_announced_on_another_name_of_this_machine_only) {
  using namespace mpsc;
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  mpsDefineProcedure("xhostAdd", client_add, 2, 2, "xx");
  mpsValue functions = mpsBuildList("%S", "xhostAdd");
  mpsHandle* e = mpsExport("X", "xhost", "1.0", functions, "kv_mps_test", nullptr);
  mpsFreeDeep(functions);
  ASSERT_NE(nullptr, e);
  EXPECT_TRUE(mpsXHost(e, "localhost"));
  EXPECT_TRUE(mpsIsExported("X", "xhost", "1.0", "kv_mps_test", "localhost"));
  EXPECT_FALSE(mpsXHost(e, "router.example.invalid"));
  EXPECT_STREQ("mpsXHost: host router.example.invalid is not this machine; the messaging link serves 127.0.0.1 only",
               mpscGetErrString());
  mpsHandle* client = mpsMakeHandle(MPSC_CLIENT);
  EXPECT_FALSE(mpsXHost(client, "localhost"));
  EXPECT_NE(nullptr, std::strstr(mpscGetErrString(), " bad Handle: 0x"));
  mpsFreeHandle(client);
  smanUnexportPort(nullptr, e->service->port);
}

// While the build without the interpreter sleeps on its export, the loop
// serves the export: a client that connects is taken in, its hand-shake
// answered and its call applied, all within the sleep.
TEST_F(messaging_peers, sleeping_on_an_export_serves_its_new_clients) {
  using namespace mpsc;
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  mpsDefineProcedure("sleeperAdd", client_add, 2, 2, "xx");
  mpsValue functions = mpsBuildList("%S", "sleeperAdd");
  mpsHandle* e = mpsExport("S", "sleeper", "1.0", functions, "kv_mps_test", nullptr);
  mpsFreeDeep(functions);
  ASSERT_NE(nullptr, e);
  int s = net_connect_loopback(e->service->port);
  ASSERT_GE(s, 0);
  unsigned char preamble[4] = {0, 0, 0, 101};
  net_send(s, preamble, 4);
  send_all(s, wire::message(20, wire().word(uint32_t(::getpid())).text("raw").text("localhost")));
  // A call of sleeperAdd with 2 and 3: its id, its name and the list.
  send_all(s, wire::message(11, wire().word(7).text("sleeperAdd").word(3).word(4).word(2).word(3).word(4).word(3).word(15)));
  auto start = std::chrono::steady_clock::now();
  mpsSleep(e, 2);
  EXPECT_GE(seconds_since(start), 1.5);
  std::string received;
  EXPECT_FALSE(closed_by_peer(s, 1, &received));
  const std::vector<char> result = wire::message(13, wire().word(7).word(4).word(5));
  EXPECT_NE(std::string::npos, received.find(std::string(result.begin(), result.end())))
      << received.size() << " bytes";
  net_close(s);
  smanUnexportPort(nullptr, e->service->port);
}

std::vector<std::pair<int, bool>> clients_gone;
void note_client_gone(int key, bool none_left) { clients_gone.push_back({key, none_left}); }

// An export of the build without the interpreter tells its hook of each
// client that goes, with the key its hand-shake gave it; closing the
// export tells its clients, waits for them and takes it off the name
// server.
TEST_F(messaging_peers, an_export_tells_of_clients_that_go_and_closes_with_them) {
  using namespace mpsc;
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  mpsDefineProcedure("closerAdd", client_add, 2, 2, "xx");
  mpsValue functions = mpsBuildList("%S", "closerAdd");
  mpsHandle* e = mpsExport("S", "closer", "1.0", functions, "kv_mps_test", nullptr);
  mpsFreeDeep(functions);
  ASSERT_NE(nullptr, e);
  mpsSetClientExitHook(e, note_client_gone);
  clients_gone.clear();
  auto connect = [&] {
    int s = net_connect_loopback(e->service->port);
    unsigned char preamble[4] = {0, 0, 0, 101};
    net_send(s, preamble, 4);
    send_all(s, wire::message(20, wire().word(4242).text("raw").text("localhost")));
    return s;
  };
  int first = connect();
  mpsSleep(e, 1);
  net_close(first);
  mpsSleep(e, 1);
  ASSERT_EQ(1u, clients_gone.size());
  // The key: the process id shifted by three, with the time of the
  // hand-shake mixed in.
  bool a_key_of_that_time = false;
  const uint32_t now = uint32_t(::time(nullptr));
  for (uint32_t t = now - 5; t <= now; ++t) a_key_of_that_time |= clients_gone[0].first == int((4242u << 3) ^ t);
  EXPECT_TRUE(a_key_of_that_time) << clients_gone[0].first;
  EXPECT_TRUE(clients_gone[0].second);

  int second = connect();
  mpsSleep(e, 1);
  // The client closes its end once it is told that the server leaves.
  // The answer to its hand-shake may still wait unread ahead of that
  // message, so it reads until the message itself has come.
  const std::vector<char> exit_message = wire::message(15, wire());
  const std::string exit_text(exit_message.begin(), exit_message.end());
  std::string told;
  std::thread peer([&] {
    auto waiting = std::chrono::steady_clock::now();
    while (told.find(exit_text) == std::string::npos && seconds_since(waiting) < 10) {
      if (net_wait_readable(second, 200) <= 0) continue;
      char buffer[64];
      ssize_t n = net_recv(second, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && !net_would_block(errno))) break;
      if (n > 0) told.append(buffer, size_t(n));
    }
    net_close(second);
  });
  auto start = std::chrono::steady_clock::now();
  const uint16_t port = e->service->port;
  EXPECT_TRUE(mpsClose(e));
  peer.join();
  EXPECT_LT(seconds_since(start), 4.0);
  EXPECT_NE(std::string::npos, told.find(exit_text));
  ASSERT_EQ(2u, clients_gone.size());
  EXPECT_TRUE(clients_gone[1].second);
  EXPECT_FALSE(mpsIsExported("S", "closer", "1.0", "kv_mps_test", nullptr));
  smanUnexportPort(nullptr, port);
}

// Interests of the build without the interpreter: two requests for one
// service are told once each when it is exported, with its names.
std::vector<std::string> client_notices;
void client_notice(const char* tool, const char* service, const char* version, const char* session,
                   const char* host) {
  client_notices.push_back(std::string(tool) + " " + service + " " + version + " " + session + " " + host);
}

TEST_F(messaging_peers, interests_of_the_build_without_the_interpreter_are_told_once) {
  using namespace mpsc;
  char program[] = "kv_mpsc_client";
  char* argv[] = {program, nullptr};
  int argc = 1;
  mpscInit(&argc, argv);
  EXPECT_FALSE(mpsNotifyOnExport("N", "noticed", "1.0", nullptr, "kv_mps_test", nullptr));
  ASSERT_TRUE(mpsNotifyOnExport("N", "noticed", "1.0", client_notice, "kv_mps_test", nullptr));
  ASSERT_TRUE(mpsNotifyOnExport("N", "noticed", "1.0", client_notice, "kv_mps_test", nullptr));
  mpsDefineProcedure("noticedAdd", client_add, 2, 2, "xx");
  mpsValue functions = mpsBuildList("%S", "noticedAdd");
  mpsHandle* e = mpsExport("N", "noticed", "1.0", functions, "kv_mps_test", nullptr);
  mpsFreeDeep(functions);
  ASSERT_NE(nullptr, e);
  for (int i = 0; i < 30 && client_notices.size() < 2; ++i) emProcessEvents(1);
  emProcessEvents(1);
  const std::string expected = std::string("N noticed 1.0 kv_mps_test ") + mpsDefaultSessionHost();
  EXPECT_EQ((std::vector<std::string>{expected, expected}), client_notices);
  smanUnexportPort(nullptr, e->service->port);
}

TEST_F(messaging_peers, the_service_of_the_build_without_the_interpreter_answers_the_same) {
  ASSERT_TRUE(mpssIsHandle(client_service)) << read_file(client_peer_log);
  expect_calls_answer_refuse_and_time_out(client_service, 10000);
  EXPECT_EQ(1, ilGetInt(mpssRemoteCall(client_service, ilSym("applied"), ilNil, ilNil, 20, ilNil)));
}

// A call with a callback returns at once; the callback gets the result, or
// the time-out once (a late answer then finds no call and is dropped).
TEST_F(messaging_peers, non_blocking_calls_answer_through_their_callback_once) {
  eval("answers = nil");
  eval("procedure(answered(result data) answers = cons(list(result data) answers))");
  ilSetValue(ilSym("calc"), service);
  EXPECT_EQ(ilSymT(), eval("_mpsRemoteCall(calc 'add '(2 3) 'answered 10 'first)"));
  EXPECT_EQ(ilSymT(), eval("_mpsRemoteCall(calc 'stall '(7) 'answered 1 'second)"));
  // Nothing is recorded for a call that wants no answer.
  EXPECT_EQ(ilSymT(), eval("_mpsRemoteCall(calc 'add '(1 1) '_MPS_NoRES)"));
  // Eight seconds take in the stalled call's late answer, which must reach
  // no one; a loaded machine may need longer for the two that count.  They
  // come in either order: a slow peer answers add after stall's second.
  auto start = std::chrono::steady_clock::now();
  while (seconds_since(start) < 8 || (ilGetInt(eval("length(answers)")) < 2 && seconds_since(start) < 30))
    emProcessEvents(1);
  EXPECT_EQ(2, ilGetInt(eval("length(answers)"))) << ilPrintToString(eval("answers"));
  EXPECT_NE(ilNil, eval("member('(5 first) answers)")) << ilPrintToString(eval("answers"));
  EXPECT_NE(ilNil, eval("member('(MPS_TIMEOUT second) answers)")) << ilPrintToString(eval("answers"));
}

TEST_F(messaging_peers, a_handle_shows_its_service_and_keeps_its_properties) {
  ilSetValue(ilSym("calc"), service);
  std::string shown = ilPrintToString(service);
  EXPECT_EQ(0u, shown.find("mpsI_calc.1.0:0x")) << shown;
  EXPECT_EQ(std::string::npos, shown.find("0x0x")) << shown;
  EXPECT_EQ("(add stall listLength tally more size)", ilPrintToString(eval("reverse(calc->funcList)")));
  EXPECT_EQ(60, ilGetInt(eval("calc->timeout")));
  eval("calc->timeout = 5");
  EXPECT_EQ(5, ilGetInt(eval("calc->timeout")));
  eval("calc->timeout = 60");
  eval("calc->note = \"kept\"");
  EXPECT_EQ("\"kept\"", ilPrintToString(eval("calc->note")));
  // Handlers belong to imports only.
  eval("own = _mpsExport(\"T\" \"own\" \"1.0\" '(add) nil nil nil)");
  EXPECT_EQ(ilSym("evalFailed"), eval("own->exitHandler = 'add"));
  EXPECT_TRUE(mpssClose(eval("own")));
  EXPECT_EQ(0u, ilPrintToString(eval("own")).find("mpsBAD:0x"));
}

// The heap check's lines about handles, each line as many times as printed.
std::multiset<std::string> handle_check_lines() {
  output_capture capture;
  eval("ilCheck()");
  kwFlushWarning();
  std::multiset<std::string> lines;
  const std::string err = capture.err();
  std::istringstream in(err + capture.out());
  for (std::string line; std::getline(in, line);)
    if (line.find("mpsUT check") != std::string::npos) lines.insert(line.substr(line.find("mpsUT check")));
  return lines;
}

// Each fault is put into a live handle's record and taken out again; the
// check run in between names it and leaves the record as it found it.
TEST_F(messaging_peers, the_heap_check_names_each_unsound_handle_and_changes_nothing) {
  mps_handle* imp = mpssHandleOf(service);
  ASSERT_TRUE(imp && imp->imp) << read_file(peer_log);
  ilValue own_export = eval("checkedOwn = _mpsExport(\"T\" \"checked\" \"1.0\" '(add) nil nil nil)");
  mps_handle* exp = mpssHandleOf(own_export);
  ASSERT_TRUE(exp && exp->exp);
  ilValue other_export = eval("checkedOther = _mpsExport(\"T\" \"checkedOther\" \"1.0\" '(add) nil nil nil)");
  ASSERT_TRUE(mpssHandleOf(other_export));
  char at[64];
  std::snprintf(at, sizeof at, "(handle:0x%lx)", static_cast<unsigned long>(service));
  const std::string where = at;
  // A client record of nothing, and one whose service does not list it.
  mps_client_rec empty_client;
  mps_client_rec unlisted{};
  unlisted.wb_name = "wb";
  unlisted.host = "localhost";
  unlisted.pid = 7;
  unlisted.service = exp->exp;
  unlisted.handle = imp;
  // An export's list holding a handle that is not a client, and a client of
  // another export.
  mps_client_rec not_a_client = unlisted;
  mps_client_rec elsewhere = unlisted;
  elsewhere.service = mpssHandleOf(other_export)->exp;
  struct fault {
    std::string what;
    std::function<void()> put, take;
    std::vector<std::string> lines;
  };
  std::string kept;
  auto text_field = [&](std::string& field, std::vector<std::string> lines) {
    return fault{lines[0], [&field, &kept] { kept = field; field.clear(); }, [&field, &kept] { field = kept; },
                 lines};
  };
  unsigned kept_protocol = imp->protocol;
  int kept_sock = imp->sock;
  ilValue kept_props = imp->props;
  uint16_t kept_port = 0;
  uint32_t kept_pid = imp->imp->server_pid;
  std::vector<ilValue> kept_funcs;
  auto as_client = [&](mps_client_rec* c) {
    return [imp, c] { imp->kind = MPS_CLIENT; imp->cl = c; };
  };
  auto back_to_import = [imp] { imp->kind = MPS_IMPORT; imp->cl = nullptr; };
  std::vector<fault> faults = {
      {"protocol", [&] { imp->protocol = 0; }, [&] { imp->protocol = kept_protocol; },
       {"mpsUT check, bad protocol " + where}},
      {"socket", [&] { imp->sock = -1; }, [&] { imp->sock = kept_sock; }, {"mpsUT check, bad socket " + where}},
      {"properties", [&] { imp->props = ilMakeInt(3); }, [&] { imp->props = kept_props; },
       {"mpsUT check, bad property field " + where}},
      text_field(imp->imp->tool, {"mpsUT check, bad import->toolName"}),
      text_field(imp->imp->service, {"mpsUT check, bad import->serviceName"}),
      text_field(imp->imp->version, {"mpsUT check, bad import->serviceVersion"}),
      text_field(imp->imp->service_host, {"mpsUT check, bad import->serviceHost"}),
      text_field(imp->imp->session, {"mpsUT check, bad import->sessionName"}),
      text_field(imp->imp->session_host, {"mpsUT check, bad import->sessionHost"}),
      {"import port", [&] { kept_port = imp->imp->service_port; imp->imp->service_port = 0; },
       [&] { imp->imp->service_port = kept_port; }, {"mpsUT check, bad import->servicePort"}},
      {"server pid", [&] { imp->imp->server_pid = 0; }, [&] { imp->imp->server_pid = kept_pid; },
       {"mpsUT check, bad import->serverPid"}},
      {"no import functions", [&] { kept_funcs = imp->imp->funcs; imp->imp->funcs.clear(); },
       [&] { imp->imp->funcs = kept_funcs; }, {"mpsUT check, bad import->nfuncs"}},
      {"function not a symbol", [&] { kept_funcs = imp->imp->funcs; imp->imp->funcs[1] = ilMakeInt(7); },
       [&] { imp->imp->funcs = kept_funcs; }, {"mpsUT check, exported func not symbol (1)"}},
      text_field(exp->exp->tool, {"mpsUT check, bad export->toolName"}),
      text_field(exp->exp->session_host, {"mpsUT check, bad export->sessionHost"}),
      {"export port", [&] { kept_port = exp->exp->service_port; exp->exp->service_port = 0; },
       [&] { exp->exp->service_port = kept_port; }, {"mpsUT check, bad export->servicePort"}},
      {"no export functions", [&] { kept_funcs = exp->exp->funcs; exp->exp->funcs.clear(); },
       [&] { exp->exp->funcs = kept_funcs; }, {"mpsUT check, bad export->nfuncs"}},
      {"listed handle not a client", [&] { exp->exp->clients.push_back(&not_a_client); },
       [&] { exp->exp->clients.pop_back(); }, {"mpsUT check export, client in client list not a client"}},
      {"listed client of another export",
       [&] { exp->exp->clients.push_back(&elsewhere); as_client(&unlisted)(); },
       [&] { exp->exp->clients.pop_back(); back_to_import(); },
       {"mpsUT check export, client->service not equal to export",
        "mpsUT check, client NOT in service's client list"}},
      {"empty client", as_client(&empty_client), back_to_import,
       {"mpsUT check, bad client->WBname", "mpsUT check, bad client->host", "mpsUT check, bad client->pid",
        "mpsUT check, NULL client->service",
        "mpsUT check, bad client->handle not equal to handle->ptr.cl"}},
      {"client not in its service's list", as_client(&unlisted), back_to_import,
       {"mpsUT check, client NOT in service's client list"}},
  };
  // Live handles of the suite are sound: the check names none of them.
  const std::multiset<std::string> sound = handle_check_lines();
  EXPECT_TRUE(sound.empty()) << *sound.begin();
  for (const fault& f : faults) {
    f.put();
    std::multiset<std::string> found = handle_check_lines();
    const unsigned protocol = imp->protocol;
    const ilValue funcs_at_1 = imp->imp->funcs.size() > 1 ? imp->imp->funcs[1] : ilNil;
    f.take();
    for (const std::string& line : sound) found.erase(found.find(line));
    std::multiset<std::string> wanted(f.lines.begin(), f.lines.end());
    EXPECT_EQ(wanted, found) << f.what;
    // The check reports and repairs nothing.
    if (f.what == "protocol") EXPECT_EQ(0u, protocol);
    if (f.what == "function not a symbol") EXPECT_EQ(ilMakeInt(7), funcs_at_1);
  }
  EXPECT_EQ(sound, handle_check_lines());
  EXPECT_TRUE(mpssClose(own_export));
  EXPECT_TRUE(mpssClose(other_export));
}

TEST_F(messaging_peers, a_value_of_unknown_code_is_answered_bad_element) {
  int s = raw_client();
  ASSERT_GT(s, 0);
  wire body;
  body.word(7).text("add").word(3).word(99).word(15);
  send_all(s, wire::message(11, body));
  std::string reply;
  auto start = std::chrono::steady_clock::now();
  while (reply.size() < 8 + 4 + 4 + 4 + 24 && seconds_since(start) < 10) {
    char buffer[256];
    if (net_wait_readable(s, 200) <= 0) continue;
    ssize_t n = net_recv(s, buffer, sizeof buffer);
    if (n <= 0) break;
    reply.append(buffer, size_t(n));
  }
  net_close(s);
  wire expected;
  expected.word(7).word(8).text("Bad element in arglist");
  std::vector<char> m = wire::message(14, expected);
  EXPECT_EQ(std::string(m.begin(), m.end()), reply);
}

// Each hostile peer is cut off with a bad message on the peer's standard
// error (the build without the interpreter: in its debug log), and the peer
// goes on serving.
TEST_F(messaging_peers, hostile_peers_are_disconnected_and_the_program_goes_on) {
  struct hostile_case {
    const char* name;
    std::vector<char> bytes;
  };
  wire nested;
  nested.word(1).text("listLength");
  for (int i = 0; i < 100000; ++i) nested.word(3);
  nested.word(4).word(1);
  for (int i = 0; i < 100000; ++i) nested.word(15);
  std::vector<char> endless = wire::message(30, wire().word(1).text("listLength").word(3));
  for (int i = 0; i < 5000; ++i) {
    std::vector<char> part = wire::message(33, wire().word(4).word(1));
    endless.insert(endless.end(), part.begin(), part.end());
  }
  const hostile_case cases[] = {
      {"4 GB announced", wire::message(11, wire().word(1), 0xFFFFFFF0u)},
      {"parts without end", endless},
      {"lists 100,000 deep", wire::message(11, nested)},
  };
  struct peer_case {
    const char* tool;
    std::string log;
    const char* logged;
    ilValue handle;
  };
  const peer_case peers[] = {
      {"T", peer_log, "bad message from", service},
      {"C", client_debug_log, "bad message", client_service},
  };
  for (const peer_case& p : peers)
    for (const hostile_case& c : cases) {
      SCOPED_TRACE(std::string(p.tool) + ": " + c.name);
      size_t before = read_file(p.log).size();
      int s = raw_client(p.tool);
      ASSERT_GT(s, 0);
      send_all(s, c.bytes);
      EXPECT_TRUE(closed_by_peer(s, 20));
      net_close(s);
      EXPECT_NE(std::string::npos, read_file(p.log).find(p.logged, before));
      EXPECT_EQ(5, ilGetInt(mpssRemoteCall(p.handle, ilSym("add"), ilList2(ilMakeInt(2), ilMakeInt(3)), ilNil, 20,
                                           ilNil)));
    }
}

// A client that asks and leaves before the answer: the answer meets a
// closed connection, and the peer goes on.
TEST_F(messaging_peers, an_answer_to_a_peer_gone_away_leaves_the_program_running) {
  int s = raw_client();
  ASSERT_GT(s, 0);
  wire body;
  body.word(9).text("stall").word(3).word(4).word(1).word(15);
  send_all(s, wire::message(11, body));
  net_close(s);
  EXPECT_EQ(5, ilGetInt(call("add", ilList2(ilMakeInt(2), ilMakeInt(3)), 30)));
  EXPECT_EQ(0, ::waitpid(peer, nullptr, WNOHANG));
}

TEST_F(messaging_peers, an_interest_in_a_service_fires_once_when_it_is_exported) {
  eval("noticed = nil");
  eval("procedure(notice(tool service version session host) "
       "noticed = cons(list(tool service version session host) noticed))");
  ASSERT_EQ(ilSymT(), eval("_mpsNotifyOnExport(\"T\" \"calc2\" \"1.0\" 'notice nil nil)"));
  std::string expected = std::string("((\"T\" \"calc2\" \"1.0\" \"kv_mps_test\" \"") + mpssDefaultSessionHost() + "\"))";
  for (int round = 0; round < 2; ++round) {
    // The second export of the same service finds the interest gone.
    EXPECT_EQ(ilSymT(), call("more", ilNil, 20));
    // The first notice is waited for; the second round waits out three
    // seconds in which a second notice would come.
    auto start = std::chrono::steady_clock::now();
    while (seconds_since(start) < (round == 0 ? 30 : 3) &&
           (round == 1 || ilPrintToString(eval("noticed")) != expected)) {
      emProcessEvents(0);
      ::usleep(100000);
    }
    EXPECT_EQ(expected, ilPrintToString(eval("noticed")));
  }
}

// The socket inodes of a process, and the listening sockets of the
// machine with their local addresses.
std::set<std::string> socket_inodes(pid_t pid) {
  std::set<std::string> out;
  std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d)) {
      char target[256];
      ssize_t n = ::readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      std::string t(target, size_t(n));
      if (t.rfind("socket:[", 0) == 0) out.insert(t.substr(8, t.size() - 9));
    }
    ::closedir(d);
  }
  return out;
}

TEST_F(messaging_peers, every_listening_socket_is_bound_to_loopback) {
  std::set<std::string> inodes;
  for (pid_t p : {peer, client_peer, name_server, ::getpid()}) {
    std::set<std::string> mine = socket_inodes(p);
    inodes.insert(mine.begin(), mine.end());
  }
  int listening = 0;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream row(line);
      std::string slot, local, remote, state, queues, timer, retr, uid, timeout, inode;
      row >> slot >> local >> remote >> state >> queues >> timer >> retr >> uid >> timeout >> inode;
      if (state != "0A" || !inodes.count(inode)) continue;
      ++listening;
      EXPECT_EQ("0100007F", local.substr(0, local.find(':'))) << table << ": " << line;
    }
  }
  // The name server's and both peers' exports at least.
  EXPECT_GE(listening, 3);
}

TEST_F(messaging_peers, a_session_host_of_another_machine_is_refused) {
  output_capture capture;
  EXPECT_EQ(ilNil, mpssImport("T", "calc", "1.0", nullptr, "kv-no-such-host.example.org", false));
  EXPECT_EQ(ilNil, mpssExport("T", "calc", "1.0", ilCons(ilSym("add"), ilNil), ilNil, nullptr,
                              "kv-no-such-host.example.org"));
  std::string err = capture.err();
  EXPECT_NE(std::string::npos,
            err.find("session host kv-no-such-host.example.org is not this machine; the messaging link "
                     "serves 127.0.0.1 only"))
      << err;
}


// The board program in a session: a peer imports its service "zor", runs
// command lines and language text in it, while the console is read beside.
class messaging_program : public messaging_peers {
 protected:
  void SetUp() override {
    board = *folder / "board";
    std::filesystem::create_directories(board);
    std::filesystem::copy_file(std::filesystem::path(KV_SOURCE_DIR) / "tests/behaviour/cases/area_forms/routed.dsn",
                               board / "routed.dsn", std::filesystem::copy_options::overwrite_existing);
  }
  void TearDown() override {
    if (program > 0) {
      ::kill(program, SIGTERM);
      ::waitpid(program, nullptr, 0);
    }
    if (input >= 0) ::close(input);
  }
  // Starts the program on the board with the switches, its console a pipe.
  void start(std::vector<std::string> switches, const std::vector<std::string>& extra_env = {}) {
    int pipe_ends[2];
    ASSERT_EQ(0, ::pipe2(pipe_ends, O_CLOEXEC));
    std::vector<std::string> argv{KV_KESTROVE, "-nograph", "routed.dsn"};
    argv.insert(argv.end(), switches.begin(), switches.end());
    log = (board / "program.log").string();
    program = spawn(argv, extra_env, log, pipe_ends[0], board.string());
    ::close(pipe_ends[0]);
    input = pipe_ends[1];
    ASSERT_GT(program, 0);
  }
  bool log_shows(const std::string& text, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      if (read_file(log).find(text) != std::string::npos) return true;
      ::usleep(100000);
    }
    return false;
  }
  std::filesystem::path board;
  std::string log;
  pid_t program = -1;
  int input = -1;
};

// A client library is loaded by its name and its start function runs; a
// missing library or start function is reported, a name too long for a
// client is refused, and the program goes on.
TEST_F(messaging_program, cload_loads_a_client_library_and_runs_its_start_function) {
  const std::filesystem::path probe(KV_CLOAD_PROBE);
  // The same library under a name whose start function it lacks.
  std::filesystem::create_symlink(probe, board / "libkv_other.so");
  // The longest name a client may have is looked for; one more character
  // is refused without a look.
  const std::string longest = "./" + std::string(124, 'n');
  const std::string too_long = longest + "x";
  start({}, {"LD_LIBRARY_PATH=" + probe.parent_path().string()});
  const std::string lines =
      "drevo_cmd cload(\"libkv_cload_probe\")\n"
      "drevo_cmd cload(\"./libkv_other\")\n"
      "drevo_cmd cload(\"libkv_no_such_library\")\n"
      "drevo_cmd cload(\"" + longest + "\")\n"
      "drevo_cmd cload(\"" + too_long + "\")\n"
      "write wire after.w\n";
  ASSERT_EQ(ssize_t(lines.size()), ::write(input, lines.data(), lines.size()));
  ::close(input);
  input = -1;
  int status = -1;
  ASSERT_EQ(program, ::waitpid(program, &status, 0));
  program = -1;
  const std::string out = read_file(log);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  EXPECT_EQ("started\n", read_file((board / "cload_started").string())) << out;
  EXPECT_NE(std::string::npos,
            out.find("Library function ./libkv_other_init could not be found in library ./libkv_other.so"))
      << out;
  EXPECT_NE(std::string::npos, out.find("Library file libkv_no_such_library.so could not be opened")) << out;
  EXPECT_NE(std::string::npos, out.find("Library file " + longest + ".so could not be opened")) << out;
  EXPECT_NE(std::string::npos, out.find("Library name " + too_long + " is longer than 126 characters")) << out;
  EXPECT_EQ(std::string::npos, out.find("Library file " + too_long)) << out;
  EXPECT_TRUE(std::filesystem::exists(board / "after.w")) << out;
}

TEST_F(messaging_program, a_session_peer_runs_commands_and_language_text_beside_the_console) {
  start({"-mpssession", "T"});
  ilValue zor = ilNil;
  for (int i = 0; i < 300 && !mpssIsHandle(zor); ++i) {
    zor = mpssImport("zor", "zor", "v1", "T", nullptr, false);
    if (!mpssIsHandle(zor)) ::usleep(100000);
  }
  ASSERT_TRUE(mpssIsHandle(zor)) << read_file(log);
  auto remote = [&](const char* fn, const char* text) {
    return mpssRemoteCall(zor, ilSym(fn), ilCons(ilMakeString(text), ilNil), ilNil, 60, ilNil);
  };
  EXPECT_TRUE(ilIsFixnum(remote("zor_cmd", "write wire t.w")));
  EXPECT_NE(std::string::npos, read_file((board / "t.w").string()).find("(wiring")) << read_file(log);
  // The text is evaluated in the program: its own zor_cmd writes there.
  EXPECT_TRUE(ilIsFixnum(remote("drevo_cmd", "zor_cmd(\"write wire t2.w\")")));
  EXPECT_TRUE(std::filesystem::exists(board / "t2.w"));
  ASSERT_EQ(7, ::write(input, "route\r\n", 7));
  EXPECT_TRUE(log_shows("Start Route Pass 1 of 1", 60)) << read_file(log);
  // The end of the console leaves the session served.
  ::close(input);
  input = -1;
  EXPECT_TRUE(ilIsFixnum(remote("zor_cmd", "write wire t3.w")));
  EXPECT_TRUE(std::filesystem::exists(board / "t3.w"));
  EXPECT_EQ(0, ::waitpid(program, nullptr, WNOHANG));
  mpssClose(zor);
}

TEST_F(messaging_program, without_a_session_the_end_of_the_console_quits) {
  start({});
  ::close(input);
  input = -1;
  int status = -1;
  for (int i = 0; i < 600 && ::waitpid(program, &status, WNOHANG) == 0; ++i) ::usleep(100000);
  ASSERT_TRUE(WIFEXITED(status)) << read_file(log);
  program = -1;
  EXPECT_EQ(0, WEXITSTATUS(status));
}

TEST_F(messaging_program, without_the_language_link_no_service_is_exported) {
  start({"-nodrevo", "-mpssession", "T2"});
  EXPECT_TRUE(log_shows("Enter command", 60)) << read_file(log);
  smanEntry e;
  e.session = "T2";
  e.tool = "zor";
  e.service = "zor";
  e.version = "v1";
  EXPECT_TRUE(smanLookupNoCheck(nullptr, e));
  EXPECT_EQ(0u, e.port);
}

}  // namespace
