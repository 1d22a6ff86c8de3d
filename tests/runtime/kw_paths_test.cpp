// File names: simplification, tilde expansion, path predicates, file
// tests, the installation root and temporary files.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/kw_paths.h"
#include "runtime/kw_posix.h"
#include "support/capture.h"
#include "support/temp_folder.h"

namespace {

std::string or_null(const char* s) { return s ? s : "(null)"; }

TEST(KwPathNames, SimplificationTable) {
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  struct simplify_case {
    const char* name;
    const char* directory;
    std::string result;
    const char* warning;
  };
  const simplify_case cases[] = {
      {"/a/./b//c/../d/", nullptr, "/a/b/d", ""},
      {"/", nullptr, "/", ""},
      {"//a//", nullptr, "/a", ""},
      {"/a/b/..", nullptr, "/a", ""},
      {"", nullptr, "", ""},
      {"a/b", "/x/y", "/x/y/a/b", ""},
      {"../q/.", "/x/y/", "/x/q", ""},
      {"a", "/x/../z", "/z/a", ""},
      {"/..", nullptr, "(null)", "*WARNING* kwSimplifyFileName - '/..' cannot use '../' on root\n"},
      {"/a/../..", nullptr, "(null)", "*WARNING* kwSimplifyFileName - '/a/../..' cannot use '../' on root\n"},
      {"../../..", "/x", "(null)", "*WARNING* kwSimplifyFileName - '../../..' cannot use '../' on root\n"},
      {nullptr, nullptr, "(null)", "*WARNING* kwSimplifyFileName called with NULL name\n"},
  };
  for (const simplify_case& c : cases) {
    output_capture cap;
    errno = 0;
    EXPECT_EQ(or_null(kwSimplifyFileName(c.name, c.directory)), c.result) << or_null(c.name);
    EXPECT_EQ(cap.out(), c.warning) << or_null(c.name);
  }
  if (!home.empty() && home != "/") {
    std::string simple_home = kwSimplifyFileName(home.c_str(), nullptr);
    EXPECT_EQ(or_null(kwSimplifyFileName("~/a/../b", nullptr)), simple_home + "/b");
    EXPECT_EQ(or_null(kwSimplifyFileName("x", "~")), simple_home + "/x");
  }
  std::string too_long(kKwPathMax, 'a');
  too_long[0] = '/';
  EXPECT_EQ(kwSimplifyFileName(too_long.c_str(), nullptr), nullptr);
  char here[kKwPathMax];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(or_null(kwSimplifyFileName("./k", nullptr)), std::string(kwSimplifyFileName(here, nullptr)) + "/k");
}

TEST(KwPathNames, TildeExpansion) {
  char b[kKwPathMax];
  // Whatever home the machine gives root.
  const passwd* root = ::getpwnam("root");
  ASSERT_NE(root, nullptr);
  std::strcpy(b, "~root/etc");
  EXPECT_EQ(kwExpandTilde(b), 0);
  EXPECT_EQ(std::string(b), std::string(root->pw_dir) + "/etc");
  std::strcpy(b, "plain~");
  EXPECT_EQ(kwExpandTilde(b), 0);
  EXPECT_STREQ(b, "plain~");
  output_capture cap;
  std::strcpy(b, "~no-such-user-kw/x");
  EXPECT_EQ(kwExpandTilde(b), -1);
  EXPECT_EQ(cap.out(), "*WARNING* kwSimplifyFileName cannot get home directory of user 'no-such-user-kw'\n");
}

TEST(KwPathNames, ReplaceStringMovesTheRest) {
  struct replace_case {
    const char* buffer;
    int old_length;
    const char* text;
    int new_length;
    const char* result;
  };
  const replace_case cases[] = {
      {"abcdef", 2, "XYZ", 3, "XYZcdef"}, {"abcdef", 2, "", 0, "cdef"},  {"abcdef", 3, "Q", 1, "Qdef"},
      {"abcdef", 0, "<>", 2, "<>abcdef"}, {"abcdef", 6, "end", 3, "end"}, {"ab", 2, "xy", 2, "xy"},
  };
  for (const replace_case& c : cases) {
    char b[32];
    std::strcpy(b, c.buffer);
    EXPECT_EQ(kwReplaceString(b, c.old_length, c.text, c.new_length), 0);
    EXPECT_STREQ(b, c.result) << c.buffer << " " << c.text;
  }
}

TEST(KwPathNames, PredicatesAndSeparators) {
  struct predicate_case {
    const char* path;
    bool rooted, explicit_path, root_dir;
  };
  const predicate_case cases[] = {
      {"/", true, true, true},         {"/./..//", true, true, true}, {"/a", true, true, false},
      {"./a", false, true, false},     {"../a", false, true, false},  {"~/a", false, true, false},
      {"a/b", false, false, false},    {".a", false, false, false},   {"", false, false, false},
  };
  for (const predicate_case& c : cases) {
    EXPECT_EQ(kwIsRooted(c.path), c.rooted) << c.path;
    EXPECT_EQ(kwIsExplicitPath(c.path), c.explicit_path) << c.path;
    EXPECT_EQ(qvdIsRootDir(c.path), c.root_dir) << c.path;
  }
  const char* mixed = "a\\b/c\\d";
  EXPECT_EQ(kwFirstSeparator(mixed), mixed + 1);
  EXPECT_EQ(kwLastSeparator(mixed), mixed + 5);
  EXPECT_EQ(kwFirstSeparator("abc"), nullptr);
  char b[] = "a\\b/c";
  kwToSlashes(b);
  EXPECT_STREQ(b, "a/b/c");
  kwToBackslashes(b);
  EXPECT_STREQ(b, "a\\b\\c");

  struct dots_case {
    const char* in;
    const char* out;
  };
  for (dots_case c : {dots_case{"/a/./b/../c", "/a/c"}, dots_case{"/../a", "/a"}, dots_case{"a/../../b", "../b"},
                      dots_case{"/a/b/..", "/a"}, dots_case{"./x", "x"}}) {
    char p[64];
    std::strcpy(p, c.in);
    qvdDropDotComponents(p);
    EXPECT_STREQ(p, c.out) << c.in;
  }
}

struct KwTree : ::testing::Test {
  std::string dir;
  void SetUp() override {
    char* real = ::realpath(make_temp_folder("kwpaths").c_str(), nullptr);
    dir = real;
    std::free(real);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string make_file(const std::string& relative, const char* text, int mode) {
    std::string path = dir + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
    ::chmod(path.c_str(), static_cast<mode_t>(mode));
    return path;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
    return names;
  }
};

TEST_F(KwTree, FileTests) {
  std::string plain = make_file("plain.txt", "x", 0644);
  std::string empty = make_file("empty", "", 0600);
  std::string tool = make_file("tool", "#!/bin/sh\n", 0755);
  std::string link = dir + "/link";
  ASSERT_EQ(::symlink(plain.c_str(), link.c_str()), 0);
  struct test_case {
    std::string path;
    bool dir, file, link, readable, writable, executable, empty_file;
    long long size;
  };
  const test_case cases[] = {
      {dir, true, false, false, true, true, false, false, -2},
      {plain, false, true, false, true, true, false, false, 1},
      {empty, false, true, false, true, true, false, true, 0},
      {tool, false, true, false, true, true, true, false, 10},
      {link, false, true, true, true, true, false, false, 1},
      {dir + "/missing", false, false, false, false, false, false, false, -1},
  };
  for (const test_case& c : cases) {
    EXPECT_EQ(kwIsDir(c.path.c_str()), c.dir) << c.path;
    EXPECT_EQ(kwIsFile(c.path.c_str()), c.file) << c.path;
    EXPECT_EQ(kwIsLink(c.path.c_str()), c.link) << c.path;
    EXPECT_EQ(kwIsReadable(c.path.c_str()), c.readable) << c.path;
    EXPECT_EQ(kwIsWritable(c.path.c_str()), c.writable) << c.path;
    EXPECT_EQ(kwIsExecutable(c.path.c_str()), c.executable) << c.path;
    EXPECT_EQ(kwIsEmptyFile(c.path.c_str()), c.empty_file) << c.path;
    if (c.size != -2) {
      EXPECT_EQ(kwFileSize(c.path.c_str()), c.size) << c.path;
    }
  }
  EXPECT_EQ(kwFileMtime((dir + "/missing").c_str()), -1);
  EXPECT_GT(kwFileMtime(plain.c_str()), 0);
  // The writability probes leave nothing behind.
  EXPECT_EQ(entries().size(), 4u);
  EXPECT_TRUE(qvdIsWritable(dir.c_str()));
  EXPECT_TRUE(qvdIsWritable(plain.c_str()));
  EXPECT_FALSE(qvdIsWritable((dir + "/missing").c_str()));
  EXPECT_EQ(qvdFsCaseSensitivity((dir + "/not/yet/made").c_str()), 2);
  EXPECT_EQ(entries().size(), 4u);
}

TEST_F(KwTree, InstallationRootFromTheExecutable) {
  make_file("tools/bin/qvd_root", "", 0755);
  std::string prog = make_file("tools/sub/bin/prog", "", 0755);
  struct root_case {
    std::string program;
    std::string path;
    std::string root;
  };
  const root_case cases[] = {
      {prog, "", dir},
      {dir + "/tools/sub/bin/../bin/./prog", "", dir},
      {"prog", dir + "/nothing::" + dir + "/tools/sub/bin", dir},  // searched along PATH
      {"prog", dir + "/nothing", "(null)"},
      {"/usr/bin/env", "", "(null)"},  // no marker above it
  };
  std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
  for (const root_case& c : cases) {
    if (!c.path.empty()) setenv("PATH", c.path.c_str(), 1);
    char* root = qvdFindRootFor(c.program.c_str());
    EXPECT_EQ(or_null(root), c.root) << c.program << " " << c.path;
    kwFree(root);
    setenv("PATH", saved_path.c_str(), 1);
  }

  // A stream table may name the real executable: only a rooted one is taken.
  make_file("elsewhere/tools/bin/qvd_root", "", 0755);
  std::ofstream(dir + "/tools/sub/bin/.command_table.dat")
      << "other a b c /nowhere\n"
      << "prog.exe a b c " << dir << "/elsewhere/x/prog\n";
  setenv("QVD_STRM_ACTIVE", "1", 1);
  char* redirected = qvdFindRootFor(prog.c_str());
  EXPECT_EQ(or_null(redirected), dir + "/elsewhere");
  kwFree(redirected);
  std::ofstream(dir + "/tools/sub/bin/.command_table.dat") << "prog a b c relative/prog\n";
  char* kept = qvdFindRootFor(prog.c_str());
  EXPECT_EQ(or_null(kept), dir);
  kwFree(kept);
  unsetenv("QVD_STRM_ACTIVE");
}

TEST_F(KwTree, InstallPathsOnceInitialised) {
  if (qvdIsInitialised()) GTEST_SKIP() << "the install utility was set up by another test";
  make_file("tools/bin/qvd_root", "", 0755);
  std::string prog = make_file("bin/prog", "", 0755);
  make_file("tools/yarb/local/site.cfg", "x", 0644);
  make_file("tools/yarb/etc/site.cfg", "x", 0644);
  make_file("tools/yarb/etc/only.cfg", "x", 0644);
  {
    output_capture cap;
    EXPECT_EQ(kwGetInstPath("a"), nullptr);
    EXPECT_EQ(cap.out(), "*WARNING* kw Interface not initialized. Returning NULL !!\n");
  }
  qvdInitName(prog.c_str());
  EXPECT_TRUE(qvdHasInstallRoot());
  struct install_case {
    const char* relative;
    std::string path;
  };
  for (const install_case& c : {install_case{"", dir}, install_case{nullptr, dir}, install_case{"etc/x", dir + "/etc/x"},
                                install_case{"/etc/x", dir + "/etc/x"}}) {
    char* p = qvdInstallPath(c.relative);
    EXPECT_EQ(or_null(p), c.path) << or_null(c.relative);
    kwFree(p);
  }
  EXPECT_EQ(or_null(kwGetInstPath("a/b")), dir + "/tools/yarb/a/b");
  EXPECT_EQ(or_null(kwFindConfigFile("site.cfg")), dir + "/tools/yarb/local/site.cfg");
  EXPECT_EQ(or_null(kwFindConfigFile("only.cfg")), dir + "/tools/yarb/etc/only.cfg");
  std::string direct = make_file("direct.cfg", "x", 0644);
  EXPECT_EQ(or_null(kwFindConfigFile(direct.c_str())), direct);
  EXPECT_EQ(kwFindConfigFile("absent.cfg"), nullptr);
}

TEST(KwInstallDeathTest, NoRootIsReportedOnStandardError) {
  EXPECT_EXIT(
      {
        qvdInitName("/nonexistent/dir/prog");
        std::exit(qvdInstallPath("x") == nullptr ? 0 : 1);
      },
      testing::ExitedWithCode(0),
      "ERROR: can't determine installation root.\n       can't find tools/bin/qvd_root in any parent directory of "
      "/nonexistent/dir/prog\n");
  EXPECT_EXIT(std::exit(qvdInstallPath("x") == nullptr ? 0 : 1), testing::ExitedWithCode(0),
              qvdIsInitialised() ? "" : "ERROR! qvdInit has not been called");
}

TEST(KwHierarchyDeathTest, TheProgramNameIsRequired) {
  EXPECT_EXIT(kwHierInit(""), testing::KilledBySignal(SIGABRT), "cannot register a NULL or empty program name.");
  EXPECT_EXIT(kwHierInit(nullptr), testing::KilledBySignal(SIGABRT), "cannot register a NULL or empty program name.");
  kwHierInit("kv_test");
  char* self = ::realpath("/proc/self/exe", nullptr);
  EXPECT_STREQ(kwExecutablePath(), self);
  std::free(self);
}

struct env_setting {
  std::string name, saved;
  bool had;
  env_setting(const char* n, const char* value) : name(n) {
    const char* v = getenv(n);
    had = v != nullptr;
    if (had) saved = v;
    if (value)
      setenv(n, value, 1);
    else
      unsetenv(n);
  }
  ~env_setting() {
    if (had)
      setenv(name.c_str(), saved.c_str(), 1);
    else
      unsetenv(name.c_str());
  }
};

TEST_F(KwTree, TemporaryDirectoryCandidates) {
  std::string other = dir + "/other";
  ::mkdir(other.c_str(), 0700);
  struct tmp_case {
    const char* qvd;
    const char* tmpdir;
    std::string expected;
  };
  const tmp_case cases[] = {
      {dir.c_str(), other.c_str(), dir},
      {"", other.c_str(), other},
      {"/nonexistent-kw", other.c_str(), other},
      {nullptr, nullptr, "/tmp"},
  };
  env_setting tmp("TMP", nullptr), temp("TEMP", nullptr);
  for (const tmp_case& c : cases) {
    env_setting q("QVD_TMP_DIR", c.qvd), t("TMPDIR", c.tmpdir);
    char* got = qvdGetTmpDir(nullptr);
    EXPECT_EQ(or_null(got), c.expected) << or_null(c.qvd);
    kwFree(got);
    char buffer[kKwPathMax];
    EXPECT_EQ(qvdGetTmpDir(buffer), buffer);
  }
}

TEST_F(KwTree, TemporaryFilesAreNewPrivateAndUnique) {
  char name[kKwPathMax];
  ASSERT_EQ(qvdGetTmpFileName(dir.c_str(), "pre", name), name);
  char* second = qvdGetTmpFileName(dir.c_str(), "pre", nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STRNE(name, second);
  for (const char* made : {static_cast<const char*>(name), static_cast<const char*>(second)}) {
    struct stat st;
    ASSERT_EQ(::stat(made, &st), 0) << made;
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << made;
    EXPECT_EQ(std::string(made).rfind(dir + "/pre", 0), 0u) << made;
  }
  kwFree(second);
  capture_stderr();
  EXPECT_EQ(qvdGetTmpFileName((dir + "/missing").c_str(), "p", nullptr), nullptr);
  EXPECT_EQ(captured_stderr(), "qvdGetTmpDir: No such file or directory\n");

  std::string t1 = dir + "/fooXXXXXX", t2 = t1, with_suffix = dir + "/fooXXXXXXXX.dat";
  ASSERT_NE(kwMktemp(t1.data()), nullptr);
  ASSERT_NE(kwMktemp(t2.data()), nullptr);
  ASSERT_NE(kwMktemp(with_suffix.data()), nullptr);
  EXPECT_NE(t1, t2);
  EXPECT_TRUE(kwIsFile(t1.c_str()));
  EXPECT_EQ(with_suffix.substr(with_suffix.size() - 4), ".dat");
  EXPECT_EQ(with_suffix.find("XXXXXX"), std::string::npos);
  std::string short_run = dir + "/fooXXXXX";
  EXPECT_EQ(kwMktemp(short_run.data()), nullptr);
  EXPECT_EQ(kwMkstemp(nullptr), nullptr);

  std::string t3 = dir + "/barXXXXXX";
  FILE* f = kwMkstemp(t3.data());
  ASSERT_NE(f, nullptr);
  std::fputs("kept", f);
  std::rewind(f);
  char back[8] = {0};
  EXPECT_EQ(std::fread(back, 1, 4, f), 4u);
  EXPECT_STREQ(back, "kept");
  std::fclose(f);

  FILE* anonymous = kwTmpFile(nullptr, false);
  ASSERT_NE(anonymous, nullptr);
  std::fputs("x", anonymous);
  std::fclose(anonymous);
  std::string t4 = dir + "/tmplXXXXXX";
  FILE* templated = kwTmpFile(t4.data(), true);
  ASSERT_NE(templated, nullptr);
  std::fclose(templated);
  EXPECT_TRUE(kwIsFile(t4.c_str()));
}

TEST(KwTemporaryNames, TheCounterAdvancesFirstLetterFastest) {
  env_setting tmpdir("TMPDIR", "/var/tmp");
  std::vector<std::string> counters;
  for (int i = 0; i < 28; ++i) {
    std::string t = kwTempTemplate(nullptr);
    ASSERT_EQ(t.rfind("/var/tmp/", 0), 0u) << t;
    ASSERT_EQ(t.substr(t.size() - 6), "XXXXXX") << t;
    counters.push_back(t.substr(9, 3));
  }
  // Wherever the counter stood, it steps like an odometer read backwards.
  for (size_t i = 1; i < counters.size(); ++i) {
    const std::string &a = counters[i - 1], &b = counters[i];
    if (a[0] < 'z') {
      EXPECT_EQ(b, std::string(1, static_cast<char>(a[0] + 1)) + a.substr(1));
    } else {
      EXPECT_EQ(b[0], 'a');
      EXPECT_NE(b.substr(1), a.substr(1));
    }
  }
  char mine[] = "keepXXXXXX";
  EXPECT_EQ(kwTempTemplate(mine), mine);
}

TEST_F(KwTree, DirectoryListingsAndLines) {
  for (const char* n : {"b.txt", "a.txt", "c.dat"}) make_file(n, "", 0644);
  qvd_dir* d = qvdOpenDir(dir.c_str(), "*.txt");
  ASSERT_NE(d, nullptr);
  std::vector<std::string> names;
  while (qvd_dir_entry* e = qvdReadDir(d)) {
    names.push_back(e->name);
    EXPECT_EQ(e->length, std::strlen(e->name));
    EXPECT_EQ(e->number, qvdTellDir(d));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt"}));
  qvdSeekDir(d, 1);
  EXPECT_STREQ(qvdReadDir(d)->name, "b.txt");
  qvdCloseDir(d);
  errno = 0;
  EXPECT_EQ(qvdOpenDirAll((dir + "/a.txt").c_str()), nullptr);
  EXPECT_EQ(errno, ENOTDIR);

  std::string lines = make_file("lines", "one\r\ntwo\nlast", 0644);
  FILE* f = std::fopen(lines.c_str(), "r");
  char b[16];
  std::vector<std::string> read;
  while (qvdReadLine(b, sizeof b, f)) read.push_back(b);
  std::fclose(f);
  EXPECT_EQ(read, (std::vector<std::string>{"one\n", "two\n", "last"}));
}

TEST(KwDocumentation, WithoutAClientThereIsNoDocumentation) {
  int status = 0;
  char arg0[] = "prog";
  char* argv[] = {arg0, nullptr};
  EXPECT_FALSE(qvdDocInit(1, argv, &status));
  EXPECT_EQ(status, 17);
}

}  // namespace
