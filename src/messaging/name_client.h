// The client of the name server: every request opens its own TCP
// connection to the name server of the session host (which must be this
// machine: the messaging link lives on loopback only), sends one message,
// reads at most one reply and closes the connection.
#pragma once

#include <cstdint>
#include <string>

// The service entry of the name server's table.
struct smanEntry {
  std::string session, tool, service, version, host, address;
  uint32_t port = 0;  // 0 in a reply: not found
  uint32_t pid = 0;
  unsigned protocol = 0;
};

// Request types.
enum : unsigned {
  SMAN_UNEXPORT_PROCESS = 15,
  SMAN_UNEXPORT_PORT = 27,
  SMAN_PING = 37,
  SMAN_LOOKUP_NO_CHECK = 38,
  SMAN_LOOKUP_CHECK = 39,
  SMAN_EXPORT = 40,
  SMAN_NOTIFY_ON_EXPORT = 41,
};

// The name server's port: 7325, or the value of QVD_NAME_SERVER_PORT so
// that runs side by side (tests) each keep a name server of their own.
uint16_t smanPort();
// A connected socket to the name server of the host, or a negative code:
// -1 no socket, -2 the host is not this machine (or cannot be resolved),
// -4 the connection failed twice.
int smanConnect(const char* host);
void smanDisconnect(int socket);
bool smanExport(const char* host, smanEntry& entry);
bool smanNotifyOnExport(const char* host, smanEntry& entry);
bool smanLookupNoCheck(const char* host, smanEntry& entry);
bool smanLookupCheck(const char* host, smanEntry& entry);
bool smanPing(const char* host);
bool smanUnexportPort(const char* host, uint32_t port);
bool smanUnexportProcess(const char* host);
// Starts the name server on this machine (another host is refused with a
// message); waits 2 seconds after a start.
void smanStart(const char* host);
// 1 for this machine, 0 for another host.
int smanIsLocalHost(const char* host);
// The address text of the host ("127.0.0.1" for this machine) and 0, or -2.
int smanGetHostAddr(const char* host, std::string* address);

// The message layer, shared with the name server: one message of the type
// with the payload; one whole message (at most max bytes) into the buffer.
bool smanSendMsg(int socket, unsigned type, const void* payload, size_t length);
bool smanRecvMsg(int socket, std::string* message, size_t max);
// The entry's fields in wire order.
bool smanEncodeEntry(class xdr_stream& x, const smanEntry& e);
bool smanDecodeEntry(class xdr_stream& x, smanEntry& e);
