// The fatal-error record written by the crash filter: which faults it takes,
// what the record holds and where it goes.  The crash itself (signal, stack
// overflow, exit code) is checked by tests/behaviour/crash_record.sh.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/fatal_record.h"
#include "support/capture.h"
#include "support/temp_folder.h"

namespace {

std::string elapsed(unsigned long seconds) {
  char b[80];
  format_elapsed(b, sizeof b, seconds);
  return b;
}

TEST(FatalRecord, ElapsedNamesOnlyTheNonZeroPartsWithPlurals) {
  EXPECT_EQ(elapsed(3725), "Elapsed: 1 hr 2 mins 5 secs");
  EXPECT_EQ(elapsed(0), "Elapsed:");
  EXPECT_EQ(elapsed(7260), "Elapsed: 2 hrs 1 min");
  EXPECT_EQ(elapsed(1), "Elapsed: 1 sec");
}

struct FatalRecordFile : ::testing::Test {
  std::string dir;
  std::string path;
  void SetUp() override {
    dir = make_temp_folder("kvfatal.").string();
    path = dir + "/record.err";
    setenv("ZOR_DUMP_TO_FILE", path.c_str(), 1);
    fatal_record_prepare("Kestrove");
    set_build_name("test build");
  }
  void TearDown() override {
    unsetenv("ZOR_DUMP_TO_FILE");
    set_build_name("initializing");
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }
  std::string record() const {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(FatalRecordFile, AWarningSeverityCodeIsNotHandled) {
  fatal_fault f;
  f.code = 0x80000001u;
  output_capture cap;
  EXPECT_EQ(fatal_error_filter(f, true), 0);
  EXPECT_EQ(cap.err(), "");
  EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(FatalRecordFile, RecordGoesToTheNamedFileWithHeaderFaultAndStack) {
  struct fault_case {
    uint32_t code;
    int write;
    uintptr_t data;
    const char* must;
    const char* must_not;
  };
  const fault_case cases[] = {
      {0xC0000005u, 0, 0x1234, "Trying to read memory at 0x00001234.", nullptr},
      {0xC0000005u, 1, 0x10, "Trying to write memory at 0x00000010.", nullptr},
      {0xC0000094u, 1, 0x10, "Code: 0xC0000094", "Trying to"},
  };
  for (const fault_case& c : cases) {
    fatal_fault f;
    f.code = c.code;
    f.address = 0xABCDEF;
    f.write_access = c.write;
    f.data_address = c.data;
    std::string shown;
    {
      output_capture cap;
      EXPECT_EQ(fatal_error_filter(f, true), 1);
      shown = cap.err();
    }
    const std::string r = record();
    SCOPED_TRACE(r);
    EXPECT_EQ(r.rfind("Fatal-error record for ", 0), 0u);
    EXPECT_NE(r.find("\n(test build)\nKestrove "), std::string::npos);
    EXPECT_NE(r.find("\nStarted: "), std::string::npos);
    EXPECT_NE(r.find("Address: 0x00ABCDEF"), std::string::npos);
    EXPECT_NE(r.find(c.must), std::string::npos);
    if (c.must_not) {
      EXPECT_EQ(r.find(c.must_not), std::string::npos);
    }
    EXPECT_NE(r.find("\nCall Stack:\n"), std::string::npos);
    // The user is told where the record is; the record does not say it.
    EXPECT_NE(shown.find("An error logfile has been to the file '" + path + "'."), std::string::npos);
    EXPECT_EQ(r.find("An error logfile"), std::string::npos);
    EXPECT_EQ(fatal_record_path(), path);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

TEST_F(FatalRecordFile, WithoutShowTheMessageIsOnlyInTheRecord) {
  fatal_fault f;
  f.code = 0xC000001Du;
  output_capture cap;
  EXPECT_EQ(fatal_error_filter(f, false), 1);
  EXPECT_EQ(cap.err().find("Please forward"), std::string::npos);
  EXPECT_NE(record().find("Code: 0xC000001D"), std::string::npos);
}

}  // namespace
