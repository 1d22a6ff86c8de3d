#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/display_hooks.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/shell_state.h"
#include "support/capture.h"
#include "support/temp_folder.h"

namespace {

std::string formatted(const char* text, std::initializer_list<const char*> args) {
  const char* a[10] = {};
  int i = 0;
  for (const char* x : args) a[i++] = x;
  char* r = format_message_text(text, "key", a);
  std::string s = r;
  delete[] r;
  return s;
}

TEST(MessageText, Placeholders) {
  struct {
    const char* text;
    std::initializer_list<const char*> args;
    const char* expected;
  } cases[] = {
      {"$1 and $2", {"a", "b"}, "a and b"},
      {"$10!", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten!"},
      {"$10", {"one"}, ""},  // $1 followed by 0 is always the tenth
      {"$$1", {"x"}, "$x"},
      {"cost $", {}, "cost $"},
      {"[$3]", {"a", "b"}, "[]"},
      {"$0: $1", {"v"}, "key: v"},
  };
  for (auto& c : cases) EXPECT_EQ(formatted(c.text, c.args), c.expected) << c.text;
}

TEST(MessageCatalogue, BuiltInEntriesAndUndefinedKeys) {
  msg_def* e = find_message("memoryNotEnough");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->klass, MSG_ERROR);
  EXPECT_EQ(e->destinations, DEST_OFILE | DEST_STDERR | DEST_WIN_POPUP);
  EXPECT_STREQ(global_message_prefix(), "# ");
  char* t = message_text("noSuchKeyAnywhere", "p1");
  EXPECT_EQ(std::string(t).find("Undefined message mnemonic <noSuchKeyAnywhere>"), 0u);
  delete[] t;
  EXPECT_EQ(message_text_if_defined("noSuchKeyAnywhere"), nullptr);
  char* m = message_text_or_mnemonic("noSuchKeyAnywhere");
  EXPECT_STREQ(m, "noSuchKeyAnywhere");
  delete[] m;
  msg_def* q = find_message("maybeQuit");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(message_button_count(q->buttons), 2);
  EXPECT_STREQ(q->prefix, " ");
}

// The router words' refusals: an ignored option warns and the run goes on,
// a conduit line without a direction fails, and the guide pick names what
// it did not find; none asks a question.
TEST(MessageCatalogue, RouterWordRefusalsHaveTheirTextsAndClasses) {
  struct {
    const char* key;
    int klass;
    const char* text;
  } cases[] = {
      {"grIgnoreAutoBundle", MSG_WARNING, "Input to option auto_bundle_generation is less than 2.  Option is ignored."},
      {"conduitOptMissing", MSG_ERROR, "At least one layer must be defined as parallel or perpendicular in conduit mode"},
      {"noGuideSelected", MSG_WARNING, "No guide has been selected."},
      {"moreThanOneGuideSelected", MSG_WARNING, "More than one guide has been selected."},
  };
  for (const auto& c : cases) {
    msg_def* e = find_message(c.key);
    ASSERT_NE(e, nullptr) << c.key;
    EXPECT_EQ(e->klass, c.klass) << c.key;
    EXPECT_EQ(e->buttons, nullptr) << c.key;
    EXPECT_TRUE(e->destinations & DEST_STDERR) << c.key;
    char* t = message_text(c.key);
    EXPECT_STREQ(t, c.text);
    delete[] t;
  }
}

TEST(MessageCatalogue, ParsesBlocksAndInheritance) {
  output_capture cap;
  int r = load_message_text("test", R"CAT((messages
    (class warning (prefix "<<W>> ")
      (module (prefix "Mod: ") (msg tWarnOne (text "first\nsecond")))
    )
    (class warning
      (module (msg tWarnTwo (text "two") (note anything (at all)))))
    (class question (destination popup_modal)
      (module (msg tAsk (text "ask") (buttons "A" "B" "C" "D"))))
    (class info (module (destination stdout) (msg tEsc (text "say \"hi\" \\ done"))
      (msg tParenQuote (text "(\"name\") here"))
      (msg tQ2 (text "\"x\" y")) (msg tQ3 (text "a (\"")) (msg tQ4 (text "(\"\")")))))
  ))CAT");
  EXPECT_EQ(r, 0) << cap.err();
  std::string err = cap.err();
  EXPECT_NE(err.find("Only 3 buttons may be specified"), std::string::npos);
  msg_def* two = find_message("tWarnTwo");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->prefix, nullptr);
  EXPECT_EQ(message_button_count(find_message("tAsk")->buttons), 3);
  EXPECT_STREQ(find_message("tEsc")->text, "say \"hi\" \\ done");
  // Escaped quotes beside parentheses must not unbalance the item's parentheses.
  struct {
    const char* key;
    const char* text;
  } escaped[] = {{"tParenQuote", "(\"name\") here"}, {"tQ2", "\"x\" y"}, {"tQ3", "a (\""}, {"tQ4", "(\"\")"}};
  for (auto& e : escaped) {
    msg_def* m = find_message(e.key);
    ASSERT_NE(m, nullptr) << e.key;
    EXPECT_STREQ(m->text, e.text) << e.key;
  }
  {
    output_capture out;
    emit_message("tWarnOne");
    emit_message("tWarnTwo");
    EXPECT_EQ(out.err(), "# <<W>> Mod: first\n# second\n# <<W>> two\n")
        << "the later class prefix belongs to the class number";
  }
}

