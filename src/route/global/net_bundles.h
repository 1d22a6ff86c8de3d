// The pieces of bundle forming that read names and positions: the bus
// index of a net name, the spacing test of a bundle column, and the vote
// tallies by which a bundle's pins take the access most members agree on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct box_typ;

// The index of the first character of the name's last run of digits (-1
// when it has none) and the text after that run.
int split_bus_name(const char* name, std::string* suffix);
// Whether two names lie in one bundle run: the same text before their last
// runs of digits and the same text after them; names without digits never do.
bool same_bus_run(const char* a, const char* b);
// The spacing of a column's terminals along its axis (sorted positions):
// the largest gap may be at most the smallest times max(10 - smallest /
// base, 4).  A base of 0 or less counts as 1.
bool bundle_column_gaps_ok(std::vector<int32_t> positions, int32_t base);
// True unless one box lies wholly beyond the other on some side.
bool boxes_touch(const box_typ& a, const box_typ& b);

// A tally of keys: a new key goes in front with count 1, a known key
// counts one more.
struct vote_cell {
  int32_t key;
  int32_t count;
};
using vote_tally = std::vector<vote_cell>;  // front first
void vote_tally_add(vote_tally& tally, int32_t key);
// The key with the largest count (among equal counts the one nearest the
// front), when its count is not 0 and reaches the threshold.
bool vote_tally_winner(const vote_tally& tally, int32_t threshold, int32_t* key);
