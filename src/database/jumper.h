// Jumper records: the design's jumpers, longest first.
#pragma once

#include <cstdint>

struct term_typ;

struct jumper_typ {
  jumper_typ* next = nullptr;
  int32_t length = 0;
  int32_t width = 0;
  int32_t height = 0;
  term_typ* via = nullptr;  // the via definition used at the ends ("use_via"), or none

  static jumper_typ* firstJumper();
  // Gives the record back to its pool.
  void free();
};

void set_first_jumper(jumper_typ* jumper);
jumper_typ* new_jumper_record();
void free_jumper(jumper_typ* jumper);
// Enters the jumper after the last jumper whose length is not smaller.
void insert_jumper(jumper_typ* jumper);
