// What the units of the messaging library share: the state, the handle
// records and the steps one unit calls in another.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "lang/core/il.h"
#include "messaging/event_manager.h"

enum mps_kind { MPS_IMPORT = 1, MPS_EXPORT = 2, MPS_CLIENT = 3, MPS_OBSOLETE = 4 };

enum mps_msg : unsigned {
  MPS_MSG_CALL = 11, MPS_MSG_CALL_NO_RESULT = 12, MPS_MSG_RESULT = 13, MPS_MSG_ERROR = 14,
  MPS_MSG_SERVER_EXIT = 15, MPS_MSG_CLIENT_EXIT = 16, MPS_MSG_IMPORT = 20, MPS_MSG_IMPORT_REPLY = 21,
  MPS_MSG_COMPOUND_CALL = 30, MPS_MSG_COMPOUND_CALL_NO_RESULT = 31, MPS_MSG_COMPOUND_RESULT = 32,
  MPS_MSG_COMPOUND_BODY = 33, MPS_MSG_COMPOUND_TAIL = 34,
};

inline constexpr size_t kMsgBuffer = 16384;
inline constexpr size_t kPartLimit = 16000;

struct mps_handle;

struct mps_import_rec {
  std::string tool, service, version, service_host, address, session, session_host;
  uint16_t service_port = 0;
  uint32_t server_pid = 0;
  std::vector<ilValue> funcs;  // interned symbols
  emInputId input = nullptr;
  mps_handle* handle = nullptr;
};

struct mps_client_rec;

struct mps_export_rec {
  std::string tool, service, version, service_host, session, session_host;
  uint16_t service_port = 0;
  emInputId input = nullptr;
  std::vector<ilValue> funcs;
  ilValue function_table = ilNil;
  std::vector<mps_client_rec*> clients;  // newest first
  std::vector<std::string> extra_hosts;
  mps_handle* handle = nullptr;
};

struct mps_client_rec {
  std::string wb_name, host;
  uint32_t pid = 0;
  emInputId input = nullptr;
  mps_export_rec* service = nullptr;
  mps_handle* handle = nullptr;
};

struct mps_queued {
  std::vector<char> data;
  size_t pos = 0;
  int timer = 2;
};

struct mps_compound {
  unsigned first_type = 0;
  std::vector<std::vector<char>> parts;
  size_t total = 0;
};

struct mps_handle {
  int kind = 0;
  int timeout = 60;
  unsigned protocol = 0;
  std::vector<char> read_buf;  // kept partial input
  size_t read_len = 0;
  std::deque<mps_queued> wbuf;
  bool write_timer = false;
  mps_compound* compound = nullptr;
  int busy = 0;
  int sock = 0;
  ilValue props = ilNil;
  mps_import_rec* imp = nullptr;
  mps_export_rec* exp = nullptr;
  mps_client_rec* cl = nullptr;
  ilValue self = ilNil;  // the language value (not a root: the value owns this record)
};

struct mps_call_rec {
  uint32_t thid = 0;
  ilValue callback = ilNil, user_data = ilNil, args = ilNil;
  std::string function;
  mps_handle* handle = nullptr;
  emTimeoutId timeout_id = 0;
};

struct mps_watch {
  int sock = 0;
  uint32_t thid = 0;
  ilValue result = ilNil;
  bool done = false;
};

struct mps_notify_rec {
  uint16_t id = 0;
  ilValue callback = ilNil;  // protected while the record lives
  std::string tool, service, version, session, host;
};

struct mps_state {
  bool exiting = false;
  bool key = false;
  std::string current_host, process_id, session_host, session_name, program_name;
  std::string error_text;
  std::string saved_err;
  bool has_saved_err = false;
  ilValue sym_error = ilNil, sym_timeout = ilNil, sym_nores = ilNil, sym_timeout_handler = ilNil,
          sym_exit_handler = ilNil, sym_error_handler = ilNil, sym_encap = ilNil, sym_encap_s = ilNil;
  FILE* log = nullptr;
  int debug_level = 0;
  int handle_type = 0;
  uint32_t last_call_id = 0;
  unsigned pid = 0;
  int default_timeout = 60;
  mps_watch* watch = nullptr;
  std::vector<mps_call_rec*> pending;
  std::vector<mps_import_rec*> imports;
  std::vector<mps_export_rec*> exports;
  int close_timeout = 5;
  int notifier_sock = 0;
  uint16_t notifier_port = 0;
  uint16_t last_notify_id = 0;
  emInputId notifier_input = nullptr;
  std::vector<mps_notify_rec*> notifications;  // newest first
};

