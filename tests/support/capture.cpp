#include "support/capture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/paths.h"

output_capture::output_capture() {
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

scratch_output_directory::scratch_output_directory() {
  char pattern[] = "/tmp/kvoutputXXXXXX";
  if (::mkdtemp(pattern)) path_ = pattern;
  set_output_directory(path_.c_str());
}

scratch_output_directory::~scratch_output_directory() {
  set_output_directory(".");
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string scratch_output_directory::file(const char* name) const {
  std::ifstream in(path_ + "/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
