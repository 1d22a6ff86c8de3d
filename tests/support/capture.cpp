#include "support/capture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/paths.h"
#include "support/temp_folder.h"

namespace {
// The failed parts that the running test has so far (0 outside a test).
int failed_parts() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return 0;
  const testing::TestResult* result = test->result();
  int failed = 0;
  for (int i = 0; i < result->total_part_count(); ++i)
    if (result->GetTestPartResult(i).failed()) ++failed;
  return failed;
}

// The failed parts when the capture began: one capture runs at a time, as
// the streams cannot be captured twice.
int failed_before_capture = 0;
}  // namespace

output_capture::output_capture() {
  failed_before_capture = failed_parts();
  std::fflush(stdout);
  std::fflush(stderr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
}

output_capture::~output_capture() { finish(); }

void output_capture::finish() {
  if (done_) return;
  done_ = true;
  std::fflush(stdout);
  std::fflush(stderr);
  out_ = testing::internal::GetCapturedStdout();
  err_ = testing::internal::GetCapturedStderr();
  // A check that failed while the capture ran wrote its message into the
  // capture: it is shown after all, with what the code printed around it.
  if (failed_parts() > failed_before_capture) {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    std::fwrite(err_.data(), 1, err_.size(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
  }
}

std::string output_capture::err() {
  finish();
  return err_;
}

std::string output_capture::out() {
  finish();
  return out_;
}

std::string stream_text(const std::function<void(FILE*)>& print) {
  char* text = nullptr;
  size_t size = 0;
  FILE* f = open_memstream(&text, &size);
  print(f);
  std::fclose(f);
  std::string out(text, size);
  std::free(text);
  return out;
}

scratch_output_directory::scratch_output_directory() : path_(make_temp_folder("kvoutput").string()) {
  set_output_directory(path_.c_str());
}

scratch_output_directory::~scratch_output_directory() {
  set_output_directory(".");
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string scratch_output_directory::file(const char* name) const {
  std::ifstream in(path_ + "/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
