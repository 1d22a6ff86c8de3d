// Standard input as a terminal with typed text waiting, for the life of the
// object: the questions that a batch run answers by itself are asked.
#pragma once

class terminal_input {
 public:
  // The text, then the end of input.
  explicit terminal_input(const char* typed);
  ~terminal_input();
  terminal_input(const terminal_input&) = delete;
  terminal_input& operator=(const terminal_input&) = delete;

 private:
  int master_ = -1, saved_ = -1;
};
