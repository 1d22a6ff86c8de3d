// Captures what the code under test prints on standard output and error.
#pragma once

#include <string>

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
