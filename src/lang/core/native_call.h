// Native calls of interpreter functions and the accessors, constructors,
// flags and predicates that expose the cells' fields to native code.
#pragma once

#include <cstdio>

#include "lang/core/il.h"

// ---- calls ---------------------------------------------------------------------
ilValue ilApply(ilValue fn, ilValue args);
ilValue ilApplyList(ilValue fn, ilValue args);
ilValue ilFuncall0(ilValue fn);
ilValue ilFuncall1(ilValue fn, ilValue a);
ilValue ilFuncall2(ilValue fn, ilValue a, ilValue b);
ilValue ilFuncall3(ilValue fn, ilValue a, ilValue b, ilValue c);
ilValue ilFuncall4(ilValue fn, ilValue a, ilValue b, ilValue c, ilValue d);
ilValue ilFuncall5(ilValue fn, ilValue a, ilValue b, ilValue c, ilValue d, ilValue e);
// words[0] is the function, words[1..n] the arguments.
ilValue ilFuncallN(int n, const ilValue* words);
// The function, or the function of a symbol naming one, with the n
// arguments, as a compiled call would call it.
ilValue ilFuncallArgs(ilValue fn, int n, const ilValue* args);
ilValue ilEvalForm(ilValue form);
ilValue iliReturnArg(ilValue v);
[[noreturn]] ilValue ilPCall0(int code);
ilValue ilPCall1(int code, ilValue a);
ilValue ilPCall2(int code, ilValue a, ilValue b);
ilValue ilPCall3(int code, ilValue a, ilValue b, ilValue c);
ilValue ilPCallN(int code, int n, const ilValue* args);
ilValue ilPutFunc(ilValue sym, ilValue fn);
ilValue iliArrayRef(ilValue v, ilValue index);
ilValue iliSetArray(ilValue v, ilValue index, ilValue value);
ilValue iliEnvSetLocal(ilValue sym, ilValue value, ilValue env);
void iliReportArgTypeError(int n, const ilValue* args, ilValue fn);
void iliProtectMismatch(const char* file, int line);
void iliErrorNoOp1();
void iliErrorNoOp2();

// ---- accessors -------------------------------------------------------------------
int ilTypeCode(ilValue v);
int ilTypeByte(ilValue v);
int64_t ilIntegerOf(ilValue v);
const char* ilStringChars(ilValue v);
const char* ilSymbolName(ilValue v);
const char* ilSymbolPName(ilValue v);
ilValue ilSymbolValueCell(ilValue v);
ilValue ilSymbolPlist(ilValue v);
void ilSymbolSetPlist(ilValue v, ilValue list);
uint32_t ilSymbolNameSpaces(ilValue v);
ilValue ilSymbolFunction(ilValue v);
double ilFlonumDouble(ilValue v);
FILE* ilPortStream(ilValue v);
FILE* ilPortGetStream(ilValue v);
int ilPortPos(ilValue v);
void ilPortSetPos(ilValue v, int position);
int ilPortLength(ilValue v);
void ilPortSetLength(ilValue v, int length);
char* ilPortBuffer(ilValue v);
void ilPortPutBufChar(ilValue v, int index, int c);
int ilPortFlush(ilValue v);
int ilArrayLastIndex(ilValue v);
ilValue* ilArrayVector(ilValue v);
int ilFunObjKind(ilValue v);
int ilFunObjRequired(ilValue v);
int ilFunObjOptional(ilValue v);
int ilFunObjCodeLength(ilValue v);
ilValue* ilFunObjCodeVector(ilValue v);
ilValue* ilFunObjEntry(ilValue v);
long ilFunObjEntryOffset(ilValue v);
ilValue ilClosureFunction(ilValue v);
ilValue ilClosureEnv(ilValue v);
ilValue iliMakeFunObjShaped(int kind, int length, int required, int optional, long entry);
int ilEnvFlags(ilValue v);
int ilEnvSlotCount(ilValue v);
ilValue ilEnvOwner(ilValue v);
ilValue* ilEnvSlots(ilValue v);
void ilEnvSetHeader(ilValue v, int flags, int count, ilValue owner);
void* ilBinaryCFunc(ilValue v);
int ilBinaryMinArgs(ilValue v);
int ilBinaryMaxArgs(ilValue v);
int ilBinaryClass(ilValue v);

// ---- predicates ----------------------------------------------------------------------
bool ilHasTypeCode(ilValue v, int code);
bool ilNotEq(ilValue a, ilValue b);
bool ilIsAtom(ilValue v);
bool ilIsCons(ilValue v);
bool ilIsPair(ilValue v);
bool ilIsArrayCell(ilValue v);
bool ilIsBinaryCell(ilValue v);
bool ilIsPortCell(ilValue v);
bool ilIsSymbolOrString(ilValue v);
bool ilIsOutPort(ilValue v);
bool ilIsInPort(ilValue v);
bool ilIsEncryptedPort(ilValue v);
int ilEncryptedPortp(ilValue v);
bool ilIsBound(ilValue v);
ilValue ilBoundp(ilValue v);
bool ilIsNotImmediate(ilValue v);
bool ilIsClosure(ilValue v);
bool ilIsGLambda(ilValue v);
bool ilIsCLambda(ilValue v);
bool iliReturnTrue();

// ---- symbol flag bits: each setter and clearer returns the flags byte -----------------
int ilIsFnWriteProtected(ilValue s);
int ilSetFnWriteProtected(ilValue s);
int ilClearFnWriteProtected(ilValue s);
int ilIsFnReadProtected(ilValue s);
int ilSetFnReadProtected(ilValue s);
int ilClearFnReadProtected(ilValue s);
int ilIsFnFlag3(ilValue s);
int ilSetFnFlag3(ilValue s);
int ilClearFnFlag3(ilValue s);
int ilIsVarWriteProtected(ilValue s);
int ilSetVarWriteProtected(ilValue s);
int ilClearVarWriteProtected(ilValue s);
int ilIsVarTraced(ilValue s);
int ilSetVarTraced(ilValue s);
int ilClearVarTraced(ilValue s);
int ilIsVarGuarded(ilValue s);
int ilSetVarGuarded(ilValue s);
int ilClearVarGuarded(ilValue s);
int ilIsVarFlag5(ilValue s);
int ilSetVarFlag5(ilValue s);
int ilClearVarFlag5(ilValue s);