extern mps_state* mps;

// ---- log and errors ---------------------------------------------------------
void mpssLog(int level, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
[[noreturn]] void mpssRaiseError(const char* name, const char* message, ilValue value);
[[noreturn]] void mpssRaiseError2(const char* name, const char* message);
// Reports a peer that broke the protocol or its limits, on standard error
// and in the debug log.
void mpssBadPeer(mps_handle* h, const char* what);
void mpssSaveErrMsg();
void mpssForgetErrMsg();
void mpssOpenDebugLog(const char* path);

// ---- handles -------------------------------------------------------------------
mps_handle* mpssNewHandle(int kind);
mps_handle* mpssHandleOf(ilValue v);  // null for other values
// A property of the handle's list (key, value, key, value ...); nil when absent.
ilValue mpssHandleProp(mps_handle* h, ilValue key);
void mpssRegisterBuiltins();
int mpssObsoleteHandle(mps_handle* h);
void mpssLostConnection(mps_handle* h);
void mpssRemoveImport(mps_handle* h);
void mpssRemoveExport(mps_handle* h);
void mpssRemoveClient(mps_handle* h);
void mpssUnplugClient(mps_handle* h);
emInputId mpssAddInput(int sock, int kind, mps_handle* h);
void mpssRemoveInput(emInputId id);

// ---- transport -----------------------------------------------------------------
int mpssGetListenerSocket(uint16_t* port);
int mpssGetCommsSocket(uint16_t port, const std::string& address);
int mpsWrite(mps_handle* h, const char* data, size_t len);
bool mpssWriteHandleBuffers(mps_handle* h);
void mpssio_FlushOnExit(mps_handle* h);
void mpssWaitUntilSocketCloses(int sock);
bool mpssio_writeProtocol(mps_handle* h);
bool mpssio_readPreamble(int sock, unsigned* value);

// ---- message buffers -------------------------------------------------------------
inline constexpr size_t kMpsPoolEntries = 512;
struct mps_buffer_counts {
  int allocated = 0, reuses = 0, returns = 0;
  size_t total = 0;
};
void mpssBufferInit();
// A buffer of at least the size: from the pool up to 16 KB (sizes rounded
// to 1 KB), else outside it.
char* mpssGetBuffer(size_t size);
void mpssFreeBuffer(char* buffer);
void mpssBufferCheck();
mps_buffer_counts mpssBufferCounts();
bool mpssIsPooled(const char* buffer);

// ---- wire ----------------------------------------------------------------------
class xdr_stream;
// A message being built: its buffer, its type and the handle its parts go to.
struct mps_out_msg {
  mps_handle* handle;
  unsigned type;
  char* buf = nullptr;  // kMsgBuffer bytes from the pool while the message is built
  bool compound = false;
  std::string failure;
};
bool mpsioW_value(mps_out_msg& m, xdr_stream& x, ilValue v);
// Reads one value; "" on success, else why: "bad element" for a value the
// reader does not know, "too deep" for nesting past the limit.
std::string mpsioR_value(xdr_stream& x, ilValue* out, size_t max_string, mps_handle* h);
bool mpssio_funcall(unsigned type, mps_handle* h, const char* name, uint32_t thid, ilValue args);
bool mpssio_result(mps_handle* h, uint32_t thid, ilValue value);
bool mpssio_exit_message(mps_handle* h, unsigned type);
bool mpssio_importReply(mps_handle* h);
bool mpssio_serverHandShake(mps_handle* h);
void mpssio_read(int sock, mps_handle* h);

// ---- calls ---------------------------------------------------------------------
ilValue mpssApplyRFC(mps_handle* h, const std::string& name, ilValue args);
void mpssRmtResultDispatch(uint32_t thid, ilValue value);
void mpssSubLoop(long seconds, mps_handle* h, bool once);
void mpssDispatchListener(mps_handle* h);
void mpssUpdateClient(mps_handle* h, const std::string& wb, const std::string& host, uint32_t pid);
