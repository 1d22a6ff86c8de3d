// The client build of the messaging library: the same wire protocol as the
// interpreter-bound build, without the interpreter.  It carries a value
// model of its own (typed cells, nil the null pointer, a symbol table and an
// optional arena), plain handle records, and an error mechanism of a
// 1,024-byte error text, an optional hook and unwinding to the innermost
// error marker an operation set up.  It lives in a namespace of its own so
// that both builds link into one program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace mpsc {

// ---- values ----------------------------------------------------------------------

// Cell types; the high bit of the type byte marks a cell during a deep free.
enum mps_cell_type : uint8_t {
  MPSC_SYMBOL = 2, MPSC_LIST = 3, MPSC_INT = 4, MPSC_FLOAT = 7, MPSC_STRING = 8, MPSC_EF = 9,
  MPSC_ARRAY = 10, MPSC_PTR = 13, MPSC_INT_ARRAY = 25, MPSC_FLOAT_ARRAY = 26, MPSC_STRING_ARRAY = 27,
  MPSC_BYTE_ARRAY = 28,
};
inline constexpr uint8_t kMpscMark = 0x80;

struct mps_cell {
  uint8_t type;
};
using mpsValue = mps_cell*;
struct mpsHandle;

// A native procedure a symbol names: (argument count, argument vector).
using mpsProcedure = mpsValue (*)(int, mpsValue*);

struct mps_symbol : mps_cell {
  uint16_t max_args, min_args;
  char* name;
  const char* arg_template;
  mpsProcedure procedure;
  mps_symbol* next;
};
struct mps_cons : mps_cell {
  mpsValue car, cdr;
};
struct mps_int : mps_cell {
  int32_t value;
};
struct mps_float : mps_cell {
  double value;
};
struct mps_string : mps_cell {
  char* text;
};
struct mps_ef : mps_cell {
  uint8_t blocking;  // 0: the call does not wait for its answer
  mpsHandle* handle;  // null once stale
  mpsValue function;
};
struct mps_array : mps_cell {
  uint16_t last;
  mpsValue* elements;
};
struct mps_ptr : mps_cell {
  uint8_t remote;  // 1 local (address), 2 remote (text)
  void* address;
  char* text;
};
struct mps_typed_array : mps_cell {
  int32_t count;
  void* elements;
};

inline constexpr uint8_t kMpscLocalPtr = 1, kMpscRemotePtr = 2;

mpsValue mpsMakeCons(mpsValue car, mpsValue cdr);
mpsValue mpsList1(mpsValue a);
mpsValue mpsList2(mpsValue a, mpsValue b);
mpsValue mpsList3(mpsValue a, mpsValue b, mpsValue c);
mpsValue mpsList4(mpsValue a, mpsValue b, mpsValue c, mpsValue d);
mpsValue mpsMakeInt(int32_t value);
mpsValue mpsMakeFloat(double value);
mpsValue mpsMakeString(const char* text);
mpsValue mpsMakePtr(void* address);
mpsValue mpsMakeRemotePtr(const char* text);
// The vectors (malloc'd; a string array's texts too) are taken over, not
// copied: the array frees them.
mpsValue mpsMakeIntArray(int32_t count, int32_t* elements);
mpsValue mpsMakeFloatArray(int32_t count, double* elements);
mpsValue mpsMakeStringArray(int32_t count, char** elements);
mpsValue mpsMakeByteArray(int32_t count, unsigned char* elements);
// An array of count nil elements (1 to 65,536).
mpsValue mpsMakeArray(int count);
// A non-blocking encapsulated function through the import handle.
mpsValue mpsMakeEF(mpsHandle* handle, mpsValue symbol);

int32_t mpsIntValue(mpsValue v);
double mpsFloatValue(mpsValue v);
// The text of a string or the name of a symbol; null for other values.
const char* mpsStringValue(mpsValue v);
void* mpsPtrValue(mpsValue v);  // null for a remote pointer
const char* mpsRemotePtrValue(mpsValue v);
const char* mpsSymbolName(mpsValue v);
int mpsArrayLast(mpsValue v);
mpsValue* mpsArrayVector(mpsValue v);
mpsValue mpsCar(mpsValue v);
mpsValue mpsCdr(mpsValue v);
int32_t mpsTypedArrayCount(mpsValue v);
void* mpsTypedArrayVector(mpsValue v);
void mpsSetCar(mpsValue cell, mpsValue v);
void mpsSetCdr(mpsValue cell, mpsValue v);

