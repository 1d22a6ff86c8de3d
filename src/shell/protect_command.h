// The commands "protect" and "unprotect": wires, vias and polygon wires of
// whole kinds, of named nets, classes and layers, or of the selection, with
// optional protection attributes.
#pragma once

// unprotect: 0 protects, 1 unprotects.
int cmd_protect(int unprotect);
