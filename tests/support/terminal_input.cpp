/*
 * Swaps descriptor 0 for a pseudo-terminal that already holds the typed text; the destructor puts
 * the saved descriptor back.
 */
#include "support/terminal_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

terminal_input::terminal_input(const char* typed) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
  const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
  if (slave < 0) std::abort();
  termios mode{};
  tcgetattr(slave, &mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  tcsetattr(slave, TCSANOW, &mode);
  // The terminal's own end-of-file character follows the text, so a reader meets end of input
  // instead of waiting.
  const std::string text = std::string(typed) + static_cast<char>(mode.c_cc[VEOF]);
  if (write(master_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::abort();
  saved_ = dup(0);
  dup2(slave, 0);
  close(slave);
  // An end-of-file mark left on stdin would stop later reads at once.
  clearerr(stdin);
}

terminal_input::~terminal_input() {
  dup2(saved_, 0);
  close(saved_);
  close(master_);
  clearerr(stdin);
}
