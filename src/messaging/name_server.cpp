/*
 * Answers the messaging client's requests from two in-memory tables, one of exported services and
 * one of interests waiting for an export. The accept loop takes one connection at a time, reads
 * one message and hands it to answer, which changes a table or sends a reply before the connection
 * is closed. Requests never overlap, so the tables need no lock.
 */
#include "messaging/name_server.h"

#include <cstdio>
#include <string>
#include <vector>

#include "messaging/name_client.h"
#include "messaging/xdr_stream.h"
#include "platform/net_socket.h"

namespace {

struct Interest {
  smanEntry entry;  // entry.port is the notifier port, entry.protocol the id
};

std::vector<smanEntry> services;
std::vector<Interest> interests;

// The arguments are not interchangeable: b is the pattern, and an empty version in b matches every
// version of a, but not the other way round.
bool same_service(const smanEntry& a, const smanEntry& b) {
  return a.session == b.session && a.tool == b.tool && a.service == b.service &&
         (b.version.empty() || a.version == b.version);
}

// True when something still listens at the exporter's port: it is sent the
// port-check preamble (42) and closes the connection.
bool exporter_alive(const smanEntry& e) {
  int s = net_connect_loopback(uint16_t(e.port));
  if (s < 0) return false;
  unsigned char preamble[4] = {0, 0, 0, 42};
  net_send(s, preamble, sizeof preamble);
  net_close(s);
  return true;
}

void notify_interests(const smanEntry& e) {
  for (size_t i = 0; i < interests.size();) {
    if (!same_service(e, interests[i].entry)) {
      ++i;
      continue;
    }
    int s = net_connect_loopback(uint16_t(interests[i].entry.port));
    if (s >= 0) {
      // The id goes out as a big-endian word of its low 16 bits: 300 becomes 0, 0, 1, 44.
      unsigned id = interests[i].entry.protocol;
      unsigned char word[4] = {0, 0, static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id)};
      net_send(s, word, sizeof word);
      net_close(s);
    }
    // An interest is used up by its first match, even when the notifier could not be reached. The
    // index stays put because the next element moves into this slot.
    interests.erase(interests.begin() + long(i));
  }
}

void answer(int s, const std::string& message, bool verbose) {
  xdr_stream x(const_cast<char*>(message.data()), message.size(), false);
  unsigned type = 0;
  uint32_t length = 0;
  // A type that cannot be decoded stays 0 and ends in the default case, without a reply.
  x.get_u16(&type);
  x.get_u32(&length);
  if (verbose) std::printf("request %u (%u bytes)\n", type, length);
  smanEntry e;
  switch (type) {
    case SMAN_EXPORT:
      if (!smanDecodeEntry(x, e)) return;
      // The extra version test keeps an export without a version from removing the entries of all
      // other versions.
      std::erase_if(services, [&](const smanEntry& old) { return same_service(old, e) && old.version == e.version; });
      services.push_back(e);
      notify_interests(e);
      return;
    case SMAN_NOTIFY_ON_EXPORT:
      if (smanDecodeEntry(x, e)) interests.push_back({e});
      return;
    case SMAN_LOOKUP_NO_CHECK:
    case SMAN_LOOKUP_CHECK: {
      if (!x.get_string(&e.session, 4096) || !x.get_string(&e.tool, 4096) ||
          !x.get_string(&e.service, 4096) || !x.get_string(&e.version, 4096))
        return;
      // Keeps port 0 when nothing matches, and is sent all the same.
      smanEntry found;
      // Newest first, since exports are appended: with 1.0 and then 2.0 exported, a look-up
      // without a version finds 2.0. Going backwards also lets a dead entry be erased without
      // shifting those still to visit.
      for (size_t i = services.size(); i-- > 0;) {
        if (!same_service(services[i], e)) continue;
        if (type == SMAN_LOOKUP_CHECK && !exporter_alive(services[i])) {
          services.erase(services.begin() + long(i));
          continue;
        }
        found = services[i];
        break;
      }
      char buffer[4096];
      xdr_stream out(buffer, sizeof buffer, true);
      if (out.put_string(found.version) && out.put_string(found.host) && out.put_string(found.address) &&
          out.put_u32(found.port) && out.put_u32(found.pid) && out.put_u16(found.protocol))
        smanSendMsg(s, type, buffer, out.pos());
      return;
    }
    case SMAN_UNEXPORT_PORT: {
      std::string host;
      uint32_t port = 0;
      // The host is decoded only to reach the port behind it; entries are matched by port alone.
      if (!x.get_string(&host, 4096) || !x.get_u32(&port)) return;
      std::erase_if(services, [&](const smanEntry& e) { return e.port == port; });
      return;
    }
    case SMAN_UNEXPORT_PROCESS: {
      std::string host;
      uint32_t pid = 0;
      if (!x.get_string(&host, 4096) || !x.get_u32(&pid)) return;
      std::erase_if(services, [&](const smanEntry& e) { return e.pid == pid; });
      std::erase_if(interests, [&](const Interest& i) { return i.entry.pid == pid; });
      return;
    }
    default:
      return;  // a ping, or a request this server does not keep
  }
}

}  // namespace

bool name_server_run(uint16_t port, bool verbose) {
  int listener = net_listen_loopback(port, 16, nullptr);
  if (listener < 0) return false;
  if (verbose) {
    std::printf("name server on 127.0.0.1:%u\n", unsigned(port));
    std::fflush(stdout);
  }
  for (;;) {
    int s = net_accept(listener);
    if (s < 0) continue;
    net_set_nonblocking(s);
    std::string message;
    if (smanRecvMsg(s, &message, 4096)) answer(s, message, verbose);
    if (verbose) std::fflush(stdout);
    net_close(s);
  }
}
