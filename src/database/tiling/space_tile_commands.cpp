// The engineering command "tessellate": the whole-design tessellation of
// free space, for inspecting the tiling of a design.
//   tessellate design [classify] [octagonal] [net <name>]
//   tessellate none      (does nothing)
//   tessellate old       (the old tessellation is gone)
#include <strings.h>

#include "database/net.h"
#include "geometry/tiling/space_tile.h"
#include "runtime/messages.h"
#include "runtime/output.h"
#include "runtime/run_flags.h"
#include "runtime/token_reader.h"
#include "runtime/command_registry.h"

namespace {

// strcasecmp ignores letter case, so "Design", "DESIGN" and "design" select the same branch in
// both parsers below.
bool same(const char* a, const char* b) { return strcasecmp(a, b) == 0; }

// Reads the words after "design" until read_token returns nonzero, and starts the tessellation
// only once they have all been accepted, so a bad word returns 1 with nothing tessellated. The
// options may come in any order, and a repeated "net" replaces the earlier one.
int tessellate_whole_design() {
  bool classify = false, octagonal = false;
  net_typ* net = nullptr;
  char word[kTokenBuffer];
  int code = 0;
  while (read_token(&code, word, TOKEN_STRIP_QUOTES) == 0) {
    if (same(word, "classify")) {
      classify = true;
    } else if (same(word, "octagonal")) {
      octagonal = true;
    } else if (same(word, "net")) {
      // The name overwrites word and is looked up as it stands, so "net classify" seeks a net
      // called classify and leaves the classify flag off.
      if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
        emit_message("unknownOption", "tessellate", "net");
        return 1;
      }
      net = find_net(word);
      if (!net) {
        emit_message("netNotFound", word);
        return 1;
      }
    } else {
      emit_message("unknownOption", "tessellate", word);
      return 1;
    }
  }
  // Without a "net" option net is still null here.
  tessellate_design(classify, octagonal, net);
  return 0;
}

int cmd_tessellate(const char*) {
  if (!view_engr) {
    emit_message("cmdRequiresViewEngr", "tessellate");
    return 1;
  }
  char word[kTokenBuffer];
  int code = 0;
  // A bare "tessellate" is rejected, with an empty string in place of the unknown word.
  if (read_token(&code, word, TOKEN_STRIP_QUOTES) != 0) {
    emit_message("unknownOption", "tessellate", "");
    return 1;
  }
  if (same(word, "design")) return tessellate_whole_design();
  if (same(word, "none")) return 0;
  if (same(word, "old")) {
    out_printf("## old-style tesselation no longer available\n");
    return 0;
  }
  emit_message("unknownOption", "tessellate", word);
  return 1;
}

}  // namespace

void register_tessellate_command() { add_cmd("tessellate", 0, cmd_tessellate, 0); }