TEST(MessageCatalogue, ReportsFormatErrors) {
  struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"(msgs)", "Message file must start with '(messages'"},
      {"(messages (class nosuch (module (msg a (text \"x\")))))", "Unrecognized message class 'nosuch'"},
      {"(messages (class info (module (msg a (colour red)))))", "Unrecognized keyword 'colour' in 'msg' description"},
      {"(messages (class info (module (msg a (prefix \"p\")))))", "msg needs 'text', 'class', and 'prefix' fields"},
      {"(messages (destination shouting))", "Unknown destination 'shouting'"},
      {"(messages (class info (module (msg (text \"x\")))))", "msg keyword requires a mnemonic parameter"},
      {"(messages (class info (module (msg a (text \"x\"))", "Unexpected EOF seen"},
  };
  for (auto& c : cases) {
    output_capture cap;
    load_message_text("bad", c.text);
    EXPECT_NE(cap.err().find(c.error), std::string::npos) << c.text << "\n" << cap.err();
  }
}

TEST(MessageEmission, DestinationsAndUnknownKeys) {
  output_capture cap;
  EXPECT_EQ(emit_message("twoStringShow", "a", "b"), -1);
  emit_message("noSuchKeyEver", "x");
  EXPECT_EQ(cap.out(), "# a b\n") << "ofile is standard output and the entry already went there";
  EXPECT_EQ(cap.err(), "Undefined message mnemonic <noSuchKeyEver>,\n  with params <x> <> <> <> <> <> <> <> <> <>\n");
}

