// kv_oracle design.dsn [session.ses | wires.w] [--list]: what a user's
// editor finds on the board the files describe, "unrouted=N conflicts=M",
// the debris of its wiring on a line of its own, and on a third the
// conflicts between two objects the router may not move ("fixed_conflicts=K",
// left out of M as the design check leaves them out); with --list also each
// net that falls apart, each conflict (a "fixed_conflict" line for those of
// K) and each piece of debris.
#include <cstdio>
#include <cstring>
#include <string>

#include "oracle.h"

int main(int argc, char** argv) {
  bool list = false;
  std::string files[2];
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--list") == 0) list = true;
    else if (count < 2 && argv[i][0] != '-') files[count++] = argv[i];
    else count = 3;
  }
  if (count < 1 || count > 2) {
    std::fprintf(stderr, "usage: %s design.dsn [session.ses | wires.w] [--list]\n", argv[0]);
    return 2;
  }
  const kv_oracle::findings f = kv_oracle::judge_files(files[0], files[1]);
  if (!f.ok) {
    std::fprintf(stderr, "kv_oracle: %s\n", f.error.c_str());
    return 1;
  }
  if (list) {
    for (const auto& n : f.split) {
      std::printf("split net %s pins=%d islands=%d\n", n.name.c_str(), n.pins, n.islands);
      for (const std::string& pins : n.island_pins) std::printf("  island: %s\n", pins.c_str());
    }
    for (const auto* set : {&f.conflict_list, &f.fixed_conflict_list})
      for (const auto& c : *set)
        std::printf("%s %s | %s layer=%s distance_um=%.3f clearance_um=%.3f nets=%s|%s\n",
                    set == &f.conflict_list ? "conflict" : "fixed_conflict", c.first.c_str(), c.second.c_str(),
                    c.layer.c_str(), c.distance_um, c.clearance_um, c.first_net.c_str(), c.second_net.c_str());
    for (const std::string& d : f.junk.list) std::printf("debris %s\n", d.c_str());
  }
  std::printf("%s\n", kv_oracle::summary(f).c_str());
  std::printf("debris %s\n", kv_oracle::debris_summary(f.junk).c_str());
  std::printf("fixed_conflicts=%ld\n", f.fixed_conflicts);
  return 0;
}
