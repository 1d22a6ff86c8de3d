// What the extension language sees of the messaging library: the handle
// type mpsHandle (imports, exports and clients, with their properties) and
// the built-in functions.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "lang/core/il.h"
#include "messaging/messaging.h"
#include "messaging/mps_internal.h"
#include "platform/net_socket.h"
#include "platform/process_start.h"
#include "runtime/kw.h"

namespace {

// The language object's data is a single pointer to the record. It is returned by reference so
// that mpssNewHandle can set it and m_free can clear it.
mps_handle*& record_of(ilValue obj) { return *static_cast<mps_handle**>(ilUserObjectData(obj)); }

// Keeps alive what only the record refers to. An export marks the handles of its clients, so a
// connected client survives as long as its export does; a client does not mark its export in
// return.
void m_mark(ilValue obj) {
  mps_handle* h = record_of(obj);
  if (!h) return;
  ilMark(h->props);
  if (h->exp) {
    ilMark(h->exp->function_table);
    for (ilValue f : h->exp->funcs) ilMark(f);
    for (mps_client_rec* c : h->exp->clients) ilMark(c->handle->self);
  }
  if (h->imp)
    for (ilValue f : h->imp->funcs) ilMark(f);
}

// A handle the program no longer reaches takes its connection with it.
void m_free(ilValue obj) {
  mps_handle*& h = record_of(obj);
  if (!h) return;
  // A client leaves its export's list before its record goes: the export
  // may be swept in the same collection, after it.
  if (h->kind == MPS_IMPORT) mpssRemoveImport(h);
  else if (h->kind == MPS_EXPORT) mpssRemoveExport(h);
  else if (h->kind == MPS_CLIENT) mpssRemoveClient(h);
  if (h->cl) mpssUnplugClient(h);
  // The record is still needed by the removal calls above and by this one, so it is deleted last;
  // the null stored afterwards makes every later method call on the object see no record.
  mpssObsoleteHandle(h);
  delete h;
  h = nullptr;
}

// The reference points into the record, or at a shared empty string when the handle has no
// service, so it must not be kept beyond the handle. A client answers with the service it is
// connected to.
const std::string& service_of(mps_handle* h, bool version) {
  static const std::string none;
  if (h->imp) return version ? h->imp->version : h->imp->service;
  if (h->exp) return version ? h->exp->version : h->exp->service;
  if (h->cl && h->cl->service) return version ? h->cl->service->version : h->cl->service->service;
  return none;
}

// Returns a static buffer that the next call overwrites. The two texts are cut at 250 characters,
// so the longest name, with 16 hexadecimal digits, takes 525 characters and fits in the 600.
const char* m_print_name(ilValue obj) {
  static char buffer[600];
  mps_handle* h = record_of(obj);
  if (!h || h->kind == MPS_OBSOLETE) {
    std::snprintf(buffer, sizeof buffer, "mpsBAD:0x%lx", static_cast<unsigned long>(obj));
    return buffer;
  }
  char letter = h->kind == MPS_IMPORT ? 'I' : h->kind == MPS_EXPORT ? 'E' : 'C';
  std::snprintf(buffer, sizeof buffer, "mps%c_%.250s.%.250s:0x%lx", letter, service_of(h, false).c_str(),
                service_of(h, true).c_str(), static_cast<unsigned long>(obj));
  return buffer;
}

bool m_equal(ilValue a, ilValue b) { return a == b; }
// Uses nothing but the object's word, in agreement with m_equal, so equal handles hash alike:
// 0x12340 gives 0x91A xor 0x4, which is 0x91E.
long m_hash(ilValue obj) { return long((obj >> 5) ^ (obj >> 14)); }

bool is_handler(ilValue key) {
  return key == mps->sym_error_handler || key == mps->sym_exit_handler || key == mps->sym_timeout_handler;
}

// Consing at the front reverses the order: the functions a, b, c come out as (c b a), while the
// iterator below gives them as stored. A client yields nil.
ilValue func_list(mps_handle* h) {
  const std::vector<ilValue>* funcs = h->imp ? &h->imp->funcs : h->exp ? &h->exp->funcs : nullptr;
  ilValue out = ilNil;
  if (funcs)
    for (ilValue f : *funcs) out = ilCons(f, out);
  return out;
}

ilValue m_get(ilValue obj, ilValue key) {
  mps_handle* h = record_of(obj);
  // The raise must not return, since the lines below use the record without a further test.
  if (!h || h->kind == MPS_OBSOLETE) mpssRaiseError("MPS", " bad Handle ", obj);
  // The handler symbols skip the computed names and go straight to the property list, as does any
  // name not matched below.
  if (!is_handler(key) && ilIsSymbol(key)) {
    std::string name = ilGetPName(key);
    bool client = h->kind == MPS_CLIENT;
    auto not_for_clients = [&](const char* what) {
      std::string text = std::string(" ") + what + " not applicable to clients";
      mpssRaiseError2("MPS", text.c_str());
    };
    if (name == "toolName" || name == "sessionName" || name == "serviceName" || name == "version") {
      // Must come before the lookups that follow: they take the export record whenever there is no
      // import record, and a client may have neither.
      if (client) not_for_clients(name.c_str());
      if (name == "toolName") return ilMakeString((h->imp ? h->imp->tool : h->exp->tool).c_str());
      if (name == "sessionName") return ilMakeString((h->imp ? h->imp->session : h->exp->session).c_str());
      return ilMakeString(service_of(h, name == "version").c_str());
    }
    if (name == "hostName")
      return ilMakeString((h->imp ? h->imp->service_host : h->exp ? h->exp->service_host : h->cl->host).c_str());
    if (name == "funcList") return func_list(h);
    if (name == "timeout") return ilMakeInt(h->timeout);
  }
  return mpssHandleProp(h, key);
}

// The value comes before the key here. Writing to an obsolete handle is ignored and still returns
// the value, whereas reading from one raises an error.
ilValue m_put(ilValue obj, ilValue value, ilValue key) {
  mps_handle* h = record_of(obj);
  if (!h || h->kind == MPS_OBSOLETE) return value;
  // An integer time-out goes into the record's field, which m_get reads back, and not into the
  // property list.
  if (ilIsSymbol(key) && std::strcmp(ilGetPName(key), "timeout") == 0 && ilIsFixnum(value)) {
    h->timeout = int(ilGetInt(value));
    return value;
  }
  // Handlers can be set on imports only; exports and clients raise an error.
  if (is_handler(key) && h->kind != MPS_IMPORT) mpssRaiseError("MPS", " property not applicable to handler", obj);
  // The list returned is stored back because the first property, or a new one, may change its
  // head.
  h->props = ilPlistSet(h->props, value, key);
  return value;
}

// The iteration's state holds a plain pointer to the record, so the handle must stay alive until
// m_iter_end deletes the state.
struct func_iter {
  size_t index;
  mps_handle* h;
};

void* m_iter_begin(ilValue obj) {
  mps_handle* h = obj ? record_of(obj) : nullptr;
  if (!h || h->kind == MPS_OBSOLETE) return nullptr;
  return new func_iter{0, h};
}

bool m_iter_next(void* state, ilValue* next) {
  auto* it = static_cast<func_iter*>(state);
  // The list is fetched and its size tested on each step, so a change of the list between two
  // steps does not lead past its end. A client has no list and ends at once.
  const std::vector<ilValue>* funcs = it->h->imp ? &it->h->imp->funcs : it->h->exp ? &it->h->exp->funcs : nullptr;
  if (!funcs || it->index >= funcs->size()) return false;
  *next = (*funcs)[it->index++];
  return true;
}

void m_iter_end(void* state) { delete static_cast<func_iter*>(state); }

ilValue m_type_name(ilValue) { return ilIntern("mpsHandle"); }

// Each finding carries the line that found it, shown when the print-location
// switch is on, so a report points at the condition that failed.
#define UT_WARN(...) (KW_AT(".\\ilc\\ut"), kwWarn(__VA_ARGS__))

// Called by the heap check: reports a handle whose record disagrees with
// itself or with its peers and repairs nothing, so the report shows the
// state the fault left.
bool mpsUTCheck(ilValue obj) {
  mps_handle* h = record_of(obj);
  // An obsolete handle passes, since its fields are no longer expected to agree.
  if (!h || h->kind == MPS_OBSOLETE) return true;
  bool sound = true;
  auto finding = [&sound] { sound = false; };
  // The address in hexadecimal after the "0x", as the print name shows it.
  const unsigned long at = static_cast<unsigned long>(obj);
  // The comma runs the warning and then the mark, so one statement does both; checking goes on
  // after a finding, and one pass can report several.
  if (h->protocol == 0) UT_WARN("mpsUT check, bad protocol (handle:0x%lx)\n", at), finding();
  if (h->sock <= 0) UT_WARN("mpsUT check, bad socket (handle:0x%lx)\n", at), finding();
  if (h->props != ilNil && !ilIsList(h->props))
    UT_WARN("mpsUT check, bad property field (handle:0x%lx)\n", at), finding();
  if (h->kind == MPS_CLIENT && h->cl) {
    const mps_client_rec* c = h->cl;
    if (c->wb_name.empty()) UT_WARN("mpsUT check, bad client->WBname\n"), finding();
    if (c->host.empty()) UT_WARN("mpsUT check, bad client->host\n"), finding();
    if (c->pid == 0) UT_WARN("mpsUT check, bad client->pid\n"), finding();
    if (!c->service) {
      UT_WARN("mpsUT check, NULL client->service\n"), finding();
    } else {
      // Checks the link from both sides: a client must be in its service's list, and the export
      // part below requires every listed client to point back to it.
      const auto& peers = c->service->clients;
      if (std::find(peers.begin(), peers.end(), c) == peers.end())
        UT_WARN("mpsUT check, client NOT in service's client list\n"), finding();
    }
    if (c->handle != h) UT_WARN("mpsUT check, bad client->handle not equal to handle->ptr.cl\n"), finding();
  }
  // Exports and imports name the same six texts; only the record's name differs.
  auto names = [&](const char* rec, const std::string* fields[6]) {
    // The order must match the two arrays passed in, as a finding takes its name by index: an
    // empty version, at index 2, is reported as serviceVersion.
    static const char* const field_names[6] = {"toolName", "serviceName", "serviceVersion",
                                               "serviceHost", "sessionName", "sessionHost"};
    for (int i = 0; i < 6; ++i)
      if (fields[i]->empty()) UT_WARN("mpsUT check, bad %s->%s\n", rec, field_names[i]), finding();
  };
  if (h->kind == MPS_EXPORT && h->exp) {
    const mps_export_rec* e = h->exp;
    const std::string* fields[6] = {&e->tool, &e->service, &e->version, &e->service_host, &e->session,
                                    &e->session_host};
    names("export", fields);
    if (e->service_port == 0) UT_WARN("mpsUT check, bad export->servicePort\n"), finding();
    if (e->funcs.empty()) UT_WARN("mpsUT check, bad export->nfuncs\n"), finding();
    for (const mps_client_rec* c : e->clients) {
      // The handle and its kind are tested first, so the service pointer is compared only for an
      // entry that is known to be a client.
      if (!c->handle || c->handle->kind != MPS_CLIENT)
        UT_WARN("mpsUT check export, client in client list not a client\n"), finding();
      else if (c->service != e)
        UT_WARN("mpsUT check export, client->service not equal to export\n"), finding();
    }
  }
  if (h->kind == MPS_IMPORT && h->imp) {
    const mps_import_rec* m = h->imp;
    const std::string* fields[6] = {&m->tool, &m->service, &m->version, &m->service_host, &m->session,
                                    &m->session_host};
    names("import", fields);
    if (m->service_port == 0) UT_WARN("mpsUT check, bad import->servicePort\n"), finding();
    if (m->server_pid == 0) UT_WARN("mpsUT check, bad import->serverPid\n"), finding();
    if (m->funcs.empty()) UT_WARN("mpsUT check, bad import->nfuncs\n"), finding();
    for (size_t i = 0; i < m->funcs.size(); ++i)
      if (!ilIsSymbol(m->funcs[i])) UT_WARN("mpsUT check, exported func not symbol (%d)\n", int(i)), finding();
  }
  return sound;
}
#undef UT_WARN

// Runs its body once per library state, when the first handle is made. The casts hide the
// signatures from the compiler, so each method must have exactly the parameters the interpreter
// passes for its slot.
void register_type() {
  if (mps->handle_type) return;
  ilMethodTable* m = ilMakeMethodTable(1);
  m->slot[IL_M_CHECK] = reinterpret_cast<ilMethod>(mpsUTCheck);
  m->slot[IL_M_MARK] = reinterpret_cast<ilMethod>(m_mark);
  m->slot[IL_M_FREE] = reinterpret_cast<ilMethod>(m_free);
  m->slot[IL_M_GET] = reinterpret_cast<ilMethod>(m_get);
  m->slot[IL_M_PRINTNAME] = reinterpret_cast<ilMethod>(m_print_name);
  m->slot[IL_M_EQUAL] = reinterpret_cast<ilMethod>(m_equal);
  m->slot[IL_M_HASH] = reinterpret_cast<ilMethod>(m_hash);
  m->slot[IL_M_ITER_BEGIN] = reinterpret_cast<ilMethod>(m_iter_begin);
  m->slot[IL_M_ITER_NEXT] = reinterpret_cast<ilMethod>(m_iter_next);
  m->slot[IL_M_ITER_END] = reinterpret_cast<ilMethod>(m_iter_end);
  m->slot[IL_M_TYPENAME] = reinterpret_cast<ilMethod>(m_type_name);
  m->slot[IL_M_PUTPROP] = reinterpret_cast<ilMethod>(m_put);
  mps->handle_type = ilRegisterType("mpsHandle", int(8 + sizeof(mps_handle*)), m);
}

// ---- built-ins -----------------------------------------------------------------

void need_init(const char* name) {
  if (!mpssIsInitialized()) ilError(name, "MPS layer not initialized");
}

// Turns nil into a null pointer, which is how the built-ins pass on an omitted session or host.
const char* text_or_null(ilValue v) { return v == ilNil ? nullptr : ilGetString(v); }

// Reduces a value that is not a handle, or is an obsolete one, to nil. mpssHandleOf then gives
// null for it, so callers need a single test.
ilValue live(ilValue v) {
  mps_handle* h = mpssHandleOf(v);
  return h && h->kind != MPS_OBSOLETE ? v : ilNil;
}

ilValue bi_export(int, ilValue* a) {
  need_init("_mpsExport");
  return mpssExport(ilGetString(a[0]), ilGetString(a[1]), ilGetString(a[2]), a[3], a[4], text_or_null(a[5]),
                    text_or_null(a[6]));
}

ilValue bi_xhost(int, ilValue* a) {
  need_init("_mpsXhost");
  // Every host the link may announce on is this machine, where the export
  // is announced already; another host is refused.
  mps_handle* h = mpssHandleOf(a[0]);
  // Only a handle with an export record qualifies; an import or a client gives nil as well.
  if (!h || !h->exp || !net_is_local_host(ilGetString(a[1]))) return ilNil;
  return ilSymT();
}

ilValue bi_is_exported(int, ilValue* a) {
  need_init("_mpsIsExported");
  return mpssIsExported(ilGetString(a[0]), ilGetString(a[1]), ilGetString(a[2]), text_or_null(a[3]),
                        text_or_null(a[4]))
             ? ilSymT()
             : ilNil;
}

ilValue bi_notify_on_export(int, ilValue* a) {
  need_init("_mpsNotifyOnExport");
  return mpssNotifyOnExport(ilGetString(a[0]), ilGetString(a[1]), ilGetString(a[2]), a[3], text_or_null(a[4]),
                            text_or_null(a[5]));
}

ilValue bi_import(int, ilValue* a) {
  need_init("_mpsImport");
  return mpssImport(ilGetString(a[0]), ilGetString(a[1]), ilGetString(a[2]), text_or_null(a[3]),
                    text_or_null(a[4]), false);
}

// Differs from _mpsImport in the last argument alone.
ilValue bi_import_check(int, ilValue* a) {
  need_init("_mpsImportWithCheck");
  return mpssImport(ilGetString(a[0]), ilGetString(a[1]), ilGetString(a[2]), text_or_null(a[3]),
                    text_or_null(a[4]), true);
}

// Builds the list (marker name), so a function foo becomes the marker followed by foo. An illegal
// function does not raise out of here: the result is nil and the message is kept for
// mpsGetErrString.
ilValue encap(ilValue fn, ilValue marker) {
  // Drops the message of an earlier call, so that one found afterwards belongs to this call.
  mpssForgetErrMsg();
  ilValue out = ilNil;
  if (ilErrSet([&] {
        ilValue name = fn;
        // Nil is a symbol too and is left out here, so it ends in the error branch below.
        if (ilIsSymbol(fn) && fn != ilNil) {
          ilValue f = ilGetFunction(fn);
          if (f == ilNil || f == ilSymUnbound())
            mpssRaiseError("MPS", " mpssEncap requires a legal function as argument", fn);
        } else if (ilIsFunction(fn)) {
          // A function object has no name to put in the list, so it is defined under a fresh
          // symbol that cannot clash with the program's own.
          name = ilGensym("_mps_encap_");
          ilPutd(name, fn);
        } else {
          mpssRaiseError("MPS", " mpssEncap requires a legal function as argument", fn);
        }
        return ilList2(marker, name);
      }, false, &out))
    return ilCar(out);
  mpssSaveErrMsg();
  return ilNil;
}

ilValue bi_encap(int, ilValue* a) {
  need_init("mpsEncap");
  return encap(a[0], mps->sym_encap);
}

ilValue bi_encap_s(int, ilValue* a) {
  need_init("mpsEncap_s");
  return encap(a[0], mps->sym_encap_s);
}

// Only the first three arguments are required, so the count is tested before each of the others is
// read. A time-out that is absent or not an integer becomes 0.
ilValue bi_remote_call(int n, ilValue* a) {
  need_init("_mpsRemoteCall");
  ilValue callback = n > 3 ? a[3] : ilNil;
  int timeout = n > 4 && ilIsFixnum(a[4]) ? int(ilGetInt(a[4])) : 0;
  ilValue user_data = n > 5 ? a[5] : ilNil;
  return mpssRemoteCall(a[0], a[1], a[2], callback, timeout, user_data);
}

ilValue bi_debug(int n, ilValue* a) {
  need_init("mpsDebug");
  // The level is 1 when it is absent or not an integer.
  mps->debug_level = n > 1 && ilIsFixnum(a[1]) ? int(ilGetInt(a[1])) : 1;
  mpssOpenDebugLog(ilGetString(a[0]));
  return ilSymT();
}

ilValue bi_check(int, ilValue* a) {
  need_init("mpsCheck");
  // With nil the call is a report: the buffer counts go to the log between a start and an end
  // line. With a handle it is a test, true when the socket is set and still has a local port.
  if (a[0] == ilNil) {
    mpssLog(1, "mpssCheck", " start\n");
    mpssBufferCheck();
    mpssLog(1, "mpssCheck", " end\n");
    return ilNil;
  }
  mps_handle* h = mpssHandleOf(live(a[0]));
  return h && h->sock > 0 && net_local_port(h->sock) != 0 ? ilSymT() : ilNil;
}

ilValue bi_flush(int, ilValue* a) {
  need_init("mpsFlush");
  mps_handle* h = mpssHandleOf(live(a[0]));
  // There is nothing to flush for a dead handle or for one that is not an import, so the answer is
  // t.
  if (!h || h->kind != MPS_IMPORT) return ilSymT();
  mpssWriteHandleBuffers(h);
  // Nil says that bytes are still waiting after the write, so the caller can try again later.
  return h->wbuf.empty() ? ilNil : ilSymT();
}

ilValue bi_sleep(int, ilValue* a) {
  need_init("mpsSleep");
  long seconds = ilGetInt(a[1]);
  // Without a handle the whole process blocks and no events are served. It sleeps in steps of a
  // second, and a signal, which makes sleep return the seconds left, ends the wait early.
  if (a[0] == ilNil) {
    for (long s = 0; s < seconds; ++s)
      if (::sleep(1) != 0) break;
    return ilSymT();
  }
  mps_handle* h = mpssHandleOf(live(a[0]));
  if (!h) return ilNil;
  // With a handle the wait runs through the library's own loop; a count of zero or less returns at
  // once.
  if (seconds > 0) mpssSubLoop(seconds, h, false);
  return ilSymT();
}

ilValue bi_next_event(int, ilValue* a) {
  need_init("mpsNextEvent");
  mps_handle* h = mpssHandleOf(live(a[0]));
  if (!h) return ilNil;
  // The limit is 62,208,000 seconds, or 720 days, which amounts to waiting without one;
  // mpsNextEventT makes the same call with the caller's limit.
  mpssSubLoop(62208000, h, true);
  return ilSymT();
}

ilValue bi_next_event_t(int, ilValue* a) {
  need_init("mpsNextEventT");
  mps_handle* h = mpssHandleOf(live(a[0]));
  if (!h) return ilNil;
  mpssSubLoop(long(ilGetInt(a[1])), h, true);
  return ilSymT();
}

ilValue bi_exit(int, ilValue*) {
  need_init("mpsExit");
  mpssExit();
  return ilSymT();
}

ilValue bi_err_string(int, ilValue*) {
  need_init("mpsGetErrString");
  // Nil means that no error is saved, which keeps it apart from a saved but empty message.
  return mps->has_saved_err ? ilMakeString(mps->saved_err.c_str()) : ilNil;
}

ilValue bi_session_name(int, ilValue*) {
  need_init("mpsDefaultSessionName");
  return ilMakeString(mps->session_name.c_str());
}

ilValue bi_session_host(int, ilValue*) {
  need_init("mpsDefaultSessionHost");
  return ilMakeString(mps->session_host.c_str());
}

ilValue bi_spawn_msg_server(int, ilValue*) {
  need_init("_spawnQvdMsgServer");
  // A process can be started on this machine only, so a session hosted elsewhere is logged and
  // left alone.
  if (mps->session_host != mps->current_host) {
    mpssLog(1, "spawnQvdMsgServer", "unable to start on remote host\n");
    return ilSymT();
  }
  if (start_detached({installed_tool("tools/bin/qvdMsgServer", "qvdMsgServer"), "-mpssession", mps->session_name}) < 0) {
    mpssLog(1, "spawnQvdMsgServer", "unable to start qvdMsgServer process\n");
    return ilNil;
  }
  ::sleep(2);
  // Tells only that the process was started; the pause gives it time to come up, but nothing here
  // confirms that it answers.
  return ilSymT();
}

ilValue bi_mps_close(int, ilValue* a) {
  need_init("mpsClose");
  return mpssClose(a[0]) ? ilSymT() : ilNil;
}

// The two numbers are the least and the most arguments, and the string has one type letter for
// each possible argument. Most functions read their arguments without looking at the count, so a
// changed minimum needs a matching change in the function. The row of nulls ends the table.
const ilBuiltinRow kMpsRows[] = {
    {"_mpsExport", 0, nullptr, IL_LAMBDA_VEC, 7, 7, "tttlggg", (void*)bi_export, 0},
    {"_mpsXhost", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "gS", (void*)bi_xhost, 0},
    {"_mpsIsExported", 0, nullptr, IL_LAMBDA_VEC, 5, 5, "tttgg", (void*)bi_is_exported, 0},
    {"_mpsNotifyOnExport", 0, nullptr, IL_LAMBDA_VEC, 6, 6, "tttggg", (void*)bi_notify_on_export, 0},
    {"_mpsImport", 0, nullptr, IL_LAMBDA_VEC, 5, 5, "tttgg", (void*)bi_import, 0},
    {"_mpsImportWithCheck", 0, nullptr, IL_LAMBDA_VEC, 5, 5, "tttgg", (void*)bi_import_check, 0},
    {"mpsEncap", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_encap, 0},
    {"mpsEncap_s", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_encap_s, 0},
    {"_mpsRemoteCall", 0, nullptr, IL_LAMBDA_VEC, 3, 6, "gslggg", (void*)bi_remote_call, 0},
    {"mpsDebug", 0, nullptr, IL_LAMBDA_VEC, 1, 2, "tx", (void*)bi_debug, 0},
    {"mpsCheck", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_check, 0},
    {"mpsFlush", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_flush, 0},
    {"mpsSleep", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "gx", (void*)bi_sleep, 0},
    {"mpsNextEvent", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_next_event, 0},
    {"mpsNextEventT", 0, nullptr, IL_LAMBDA_VEC, 2, 2, "gx", (void*)bi_next_event_t, 0},
    {"mpsExit", 0, nullptr, IL_LAMBDA_VEC, 0, 0, "", (void*)bi_exit, 0},
    {"mpsGetErrString", 0, nullptr, IL_LAMBDA_VEC, 0, 0, "", (void*)bi_err_string, 0},
    {"mpsDefaultSessionName", 0, nullptr, IL_LAMBDA_VEC, 0, 0, "", (void*)bi_session_name, 0},
    {"mpsDefaultSessionHost", 0, nullptr, IL_LAMBDA_VEC, 0, 0, "", (void*)bi_session_host, 0},
    {"_spawnQvdMsgServer", 0, nullptr, IL_LAMBDA_VEC, 0, 0, "", (void*)bi_spawn_msg_server, 0},
    {"mpsClose", 0, nullptr, IL_LAMBDA_VEC, 1, 1, "g", (void*)bi_mps_close, 0},
    {nullptr, 0, nullptr, 0, 0, 0, nullptr, nullptr, 0},
};

}  // namespace

