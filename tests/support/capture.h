// Captures what the code under test prints on standard output and error.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

// Standard output or error into a file until the captured text is taken, as
// gtest's capture does; gtest's puts its file into "/tmp/" whatever TMPDIR
// says and leaves it there when the process is killed, these put it into
// the test process's own folder (set_capture_folder, else TMPDIR).  One
// capture of each stream at a time.
void capture_stdout();
void capture_stderr();
std::string captured_stdout();
std::string captured_stderr();
void set_capture_folder(const std::filesystem::path& folder);

class output_capture {
 public:
  output_capture();
  ~output_capture();
  // Ends the capture (once) and returns standard error, or standard output.
  std::string err();
  std::string out();

 private:
  void finish();
  bool done_ = false;
  std::string out_, err_;
};

// What the printer writes into a stream, as text.
std::string stream_text(const std::function<void(FILE*)>& print);

// A fresh output directory for reports for the life of the object; the
// directory and what was written there go with it.
class scratch_output_directory {
 public:
  scratch_output_directory();
  ~scratch_output_directory();
  scratch_output_directory(const scratch_output_directory&) = delete;
  scratch_output_directory& operator=(const scratch_output_directory&) = delete;
  const std::string& path() const { return path_; }
  // The text of a file written there ("" when there is none).
  std::string file(const char* name) const;

 private:
  std::string path_;
};
