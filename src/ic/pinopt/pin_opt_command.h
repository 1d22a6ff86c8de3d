// The "pin_optimization" command: it reads its options afresh and places
// the soft pins of the cell instances whose rules allow it, in a
// pre-process and an assignment step that run as router command kinds.
#pragma once

struct PinAssignment;
struct term_typ;

// 0, or 1 when the options fail to read; the steps run through the
// shell's pausable runner of router command kinds.
int pin_optimization_command(int (*run_kind)(int kind));

// Renews the run: default options and a fresh design-level assignment,
// which it returns.
PinAssignment* pinopt_begin();
// While a pin_optimization command runs.
bool pinopt_running();

// Fills the soft rules of the components from the design-level one and
// works out the selection scope of the run; true when no component holds,
// itself or through its image, a rule of a soft block.
bool pinopt_collect_scope(PinAssignment& design);

// The two steps, as the router runs them.
void pinopt_preprocess_phase();
void pinopt_assign_phase();

// The terminal's component is an io block.
bool pinopt_is_io_macro_pin(const term_typ* terminal);
// While a command runs: the keep-outs cut for the terminal's component (or,
// without one, the design) are cut in the image only.
bool pinopt_cut_keepout_image(const term_typ* terminal);
// While a command runs: a cut made for the terminal opens the keepouts of
// its own component only, its neighbours' staying whole.
bool pinopt_own_cut_only(const term_typ* terminal);

void install_pin_opt_phase_hooks();
