#include "support/capture.h"

#include <gtest/gtest.h>

#include <cstdio>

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
