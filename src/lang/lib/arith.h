// The language's arithmetic as native code: the routines behind the
// evaluator's arithmetic primops, the overload handler tables that let
// native extensions give meaning to operators on values that are not
// numbers, and the shared-constant table of static copies.
#pragma once

#include "lang/core/il.h"

// ---- operator overloading -------------------------------------------------
// A handler receives the operands, a place for the result and the
// operator's symbol; it answers true when it took the operation (having
// stored the result).
typedef bool (*ilOverloadFn)(int n, const ilValue* operands, ilValue* result, ilValue op);
// Adds the handler in the first free slot of the operator's table; an
// operator without a table or a full table is reported and ends the run.
void ilAddOverloadHandler(ilValue op, ilOverloadFn fn);
// Offers the operands to the operator's handlers: true with *result set
// when one accepted.  Operators without a table accept nothing.
bool iliOverloadTry(ilValue op, int n, const ilValue* operands, ilValue* result);
// The same, reporting "can't handle" with the rebuilt form when none
// accepted (used by arrayref on values that are not arrays).
ilValue iliOverloadDispatch(ilValue op, int n, const ilValue* operands);

// ---- the routines of the arithmetic primops -------------------------------
// Two operands, and n operands left to right (one operand gives itself).
ilValue iliPlus2(ilValue a, ilValue b);
ilValue iliDifference2(ilValue a, ilValue b);
ilValue iliTimes2(ilValue a, ilValue b);
ilValue iliQuotient2(ilValue a, ilValue b);
ilValue iliPlusN(int n, const ilValue* a);
ilValue iliDifferenceN(int n, const ilValue* a);
ilValue iliTimesN(int n, const ilValue* a);
ilValue iliQuotientN(int n, const ilValue* a);
// Comparisons answer t or nil; the n-operand forms test each neighbouring
// pair and stop at the first false one.
ilValue iliLessp2(ilValue a, ilValue b);
ilValue iliGreaterp2(ilValue a, ilValue b);
ilValue iliLeqp2(ilValue a, ilValue b);
ilValue iliGeqp2(ilValue a, ilValue b);
ilValue iliLesspN(int n, const ilValue* a);
ilValue iliGreaterpN(int n, const ilValue* a);
ilValue iliLeqpN(int n, const ilValue* a);
ilValue iliGeqpN(int n, const ilValue* a);
ilValue iliZerop(ilValue a);
// The increment and decrement of the assignment forms.
ilValue iliAdd1(ilValue a);
ilValue iliSub1(ilValue a);
// setqbitfield (four operands) and setqbitfield1 (n absent: has_n false).
ilValue iliSetBitField(ilValue x, ilValue v, ilValue m, ilValue n, bool has_n);
// Two values of kinds that structural equality cannot compare itself:
// equal only when an equal handler accepts them with a non-nil result.
bool iliOverloadEqual(ilValue a, ilValue b);

// ---- shared constants of static space --------------------------------------
// The static copy of a value, or nil when the copy nests deeper than
// 10,000 cells.
ilValue ilCopyToStatic(ilValue v);
// With consHashing on: the static cell equal to the given one, or 0.
ilValue iliCheckHashTable(ilValue cell);
void iliAddToHash(ilValue static_cell);
void ilAddStaticPair(ilValue static_cell, ilValue source_cell);
void ilFreeStaticHash();
void ilSetConsHashing(bool on);
bool ilConsHashing();

// Registration, called once from the symbol world's start-up.
void register_arith_builtins();
void register_math_builtins();
void register_string_builtins();
