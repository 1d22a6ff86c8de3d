// The output file frame: a file is replaced only when it was written whole,
// a target that may not be written and a missing folder are failures that
// leave every old file as it was, and the data index of wires and vias.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "database/term.h"
#include "database/wire.h"
#include "output/output_files.h"
#include "database/wire_data_index.h"
#include "support/capture.h"
#include "support/design_builder.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

class OutputFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_folder("kvoutput").string();
  }
  void TearDown() override {
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir);
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  static std::string contents(const std::string& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Writes text through the frame, running `meanwhile` once the text is
  // handed over; the frame's result and what it printed.
  int write_text(const std::string& name, const std::string& text, bool fail_body, std::string* out = nullptr,
                 const std::function<void()>& meanwhile = nullptr) {
    output_capture capture;
    const int result = write_named_file(
        name.c_str(), "$/default.txt", true,
        [&](FILE* f) {
          file_writer w{f};
          w.put("%s", text.c_str());
          if (meanwhile) meanwhile();
          return fail_body ? 1 : 0;
        },
        "infoWriteFile", "Text");
    if (out) *out = capture.out() + capture.err();
    return result;
  }
  std::string dir;
};

// A writer's text is what the C library would print for the same format,
// whichever way the writer expands it, and whatever its length.
TEST_F(OutputFiles, WrittenTextIsWhatTheFormatSays) {
  const std::string long_name(3000, 'n');
  struct format_case {
    const char* what;
    std::function<void(file_writer&)> put;
    std::string expected;
  };
  auto printed = [](const char* format, auto... args) {
    char text[8192];
    std::snprintf(text, sizeof text, format, args...);
    return std::string(text);
  };
  const format_case cases[] = {
      {"numbers at their extremes", [](file_writer& w) { w.put("(a %d %d %d)", 0, -2147483647 - 1, 2147483647); },
       printed("(a %d %d %d)", 0, -2147483647 - 1, 2147483647)},
      {"words, an empty word and a percent sign", [](file_writer& w) { w.put("%s-%s %%d%%", "net", ""); },
       printed("%s-%s %%d%%", "net", "")},
      {"formats beyond words and numbers", [](file_writer& w) { w.put(" (rotate %.2f) %5d %u", 12.345, 7, 9u); },
       printed(" (rotate %.2f) %5d %u", 12.345, 7, 9u)},
      {"a word longer than any buffer",
       [&](file_writer& w) { w.put("(net %s )%d", long_name.c_str(), -5); },
       printed("(net %s )%d", long_name.c_str(), -5)},
      {"points", [](file_writer& w) { w.point(-2147483647 - 1, 0), w.point(12, -340); },
       printed(" %d %d %d %d", -2147483647 - 1, 0, 12, -340)},
      {"numbers of every length, two digits a step",
       [](file_writer& w) { w.put("%d %d %d %d %d %d %d %d", 7, -9, 10, 99, -100, 101, 1000005, -99999), w.point(-10, 9); },
       printed("%d %d %d %d %d %d %d %d %d %d", 7, -9, 10, 99, -100, 101, 1000005, -99999, -10, 9)},
      {"many words and points past the stream's buffer",
       [](file_writer& w) {
         for (int i = 0; i < 30000; ++i) w.put("(w %s %d)", i % 2 ? "a" : "bc", i), w.point(i, -i);
       },
       [&] {
         std::string all;
         for (int i = 0; i < 30000; ++i) all += printed("(w %s %d) %d %d", i % 2 ? "a" : "bc", i, i, -i);
         return all;
       }()},
  };
  for (const format_case& c : cases) {
    const std::string target = path("text.out");
    output_capture capture;
    ASSERT_EQ(write_named_file(
                  target.c_str(), "$/default.txt", true,
                  [&](FILE* f) {
                    file_writer w{f};
                    c.put(w);
                    return w.failed ? 1 : 0;
                  },
                  nullptr),
              0)
        << c.what;
    EXPECT_EQ(contents(target), c.expected) << c.what;
  }
}

