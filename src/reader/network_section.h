// The (network ...) section: nets with their pins, rules, fixed state,
// supply kind, pin roles, pin and component orders and from-tos; the
// dispatch of classes, class pairs, groups, group sets, pairs, bundles and
// layer sets to their readers; and the pin references shared with the
// wiring and from-to readers.
#pragma once

#include <string>
#include <vector>

struct link_typ;
struct net_typ;
struct place_typ;
struct term_typ;

// After "(network" up to its ")" (or the end of a nested file), then the
// marks of the design's nets.  0, or non-zero after the report.
int read_network_section();
// After "(net": one net statement.  out_list (define and change modes)
// receives the nets the statement stands for; change is the session's
// net_pin_changes mode, from_command the define command.  0 (also when the
// statement was skipped) or 1.
int read_net(link_typ** out_list, bool change, bool from_command);

// A pin reference <component>-<pin> is split at its last "-" outside the
// string quotes; the position of that "-", or -1 when there is none (or it
// comes first).
int pin_reference_dash(const char* text);
// The component and pin names of a reference, without their quotes.
void split_pin_reference(const char* text, std::string* component, std::string* pin);
std::string strip_reference_quotes(const std::string& text);
// The pin a reference names: the split at the last "-" first, then the
// other dashes from the right (for pins named "-" and names with dashes).
// The component (or none) through found; the names as split.
term_typ* find_referenced_pin(const char* text, std::string* component, std::string* pin, place_typ** found);
// The pin a "<component>-<pin>" reference names, or nullptr after the
// reader's message for what is wrong with it: no "-", no such component, no
// such pin (the component lookup's reports, with no net). The component
// through owner when asked.
term_typ* referenced_pin_or_report(const char* reference, place_typ** owner_out = nullptr);
// Resolves the reference: the pin and its component; with a list every
// matching pin is collected; a found pin goes on the net, or, without a
// net, its own net becomes the current net.  0, or 1 after the report.
int resolve_pin_ref(const char* text, bool define_or_change, term_typ** pin, place_typ** component,
                    std::vector<term_typ*>* list, net_typ* net);

// Protects the wires of the nets of type protect (once the design's wiring
// has been read).
void protect_wires_of_protected_nets();
// Forgets the section's state (a new load).
void reset_network_reader();
