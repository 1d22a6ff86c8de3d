/*
 * Groups a net's terminals into linked lists by subnet number, the list for number s sitting at
 * index s + 2 so that -2 and -1 have a place too. The object must be initialised before use; build
 * fills the lists, and merge joins two while keeping the terminals' own numbers in step.
 */
#include "database/subnet.h"

#include <algorithm>

#include "database/links.h"
#include "database/net.h"
#include "database/term.h"
#include "runtime/assertions.h"

void subnet_lists::init() {
  buckets_ = inline_;
  capacity_ = kInline;
  std::fill(inline_, inline_ + kInline, nullptr);
}

void subnet_lists::clear() {
  for (int i = 0; i < capacity_; ++i) {
    free_links(buckets_[i]);
    buckets_[i] = nullptr;
  }
}

void subnet_lists::destroy() {
  clear();
  // The inline array is part of the object and must not be deleted.
  if (buckets_ != inline_) delete[] buckets_;
  init();
}

void subnet_lists::build(net_typ* net, bool renumber) {
  if (!net || !net->first_term) return;
  int m = -2;
  int n = 0;
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    if (renumber) t->subnet = n++;
    m = std::max(m, static_cast<int>(t->subnet));
  }
  clear();
  // A highest number of 4 needs indices 0 to 6, hence 7 buckets.
  const int k = m + 3;
  if (capacity_ < k) {
    if (buckets_ != inline_) delete[] buckets_;
    // The trailing parentheses null the new buckets, which push_link needs as list heads.
    buckets_ = new link_typ*[k]();
    capacity_ = k;
  }
  for (term_typ* t = net->first_term; t; t = t->pterm) {
    const int i = t->subnet + 2;
    // A number below -2 has no bucket.
    if (i < 0 || i >= capacity_) continue;
    push_link(&buckets_[i], t);
  }
}

void subnet_lists::merge(int a, int b) {
  const int hi = std::max(a, b) + 2;
  const int lo = std::min(a, b) + 2;
  if (lo < 0 || hi >= capacity_ || hi == lo) return;
  if (!buckets_[hi]) {
    report_expected_not_true("zor_subnet", __LINE__, "last");
    return;
  }
  // Merging 3 and 1 moves bucket 5 into bucket 3, and its terminals are renumbered 1.
  for (link_typ* l = buckets_[hi]; l; l = l->next) static_cast<term_typ*>(l->item)->subnet = lo - 2;
  final_slink(buckets_[hi])->next = buckets_[lo];
  buckets_[lo] = buckets_[hi];
  buckets_[hi] = nullptr;
}
