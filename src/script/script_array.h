#pragma once
// The scripts' array<T>: the array add-on's CScriptArray, registered by the host under the
// add-on's own declarations (the template with its factories, operators, methods and the funcdef
// less), so that scripts see no difference, with the counting and the guards below.
//
// Counting. What an array holds is counted where it is made and where its storage changes. Each
// factory checks the array it is about to make against the memory budget (script_string.h) and
// the hold limit (script_hold.h), and makes nothing past either; each method that may grow the
// storage names the array whose block the add-on asks for next, and storage past a limit is
// refused as the add-on expects (its "Out of memory"). Every block carries what it counted and
// gives it back when it is freed: an array counts its bytes, one for itself, one for its storage
// and one more for each element slot of an array of handles or objects.
//
// Calls that run script code. A sort's comparison, the elements' opCmp and opEquals (sortAsc,
// sortDesc, find, ==) and the constructors, assignments and destructors of the elements run
// script code while the add-on works on an array. Meanwhile the array is in use: it keeps its
// storage, its length and its order, and a script that resizes, inserts into, removes from,
// reserves, assigns to, reverses or sorts it is stopped with a console line. The comparisons see
// a copy of the elements, each handle holding a reference of its own, so that the script may set
// the array's elements meanwhile; the order found is written back at the end. Elements are taken
// out of an array before they are released, so that their destructors find it whole, and an
// array is kept alive by its own call. An array let go by its last reference is in use, empty,
// while its elements' destructors run: a destructor that gives it new elements is stopped, so that
// its release ends.
//
// Main thread only.

#include <functional>

#include "platform/ansi_string.h"

namespace AngelScript {
class asIScriptEngine;
}

namespace paint::vsk {

// Registers array<T> as the default array type and has the add-on allocate through the counting
// above. `stop` stops the running script with a console line saying why (the host's
// stop_running); without one, the refused call only fails.
void register_script_array(AngelScript::asIScriptEngine* engine, std::function<void(const AnsiString& why)> stop);

// The console's text for a script that changed an array in use.
AnsiString array_in_use_message();

}  // namespace paint::vsk
