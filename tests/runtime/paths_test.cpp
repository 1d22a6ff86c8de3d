/*
 * Checks how file names are expanded, split and looked up, how temporary files and the run's own
 * folder are made and removed, and a few number and name helpers. Much of this depends on settings
 * of the whole process: the output directory, the GUI directory list, the design facts, the
 * environment and the working folder. The tests therefore set what they need, act, and put the
 * settings back by hand or through scoped objects. Files are made in fresh temporary folders, so
 * that a lookup finds only what the test placed there.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "database/units.h"
#include "runtime/config_sources.h"
#include "runtime/home.h"
#include "runtime/number_texts.h"
#include "runtime/paths.h"
#include "runtime/strings.h"
#include "support/capture.h"
#include "support/temp_folder.h"

namespace {

TEST(Paths, ExpansionOfTheSpecialPrefixes) {
  set_output_directory("/out/dir");
  EXPECT_EQ(expand_file_name("$/w.w"), "/out/dir/w.w");
  EXPECT_EQ(expand_file_name("~/x.do"), user_home_dir_value() + "/x.do");
  EXPECT_EQ(expand_file_name("plain.do"), "plain.do");
  set_design_name_facts("/d/board.dsn", "board", "ID7");
  // The variable name ends before the underscore, so $dsn_ is read as $dsn followed by a plain
  // character. The directory prefix and the variables are expanded in the same pass over one name.
  EXPECT_EQ(expand_file_name("$/$dsn_$designID.ses"), "/out/dir/board_ID7.ses");
  EXPECT_EQ(expand_file_name("$designFile.bak"), "/d/board.dsn.bak");
  EXPECT_EQ(expand_file_name_in(nullptr, "x"), nullptr);
  EXPECT_EQ(expand_file_name_in("/b", ""), nullptr);
  // The facts and the output directory outlive the test, and later expansions would pick them up.
  set_design_name_facts(nullptr, nullptr, nullptr);
  set_output_directory(".");
}

TEST(Paths, Pieces) {
  struct {
    const char* path;
    const char* dir;
    const char* base;
  } cases[] = {
      {"/a/b/file", "/a/b", "file"}, {"file", ".", "file"}, {"dir/", ".", ""}, {"/file", "", "file"},
  };
  for (auto& c : cases) {
    EXPECT_STREQ(path_dirname(c.path), c.dir) << c.path;
    EXPECT_STREQ(path_basename(c.path), c.base) << c.path;
  }
  EXPECT_STREQ(make_path(".", "f"), "./f");
  EXPECT_STREQ(make_path("", "f"), "f");
  EXPECT_STREQ(path_join("d/", "f"), "d/f");
  EXPECT_TRUE(is_explicit_path("./x"));
  EXPECT_FALSE(is_explicit_path("x/y"));
}

TEST(Paths, AbsolutePathsAndQuotingOfBlanks) {
  struct {
    const char* path;
    bool absolute;
    const char* quoted;
  } cases[] = {
      {"/a/b", true, "/a/b"},
      {"a/b", false, "a/b"},
      {"./a", false, "./a"},
      {"", false, ""},
      {"/my designs/x.dsn", true, "\"/my designs/x.dsn\""},
      {"x y", false, "\"x y\""},
  };
  for (auto& c : cases) {
    EXPECT_EQ(path_is_absolute(c.path), c.absolute) << c.path;
    EXPECT_EQ(quote_if_blank(c.path), c.quoted) << c.path;
  }
  // Null counts as a relative path and is quoted as empty text, so neither call needs a check
  // before it.
  EXPECT_FALSE(path_is_absolute(nullptr));
  EXPECT_EQ(quote_if_blank(nullptr), "");
}

TEST(Paths, MakingADirectorySaysWhetherItWasMade) {
  temp_folder t;
  const std::string d = (t.path() / "made").string();
  EXPECT_EQ(do_mkdir(d.c_str()), 0);
  EXPECT_TRUE(std::filesystem::is_directory(d));
  EXPECT_NE(do_mkdir(d.c_str()), 0) << "it is there already";
  // Only the last folder of a path is made; missing parents are an error.
  EXPECT_NE(do_mkdir((t.path() / "no" / "such").string().c_str()), 0) << "its parent is missing";
}

// The same ring scheme as for formatted values: ten results stay valid together, and the eleventh
// call overwrites the first.
TEST(Paths, TenRotatingBuffers) {
  const char* first = path_basename("/x/first");
  for (int i = 0; i < 9; ++i) path_basename("/x/other");
  EXPECT_STREQ(first, "first");
  path_basename("/x/eleventh");
  EXPECT_STREQ(first, "eleventh");
}

TEST(Paths, CompressedVariantsCountAsPresent) {
  const std::string dir = make_temp_folder("kvpath").string();
  std::string gz = dir + "/board.dsn.gz";
  std::ofstream(gz) << "x";
  // Only the packed file exists, yet asking for the plain name succeeds. A true answer therefore
  // does not promise that the plain name itself can be opened.
  EXPECT_TRUE(file_exists((dir + "/board.dsn").c_str()));
  EXPECT_FALSE(file_exists((dir + "/other.dsn").c_str()));
  std::remove(gz.c_str());
  ::rmdir(dir.c_str());
}

TEST(Paths, TemporaryFilesAreNewAndPrivate) {
  std::string a, b;
  int fa = make_temporary_file("err", a);
  int fb = make_temporary_file("err", b);
  ASSERT_GE(fa, 0);
  ASSERT_GE(fb, 0);
  EXPECT_NE(a, b);
  struct stat st;
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  // The mask covers all permission bits of the group and of others.
  EXPECT_EQ(st.st_mode & 077, 0u) << "readable by the user only";
  // The first argument becomes the suffix. The caller gets an open descriptor and the name, and
  // has to close the one and remove the other.
  EXPECT_EQ(a.substr(a.size() - 4), ".err");
  ::close(fa);
  ::close(fb);
  std::remove(a.c_str());
  std::remove(b.c_str());
}

// A file that cannot be opened gives empty text, the same as an empty file.
std::string file_text(const std::filesystem::path& p) {
  std::ifstream in(p);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The run's folder under a temporary folder given by a relative $TMPDIR,
// with a file of the user's there under the name the run writes.
TEST(Paths, TheRunsFolderIsItsOwnAndGoesWithWhatItHolds) {
  namespace fs = std::filesystem;
  // An earlier test may already have made the run's folder. Removing it makes the next request
  // create a new one under the settings below.
  remove_run_temporary_folder();
  // An optional keeps a variable that was not set apart from one set to empty text, so that the
  // end of the test can leave the former unset.
  std::optional<std::string> saved[2];
  const char* const kBefore[] = {"TEMP", "TMP"};  // they win over TMPDIR
  for (int i = 0; i < 2; ++i) {
    if (const char* v = std::getenv(kBefore[i])) saved[i] = v;
    ::unsetenv(kBefore[i]);
  }
  const temp_folder parent("kvrun_parent_");
  const temp_folder elsewhere("kvrun_elsewhere_");
  const std::string kUsers = "the user's own\n";
  parent.write("irdrops.tmp", kUsers);
  {
    working_folder_setting in_parent(parent.path());
    tmpdir_setting tmpdir(".");
    const std::string path = run_temporary_path("irdrops.tmp");
    ASSERT_FALSE(path.empty());
    const fs::path folder = fs::path(path).parent_path();
    EXPECT_EQ(folder.parent_path(), ".") << path;
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(folder.filename().string().rfind("kestrove-run.", 0), 0u) << path;
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(run_temporary_path("status.tmp"), (folder / "status.tmp").string()) << "one folder for the run";
    // A name a user typed stays inside the folder.
    EXPECT_EQ(run_temporary_path("../up_uilist.tmp"), (folder / ".._up_uilist.tmp").string());
    std::ofstream(path) << "the run's\n";
    std::ofstream(folder / "status.tmp") << "the run's\n";
    EXPECT_EQ(file_text(parent / "irdrops.tmp"), kUsers);

    // A forked child ends without taking its parent's folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit. Going on would run the rest of the test a second time
    // and let its destructors remove the parent's temporary folders.
    if (child == 0) {
      remove_run_temporary_folder_in_signal();
      ::_exit(0);
    }
    int status = 0;
    // Waiting first makes sure that the child's removal call is over before the file is looked
    // for.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(fs::exists(path));

    // The working folder moves; the folder is still found.
    working_folder_setting moved(elsewhere.path());
    remove_run_temporary_folder();
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(parent.path())) left.push_back(e.path().filename().string());
  // The run's two files and their folder are gone, while the user's file of the same name remains.
  EXPECT_EQ(left, std::vector<std::string>{"irdrops.tmp"});
  EXPECT_EQ(file_text(parent / "irdrops.tmp"), kUsers);
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  for (int i = 0; i < 2; ++i)
    if (saved[i]) ::setenv(kBefore[i], saved[i]->c_str(), 1);
}

TEST(ConfigSources, FileWinsOverTheBuiltInDefinition) {
  const std::string dir = make_temp_folder("kvcfg").string();
  register_builtin_definition("kvtestsrc", "builtin");
  set_gui_dir_list(dir.c_str());
  char* none = find_config_file("kvtestsrc");
  // A registered built-in definition is not a file, so the search finds nothing; only
  // open_config_source falls back on it.
  EXPECT_EQ(none, nullptr);
  std::string file = dir + "/kvtestsrc.cfg";
  std::ofstream(file) << "fromfile\n";
  char* found = find_config_file("kvtestsrc");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::string(found), file);
  free_string(found);
  char* absolute = find_config_file("/nonexistent/thing");
  // An absolute name gets its suffix and is returned without a check that the file exists.
  EXPECT_STREQ(absolute, "/nonexistent/thing.cfg");
  free_string(absolute);
  // With the file removed and built-in definitions switched off, neither source is left and
  // opening returns 1. Switching them on again makes the same call return 0.
  no_internal_definitions = true;
  std::remove(file.c_str());
  EXPECT_EQ(open_config_source("kvtestsrc"), 1) << "no file and no built-in definitions";
  no_internal_definitions = false;
  EXPECT_EQ(open_config_source("kvtestsrc"), 0);
  close_config_source();
  set_gui_dir_list(".");
  ::rmdir(dir.c_str());
}

const char* test_bitmap_dirs = nullptr;
// The hook takes no argument, so it reads the folder list from the variable above. That points
// into a string local to the test, which is why the hook is cleared before the test ends.
const char* bitmap_dirs_for_test() { return test_bitmap_dirs; }

// A picture file is looked for in the output directory first, then along the
// GUI's bitmap folders, then along the GUI directory list; only ".bit" files
// are looked for, and one found nowhere keeps its own name.
TEST(ConfigSources, BitmapFilesByTheirOrderOfFolders) {
  const std::string out = make_temp_folder("kvbitout").string();
  const std::string bitmaps = make_temp_folder("kvbitdirs").string();
  const std::string gui = make_temp_folder("kvbitgui").string();
  const std::string saved_out = output_directory();
  set_output_directory(out.c_str());
  set_gui_dir_list(gui.c_str());
  test_bitmap_dirs = bitmaps.c_str();
  set_bitmap_dir_list_hook(bitmap_dirs_for_test);
  // Each name tests one step of the order: "both" is in all three folders, "listed" in the last
  // two searched, and "gui_only" in the last.
  for (const std::string& dir : {gui, bitmaps, out}) std::ofstream(dir + "/both.bit") << "x\n";
  std::ofstream(gui + "/gui_only.bit") << "x\n";
  std::ofstream(bitmaps + "/listed.bit") << "x\n";
  std::ofstream(gui + "/listed.bit") << "x\n";
  struct bitmap_case {
    const char* name;
    const char* suffix;
    std::string found;  // "" for none
  };
  const bitmap_case cases[] = {
      {"both", ".bit", out + "/both.bit"},
      {"listed", ".bit", bitmaps + "/listed.bit"},
      {"gui_only", ".bit", gui + "/gui_only.bit"},
      {"nowhere", ".bit", "nowhere.bit"},
      {"both", ".BIT", ""},
      {"both", ".cfg", ""},
      {"", ".bit", ""},
  };
  for (const bitmap_case& c : cases) {
    char* path = find_bitmap_file(c.name, c.suffix);
    EXPECT_EQ(path ? std::string(path) : std::string(), c.found) << c.name << c.suffix;
    free_string(path);
  }
  set_bitmap_dir_list_hook(nullptr);
  set_output_directory(saved_out.c_str());
  set_gui_dir_list(".");
  for (const std::string& dir : {gui, bitmaps, out}) {
    // Not every folder holds all three files. Removing a missing one does nothing, and the folder
    // must be empty before it can be removed.
    for (const char* f : {"/both.bit", "/gui_only.bit", "/listed.bit"}) std::remove((dir + f).c_str());
    ::rmdir(dir.c_str());
  }
}

TEST(ConfigSources, DirectoryListsKeepOnlyWhatExists) {
  output_capture cap;
  char* kept = check_dir_list("/tmp;/no/such/dir;.");
  // Folders that exist keep their order and the semicolon between them; when none is left the
  // result is null, not empty text.
  EXPECT_STREQ(kept, "/tmp;.");
  delete[] kept;
  EXPECT_EQ(check_dir_list("/no/such/dir"), nullptr);
  EXPECT_NE(cap.err().find("Directory /no/such/dir does not exist; it will be ignored"), std::string::npos);
}

TEST(NumberTexts, TrimmedRealsAndSuffixes) {
  reset_units();
  output_capture cap;
  set_master_unit("MM", 100000000);
  char buf[64];
  // One database unit is 1e-8 mm here, so 12345 is 0.00012345 mm, and the last argument keeps two
  // significant digits. Zeros after the point do not count.
  EXPECT_STREQ(format_real_trimmed(12345, buf, 2), "0.00012");
  EXPECT_STREQ(format_real_trimmed(1250000000, buf, 3), "12.5");
  EXPECT_STREQ(format_real_trimmed(0, buf, 3), "0");
  reset_units();
  char name[32] = "U1";
  // The suffix is written into the caller's array, which needs room for the underscore, the suffix
  // and the terminator: 7 bytes of the 32 here.
  append_suffix_name(name, "top");
  EXPECT_STREQ(name, "U1_top");
  int values[] = {1, 1, 2, 2, 2, 3, 1};
  int count = 7;
  // Only neighbours are compared, so the input must be sorted for a full removal of duplicates.
  // Here 1 1 2 2 2 3 1 shrinks in place to 1 2 3 1, and the last 1 stays.
  unique_pass(values, &count, sizeof(int), [](const void* a, const void* b) {
    return *static_cast<const int*>(a) - *static_cast<const int*>(b);
  });
  EXPECT_EQ(count, 4);
  EXPECT_EQ(values[3], 1);
}

}  // namespace
