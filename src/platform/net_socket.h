// A small layer over the POSIX sockets for the messaging link: TCP on the
// loopback interface only, non-blocking, and sends that never raise
// SIGPIPE, so that a write to a closed peer is an error return and never
// ends the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// A listening socket on 127.0.0.1 at the port (0: one the system picks;
// *port_out then holds it), with the backlog.  -1 on failure; errno tells.
int net_listen_loopback(uint16_t port, int backlog, uint16_t* port_out);
// A connected socket to 127.0.0.1 at the port, or -1.  The connect itself
// blocks (loopback answers at once); the socket is blocking afterwards.
int net_connect_loopback(uint16_t port);
// A connection accepted from a listening socket, or -1.
int net_accept(int listener);
bool net_set_nonblocking(int fd);
// Sets the send and receive buffer sizes.
void net_set_buffer_sizes(int fd, int bytes);
// 1 readable (or closed by the peer), 0 time-out, -1 error; a negative
// time-out waits without end.
int net_wait_readable(int fd, int timeout_ms);
int net_wait_writable(int fd, int timeout_ms);
// send and recv without signals; results as the system calls give them.
ssize_t net_send(int fd, const void* data, size_t len);
ssize_t net_recv(int fd, void* data, size_t len);
// True for the errors that only mean "not now".
bool net_would_block(int err);
void net_close(int fd);
// The local port of a bound socket, 0 when it cannot be read.
uint16_t net_local_port(int fd);
// True when the text names this machine: "localhost" in any case, a
// 127.x.y.z address, or the machine's own host name.
bool net_is_local_host(const char* host);
// This machine's host name; "UnknownHostName" when it cannot be read.
const char* net_host_name();
