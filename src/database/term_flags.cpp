// The run-wide terminal generation: a walk takes a new generation and counts
// a terminal as visited when the terminal's stamp equals it.
#include "database/component.h"
#include "database/library.h"
#include "database/net.h"
#include "database/term.h"
#include "runtime/output.h"

#include <cstring>

namespace {

constexpr int kLastGeneration = 16777215;

// The generation starts at 1 and the start-up set-up takes one without a
// file, so that the first walk of the run takes generation 3.
struct generation_state {
  int generation = 2;
  const char* file = nullptr;
  int line = 0;
};

generation_state& the_generation_state() {
  static generation_state s;
  return s;
}

void clear_chain_stamps(term_typ* t, bool via_net_chain) {
  for (; t; t = via_net_chain ? t->pterm : t->next_in_list) t->gen_stamp = 0;
}

// When the generation starts again at 1, stamps written long ago could equal
// the new generations: every terminal of the design forgets its stamp.
void clear_all_stamps() {
  for (net_typ* n = net_typ::firstNet(); n; n = n->next) clear_chain_stamps(n->first_term, true);
  for (net_typ* n = first_special_net(); n; n = n->next) clear_chain_stamps(n->first_term, true);
  for (image_typ* i = image_typ::firstImage(); i; i = i->next) {
    clear_chain_stamps(i->pins, false);
    clear_chain_stamps(i->keepouts, false);
    clear_chain_stamps(i->conductors, false);
  }
  for (place_typ* p = place_typ::firstPlace(); p; p = p->next) clear_chain_stamps(p->pins, false);
  clear_chain_stamps(first_via_definition(), false);
}

}  // namespace

void term_flag_client::acquire(const char* f, int l) {
  generation_state& s = the_generation_state();
  if (s.file)
    out_printf("### current_term_flag used by %s:%d, requested by %s:%d\n", s.file, s.line, f ? f : "", l);
  file = f;
  line = l;
  s.file = f;
  s.line = l;
  if (s.generation >= kLastGeneration) {
    s.generation = 1;
    clear_all_stamps();
  } else {
    ++s.generation;
  }
}

void term_flag_client::release() {
  generation_state& s = the_generation_state();
  const bool same = s.file && file && std::strcmp(s.file, file) == 0 && s.line == line;
  if (!same)
    out_printf("### Try to release term_flag of different client %s:%d by %s:%d\n", s.file ? s.file : "(none)",
               s.line, file ? file : "(none)", line);
  s.file = nullptr;
  s.line = 0;
}

bool term_flag_test_and_set(term_typ* t, bool set) {
  const int g = the_generation_state().generation;
  if (static_cast<int>(t->gen_stamp) == g) return true;
  if (set) t->gen_stamp = static_cast<uint32_t>(g);
  return false;
}

void term_flag_set(term_typ* t) { t->gen_stamp = static_cast<uint32_t>(the_generation_state().generation); }

int term_flag_generation() { return the_generation_state().generation; }

void set_term_flag_generation(int generation) {
  if (generation >= 1 && generation <= kLastGeneration) the_generation_state().generation = generation;
}
