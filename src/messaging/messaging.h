// The messaging library bound to the extension language: a process exports
// a service (tool, service, version and a list of language functions) that
// processes of the same session import and call, and imports theirs.  Its
// operations reach language code as built-ins (_mpsExport, _mpsImport,
// _mpsRemoteCall, mpsClose ...); sockets and time-outs are served by the
// event manager.  Everything lives on the loopback interface: a session host
// other than this machine is refused.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "lang/core/il.h"

// Removes the first "-mpssession" and "-mpshost" switch, each with its word.
void mpssRemoveArgs(int* argc, char** argv);
// Starts the library once (the interpreter must be started): "MPS1.0" the
// first time, "" on every later call.
const char* mpssInit(int* argc, char** argv);
// Shut-down: withdraws the exports, tells the peers, runs at most once.
void mpssExit();
bool mpssIsInitialized();
const char* mpssDefaultSessionName();
const char* mpssDefaultSessionHost();
// The session name and host the switches give: "-mpssession" and
// "-mpshost" each followed by a value not beginning with "-"; later ones win.
void mpssScanSessionArgs(int argc, char** argv, std::string* session, std::string* host);
// The banner that opens a debug log of either build ("MPSS" or "MPSC").
void mpssWriteLogHeader(FILE* f, const char* build, const char* program, const char* session,
                        const char* session_host, const char* host, unsigned pid);
// QVD_MPS_CLOSE_TIMEOUT, when it holds a number, sets *seconds (a negative
// one gives 0); true when it did.
bool mpssCloseTimeoutFromEnv(int* seconds);
// One whole message (header and a body of at most max_body bytes) from the
// socket, each receive waiting at most 2 seconds; false on a time-out, a
// close or a longer body.
bool mpssReadWholeMessage(int sock, size_t max_body, std::vector<char>* message);
// The process id text "%u@%u:" of a pid on a host.
void mpssMakeProcessId(const char* host, unsigned pid, char* buffer, size_t length);
// True when the value is a handle of the library.
bool mpssIsHandle(ilValue v);
// The operations behind the built-ins, for native callers.
ilValue mpssExport(const char* tool, const char* service, const char* version, ilValue functions,
                   ilValue function_table, const char* session, const char* host);
ilValue mpssImport(const char* tool, const char* service, const char* version, const char* session,
                   const char* host, bool check);
ilValue mpssRemoteCall(ilValue handle, ilValue function, ilValue args, ilValue callback, int timeout,
                       ilValue user_data);
bool mpssClose(ilValue handle);
// Calls the callback once (tool, service, version, session, host) when the
// service is exported; t or nil.
ilValue mpssNotifyOnExport(const char* tool, const char* service, const char* version, ilValue callback,
                           const char* session, const char* host);
bool mpssIsExported(const char* tool, const char* service, const char* version, const char* session,
                    const char* host);

// Limits on what a peer may send; a peer beyond them is disconnected.
inline constexpr size_t kMpsMaxMessage = size_t(64) << 20;  // one message's body
inline constexpr size_t kMpsMaxCompound = size_t(64) << 20;  // the parts of one compound
inline constexpr size_t kMpsMaxParts = 4096;
inline constexpr int kMpsMaxDepth = 1000;  // nesting of lists and arrays
