// Subnet terminal lists: while redundant wiring is removed, the terminals
// that the remaining wires already join carry one subnet number (their
// number field).  The lists keep each subnet's terminals and merge two
// subnets without walking the others.
#pragma once

struct link_typ;
struct net_typ;

class subnet_lists {
 public:
  subnet_lists() { init(); }
  ~subnet_lists() { destroy(); }
  subnet_lists(const subnet_lists&) = delete;
  subnet_lists& operator=(const subnet_lists&) = delete;

  void init();
  // Returns every bucket's cells to the link pool.
  void clear();
  // clear, and back to the built-in buckets.
  void destroy();
  // Fills the buckets from the net's terminals (numbered 0, 1, ... first
  // with renumber); subnet numbers must be -2 or greater.
  void build(net_typ* net, bool renumber);
  // Joins subnets a and b under the smaller number.
  void merge(int a, int b);

  // The terminals of subnet n (n >= -2), or none.
  link_typ* terms(int n) const { return n + 2 >= 0 && n + 2 < capacity_ ? buckets_[n + 2] : nullptr; }
  int capacity() const { return capacity_; }
  bool usesBuiltInBuckets() const { return buckets_ == inline_; }

 private:
  static constexpr int kInline = 32;
  // Each object has buckets of its own, so that two objects alive at once
  // never share them.
  link_typ* inline_[kInline] = {};
  link_typ** buckets_ = inline_;
  int capacity_ = kInline;
};
