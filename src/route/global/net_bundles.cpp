/*
 * Compares net names and terminal positions by value and counts votes, keeping no state between
 * calls. same_bus_run rests on split_bus_name, whose index and suffix cut a name into prefix,
 * number and tail. A tally is filled by vote_tally_add and then read by vote_tally_winner, which
 * relies on the order the former leaves.
 */
#include "route/global/net_bundles.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "geometry/box.h"

// "data12_n" gives 4 and the suffix "_n": the first scan stops behind the last digit, the second
// at the start of that run.
int split_bus_name(const char* name, std::string* suffix) {
  suffix->clear();
  if (!name) return -1;
  const int n = static_cast<int>(std::strlen(name));
  int end = n;
  while (end > 0 && !std::isdigit(static_cast<unsigned char>(name[end - 1]))) --end;
  if (end == 0) return -1;
  int start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(name[start - 1]))) --start;
  suffix->assign(name + end);
  return start;
}

bool same_bus_run(const char* a, const char* b) {
  std::string sa, sb;
  const int da = split_bus_name(a, &sa), db = split_bus_name(b, &sb);
  // Equal indices mean prefixes of equal length, so comparing that many characters is enough; "d9"
  // and "d10" match.
  if (da < 0 || db < 0 || da != db || sa != sb) return false;
  return std::strncmp(a, b, static_cast<size_t>(da)) == 0;
}

bool bundle_column_gaps_ok(std::vector<int32_t> p, int32_t base) {
  if (p.size() < 2) return true;
  if (base <= 0) base = 1;
  std::sort(p.begin(), p.end());
  int64_t smallest = INT64_MAX, largest = 0;
  for (size_t i = 1; i < p.size(); ++i) {
    const int64_t gap = static_cast<int64_t>(p[i]) - p[i - 1];
    smallest = std::min(smallest, gap);
    largest = std::max(largest, gap);
  }
  // With base 10, a smallest gap of 20 allows 160 (factor 8) and one of 80 allows 320 (factor 4).
  // Two equal positions make the smallest gap 0, so the column then passes only if all positions
  // coincide.
  return largest <= smallest * std::max<int64_t>(10 - smallest / base, 4);
}

bool boxes_touch(const box_typ& a, const box_typ& b) {
  return !(a.xhi < b.xlo || b.xhi < a.xlo || a.yhi < b.ylo || b.yhi < a.ylo);
}

void vote_tally_add(vote_tally& tally, int32_t key) {
  for (vote_cell& c : tally)
    if (c.key == key) {
      ++c.count;
      return;
    }
  tally.insert(tally.begin(), vote_cell{key, 1});
}

bool vote_tally_winner(const vote_tally& tally, int32_t threshold, int32_t* key) {
  const vote_cell* best = nullptr;
  for (const vote_cell& c : tally)
    if (!best || c.count > best->count) best = &c;
  if (!best || best->count == 0 || best->count < threshold) return false;
  *key = best->key;
  return true;
}
