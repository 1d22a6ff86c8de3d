// The blackboard of the build without the interpreter: a store of values
// the session's message server keeps.  Every operation is one remote call
// over a single import of the server's service, opened on first use,
// reopened when its connection is lost, and preceded by starting the server
// when the session has none.
#include <unistd.h>
#include "messaging/mpsc.h"
#include "platform/net_socket.h"
#include "platform/process_start.h"

namespace mpsc {

namespace {

constexpr const char* kServerTool = "qvdMsgServer";
constexpr const char* kServerService = "BB";
constexpr const char* kServerVersion = "v1.0";
constexpr int kAnswerSeconds = 60;

mpsHandle* blackboard = nullptr;

// What a with-result call's callback stores.  A wait that gives up (its
// connection gone) leaves the box to the callback, which may still come
// from the call's timer.
struct answer_box {
  bool copy = false;  // get and read: a deep copy of the answer, else its integer
  bool done = false;
  bool abandoned = false;
  mpsValue value = nullptr;
  int number = 0;
};

bool is_nothing(mpsValue v) { return !v || v == mpsValue(mpsIntern("MPS_TIMEOUT")); }

void take_answer(mpsValue result, void* data) {
  auto* box = static_cast<answer_box*>(data);
  if (box->abandoned) {
    delete box;
    return;
  }
  // The reader frees what it received once this returns.
  if (box->copy)
    box->value = is_nothing(result) ? nullptr : mpsCopyDeep(result);
  else
    box->number = mpsIsInt(result) ? mpsIntValue(result) : 0;
  box->done = true;
}

void spawn_message_server() {
  if (std::string(mpsDefaultSessionHost()) != mpscHostName()) {
    mpscLog(1, "spawnQvdMsgServer", "unable to start on remote host\n");
    return;
  }
  if (start_detached({installed_tool("tools/bin/qvdMsgServer", kServerTool), "-mpssession", mpsDefaultSessionName()}) <
      0) {
    mpscLog(1, "spawnQvdMsgServer", "unable to start qvdMsgServer process\n");
    return;
  }
  ::sleep(2);
}

bool init_handle(const char* source, const char* session, const char* host) {
  return mpscGuarded(false, [&] {
    if (!session) session = mpsDefaultSessionName();
    if (!host) host = mpsDefaultSessionHost();
    if (!mpsIsExported(kServerTool, kServerService, kServerVersion, session, host)) spawn_message_server();
    blackboard = mpsImport(kServerTool, kServerService, kServerVersion, session, host);
    for (int attempt = 0; attempt < 8 && mpsCheck(blackboard) != 1; ++attempt) {
      if (blackboard) mpsClose(blackboard);
      ::sleep(unsigned(2 + attempt));
      blackboard = mpsImport(kServerTool, kServerService, kServerVersion, session, host);
    }
    if (mpsCheck(blackboard) == 1) return true;
    if (blackboard) mpsClose(blackboard);
    blackboard = nullptr;
    mpscLog(1, source, "Connection failed (session:%s) (host:%s)\n", session, host);
    mpscErrorF(source, "could not connect with qvdMsgServer on host %s\n", host);
    return false;
  });
}

void check_handle(const char* source) {
  if (mpsCheck(blackboard) == 1) return;
  mpscLog(1, source, "Connection lost (session:%s) (host:%s)\n", mpsDefaultSessionName(), mpsDefaultSessionHost());
  if (blackboard) mpsClose(blackboard);
  blackboard = nullptr;
  init_handle(source, nullptr, nullptr);
}

// The handle for an operation: connected when there is none, then checked
// unless the operation says otherwise.  Null when the server cannot be
// reached.
mpsHandle* obtain(const char* source, bool check = true, const char* check_source = nullptr) {
  if (!mpscCheckInit(source)) return nullptr;
  if (!blackboard && !init_handle(source, nullptr, nullptr)) return nullptr;
  if (check) check_handle(check_source ? check_source : source);
  return blackboard;
}

void send_without_result(mpsHandle* h, const char* function, mpsValue args) {
  mpsCall_X(h, function, args);
  mpsFreeDeep(args);
}

// Waits on the blackboard handle alone until the answer is stored; a call
// that could not be sent, or a lost connection, ends the wait with
// nothing.  The box is the caller's again only when the result is true.
bool call_with_result(mpsHandle* h, const char* function, mpsValue args, answer_box* box) {
  mpsCall_A(h, function, args, take_answer, kAnswerSeconds, box);
  mpsFreeDeep(args);
  if (mpscGetErrString()) {
    // Refused before it left: no callback will come.
    delete box;
    return false;
  }
  while (!box->done && mpsCheck(h) == 1) mpsNextEvent(h);
  if (box->done) return true;
  box->abandoned = true;
  return false;
}

mpsValue ask_value(const char* source, const char* function, mpsValue args, const char* check_source = nullptr) {
  mpsHandle* h = obtain(source, true, check_source);
  if (!h) {
    mpsFreeDeep(args);
    return nullptr;
  }
  auto* box = new answer_box;
  box->copy = true;
  if (!call_with_result(h, function, args, box)) return nullptr;
  mpsValue v = box->value;
  delete box;
  return v;
}

// The integer answer; false when none came.
bool ask_number(const char* source, const char* function, mpsValue args, int* out) {
  *out = 0;
  mpsHandle* h = obtain(source);
  if (!h) {
    mpsFreeDeep(args);
    return false;
  }
  auto* box = new answer_box;
  if (!call_with_result(h, function, args, box)) return false;
  *out = box->number;
  delete box;
  return true;
}

void tell(const char* source, const char* function, mpsValue args, bool check = true) {
  if (mpsHandle* h = obtain(source, check))
    send_without_result(h, function, args);
  else
    mpsFreeDeep(args);
}

mpsValue bget_callback(int, mpsValue*) { return mpsMakeInt(0); }

}  // namespace

bool mpsConnectBB(const char* session, const char* host) {
  if (!mpscCheckInit("mpsConnectBB")) return false;
  if (mpsCheck(blackboard) == 1) {
    mpscLog(1, "mpsConnectBB", "Closing connection for (session:%s) (host:%s)\n", mpsDefaultSessionName(),
            mpsDefaultSessionHost());
  }
  if (blackboard) mpsClose(blackboard);
  blackboard = nullptr;
  return init_handle("mpsConnectBB", session, host);
}

bool mpsFlushMsgs() {
  if (!mpscCheckInit("mpsFlushMsgs") || mpsCheck(blackboard) != 1) return false;
  bool queued = true;
  for (int i = 0; i < 1000000 && (queued = mpsFlush(blackboard)); ++i) {
  }
  return queued;
}

void mpsSend(mpsValue v) { tell("mpsSend", "send", mpsList1(v)); }
void mpsPut(mpsValue v) { tell("mpsPut", "put", mpsList1(v)); }
void mpsPPut(mpsValue v) { tell("mpsPPut", "pput", mpsList1(v)); }
void mpsDPut(mpsValue v, int n) { tell("mpsDPut", "dput", mpsList2(v, mpsMakeInt(n))); }
void mpsReplace(mpsValue old_value, mpsValue new_value) {
  tell("mpsReplace", "replace", mpsList2(old_value, new_value));
}
void mpsRemove(mpsValue pattern) { tell("mpsRemove", "remove", mpsList1(pattern)); }
void mpsRemoveAll(mpsValue pattern) { tell("mpsRemoveAll", "removeAll", mpsList1(pattern)); }

mpsValue mpsGet(mpsValue pattern) { return ask_value("mpsGet", "get", mpsList1(pattern)); }
mpsValue mpsGetAll(mpsValue pattern) { return ask_value("mpsGetAll", "getAll", mpsList1(pattern)); }
mpsValue mpsRead(mpsValue pattern) { return ask_value("mpsRead", "read", mpsList1(pattern), "mpsBGet"); }
mpsValue mpsReadAll(mpsValue pattern) {
  return ask_value("mpsReadAll", "readAll", mpsList1(pattern), "mpsBGet");
}

int mpsRegInterest(mpsValue pattern, mps_symbol* callback) {
  int id = 0;
  ask_number("mpsRegInterest", "regClause",
             mpsList3(pattern, nullptr, mpsList2(mpsIntern("_MPS_Encap"), callback)), &id);
  return id;
}

mpsValue mpsBGet(mpsValue pattern) {
  if (!obtain("mpsBlockGet")) {
    mpsFreeDeep(pattern);
    return nullptr;
  }
  mpsValue answer = mpsGet(mpsCopyDeep(pattern));
  if (answer) {
    mpsFreeDeep(pattern);
    return answer;
  }
  mps_symbol* cb = mpsFindSymbol("_bget_cb");
  if (!cb || !cb->procedure) cb = mpsDefineProcedure("_bget_cb", bget_callback, 1, 1, "l");
  if (!cb) cb = mpsIntern("_bget_cb");
  int id = mpsRegInterest(mpsCopyDeep(pattern), cb);
  // The server's call of the callback over the connection is what wakes
  // the wait; a connection that goes ends it.
  while (!answer && blackboard && mpsCheck(blackboard) == 1) {
    mpsNextEvent(blackboard);
    answer = mpsGet(mpsCopyDeep(pattern));
  }
  if (mpsCheck(blackboard) == 1) send_without_result(blackboard, "unregClause", mpsList1(mpsMakeInt(id)));
  mpsFreeDeep(pattern);
  return answer;
}

void mpsUnregInterest(mpsValue v) {
  if (!mpscCheckInit("mpsUnregInterest") || !blackboard) {
    mpsFreeDeep(v);
    return;
  }
  check_handle("mpsUnregInterest");
  if (blackboard)
    send_without_result(blackboard, "unregClause", mpsList1(v));
  else
    mpsFreeDeep(v);
}
void mpsUnregTemplate(mpsValue pattern) { tell("mpsUnregTemplate", "unregClause", mpsList1(pattern)); }
void mpsUnregTemplateID(int id) { tell("mpsUnregTemplateID", "unregClause", mpsList1(mpsMakeInt(id))); }

bool mpsInitBBExitTimeout(int seconds, int* out) {
  int answer = 0;
  ask_number("mpsInitBBExitTimeout", "setExitTimeout", mpsList2(mpsMakeInt(seconds), mpsMakeInt(1)), &answer);
  mpscLog(3, "mpsInitBBExitTimeout", "qvdMsgServer exit timeout = %d\n", answer);
  if (out) *out = answer;
  return true;
}

bool mpsSetBBExitTimeout(int seconds) {
  int answer = 0;
  bool answered =
      ask_number("mpsSetBBExitTimeout", "setExitTimeout", mpsList2(mpsMakeInt(seconds), mpsMakeInt(0)), &answer);
  mpscLog(3, "mpsSetBBExitTimeout", "qvdMsgServer exit timeout = %d\n", answer);
  return answered && answer == seconds;
}

bool mpsGetBBExitTimeout(int* out) {
  int answer = 0;
  ask_number("mpsGetBBExitTimeout", "getExitTimeout", nullptr, &answer);
  mpscLog(3, "mpsGetBBExitTimeout", "qvdMsgServer exit timeout = %d\n", answer);
  if (out) *out = answer;
  return true;
}

void mpsBBExit() {
  mpsHandle* h = obtain("mpsBBExit", false);
  if (!h) return;
  send_without_result(h, "exit", mpsList1(mpsMakeInt(0)));
  mpsClose(h);
  blackboard = nullptr;
}

void mpsBBDebug() { tell("mpsBBDebug", "debug", nullptr, false); }
void mpsBBDump() { tell("mpsBBDump", "dump", nullptr, false); }

void mpsc_close_blackboard() {
  if (mpsCheck(blackboard) != 1) return;
  mpsClose(blackboard);
  blackboard = nullptr;
}

}  // namespace mpsc