bool mpsIsInt(mpsValue v);
bool mpsIsFloat(mpsValue v);
bool mpsIsSymbol(mpsValue v);
bool mpsIsString(mpsValue v);
bool mpsIsArray(mpsValue v);
bool mpsIsLocalPtr(mpsValue v);
bool mpsIsUserObject(mpsValue v);
bool mpsIsList(mpsValue v);
bool mpsIsIntArray(mpsValue v);
bool mpsIsFloatArray(mpsValue v);
bool mpsIsStringArray(mpsValue v);
bool mpsIsByteArray(mpsValue v);
bool mpsIsEF(mpsValue v);
bool mpsIsNil(mpsValue v);
bool mpsIsNotNil(mpsValue v);

mpsValue mpsLastCell(mpsValue list);
mpsValue mpsAppendElement(mpsValue v, mpsValue list);
mpsValue mpsJoin(mpsValue first, mpsValue second);
// "%?" the symbol __MPSVAR__, "%S" a symbol by name, "%a"/"%l" a value,
// "%d" an integer, "%f" a double, "%p" a local pointer, "%s" a string.
mpsValue mpsBuildList(const char* format, ...);
int mpsLength(mpsValue v);
// A list's element at 1-based index, an array's at 0-based; null when none.
mpsValue mpsNth(mpsValue v, int index);
void mpsSetNth(mpsValue v, int index, mpsValue element);
// nil 3, symbol 2, list 3, integer 4, float 6, string 7, array 8,
// encapsulated function 10, typed arrays 11 to 14, else 15.
int mpsTypeOf(mpsValue v);
bool mpsEqual(mpsValue a, mpsValue b);
void mpsPrint(FILE* stream, mpsValue v);
mpsValue mpsCopyDeep(mpsValue v);
mpsValue mpsCopy(mpsValue v);
void mpsFreeDeep(mpsValue v);
void mpsFreeSpine(mpsValue v);

mps_symbol* mpsIntern(const char* name);
mps_symbol* mpsFindSymbol(const char* name);

// The arena: values of many calls made without single frees and released
// together by a collection.
void mpsUseGC();
void mpsGC();
void mpsGCStat(int selector);
void mpsGCHold();
void mpsGCRelease();
mpsValue mpsCopyOutOfHeap(mpsValue v);
void mpsFreeOutOfHeap(mpsValue v);
int mpsGCCount();

// Live encapsulated functions: their number and the table's slots.
size_t mpsEFTableSlots();
void mpsInvalidateEFs(mpsHandle* h);

// ---- handles ---------------------------------------------------------------------

enum mpsc_kind { MPSC_IMPORT = 1, MPSC_EXPORT = 2, MPSC_CLIENT = 3, MPSC_OBSOLETE = 4, MPSC_FREED = 5 };

struct mpsc_service;  // the import, export or client record of the services
using mpsLostFunction = void (*)(mpsHandle*);

struct mpsc_queued {
  std::vector<char> data;
  size_t pos = 0;
  int retry = 2;  // seconds until the write timer tries again; doubles up to 16
};

struct mpsHandle {
  int kind = 0;
  int timeout = 60;
  uint16_t protocol = 0;
  std::vector<char> saved_input;
  size_t saved_length = 0, saved_position = 0;
  std::deque<mpsc_queued> output;
  struct mpsc_compound* compound = nullptr;
  int busy = 0;
  int sock = 0;
  mpsLostFunction lost_connection = nullptr;
  void* input = nullptr;  // the event manager's registration of the socket
  bool write_timer = false;  // a timer of the event manager writes the queue
  uint32_t write_timer_id = 0;
  std::string error_text;
  bool has_error_text = false;
  mpsc_service* service = nullptr;
};

mpsHandle* mpsMakeHandle(int kind);
mpsHandle* mpsObsoleteHandle(mpsHandle* h);
void mpsFreeHandle(mpsHandle* h);

// What the records of a handle's kind tell; filled by the services.
struct mpsc_service {
  std::string tool, service, version, host, session, wb_name, address;
  std::vector<mps_symbol*> functions;
  uint16_t port = 0;
  uint32_t server_pid = 0;
  std::string session_host;  // where an export was announced first
  // A client's key: -1 until its hand-shake, then made of its process id
  // and the time.
  int client_key = -1;
  // An export's hook, told (client key, no clients left) when a client goes.
  void (*client_exit)(int, bool) = nullptr;
  std::vector<std::string> extra_hosts;  // an export's further name servers (mpsXHost)
};

