// The help command's way to the documentation: the board program in an
// installation of its own asks the documentation server to show a topic,
// starting the server when nobody serves the documentation yet, and says
// so when the server program is missing.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "messaging/doc_client.h"
#include "messaging/name_client.h"
#include "platform/net_socket.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "suite_child.h"

// Exercises the documentation client in two ways: by calling its functions in this process, and by
// running the whole program on a do file and searching its log. The program runs share a fixture
// that builds a throwaway installation and starts a name server on a free port, which the program
// is told through its environment. A test puts the server program and any project files in place
// before the run, then matches log lines printed by the program and by the documentation server it
// started.
extern char** environ;

namespace doc_client_test {

namespace fs = std::filesystem;

// A file that cannot be opened reads as empty text, so the result alone does not tell a missing
// file from an empty one.
std::string read_file(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what the file held; the stream closes on return, so a program started next reads the
// whole text. The folder must exist already.
void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
}

TEST(doc_client_status, codes_have_their_texts_and_names) {
  struct status_case {
    int code;
    const char* text;
    const char* name;
  };
  // Text and name are looked up separately: 21 has a text of its own but no name, while 99 and -1
  // have neither.
  const status_case cases[] = {
      {0, "Status is OK", "lfcOK"},
      {1, "Viewer is not responding", "lfcViewerNotResponding"},
      {17, "Bad install directory", "lfcBadInstallDir"},
      {19, "Server is not responding", "lfcServerNotResponding"},
      {20, "Server can't start", "lfcServerCantStart"},
      {21, "Viewer is starting", "Undefined Status"},
      {99, "Unknown status value", "Undefined Status"},
      {-1, "Unknown status value", "Undefined Status"},
  };
  for (const status_case& c : cases) {
    EXPECT_STREQ(c.text, qvddocStatusText(c.code)) << c.code;
    char* name = qvddocStatusName(c.code);
    EXPECT_STREQ(c.name, name) << c.code;
    // The name is the caller's to free, unlike the text, which is compared and left alone.
    std::free(name);
  }
}

TEST(doc_client_status, a_book_folder_needs_its_doc_folder) {
  temp_folder folder("kv_doc_books_");
  fs::create_directories(folder.path() / "with" / "doc");
  fs::create_directories(folder.path() / "without");
  // A start value that is no expected status shows that the refused call wrote its result.
  int status = -1;
  EXPECT_FALSE(qvddocSetBookDir("b", (folder.path() / "without").c_str(), &status));
  EXPECT_EQ(lfcBadInstallDir, status);
  EXPECT_TRUE(qvddocSetBookDir("b", (folder.path() / "with").c_str(), &status));
  EXPECT_EQ(lfcOK, status);
  // A trailing slash on the folder makes no difference.
  EXPECT_TRUE(qvddocSetBookDir("b", ((folder.path() / "with").string() + "/").c_str(), &status));
  EXPECT_EQ(lfcOK, status);
}

// The client's settings live in the profile of a configuration folder of
// the test's own: a value set is read and listed back, a deleted one is
// gone, and names or values the file cannot hold are refused without
// touching it.
TEST(doc_client_settings, values_under_a_key_are_set_read_listed_and_deleted) {
  temp_folder folder("kv_doc_profile_");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied before the variable is changed, since the pointer from getenv may not outlive the
  // setenv below.
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  const char* key = "Software\\Malvory\\QVDDoc";
  std::string value;
  EXPECT_FALSE(qvddocRegGetString(key, "viewer", &value));
  EXPECT_TRUE(qvddocRegSetString(key, "viewer", "acrobat"));
  EXPECT_TRUE(qvddocRegSetString(key, "books", "/opt/docs"));
  // The same name under a second key must neither replace the first value nor show up in its list.
  EXPECT_TRUE(qvddocRegSetString("Other", "viewer", "frame"));
  ASSERT_TRUE(qvddocRegGetString(key, "viewer", &value));
  EXPECT_EQ("acrobat", value);
  using pairs = std::vector<std::pair<std::string, std::string>>;
  // The list comes back ordered by name: books was set after viewer but stands first.
  EXPECT_EQ((pairs{{"books", "/opt/docs"}, {"viewer", "acrobat"}}), qvddocRegListValues(key));
  const std::string long_value(2000, 'v');
  EXPECT_TRUE(qvddocRegSetString(key, "long", long_value.c_str()));
  ASSERT_TRUE(qvddocRegGetString(key, "long", &value));
  // Setting 2000 characters succeeds, yet only 1024 are read back.
  EXPECT_EQ(size_t(1024), value.size());
  EXPECT_TRUE(qvddocRegDeleteValue(key, "viewer"));
  // Deleting a value that is already gone still counts as success.
  EXPECT_TRUE(qvddocRegDeleteValue(key, "viewer"));
  EXPECT_FALSE(qvddocRegGetString(key, "viewer", &value));
  const std::string file_before = read_file(folder.path() / "kestrove" / "kestrove.ini");
  struct refused {
    const char *key, *name, *value;
  } rows[] = {
      {key, "a=b", "x"}, {key, "", "x"},      {key, "#note", "x"},   {key, "[s]", "x"},
      {key, "line", "one\ntwo"}, {"a]b", "n", "x"}, {"", "n", "x"}, {"two\nlines", "n", "x"},
  };
  for (const refused& r : rows) EXPECT_FALSE(qvddocRegSetString(r.key, r.name, r.value)) << r.key << " " << r.name;
  EXPECT_EQ(file_before, read_file(folder.path() / "kestrove" / "kestrove.ini"));
  EXPECT_EQ((pairs{{"viewer", "frame"}}), qvddocRegListValues("Other"));
  // Tests the pointer rather than the copy, because an unset variable and an empty one both leave
  // the copy empty.
  if (old)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

// An installation of the program (its marker, the program and, when
// asked, the documentation server) with a name server of its own.
class help_command : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::make_unique<temp_folder>("kv_doc_");
    install = folder->path() / "inst";
    bin = install / "tools" / "bin";
    fs::create_directories(bin);
    write_file(bin / "qvd_root", "");
    ::chmod((bin / "qvd_root").c_str(), 0755);
    fs::create_symlink(KV_KESTROVE, bin / "kestrove");
    board = folder->path() / "board";
    fs::create_directories(board);
    fs::copy_file(fs::path(KV_SOURCE_DIR) / "tests/behaviour/cases/area_forms/routed.dsn", board / "routed.dsn");
    uint16_t port = 0;
    // Port 0 lets the system pick a free port; the probe is closed at once so that the name server
    // can bind that number.
    int probe = net_listen_loopback(0, 1, &port);
    net_close(probe);
    port_text = std::to_string(port);
    ::setenv("QVD_NAME_SERVER_PORT", port_text.c_str(), 1);
    name_server = spawn_with_suite({KV_NAME_SERVER, "-port", port_text}, {}, "");
    // Waits at most 50 times 100 ms, about 5 seconds, and goes on without failing if no answer
    // came.
    for (int i = 0; i < 50 && !smanPing(nullptr); ++i) ::usleep(100000);
  }
  void TearDown() override {
    // The server the program started outlives it: found by its entry.
    smanEntry e;
    e.session = "LF";
    e.tool = "lfServer";
    e.service = "WD";
    e.version = "v2.0";
    // The lookup needs the name server alive, so this comes before it is stopped. The pid must be
    // positive because kill takes zero and negative numbers as process groups, and it must not be
    // this test's own.
    if (smanLookupNoCheck(nullptr, e) && e.port != 0 && e.pid > 0 && pid_t(e.pid) != ::getpid())
      ::kill(pid_t(e.pid), SIGTERM);
    if (name_server > 0) {
      ::kill(name_server, SIGTERM);
      ::waitpid(name_server, nullptr, 0);
    }
    ::unsetenv("QVD_NAME_SERVER_PORT");
    // Removed last, once the servers have been told to stop.
    folder.reset();
  }
  // Runs the installed program on the board with the do file; its output.
  std::string run(const std::string& do_text, std::vector<std::string> environment = {}) {
    // The added quit ends the program after the commands of the test.
    write_file(board / "help.do", do_text + "\nquit\n");
    program_run r;
    r.argv = {(bin / "kestrove").string(), "-nograph", "routed.dsn", "-do", "help.do"};
    r.folder = board;
    r.output = folder->path() / "program.log";
    const char* path = std::getenv("PATH");
    // The installation's own folder goes first, so its programs are found ahead of others of the
    // same name.
    environment.push_back("PATH=" + bin.string() + ":" + (path ? path : ""));
    environment.push_back("QVD_NAME_SERVER_PORT=" + port_text);
    r.environment = environment;
    r.time_limit_seconds = 120;
    program_result result = run_program(r);
    // A failed run is recorded but does not stop the test, which still gets the output to search.
    EXPECT_TRUE(result.succeeded()) << read_file(r.output);
    return read_file(r.output);
  }