// Makes the language object and its record and ties them together both ways. The object owns the
// record, which m_free deletes; the caller then attaches the import, export or client part that
// goes with the kind.
mps_handle* mpssNewHandle(int kind) {
  register_type();
  ilValue obj = ilMakeUserObject(mps->handle_type);
  auto* h = new mps_handle;
  h->kind = kind;
  h->timeout = mps->default_timeout;
  h->self = obj;
  record_of(obj) = h;
  return h;
}

mps_handle* mpssHandleOf(ilValue v) {
  // The type test also covers the time before the first handle is made, when no type is registered
  // and no value can be a handle.
  if (!mps || !mps->handle_type || !ilIsUserObject(v) || ilUserObjectId(v) != mps->handle_type) return nullptr;
  // An obsolete handle still gives its record, so callers that need a live one must test the kind
  // or go through live.
  return record_of(v);
}

bool mpssIsHandle(ilValue v) { return mpssHandleOf(v) != nullptr; }

ilValue mpssHandleProp(mps_handle* h, ilValue key) {
  // The list alternates keys and values, so it advances by two and stops at a last key without a
  // value. A key that is missing and one set to nil both give nil.
  for (ilValue l = h->props; ilIsListWord(l) && ilIsListWord(ilCdr(l)); l = ilCdr(ilCdr(l)))
    if (ilCar(l) == key) return ilCar(ilCdr(l));
  return ilNil;
}

// Needs no handle type yet: that is registered when the first handle is made.
void mpssRegisterBuiltins() { ilAddFuncArray(kMpsRows); }
