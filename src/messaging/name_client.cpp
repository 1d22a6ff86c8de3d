#include "messaging/name_client.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "messaging/xdr_stream.h"
#include "platform/net_socket.h"
#include "platform/process_start.h"

namespace {

constexpr size_t kBufferSize = 4096;

bool request(const char* host, unsigned type, const std::vector<char>& payload, bool start_if_down,
             std::string* reply) {
  int s = smanConnect(host);
  if (s == -4 && start_if_down) {
    smanStart(host);
    s = smanConnect(host);
  }
  if (s < 0) return false;
  bool ok = smanSendMsg(s, type, payload.data(), payload.size());
  if (ok && reply) ok = smanRecvMsg(s, reply, kBufferSize);
  smanDisconnect(s);
  return ok;
}

// Encodes with the filler into a payload.
template <typename F>
std::vector<char> payload_of(F fill) {
  std::vector<char> buffer(kBufferSize);
  xdr_stream x(buffer.data(), buffer.size(), true);
  if (!fill(x)) return {};
  buffer.resize(x.pos());
  return buffer;
}

bool lookup(const char* host, unsigned type, smanEntry& e) {
  std::vector<char> p = payload_of([&](xdr_stream& x) {
    return x.put_string(e.session) && x.put_string(e.tool) && x.put_string(e.service) &&
           x.put_string(e.version);
  });
  std::string reply;
  if (p.empty() || !request(host, type, p, false, &reply)) return false;
  xdr_stream x(reply.data() + 8, reply.size() - 8, false);
  smanEntry r;
  if (!x.get_string(&r.version, kBufferSize) || !x.get_string(&r.host, kBufferSize) ||
      !x.get_string(&r.address, kBufferSize) || !x.get_u32(&r.port) || !x.get_u32(&r.pid) ||
      !x.get_u16(&r.protocol))
    return false;
  e.version = r.version;
  e.host = r.host;
  e.address = r.address;
  e.port = r.port;
  e.pid = r.pid;
  e.protocol = r.protocol;
  return true;
}

bool announce(const char* host, unsigned type, smanEntry& e) {
  if (e.host.empty()) e.host = net_host_name();
  if (smanGetHostAddr(e.host.c_str(), &e.address) != 0) return false;
  std::vector<char> p = payload_of([&](xdr_stream& x) { return smanEncodeEntry(x, e); });
  return !p.empty() && request(host, type, p, true, nullptr);
}

}  // namespace

uint16_t smanPort() {
  const char* v = std::getenv("QVD_NAME_SERVER_PORT");
  if (v && *v) {
    long p = std::strtol(v, nullptr, 10);
    if (p > 0 && p < 65536) return uint16_t(p);
  }
  return 7325;
}

int smanConnect(const char* host) {
  if (host && *host && !net_is_local_host(host)) return -2;
  int s = net_connect_loopback(smanPort());
  if (s < 0) s = net_connect_loopback(smanPort());
  if (s < 0) return errno == EMFILE || errno == ENFILE ? -1 : -4;
  net_set_nonblocking(s);
  return s;
}

void smanDisconnect(int socket) {
  if (socket >= 0) net_close(socket);
}

bool smanSendMsg(int socket, unsigned type, const void* payload, size_t length) {
  std::vector<char> message(length + 16 > 1024 ? length + 16 : 1024);
  xdr_stream x(message.data(), message.size(), true);
  if (!x.put_u16(type) || !x.put_u32(uint32_t(length))) return false;
  if (length) std::memcpy(message.data() + 8, payload, length);
  size_t total = 8 + length, sent = 0;
  int idle = 0;
  while (sent < total) {
    net_wait_writable(socket, 1000);
    ssize_t n = net_send(socket, message.data() + sent, total - sent);
    if (n < 0 && !net_would_block(errno)) return false;
    if (n <= 0) {
      if (++idle > 10) return false;
      continue;
    }
    idle = 0;
    sent += size_t(n);
  }
  return true;
}

