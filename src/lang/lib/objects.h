// The object system: single-inheritance classes with named slots, their
// instances, generic functions with one method per class chosen by the
// class of the first argument, slot accessors, and the classes of the
// built-in value kinds.  The evaluator calls generic functions through
// iliFindMethod.
#pragma once

#include "lang/core/il.h"

// Function-object subtypes of classes and generic functions.
inline constexpr int ilClassKind = 5;
inline constexpr int ilGenericKind = 4;

bool ilIsClass(ilValue v);
bool ilIsGeneric(ilValue v);
bool ilIsInstance(ilValue v);

// The class of a class object or of a name (through its *class* property;
// a registered user type's name gets its class on demand); nil otherwise.
ilValue iliFindClass(ilValue v);
// The class of any value.
ilValue iliClassOf(ilValue v);
// A class from a name and a super class (nil only for t), without slots.
ilValue iliMakeClass(ilValue name, ilValue super);
// Fields of a class.
ilValue ilClassName(ilValue cls);
ilValue ilClassSuper(ilValue cls);
ilValue ilClassConstructor(ilValue cls);
int ilClassSlotCount(ilValue cls);
ilValue ilClassSlotName(ilValue cls, int i);
// True when cls is ancestor or descends from it.
bool ilSubclassp(ilValue cls, ilValue ancestor);

// The evaluator's generic calls, callNextMethod, nextMethodp and callAs
// look methods up here.  The method of the generic for the class, looked up from the class through
// its super classes (then the default method); *found receives the class
// where it was found.  The answer is a method, an accessor word (bit 0 set:
// reader 1 + 8i, writer 5 + 8i for slot i) or nil (no applicable method).
ilValue iliFindMethod(ilValue generic, ilValue cls, ilValue* found);
// The default method of a generic function, or nil.
ilValue iliGenericDefaultMethod(ilValue generic);
inline bool ilIsAccessorWord(ilValue w) { return (w & 1) != 0 && w != 0; }
inline bool ilAccessorIsWriter(ilValue w) { return (w & 7) == 5; }
inline int ilAccessorSlot(ilValue w) { return int(w >> 3); }

// A new instance of the class with every slot unbound.
ilValue ilMakeInstanceOf(ilValue cls);
ilValue ilSlotValue(ilValue obj, ilValue name);
ilValue ilSetSlotValue(ilValue obj, ilValue name, ilValue value);

// The method definitions made so far, (generic class method) each, newest
// first: what a context saves of the object system.
ilValue ilObjectDefinitions();

// Context fix-ups: before an object is written to a context its class
// references (an instance's class, a class's super class, the classes of a
// generic's cache) become class names (a name's cxtExport property when it
// has one); after loading, the names become classes again and a class joins
// its super class's subclass list.
void iliObjectClassesToNames(ilValue obj);
void iliObjectNamesToClasses(ilValue obj);
// The same for a save that writes copies: the class references among a
// class's or generic's code words (a copy of them) become names, and the
// word an instance's class is saved as.
void iliObjectWordsToNames(ilValue obj, ilValue* words);
ilValue iliSavedClassName(ilValue cls);
// After a context is loaded: the method definitions its build made for
// generic functions of earlier contexts, (1 generic class method) each in
// _oopInstrList, are made again.
void iliReplayObjectInstructions(ilValue list);

// Heap checks: false (with warnings) when the object is not sound.
bool iliCheckGeneric(ilValue generic);
bool iliCheckClass(ilValue cls);
bool iliCheckInstance(ilValue obj);

namespace il {
void register_object_builtins();
// The object system, association tables, status switches and system and
// file-system built-ins, registered in that order.
void register_object_library_builtins();
}
