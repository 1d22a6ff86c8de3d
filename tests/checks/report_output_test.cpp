// The reports' writer: a report file takes its name only once it is written
// whole and on the disk; what fails on the way is a failure the user is told
// of, the old report whole and no private file left beside it.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "checks/report_output.h"
#include "support/capture.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

namespace {

// A file that cannot be opened reads as an empty string, so a lost report shows up as a mismatch
// with the expected text.
std::string contents(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int no_window(const char*, void*) { return 1; }

// An empty old_text means no file is put at the target beforehand, which leaves the name free for
// the case that makes a folder there. The hook meanwhile may be null and is tested before it is
// called.
struct report_case {
  const char* what;
  std::string old_text;  // "" for no old report
  // Runs once the body has handed over its text.
  std::function<void(const std::string& target, file_size_limit& limit)> meanwhile;
  bool fails;
};

TEST(ReportOutput, AReportTakesItsNameOnlyWhenWrittenWholeAndSaysSoOnlyThen) {
  const report_case cases[] = {
      {"nothing in the way", "old", nullptr, false},
      {"the disk refuses the bytes", "old", [](const std::string&, file_size_limit& limit) { limit.lower(2048); },
       true},
      {"a folder takes the report's place", "",
       [](const std::string& target, file_size_limit&) {
         // The folder is given a file of its own, so the test can tell afterwards that the failed
         // report neither replaced nor emptied it.
         std::filesystem::create_directory(target);
         std::ofstream(target + "/inside.txt") << "keep";
       },
       true},
  };
  // At 8000 bytes the text is well over the 2048 that the second case lowers the limit to, so it
  // cannot fit whole.
  const std::string text(8000, 'r');
  for (const report_case& c : cases) {
    temp_folder dir("kvreport");
    const std::string target = (dir / "check.rpt").string();
    if (!c.old_text.empty()) std::ofstream(target) << c.old_text;
    file_size_limit limit;
    // The body passed to write_report captures nothing, so all it needs travels through the void
    // pointer. The state points at locals of this loop turn, which outlive the call.
    struct body_state {
      const report_case* c;
      const std::string* target;
      const std::string* text;
      file_size_limit* limit;
    } state{&c, &target, &text, &limit};
    int result;
    std::string said;
    {
      // The text is copied out while the capture still stands, and both streams are joined because
      // the test does not care which one carries the message.
      output_capture capture;
      result = write_report(target.c_str(), &state, no_window, "check.tmp", "Check", "$/check.rpt", "Check",
                            [](FILE* f, void* a) {
                              auto* s = static_cast<body_state*>(a);
                              std::fputs(s->text->c_str(), f);
                              // The file is still open here, so the trouble strikes after the text
                              // is handed over but before the writer can close the file and give
                              // it its name.
                              if (s->c->meanwhile) s->c->meanwhile(*s->target, *s->limit);
                            });
      said = capture.out() + capture.err();
    }
    // The shared report_file must be null again after a failure as well as after a success.
    EXPECT_EQ(report_file, nullptr) << c.what;
    if (!c.fails) {
      EXPECT_EQ(result, 0) << c.what;
      EXPECT_NE(said.find("Report Written to File " + target), std::string::npos) << c.what << ": " << said;
      EXPECT_EQ(contents(target), text) << c.what;
    } else {
      EXPECT_EQ(result, 1) << c.what;
      EXPECT_EQ(said.find("Written to File"), std::string::npos) << c.what << ": " << said;
      EXPECT_NE(said.find("File " + target + " cannot be opened for write access."), std::string::npos)
          << c.what << ": " << said;
      // With an old report its text must be unchanged; without one, the case is the folder, and
      // the file inside it must have survived.
      if (!c.old_text.empty()) EXPECT_EQ(contents(target), c.old_text) << c.what;
      else EXPECT_EQ(contents(target + "/inside.txt"), "keep") << c.what;
    }
    // Searching backwards from position 0 makes this a prefix test: a leftover named .check.rpt
    // plus any suffix is caught, while check.rpt itself passes. It runs for the successful case
    // too.
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().rfind(".check.rpt", 0), std::string::npos) << c.what << ": " << e.path();
  }
}

}  // namespace
