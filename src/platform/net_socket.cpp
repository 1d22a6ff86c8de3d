/*
 * Opens, accepts and uses TCP sockets whose addresses come from one helper that fills in only the
 * loopback interface. Listening, connecting and accepting yield blocking, close-on-exec
 * descriptors that the caller owns; net_set_nonblocking changes the mode afterwards. Sending,
 * receiving and waiting retry when a signal interrupts them, and other failures reach the caller
 * through the result and errno. The host-name part stands apart and decides whether a name means
 * this machine.
 */
#include "platform/net_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Any poll result above zero gives 1, hang-ups and socket errors included, so the next send or
// recv reports what happened. A signal restarts the wait with the full time-out.
int wait_for(int fd, short events, int timeout_ms) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, timeout_ms);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    return n > 0 ? 1 : 0;
  }
}

}  // namespace

int net_listen_loopback(uint16_t port, int backlog, uint16_t* port_out) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1;
  // A fixed port can then be bound again while old connections on it are still in TIME_WAIT; a
  // port the system picks has no need of that.
  if (port != 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = loopback(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0) {
    // close may change errno, so the cause is kept across it.
    int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  if (port_out) *port_out = net_local_port(fd);
  return fd;
}

int net_connect_loopback(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a = loopback(port);
  int rc;
  do rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  // Small messages leave at once instead of being held back to be joined with later ones.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// The new socket is blocking even when the listener is not.
int net_accept(int listener) {
  for (;;) {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return fd;
    }
    if (errno != EINTR) return -1;
  }
}

bool net_set_nonblocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void net_set_buffer_sizes(int fd, int bytes) {
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

int net_wait_readable(int fd, int timeout_ms) { return wait_for(fd, POLLIN, timeout_ms); }
int net_wait_writable(int fd, int timeout_ms) { return wait_for(fd, POLLOUT, timeout_ms); }

ssize_t net_send(int fd, const void* data, size_t len) {
  ssize_t n;
  do n = ::send(fd, data, len, MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n;
}

ssize_t net_recv(int fd, void* data, size_t len) {
  ssize_t n;
  do n = ::recv(fd, data, len, 0);
  while (n < 0 && errno == EINTR);
  return n;
}

bool net_would_block(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

void net_close(int fd) {
  if (fd > 0) ::close(fd);
}

uint16_t net_local_port(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
  return ntohs(a.sin_port);
}

// The name is read once and kept in a static buffer, so the caller must not free it.
const char* net_host_name() {
  static char name[1024];
  if (!name[0] && ::gethostname(name, sizeof name - 1) != 0) std::strcpy(name, "UnknownHostName");
  if (!name[0]) std::strcpy(name, "UnknownHostName");
  return name;
}

bool net_is_local_host(const char* host) {
  if (!host || !*host) return true;
  if (strcasecmp(host, "localhost") == 0) return true;
  in_addr a{};
  if (::inet_pton(AF_INET, host, &a) == 1) return (ntohl(a.s_addr) >> 24) == 127;
  const char* own = net_host_name();
  // Comparing the lengths of the short names as well keeps "box" from matching "boxer": 3 is not
  // 5.
  size_t n = std::strcspn(own, ".");
  size_t m = std::strcspn(host, ".");
  // The short names compare: "box" and "box.example.org" are one machine.
  return strcasecmp(host, own) == 0 || (n == m && strncasecmp(host, own, n) == 0);
}