bool smanRecvMsg(int socket, std::string* message, size_t max) {
  message->clear();
  size_t want = 8;
  int idle = 0;
  while (message->size() < want) {
    char buffer[kBufferSize];
    size_t room = want - message->size();
    if (room > sizeof buffer) room = sizeof buffer;
    if (net_wait_readable(socket, 1000) == 0) {
      // A peer that stops sending leaves after a bounded wait.
      if (++idle >= 5) return false;
      continue;
    }
    ssize_t n = net_recv(socket, buffer, room);
    if (n == 0) return false;
    if (n < 0) {
      if (net_would_block(errno)) continue;
      return false;
    }
    idle = 0;
    message->append(buffer, size_t(n));
    if (want == 8 && message->size() >= 8) {
      xdr_stream x(message->data(), 8, false);
      unsigned type;
      uint32_t length;
      if (!x.get_u16(&type) || !x.get_u32(&length) || length > max - 8) return false;
      want = 8 + length;
    }
  }
  return true;
}

bool smanEncodeEntry(xdr_stream& x, const smanEntry& e) {
  return x.put_string(e.session) && x.put_string(e.tool) && x.put_string(e.service) &&
         x.put_string(e.version) && x.put_string(e.host) && x.put_string(e.address) &&
         x.put_u32(e.port) && x.put_u32(e.pid) && x.put_u16(e.protocol);
}

bool smanDecodeEntry(xdr_stream& x, smanEntry& e) {
  return x.get_string(&e.session, kBufferSize) && x.get_string(&e.tool, kBufferSize) &&
         x.get_string(&e.service, kBufferSize) && x.get_string(&e.version, kBufferSize) &&
         x.get_string(&e.host, kBufferSize) && x.get_string(&e.address, kBufferSize) &&
         x.get_u32(&e.port) && x.get_u32(&e.pid) && x.get_u16(&e.protocol);
}

bool smanExport(const char* host, smanEntry& entry) { return announce(host, SMAN_EXPORT, entry); }
bool smanNotifyOnExport(const char* host, smanEntry& entry) {
  return announce(host, SMAN_NOTIFY_ON_EXPORT, entry);
}
bool smanLookupNoCheck(const char* host, smanEntry& entry) {
  return lookup(host, SMAN_LOOKUP_NO_CHECK, entry);
}
bool smanLookupCheck(const char* host, smanEntry& entry) { return lookup(host, SMAN_LOOKUP_CHECK, entry); }

bool smanPing(const char* host) { return request(host, SMAN_PING, {}, false, nullptr); }

bool smanUnexportPort(const char* host, uint32_t port) {
  std::vector<char> p = payload_of([&](xdr_stream& x) {
    return x.put_string(std::string(net_host_name())) && x.put_u32(port);
  });
  return !p.empty() && request(host, SMAN_UNEXPORT_PORT, p, false, nullptr);
}

bool smanUnexportProcess(const char* host) {
  std::vector<char> p = payload_of([&](xdr_stream& x) {
    return x.put_string(std::string(net_host_name())) && x.put_u32(uint32_t(::getpid()));
  });
  return !p.empty() && request(host, SMAN_UNEXPORT_PROCESS, p, false, nullptr);
}

int smanIsLocalHost(const char* host) { return net_is_local_host(host) ? 1 : 0; }

int smanGetHostAddr(const char* host, std::string* address) {
  if (!net_is_local_host(host)) return -2;
  *address = "127.0.0.1";
  return 0;
}

void smanStart(const char* host) {
  if (host && *host && std::strcmp(host, "localhost") != 0 && smanIsLocalHost(host) != 1) {
    std::printf("smanStart: Must manually start qvdNameServer on host %s\n", host);
    std::fflush(stdout);
    return;
  }
  if (start_detached({installed_tool("tools/bin/qvdNameServer", "qvdNameServer")}) < 0) {
    std::printf("smanStart: Unable to create qvdNameServer process\n");
    std::fflush(stdout);
    return;
  }
  ::sleep(2);
}
