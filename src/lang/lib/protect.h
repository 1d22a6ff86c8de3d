// Guarding definitions: the check run when a function or Scheme variable is
// defined over an existing one, the write- and read-protection of functions,
// and the consistency check of the heap.
#pragma once

#include <cstddef>

#include "lang/core/il.h"

// Bits of a symbol's function-flags byte.
inline constexpr int ilFnWriteProtected = 0x01;
inline constexpr int ilFnReadProtected = 0x02;
inline constexpr int ilFnDeclaredLambda = 0x10;
inline constexpr int ilFnDeclaredNLambda = 0x20;
inline constexpr int ilFnKindDeclared = 0x40;
inline constexpr int ilFnSchemeVariable = 0x80;

// kind 0 for def, 1 for define; returns the symbol.
ilValue iliCheckedDefine(ilValue sym, ilValue value, ilValue form, int kind);
// The argument list of a function, printed into buf (size bytes, at most
// 8188 used).
void iliFunArgListText(ilValue fn, char* buf, size_t size);
void iliSetProtectNew(bool on);
bool iliGetProtectNew();
void iliSetEnforceProtect(bool on);
bool iliGetEnforceProtect();
// Elements of a proper list; -1 for a list not ending in nil, -2 for a
// circular list.
long ilListLengthChecked(ilValue list);
// Write-protects the symbol's function as setFnWriteProtect does.
ilValue iliSetFnWriteProtect(ilValue sym);
bool ilCheck();

void register_protect_builtins();
