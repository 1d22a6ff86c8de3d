// State of the design file reader that the geometry kernel reads.  The reader
// grows here.
#pragma once

#include "geometry/box.h"

// Set while reading a layer pair whose type is "tandem" or "coax".
extern bool tandem_pair_flag;
// While a read with the option "quick" runs, zoning widens its changed area.
extern bool quick_read_active;
extern box_typ quick_read_box;
// The host CAD system named in the design file's parser section, or none.
extern const char* host_cad_name;
// Set when the design holds device-level inter-layer rules.
extern bool ic_interlayer_rules_byte;
// The number of pins the design file put in more than one net.
extern int pins_in_two_nets;

// The rule-kind marks: one bit per kind of rule present, among the rules the
// design file gave and among those given by command.
// Stand-in until the design reader and the rule, define and circuit commands
// set them: the design marks start unknown (-1), so that the start-up does
// not report a design without rules before anything has looked at its rules.
struct rule_kind_marks_typ {
  long long design = -1;
  long long command = 0;
};
extern rule_kind_marks_typ rule_kind_marks;