// Property numbers of mpsSetHandleProp and mpsGetHandleProp.
enum mpsc_property {
  MPSC_PROP_LOST = 1, MPSC_PROP_TOOL, MPSC_PROP_SERVICE, MPSC_PROP_VERSION, MPSC_PROP_HOST,
  MPSC_PROP_SESSION, MPSC_PROP_TIMEOUT, MPSC_PROP_FUNCTIONS, MPSC_PROP_ERROR,
};
// A property's value: a text, a number, the callback or a list of symbols.
struct mpsc_prop_value {
  std::string text;
  int number = 0;
  mpsLostFunction callback = nullptr;
  mpsValue list = nullptr;
  bool none = false;  // with property 9: no error text (clears it)
};
bool mpsSetHandleProp(mpsHandle* h, int property, const mpsc_prop_value& value);
bool mpsGetHandleProp(mpsHandle* h, int property, mpsc_prop_value* out);
bool mpsSetHandleTimeout(mpsHandle* h, int seconds);
bool mpsGetHandleTimeout(mpsHandle* h, int* out);
// The program name of a client handle's peer.
const char* mpsGetWBName(mpsHandle* h);

// ---- the library ---------------------------------------------------------------------

// "MPSC 2.0" on the first call, "" on later ones.
const char* mpscInit(int* argc, char** argv);
void mpscExit();
bool mpscIsInitialized();
void mpsRemoveSessionArgs(int* argc, char** argv);
void mpsSetStdout(const char* path);
void mpsStdoutList(mpsValue v);
void mpsRegErrorHook(void (*hook)(const char*));
void mps_log(const char* path, int level);
const char* mpscGetErrString();
const char* mpsDefaultSessionName();
const char* mpsDefaultSessionHost();
const char* mpscProcessIdText();
int mpscCloseTimeout();

