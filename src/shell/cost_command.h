// The cost, gcost and tax commands, which set the router's cost and tax
// records and the costs of layers, and the edit and bell commands.
#pragma once

// cost|gcost|tax keyword value, or ... layer name value [(type way|length)].
int cmd_cost(bool is_tax);
// edit component name: hands the component to a host design framework.
int cmd_edit();
// bell [on|off]: the warning-beep switch (toggled without a word).
int cmd_bell();
