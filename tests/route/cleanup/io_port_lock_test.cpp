// "lock selected ports" and "unlock selected ports": the places of the
// selected IO-port terminals are locked or freed; ports that are not
// selected, and selected terminals that are no ports, keep what they had.
#include <gtest/gtest.h>

#include <string>

#include "cleanup_fixture.h"
#include "database/net.h"
#include "database/term.h"
#include "route/cleanup/io_ports.h"
#include "support/command_line.h"

namespace {

using io_port_lock = cleanup_test;

bool locked(const term_typ* t) { return (t->flags2 & term_flags2::kPortLocked) != 0; }

TEST_F(io_port_lock, OnlyTheSelectedPortsChange) {
  net_typ* n = b.net("SIG");
  term_typ* chosen = add_io_port_terminal(n, "p1", 1, 0, 0, 100, 100);
  term_typ* other = add_io_port_terminal(n, "p2", 1, 1000, 0, 1100, 100);
  term_typ* pin = pin_at(n, 5000, 5000);
  ASSERT_TRUE(chosen && other && pin);
  chosen->setSelectedFlag(true);
  pin->setSelectedFlag(true);
  other->flags2 |= term_flags2::kPortLocked;  // locked by its definition

  int result = -1;
  const std::string out = run_command_line("lock selected ports", &result);
  EXPECT_EQ(result, 0) << out;
  EXPECT_EQ(out.find("Unrecognized"), std::string::npos) << out;
  EXPECT_TRUE(locked(chosen));
  EXPECT_TRUE(locked(other));
  EXPECT_FALSE(locked(pin));

  chosen->setSelectedFlag(false);
  other->setSelectedFlag(true);
  run_command_line("unlock selected ports", &result);
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(locked(chosen)) << "no longer selected: kept locked";
  EXPECT_FALSE(locked(other));
  EXPECT_FALSE(locked(pin));

  // Only the selection names ports: "all ports" is refused and changes none.
  const std::string refused = run_command_line("unlock all ports", &result);
  EXPECT_NE(refused.find("Unrecognized token ports"), std::string::npos) << refused;
  EXPECT_TRUE(locked(chosen));
}

}  // namespace