// Log lines of the level: "#name#" indented by 3 blanks a level.
void mpscLog(int level, const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Reports an error: "source:message" in the error buffer, to the debug log
// and the hook; unwinds to the innermost error marker when one is set,
// else returns.
void mpscError(const char* source, const char* message);
void mpscErrorF(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

// An operation that must survive an error sets a marker on entry; an error
// inside unwinds to it and the operation returns its failure value.
struct mpsc_unwind {};
template <class R, class F>
R mpscGuarded(R failure, F body);

namespace detail {
extern int marker_depth;
void clear_last_error();
}  // namespace detail

template <class R, class F>
R mpscGuarded(R failure, F body) {
  detail::clear_last_error();
  ++detail::marker_depth;
  try {
    R result = body();
    --detail::marker_depth;
    detail::clear_last_error();
    return result;
  } catch (const mpsc_unwind&) {
    // The text stays, so that the caller can still ask for it.
    --detail::marker_depth;
    return failure;
  }
}

// ---- message buffers ---------------------------------------------------------------

// A buffer of at least the size: from the pool up to 16 KB (sizes rounded
// up to 1 KB), else outside it; returned with mpsFreeBuffer.
char* mpsGetBuffer(size_t size);
void mpsFreeBuffer(char* buffer);
// Frees the pooled buffers not in use.
void mpsBufferPurge();
// Writes the pool's counters and the entries in use to the debug log.
void mpsBufferCheck();
struct mpsc_buffer_counts {
  int allocated = 0, reuses = 0, returns = 0;
  size_t total = 0;
};
mpsc_buffer_counts mpscBufferCounts();
bool mpscIsPooled(const char* buffer);
void mpsc_buffer_init();
// A pooled buffer for the length of a scope.
struct mpsc_pooled_buffer {
  size_t size;
  char* p = mpsGetBuffer(size);
  explicit mpsc_pooled_buffer(size_t n) : size(n) {}
  mpsc_pooled_buffer(const mpsc_pooled_buffer&) = delete;
  mpsc_pooled_buffer& operator=(const mpsc_pooled_buffer&) = delete;
  ~mpsc_pooled_buffer() { mpsFreeBuffer(p); }
  char* data() const { return p; }
};

// ---- the wire ---------------------------------------------------------------------

inline constexpr size_t kMpscBuffer = 16384;  // a message buffer
inline constexpr size_t kMpscNameLimit = 1024;  // names and symbols on the wire
// The 8-byte header: type and body length.
void mpscPutHeader(char* buf, unsigned type, size_t body);

// Sends one encoded message or piece (header included); false when it
// could not go.
using mpscSender = bool (*)(void* target, const char* bytes, size_t len);
// Encodes a call (type 11, or 12 without a result) of the function with
// its arguments, in pieces of at most a buffer (30 or 31, then 33, and 34
// last) when it is long; false with the reason in *failure.
bool mpscio_encode_call(unsigned type, uint32_t call_id, const char* name, mpsValue args, uint16_t protocol,
                        mpscSender send, void* target, std::string* failure);
// Encodes a result (type 13; 32, 33 and 34 in pieces).
bool mpscio_encode_result(uint32_t call_id, mpsValue value, uint16_t protocol, mpscSender send, void* target,
                          std::string* failure);
// Decodes one value from the XDR words at *at (moved past it); strings up
// to max_string bytes.  "" on success, else why ("bad element", "too
// deep"), with MPS_ERROR in *out.  Encapsulated functions that arrive are
// bound to the handle being read.
std::string mpscio_decode_value(const char* data, size_t len, size_t* at, mpsValue* out, size_t max_string,
                                mpsHandle* reading);

// ---- connections, imports and calls -------------------------------------------------

// Sends one message now, or queues what the socket does not take; negative
// only when the connection was lost.
int mpsWrite(mpsHandle* h, const char* data, size_t len);
// Writes the queue; false while something stays queued.
bool mpssWriteHandleBuffers(mpsHandle* h);
// Reads what the socket holds and handles every whole message.
void mpsio_read(int sock, mpsHandle* h);
// The connection is gone: the import's callback is told and the handle
// becomes obsolete.
void mpsLostConnection(mpsHandle* h);
// Null for a session host other than this machine, a service nobody
// exports, or this process's own export.
mpsHandle* mpsImport(const char* tool, const char* service, const char* version, const char* session,
                     const char* host);
// Exports the functions (a list of symbols) as a service of this process,
// its listener on 127.0.0.1; null when it cannot be announced.
mpsHandle* mpsExport(const char* tool, const char* service, const char* version, mpsValue functions,
                     const char* session, const char* host);
// Announces the export to the name server of one more host; false when it
// is not an export, the host is not this machine or its name server
// refuses.
bool mpsXHost(mpsHandle* h, const char* host);
// Asks the host's name server to tell when the service is exported: the
// callback gets (tool, service, version, session, host) once.
using mpsNotifyFunction = void (*)(const char*, const char*, const char*, const char*, const char*);
bool mpsNotifyOnExport(const char* tool, const char* service, const char* version, mpsNotifyFunction callback,
                       const char* session, const char* host);
bool mpsIsExported(const char* tool, const char* service, const char* version, const char* session,
                   const char* host);
// The same with the name server's checked look-up.
mpsHandle* mpsImportWithCheck(const char* tool, const char* service, const char* version, const char* session,
                              const char* host);
// True while output stays queued on the handle.
bool mpsFlush(mpsHandle* h);
// The export's hook for clients that go: (client key, no clients left).
// Any other handle is ignored.
void mpsSetClientExitHook(mpsHandle* h, void (*hook)(int, bool));
bool mpsClose(mpsHandle* h);
// 1 when the handle's socket is valid.
int mpsCheck(mpsHandle* h);
// mpsCheck of an encapsulated function's handle; 0 for any other value.
int mpsCheckEncap(mpsValue v);
// Blocking calls: the result, MPS_TIMEOUT or MPS_ERROR (the handle's
// timeout, or the given seconds when not 0).
mpsValue mpsCall(mpsHandle* h, const char* function, mpsValue args);
mpsValue mpsCall_S(mpsHandle* h, const char* function, mpsValue args, int timeout);
// A call whose peer sends no result back; false when it could not be sent.
bool mpsCall_X(mpsHandle* h, const char* function, mpsValue args);
// A call whose result (or MPS_TIMEOUT once the seconds have passed, 0: the
// handle's timeout) goes to the callback with the user data, later, from
// the reader of the handle or a timer of the event manager.
using mpsCallback = void (*)(mpsValue result, void* user_data);
void mpsCall_A(mpsHandle* h, const char* function, mpsValue args, mpsCallback callback, int timeout,
               void* user_data);
// Waits for the next message on the handle (at most the seconds) and
// serves it.
void mpsNextEvent(mpsHandle* h);
void mpsNextEventT(mpsHandle* h, int seconds);
// Binds a native function to the symbol a peer calls; null when the
// symbol has one already.
mps_symbol* mpsDefineProcedure(const char* name, mpsProcedure procedure, int min_args, int max_args,
                               const char* arg_template);
// Applies a symbol's native function to the arguments, checked against
// its argument counts and template, or calls an encapsulated function over
// its connection (waiting for the answer when it is synchronous, else 0).
// Errors go to the innermost marker; the result is then 0.
mpsValue mpsApply(mpsValue function, mpsValue args);
mpsValue mpsApplyNamed(const char* name, mpsValue args);
// Whether the template letter admits the value: x integer, f float, n
// number, s symbol, t string, S either, l list (nil too), a array, e
// encapsulated function, o user-type value, & pointer, I D T B typed
// arrays, g any.
bool mpscTemplateAdmits(char letter, mpsValue v);
// (_MPS_Encap symbol) or (_MPS_Encap_s symbol) of a symbol with a native
// function, which a peer receives as a function it can call back; null
// for anything else.
mpsValue mpsEncap(mpsValue symbol);
mpsValue mpsEncap_s(mpsValue symbol);
// Whether a call of the function may go over the handle: one the import's
// hand-shake listed, or for a client any known symbol.
bool mpsFuncExported(mpsHandle* h, const char* function);
// A native function applied for a peer leaves a value to be freed once its
// answer has been sent (its result may share cells with it).
void mpsFreeAfterReply(mpsValue v);
// The program name of the client whose message is being read; null when
// it came over an import or nothing is read.
const char* mpsCallerName();
// Serves the handle's messages for the seconds.
void mpsSleep(mpsHandle* h, int seconds);

// ---- the blackboard --------------------------------------------------------------------
// A store of values the session's message server keeps (tool qvdMsgServer,
// service "BB"), reached over one import the library opens on first use
// and reopens when lost; the server is started when the session has none.
// The operations free the values given to them (pass a copy,
// mpsCopyDeep, to keep one); the answers are the caller's to free.
bool mpsConnectBB(const char* session, const char* host);
// True while output stays queued on the blackboard's connection.
bool mpsFlushMsgs();
void mpsSend(mpsValue v);
void mpsPut(mpsValue v);
void mpsPPut(mpsValue v);
void mpsDPut(mpsValue v, int n);
void mpsReplace(mpsValue old_value, mpsValue new_value);
void mpsRemove(mpsValue pattern);
void mpsRemoveAll(mpsValue pattern);
// The answer, nil when the server has none or gave none in time.
mpsValue mpsGet(mpsValue pattern);
mpsValue mpsGetAll(mpsValue pattern);
mpsValue mpsRead(mpsValue pattern);
mpsValue mpsReadAll(mpsValue pattern);
// Waits, serving the blackboard's connection, until a get answers.
mpsValue mpsBGet(mpsValue pattern);
// The registration id, 0 when none came.
int mpsRegInterest(mpsValue pattern, mps_symbol* callback);
void mpsUnregInterest(mpsValue v);
void mpsUnregTemplate(mpsValue pattern);
void mpsUnregTemplateID(int id);
bool mpsInitBBExitTimeout(int seconds, int* out);
// True when the server took the seconds.
bool mpsSetBBExitTimeout(int seconds);
bool mpsGetBBExitTimeout(int* out);
// Tells the server to leave and forgets the connection.
void mpsBBExit();
void mpsBBDebug();
void mpsBBDump();
// Shut-down's step: the blackboard's connection closes when it is good.
void mpsc_close_blackboard();
// The steps of shut-down over the services: this process's entries leave
// the name server, the clients' and the imports' output is flushed, every
// client is told that its server leaves and the exports' listeners close,
// each import tells its server that it leaves.
void mpsc_unexport_all();
void mpsc_flush_imports();
void mpsc_flush_clients();
void mpsc_close_exports();
void mpsc_close_imports();
// This process's interests leave the name servers they went to.
void mpsc_remove_interests();

// What the library state tells the other units.
uint32_t mpscNextCallId();
uint32_t mpscCurrentCallId();
const char* mpscProgramName();
const char* mpscHostName();

// The initialised flag's check of every operation: false (with the error)
// when the library is not started.
bool mpscCheckInit(const char* operation);

}  // namespace mpsc