TEST_F(OutputFiles, AFileIsReplacedOnlyWhenWrittenWhole) {
  const std::string target = path("a.txt");
  std::ofstream(target) << "old";
  std::string out;
  EXPECT_EQ(write_text(target, "new", false, &out), 0);
  EXPECT_EQ(contents(target), "new");
  EXPECT_NE(out.find("Text Written to File " + target), std::string::npos) << out;
  EXPECT_EQ(write_text(target, "half", true, &out), 1);
  EXPECT_EQ(contents(target), "new");
  EXPECT_EQ(out.find("Written to File"), std::string::npos) << out;
  // No private file is left beside the target.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

TEST_F(OutputFiles, FailuresLeaveOldFilesWhole) {
  const std::string locked = path("locked.txt");
  std::ofstream(locked) << "keep";
  ::chmod(locked.c_str(), 0444);
  const std::string sealed_dir = path("sealed");
  std::filesystem::create_directory(sealed_dir);
  std::ofstream(sealed_dir + "/inside.txt") << "keep too";
  ::chmod(sealed_dir.c_str(), 0555);
  struct target_case {
    std::string name;
    std::string survivor;
    std::string survivor_text;
  };
  const target_case cases[] = {
      {locked, locked, "keep"},
      {sealed_dir + "/inside.txt", sealed_dir + "/inside.txt", "keep too"},
      {path("missing/folder.txt"), "", ""},
  };
  for (const target_case& c : cases) {
    // A folder without write permission does not bind the super-user.
    if (::geteuid() == 0 && c.name.find("sealed") != std::string::npos) continue;
    std::string out;
    EXPECT_EQ(write_text(c.name, "new", false, &out), 1) << c.name;
    EXPECT_NE(out.find("cannot be opened for write"), std::string::npos) << out;
    if (!c.survivor.empty()) {
      EXPECT_EQ(contents(c.survivor), c.survivor_text) << c.name;
    }
  }
}

// What fails after the writer has handed over every byte (the disk refusing
// the last buffer, the rename) is a failure as well: no message of success,
// the old file whole and no private file left.
TEST_F(OutputFiles, AFailureWhileTheFileIsPutInPlaceIsAFailure) {
  struct commit_case {
    const char* what;
    std::string old_text;  // "" for no old file
    std::function<void(const std::string& target, file_size_limit& limit)> meanwhile;
  };
  const commit_case cases[] = {
      {"the disk refuses the bytes still in the buffer", "old",
       // Below the stream's buffer: every write the writer makes succeeds.
       [](const std::string&, file_size_limit& limit) { limit.lower(2048); }},
      {"a folder takes the target's place", "",
       [](const std::string& target, file_size_limit&) {
         std::filesystem::create_directory(target);
         std::ofstream(target + "/inside.txt") << "keep";
       }},
  };
  const std::string text(8000, 'x');
  for (const commit_case& c : cases) {
    const std::string target = path("commit.txt");
    if (!c.old_text.empty()) std::ofstream(target) << c.old_text;
    std::string out;
    int result;
    {
      file_size_limit limit;
      result = write_text(target, text, false, &out, [&] { c.meanwhile(target, limit); });
    }
    EXPECT_EQ(result, 1) << c.what;
    EXPECT_EQ(out.find("Written to File"), std::string::npos) << c.what << ": " << out;
    if (!c.old_text.empty()) EXPECT_EQ(contents(target), c.old_text) << c.what;
    else EXPECT_EQ(contents(target + "/inside.txt"), "keep") << c.what;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      EXPECT_EQ(e.path().filename().string().rfind(".commit.txt", 0), std::string::npos) << c.what << ": " << e.path();
    std::filesystem::remove_all(target);
  }
}

TEST_F(OutputFiles, ADirectoryTakesTheDefaultNameAndALinkStaysALink) {
  std::string out;
  EXPECT_EQ(write_text(dir, "inside", false, &out), 0) << out;
  EXPECT_EQ(contents(path("default.txt")), "inside");
  const std::string real = path("real.txt");
  std::ofstream(real) << "old";
  ASSERT_EQ(::symlink(real.c_str(), path("link.txt").c_str()), 0);
  EXPECT_EQ(write_text(path("link.txt"), "through", false), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.txt")));
  EXPECT_EQ(contents(real), "through");
}

TEST_F(OutputFiles, ADeviceIsWrittenInPlace) {
  // Nothing takes the place of a device, and a device that refuses the
  // bytes fails the write.
  std::string out;
  EXPECT_EQ(write_text("/dev/null", "gone", false, &out), 0) << out;
  EXPECT_EQ(write_text("/dev/full", "no room", false, &out), 1) << out;
  struct stat st;
  ASSERT_EQ(::stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(WireDataIndex, RecordsLeaveTheListIntactWhenAnyOneGoes) {
  design_builder db(2);
  net_typ* n = db.net("N");
  term_typ* a = db.point(n, VIA, 0, 0);
  term_typ* b = db.point(n, VIA, 10, 0);
  term_typ* c = db.point(n, VIA, 20, 0);
  term_typ* d = db.point(n, VIA, 30, 0);
  const long long before = live_wire_data_indexes();
  set_data_index(1, a), set_data_index(2, b), set_data_index(3, c);
  // The first, then the last, then the middle one goes.
  drop_data_index(a);
  drop_data_index(c);
  EXPECT_EQ(data_index_of(b), 2);
  set_data_index(4, d);
  drop_data_index(b);
  EXPECT_EQ(data_index_of(d), 4);
  EXPECT_EQ(data_index_of(a), 0);
  EXPECT_FALSE(has_data_index(c));
  EXPECT_EQ(live_wire_data_indexes(), before + 1);
  // A wire's record goes with the wire.
  wire_typ* w = db.wire(n, a, d, 1, 5, {{0, 0}, {30, 0}});
  set_data_index(-7, w);
  EXPECT_EQ(data_index_of(w), -7);
  unlink_wire_from_net(w);
  release_owned_shape(w, false);
  destroy_wire(0, w);
  EXPECT_EQ(live_wire_data_indexes(), before + 1);
  reset_data_indexes();
  EXPECT_EQ(live_wire_data_indexes(), before);
}

}  // namespace
