/*
 * Checks the command table by registering names with add_cmd, looking them up with find_command,
 * and reading the parser and flags of the entry that answers. No test removes what it adds, so the
 * tests that register commands use distinct names starting with z.
 */
#include <gtest/gtest.h>

#include <string>

#include "shell/command_table.h"
#include "support/capture.h"

namespace {

// The two parsers do the same thing; only their addresses matter, showing which registration a
// lookup reached.
int parser_one(const char*) { return 0; }
int parser_two(const char*) { return 0; }

TEST(CommandTable, AbbreviationsDownToTheMinimum) {
  // A minimum of 4 makes "zdel" the shortest accepted form, in either case.
  cmd_entry* del = add_cmd("zdelete", 4, parser_one, 0);
  ASSERT_NE(del, nullptr);
  EXPECT_STREQ(del->name, "zdelete");
  for (const char* w : {"zdel", "ZDELE", "zdelet", "zdelete", "ZDeLeTe"}) {
    cmd_entry* e = find_command(w);
    ASSERT_NE(e, nullptr) << w;
    EXPECT_EQ(e->parser, parser_one) << w;
  }
  EXPECT_EQ(find_command("zde"), nullptr) << "shorter than the minimum";
  EXPECT_EQ(find_command("zdeletex"), nullptr);
  EXPECT_TRUE(find_command("zdel")->flags & CMD_ABBREVIATION);
  EXPECT_FALSE(find_command("zdelete")->flags & CMD_ABBREVIATION);
}

TEST(CommandTable, FullNameOnlyAndTooLongMinimum) {
  ASSERT_NE(add_cmd("zshow", 0, parser_two, 1), nullptr);
  EXPECT_EQ(find_command("zsho"), nullptr);
  EXPECT_TRUE(find_command("zshow")->flags & CMD_PAUSE_OK);
  // A minimum of 3 exceeds the two letters of "zz", so nothing is registered.
  EXPECT_EQ(add_cmd("zz", 3, parser_two, 0), nullptr);
  EXPECT_EQ(find_command("zz"), nullptr);
}

TEST(CommandTable, ModeFlags) {
  add_cmd("zrec2", 0, parser_two, 2);
  // The mode is a bit mask: 7 is 1 + 2 + 4, one bit per flag.
  add_cmd("zrec7", 0, parser_two, 7);
  EXPECT_EQ(find_command("zrec2")->flags, unsigned(CMD_RECORDED));
  EXPECT_EQ(find_command("zrec7")->flags, unsigned(CMD_PAUSE_OK | CMD_RECORDED | CMD_NOT_RULE));
}

TEST(CommandTable, RegisteringTwiceIsReportedAndShadows) {
  add_cmd("ztwice", 0, parser_one, 0);
  output_capture cap;
  add_cmd("ztwice", 0, parser_two, 0);
  EXPECT_NE(cap.out().find("Attempt to add_cmd() ztwice which is already in hash table"), std::string::npos);
  EXPECT_EQ(find_command("ztwice")->parser, parser_two);
}

TEST(CommandTable, RegistrationListIsAlphabetical) {
  register_all_commands();
  std::string previous;
  int count = 0;
  for (cmd_entry* e = first_command_entry(); e; e = e->next, ++count) {
    std::string name = e->name;
    // Folding case first makes the order check case-blind; the unsigned char cast keeps
    // std::tolower defined for negative chars.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_LE(previous, name);
    previous = name;
  }
  EXPECT_GT(count, 5);
  EXPECT_NE(find_command("quit"), nullptr);
  EXPECT_NE(find_command("cont"), nullptr);
  EXPECT_EQ(find_command("con"), nullptr);
}

}  // namespace