// The console destination follows the class: the run's log on standard
// output, what needs attention on standard error; each text once.
TEST(MessageEmission, ConsoleStreamFollowsTheClass) {
  struct console_case {
    int klass;
    unsigned destinations;
    bool to_out, to_err;
  };
  const console_case cases[] = {
      {MSG_INFO, DEST_OFILE | DEST_STDERR, true, false},    {MSG_NAME, DEST_OFILE | DEST_STDERR, true, false},
      {MSG_WARNING, DEST_OFILE | DEST_STDERR, false, true}, {MSG_ERROR, DEST_OFILE | DEST_STDERR, false, true},
      {MSG_INFO, DEST_STDOUT | DEST_STDERR, true, false},   {MSG_ERROR, DEST_STDOUT | DEST_STDERR, true, true},
      {MSG_WARNING, DEST_STDOUT, true, false},
  };
  for (const console_case& c : cases) {
    SCOPED_TRACE("class " + std::to_string(c.klass) + " destinations " + std::to_string(c.destinations));
    define_message("tConsole", "console text", c.klass, nullptr, c.destinations, nullptr);
    output_capture cap;
    emit_message("tConsole");
    const std::string out = cap.out(), err = cap.err();
    const auto times = [](const std::string& text) {
      size_t n = 0;
      for (size_t at = text.find("console text"); at != std::string::npos; at = text.find("console text", at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(times(out), c.to_out ? 1u : 0u) << out;
    EXPECT_EQ(times(err), c.to_err ? 1u : 0u) << err;
  }
}

// Both console streams redirected into one file keep the order in which
// they were written, also when standard output is fully buffered.
TEST(MessageEmission, InterleavedStreamsKeepTheirOrder) {
  const std::string path = make_temp_file("kvconsole").string();
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  std::fflush(stdout);
  std::fflush(stderr);
  const int saved_out = ::dup(1), saved_err = ::dup(2);
  ::dup2(fd, 1);
  ::dup2(fd, 2);
  // Static: the C library goes on using a buffer it was given after the
  // stream is set back to line buffering, so one on this frame would be
  // written into by every later test.
  static char buffer[BUFSIZ];
  std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  out_printf("one\n");
  out_fprintf(stderr, "two\n");
  out_printf("three\n");
  out_fprintf(stderr, "four\n");
  std::fflush(stdout);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  ::dup2(saved_out, 1);
  ::dup2(saved_err, 2);
  ::close(saved_out);
  ::close(saved_err);
  ::close(fd);
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ::unlink(path.c_str());
  EXPECT_EQ(text, "one\ntwo\nthree\nfour\n");
}

TEST(MessageEmission, RepeatLimiter) {
  output_capture cap;
  forget_last_message();
  for (int i = 0; i < 5; ++i) emit_message_limited(2, "twoStringShow", "limited", std::to_string(i).c_str());
  emit_message_limited(2, "oneCharString", "other");
  std::string out = cap.out();
  EXPECT_NE(out.find("# limited 0\n# limited 1\n# limited 2\n# ...\n# other\n"), std::string::npos) << out;
}

// The sixth popup of an entry is not shown; with graphics in a do file the
// user is told so, while without graphics no popup was ever shown and the
// text keeps going to standard error alone.
TEST(MessageEmission, ErrorsInBatchStopPoppingAfterFive) {
  const int saved_graphics = graphics_level, saved_depth = do_file_depth;
  for (const int graphics : {0, 1}) {
    find_message("openfileFail")->popup_count = 0;
    graphics_level = graphics;
    do_file_depth = 1;
    output_capture cap;
    for (int i = 0; i < 7; ++i) emit_message("openfileFail", "x");
    const bool told = cap.out().find("A total of 5 message popups have been displayed") != std::string::npos;
    EXPECT_EQ(told, graphics == 1) << "graphics " << graphics;
    EXPECT_EQ(find_message("openfileFail")->popup_count, -1);
    size_t lines = 0;
    const std::string err = cap.err();
    for (size_t at = err.find("Cannot open file x"); at != std::string::npos; at = err.find("Cannot open file x", at + 1))
      ++lines;
    EXPECT_EQ(lines, 7u) << "graphics " << graphics;
  }
  graphics_level = saved_graphics;
  do_file_depth = saved_depth;
}

// With graphics a popup or a question goes to the toolkit's message box:
// the text is the class prefix, a line end, the entry's prefix and the
// message; the style follows the class, the modal flag the destinations;
// the button the user pressed is the answer.  Without graphics, or where
// the box cannot be shown, the console path answers (0 for a notice
// without buttons).
struct shown_box {
  std::string mnemonic, text;
  int style = -1;
  bool modal = false;
  std::vector<std::string> labels;
};
shown_box last_box;
bool box_can_show = true;
bool record_box(const char*, const char* mnemonic, const char* text, int style, bool modal, char* const* labels,
                int count, int* answer) {
  last_box = {mnemonic, text, style, modal, {}};
  for (int i = 0; i < count; ++i) last_box.labels.emplace_back(labels[i]);
  *answer = modal ? count - 1 : -1;
  return box_can_show;
}

TEST(MessageEmission, WithGraphicsPopupsGoToTheMessageBoxAndItsAnswerComesBack) {
  const int saved_graphics = graphics_level, saved_depth = do_file_depth;
  display_hooks.message_box = record_box;
  do_file_depth = 1;
  struct {
    const char* mnemonic;
    int graphics;
    bool can_show;
    int answer;
    const char* text;  // empty: the box was not asked
    int style;
    bool modal;
    std::vector<std::string> labels;
  } cases[] = {
      {"maybeQuit", 1, true, 1, " \n Confirm Quit", 1, true, {"Quit", "Don't Quit"}},
      {"maxMsgBatch", 1, true, -1, "\nGUI: A total of 5 message popups have been displayed.\n"
                                   "Additional messages will be displayed in the output window only.", 0, false, {}},
      {"openfileFail", 1, true, -1, "<<ERROR:>> \nCannot open file 5", 2, false, {}},
      {"maxMsgBatch", 0, true, 0, "", -1, false, {}},
      {"maxMsgBatch", 1, false, 0, "\nGUI: A total of 5 message popups have been displayed.\n"
                                   "Additional messages will be displayed in the output window only.", 0, false, {}},
  };
  for (const auto& c : cases) {
    graphics_level = c.graphics;
    box_can_show = c.can_show;
    last_box = {};
    find_message(c.mnemonic)->popup_count = 0;
    output_capture cap;
    EXPECT_EQ(emit_message(c.mnemonic, "5"), c.answer) << c.mnemonic << " graphics " << c.graphics;
    EXPECT_EQ(last_box.text, c.text) << c.mnemonic;
    if (!*c.text) continue;
    EXPECT_EQ(last_box.mnemonic, c.mnemonic);
    EXPECT_EQ(last_box.style, c.style) << c.mnemonic;
    EXPECT_EQ(last_box.modal, c.modal) << c.mnemonic;
    EXPECT_EQ(last_box.labels, c.labels) << c.mnemonic;
  }
  display_hooks.message_box = nullptr;
  graphics_level = saved_graphics;
  do_file_depth = saved_depth;
}

}  // namespace
