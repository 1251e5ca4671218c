#pragma once
// What the scripts hold of the engine: the objects of their classes and their arrays, and the
// handles in them, counted where they are allocated (arrays where they are made and resized:
// script_array.h); while a script runs, passing the limit stops it with the host's console line.
// The engine aborts the program once anything has a million references (each live object refers
// to its type, each handle to what it names), and the memory budget (script_string.h) lets a
// script make ten million of them. Main thread only.
//
// What counts: each object of a script class one, and one more for each member that is a handle
// or an object; each array one for itself and one for its storage, and one more for each element
// of an array of handles or objects. Handles on the context's stack are bounded by its size (see
// angel_script.cpp), so everything that refers to one thing stays far below a million.

#include <cstddef>
#include <functional>

#include "platform/ansi_string.h"

namespace AngelScript {
class asIScriptEngine;
class asIScriptModule;
}  // namespace AngelScript

namespace paint::vsk {

// The most the scripts may hold while one runs (250,000 unless set; tests set less).
extern size_t script_hold_limit;
// What the scripts hold now, counted as above.
size_t script_held();
// Whether the limit was passed since the flag was last cleared (at the start of a run).
bool script_hold_passed();
void clear_script_hold_passed();
// The console's text for a script the limit stopped.
AnsiString script_hold_message();

// Counts the engine's allocations from now on; before the process makes its first engine. The
// classes of an engine made before are forgotten.
void count_engine_allocations();
// The objects of the module's classes are counted from now on, when a running script allocates
// them.
void note_script_classes(AngelScript::asIScriptModule* module);
// What an array counts (script_array.h): whether it still fits while a script runs (when not,
// the limit counts as passed), and counting it in and out.
bool hold_room_for(size_t weight);
void hold_add(size_t weight);
void hold_remove(size_t weight);

// Giving back what the scripts held runs their destructors, outside any run, and a destructor may
// make more to give back: a new object in a cycle of garbage, an object put into a global
// variable given back already. The give-backs below end all the same: once they see destructors
// make as much as goes, they call `stop_destructors`, after which every destructor stops at its
// first statement (the host stops the scripts with give_back_message's line), and finish.
// The console's text for destructors stopped so.
AnsiString give_back_message();

// Destroys the garbage the scripts left with the engine's collector. Long chains of objects (a
// list made in a loop) would cost the collector time with the square of their length: their
// handles are taken out first, so that each object is destroyed in one pass. Objects of a class
// with a destructor, and all they reach, are left as the script left them: the collector runs the
// destructor, and what the object alone held is taken apart after it. (A long chain of such
// objects costs the collector's own time.) The destructors are stopped once 16 looks in a row at
// what the collector holds find it holding no fewer objects than ever before in this give-back,
// and no fewer of those it held when it began.
void collect_script_garbage(AngelScript::asIScriptEngine* engine, const std::function<void()>& stop_destructors);

// Gives back what the module's global variables hold, before the engine discards the module
// (which would forget anything a destructor put into a global it had already let go): first each
// global that is an object (a script object, an array), every other global as it was, then each
// handle, set to null before what it named is let go, the collector's garbage given back after
// each. Handles that destructors filled again are let go in further rounds, their destructors
// stopped.
void give_back_globals(AngelScript::asIScriptModule* module, const std::function<void()>& stop_destructors);

}  // namespace paint::vsk