  std::unique_ptr<temp_folder> folder;
  fs::path install, bin, board;
  std::string port_text;
  // Stays at -1 until a server is started, and the tear-down then signals nothing.
  pid_t name_server = -1;
};

TEST_F(help_command, an_online_topic_reaches_the_server_it_starts_as_one_argument) {
  fs::create_symlink(KV_DOC_SERVER, bin / "lfServer");
  // A project naming the same installation as its server's.
  const fs::path project = folder->path() / "project";
  fs::create_directories(project);
  write_file(project / "qvddoc.prj", "qvddocInstDir=" + install.string() + "\n");
  fs::create_directories(install / "tools" / "qvddoc" / "bin");
  // Of the two version lines the second is the one expected in the log, v2.0, which is also the
  // version the tear-down looks up.
  write_file(install / "tools" / "qvddoc" / "bin" / "qvddoc.cfg", "serverVersion=v1.0\nserverVersion=v2.0\n");
  const std::string log = run(
      "help route (online)\n"
      "help \"it's a b; $(touch started)\" (online) (file my book)\n"
      "help (show_topic) (online)\n",
      {"QVD_DEBUG_QVDDOC=1", "QVDDOC_PROJECT=\"" + project.string() + "\""});
  EXPECT_NE(std::string::npos, log.find("lfApi: Using project server: dir=" + install.string() + " version=v2.0"))
      << log;
  EXPECT_NE(std::string::npos, log.find("lfApi: Launching Server as: \"" + (bin / "lfServer").string() + "\""))
      << log;
  // The server logs each request: its function and its arguments by tabs.
  const std::string tail = "\t0\t" + install.string() + "\t" + project.string() + "\n";
  EXPECT_NE(std::string::npos, log.find("serv_ShowTag\tkestrove\troute\t" + tail)) << log;
  // The file group replaces the default book name, and the quoted topic arrives with its blanks
  // and shell characters intact.
  EXPECT_NE(std::string::npos, log.find("serv_ShowTag\tmy book\tit's a b; $(touch started)\t" + tail)) << log;
  // With no topic given, the tag asked for is DEFAULT.
  EXPECT_NE(std::string::npos, log.find("serv_ShowTag\tkestrove\tDEFAULT\t" + tail)) << log;
  // Searches again from one past the first match: three requests must share a single launch.
  EXPECT_EQ(std::string::npos, log.find("Launching Server", log.find("Launching Server") + 1)) << log;
  EXPECT_EQ(std::string::npos, log.find("unavailable")) << log;
  // The program runs in the board folder, so a shell that expanded the topic would have left the
  // file there.
  EXPECT_FALSE(fs::exists(board / "started"));
}

TEST_F(help_command, a_missing_server_program_gives_status_twenty) {
  // No lfServer is linked into the installation here, so the launch has nothing to run.
  const std::string log = run("help route (online)\nhelp route\n");
  EXPECT_NE(std::string::npos, log.find("lfApi: Unable to start server: " + (bin / "lfServer").string() + "\n"))
      << log;
  EXPECT_NE(std::string::npos, log.find("errorcode = 20")) << log;
  // Nothing stands before the comma, as the command named no book.
  EXPECT_NE(std::string::npos, log.find("Online help for , route unavailable")) << log;
  // Without the online group the program's own book needs the window.
  EXPECT_NE(std::string::npos, log.find("Online help not available in -nographics mode")) << log;
}

}  // namespace doc_client_test
