/*
 * Points file descriptors 1 and 2 at temporary files and hands back what was written there, so
 * output that bypasses stdio is caught too. begin_capture and end_capture do the work on one
 * stream_capture per stream, and output_capture runs both streams together. Its text is taken
 * once, in finish(), which err(), out() and the destructor share. The descriptors' state is
 * file-wide, so two output_capture objects must not overlap.
 */
#include "support/capture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/paths.h"
#include "support/temp_folder.h"

namespace {
std::filesystem::path capture_folder;

struct stream_capture {
  int fd;
  // A duplicate of the real descriptor while a capture runs; -1 means that none does.
  int saved = -1;
  std::filesystem::path file;
};
stream_capture captured_out{1}, captured_err{2};

std::filesystem::path new_capture_file() {
  if (capture_folder.empty()) return make_temp_file("kv_capture_");
  const std::string t = (capture_folder / "kv_capture_XXXXXX").string();
  // mkstemp overwrites the six X in place, so it needs a writable, null-terminated buffer.
  std::vector<char> name(t.begin(), t.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return make_temp_file("kv_capture_");
  ::close(fd);
  return name.data();
}

void begin_capture(stream_capture& c) {
  if (c.saved >= 0) ADD_FAILURE() << "stream " << c.fd << " is captured already";
  // Text still buffered was printed before the capture; left there, it would land in the file once
  // the descriptor is switched.
  std::fflush(nullptr);
  c.file = new_capture_file();
  const int f = ::open(c.file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (f < 0) {
    ADD_FAILURE() << "cannot open " << c.file;
    return;
  }
  c.saved = ::dup(c.fd);
  ::dup2(f, c.fd);
  ::close(f);
}

std::string end_capture(stream_capture& c) {
  if (c.saved < 0) return "";
  // Flushed while the descriptor still points at the file, or the buffered tail would go to the
  // restored stream and be missing from the text.
  std::fflush(nullptr);
  ::dup2(c.saved, c.fd);
  ::close(c.saved);
  c.saved = -1;
  std::ifstream in(c.file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::error_code ignored;
  std::filesystem::remove(c.file, ignored);
  return text;
}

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
  // Counted before the streams are switched: with 2 failed parts here and 3 in finish(), the text
  // is shown again; with 2 and 2 it is not.
  failed_before_capture = failed_parts();
  std::fflush(stdout);
  std::fflush(stderr);
  capture_stdout();
  capture_stderr();
}

output_capture::~output_capture() { finish(); }

void output_capture::finish() {
  // A second pass would get "" from end_capture and overwrite the text already taken.
  if (done_) return;
  done_ = true;
  std::fflush(stdout);
  std::fflush(stderr);
  out_ = captured_stdout();
  err_ = captured_stderr();
  // A check that failed while the capture ran wrote its message into the
  // capture: it is shown after all, with what the code printed around it.
  if (failed_parts() > failed_before_capture) {
    // Both streams are restored by now, so this reaches the real output.
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    std::fwrite(err_.data(), 1, err_.size(), stderr);
    std::fflush(stdout);
    std::fflush(stderr);
  }
}

// Ends the capture of both streams, so what is printed after the first call to err() or out() is
// no longer collected.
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
  // The memory stream's buffer and size are final only once it is closed; the buffer is then the
  // caller's to free.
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

void capture_stdout() { begin_capture(captured_out); }
void capture_stderr() { begin_capture(captured_err); }
std::string captured_stdout() { return end_capture(captured_out); }
std::string captured_stderr() { return end_capture(captured_err); }
void set_capture_folder(const std::filesystem::path& folder) { capture_folder = folder; }
