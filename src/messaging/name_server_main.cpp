// qvdNameServer [-port N] [-verbose]: the name server of the messaging
// link, on 127.0.0.1.  The port is 7325, or QVD_NAME_SERVER_PORT, or -port.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "messaging/name_client.h"
#include "messaging/name_server.h"

int main(int argc, char** argv) {
  unsigned port = smanPort();
  bool verbose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-port") == 0 && i + 1 < argc) {
      port = unsigned(std::strtoul(argv[++i], nullptr, 10));
    } else if (std::strcmp(argv[i], "-verbose") == 0) {
      verbose = true;
    } else {
      std::fprintf(stderr, "usage: qvdNameServer [-port N] [-verbose]\n");
      return 2;
    }
  }
  if (port == 0 || port > 65535 || !name_server_run(uint16_t(port), verbose)) {
    std::fprintf(stderr, "qvdNameServer: cannot listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  return 0;
}
