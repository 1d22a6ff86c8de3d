#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
}  // namespace

// Scratch folders of tests share the temporary folder with other people's
// files: a test's folder is its own, and its going takes nothing else.
TEST(TempFolder, IsMadeUnderTmpdirAndTakesOnlyItself) {
  temp_folder parent("kv_parent_");
  const fs::path neighbour = parent.write("neighbour.txt", "someone else's");
  ::chmod(neighbour.c_str(), 0640);
  tmpdir_setting tmpdir(parent.str() + "/");
  fs::path made;
  {
    temp_folder scratch("kv_scratch_");
    made = scratch.path();
    EXPECT_EQ(made.parent_path(), parent.path());
    EXPECT_EQ(made.filename().string().rfind("kv_scratch_", 0), 0u) << made;
    EXPECT_EQ(mode_of(made), 0700u);
    scratch.write("inside.txt", "mine");
    ::mkdir((scratch / "sub").c_str(), 0755);
  }
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(parent.path()));
  EXPECT_EQ(mode_of(neighbour), 0640u);
  std::ifstream in(neighbour);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "someone else's");

  const fs::path file = make_temp_file("kv_file_", ".txt");
  EXPECT_EQ(file.parent_path(), parent.path());
  EXPECT_EQ(file.extension(), ".txt");
  EXPECT_EQ(mode_of(file), 0600u);
}

// When the folder cannot be made, the test stops there: handing out the
// temporary folder itself would have it removed with everything in it.
TEST(TempFolder, RefusesWhenItCannotMakeTheFolder) {
  temp_folder parent("kv_parent_");
  tmpdir_setting tmpdir((parent / "no_such_folder").string());
  EXPECT_THROW(temp_folder("kv_scratch_"), std::system_error);
  EXPECT_THROW(make_temp_file("kv_file_"), std::system_error);
  EXPECT_TRUE(fs::is_empty(parent.path()));
}

TEST(TempFolder, ParentIsTmpdirElseTmp) {
  {
    tmpdir_setting tmpdir("/some/where//");
    EXPECT_EQ(temp_parent(), "/some/where");
  }
  tmpdir_setting empty("");
  EXPECT_EQ(temp_parent(), "/tmp");
}

// A test that writes a report under a bare name, as the program does for a
// design built in memory, leaves nothing in the folder its process was
// started from.
TEST(TempFolder, WritingToTheWorkingFolderLeavesNothingWhereTheRunStarted) {
  if (std::getenv("KV_WRITE_HERE")) {
    std::ofstream("status.rpt") << "report\n";
    EXPECT_TRUE(fs::exists("status.rpt"));
    return;
  }
  temp_folder started_in("kv_started_");
  const program_result r = run_program({{fs::read_symlink("/proc/self/exe").string(),
                                         "--gtest_filter=TempFolder.WritingToTheWorkingFolder*"},
                                        started_in.path(),
                                        {},
                                        started_in / "run.out",
                                        {"KV_WRITE_HERE=1", "KV_TEST_STARTED_BY_TEST="}});
  ASSERT_TRUE(r.succeeded());
  fs::remove(started_in / "run.out");
  EXPECT_TRUE(fs::is_empty(started_in.path()));
}

// A test process that dies without reaching the end of main (killed at a
// time limit, stopped by the memory checker) still leaves nothing in the
// temporary folder; a folder made since under the same name is someone
// else's and stays.
TEST(TempFolder, AKilledTestProcessLeavesNothingButWhatOthersMadeSince) {
  if (const char* how = std::getenv("KV_DIE_HOW")) {
    const fs::path own_tmp = temp_parent();
    std::ofstream(own_tmp / "half_written.txt") << "mine";
    if (std::string(how) == "replaced") {
      // Moved aside rather than removed, so that the new folder cannot be
      // given the old one's file number.
      fs::rename(own_tmp, own_tmp.string() + ".moved");
      fs::create_directory(own_tmp);
      std::ofstream(own_tmp / "other.txt") << "made since";
    }
    ::raise(SIGKILL);
  }
  struct row {
    const char* how;
    bool other_file_stays;
  };
  for (const row& r : {row{"killed", false}, row{"replaced", true}}) {
    const size_t stays = r.other_file_stays ? 4u : 0u;
    SCOPED_TRACE(r.how);
    temp_folder given("kv_given_");
    temp_folder outside("kv_outside_");
    const program_result run = run_program({{fs::read_symlink("/proc/self/exe").string(),
                                             "--gtest_filter=TempFolder.AKilledTestProcess*"},
                                            {},
                                            {},
                                            outside / "run.out",
                                            {"KV_DIE_HOW=" + std::string(r.how), "TMPDIR=" + given.str(),
                                             "KV_TEST_STARTED_BY_TEST="}});
    EXPECT_EQ(run.signal, SIGKILL);
    // The watcher runs on its own after the process is gone.
    std::vector<fs::path> left;
    for (int wait = 0; wait < 100; ++wait) {
      // The watcher may be removing while this looks: a listing that meets a
      // vanished entry is taken again.
      left.clear();
      std::error_code gone;
      // The moved folder keeps the process's capture folder: it is the
      // moved folder's content, not counted.
      for (fs::recursive_directory_iterator e(given.path(), gone), end; !gone && e != end; e.increment(gone))
        if (e->path().string().find("/kv_captures_") == std::string::npos) left.push_back(e->path());
      if (!gone && left.size() == stays) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (r.other_file_stays) {
      // The moved folder with its file, the new one with the other's.
      ASSERT_EQ(left.size(), stays);
      bool other = false;
      for (const fs::path& p : left) other = other || p.filename() == "other.txt";
      EXPECT_TRUE(other);
    } else {
      EXPECT_TRUE(left.empty()) << left.front();
    }
  }
}
