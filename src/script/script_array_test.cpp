// The scripts' arrays. A call of an array's own that runs script code (a sort's comparison, the
// elements' opCmp and opEquals, their constructors, assignments and destructors) keeps the array
// whole: a change of its length or order meanwhile stops the script with a line, and nothing reads
// or writes storage or elements the array has let go. The host registers array<T> as the add-on
// does, and what arrays count is what their blocks hold.

#include <angelscript.h>
#include <gtest/gtest.h>
#include <scriptarray.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/language.h"
#include "script/script_array.h"
#include "script/script_console_fixture.h"
#include "script/script_hold.h"
#include "script/script_host.h"
#include "script/script_string.h"
#include "test_support.h"

using namespace paint::vsk;
using namespace AngelScript;

namespace {

void no_messages(const asSMessageInfo*, void*) {}

using ScriptArrays = scripttest::script_console_fixture;
using scripttest::in_use_line;

// Each change of an array's length or order inside a call of its own that runs script code
// stops the script at the change, and the array keeps what it had; the next script runs.
TEST_F(ScriptArrays, AChangeOfLengthOrOrderInsideACallOfTheArraysOwnStopsTheScriptWithALine) {
  qvtest::language_scope english(1);
  struct {
    const char* file;
    const char* text;
    int row, column;
  } cases[] = {
      {"sort.vsk",
       "class N { int v; N(int x) { v = x; } }\n"
       "array<N@> a; int calls = 0;\n"
       "bool less(const N@ &in x, const N@ &in y) {\n"
       "  if (++calls == 3) for (int i = 0; i < 200; i++) a.insertLast(N(1000 + i));\n"
       "  return x.v < y.v; }\n"
       "void go() { for (int i = 40; i > 0; i--) a.insertLast(N(i)); a.sort(less); }\n",
       4, 51},
      {"sort_asc.vsk",
       "class K { int v; K(int x) { v = x; } int opCmp(const K &in o) const { if (v == 3) list.insertLast(K(9)); "
       "return v - o.v; } }\n"
       "array<K@> list;\n"
       "void go() { for (int i = 8; i > 0; i--) list.insertLast(K(i)); list.sortAsc(); }\n",
       1, 83},
      {"sort_desc.vsk",
       "class K { int v; int opCmp(const K &in o) const { list.removeLast(); return v - o.v; } }\n"
       "array<K> list(5);\n"
       "void go() { list.sortDesc(); }\n",
       1, 51},
      {"find.vsk",
       "class K { int v; bool opEquals(const K@ o) const { list.resize(0); return v == o.v; } }\n"
       "array<K@> list = {K(), K(), K()};\n"
       "void go() { K x; list.find(x); }\n",
       1, 52},
      {"equals.vsk",
       "class K { bool opEquals(const K &in o) const { other.removeRange(0, 1); return true; } }\n"
       "array<K> list(3), other(3);\n"
       "void go() { bool same = list == other; }\n",
       1, 48},
      {"nested.vsk",
       "array<int> a = {3, 1, 2};\n"
       "bool less(const int &in x, const int &in y) { a.sortAsc(); return x < y; }\n"
       "void go() { a.sort(less); }\n",
       2, 47},
      {"reverse.vsk",
       "array<int> a = {3, 1, 2};\n"
       "bool less(const int &in x, const int &in y) { a.reverse(); return x < y; }\n"
       "void go() { a.sort(less); }\n",
       2, 47},
      {"reserve.vsk",
       "array<double> a = {3, 1, 2};\n"
       "bool less(const double &in x, const double &in y) { a.reserve(1000); return x < y; }\n"
       "void go() { a.sort(less); }\n",
       2, 53},
      // a constructor the add-on runs while it grows the array in place
      {"construct.vsk",
       "bool armed = false;\n"
       "class C { C() { if (armed) { armed = false; list.insertAt(0, C()); } } }\n"
       "array<C> list;\n"
       "void go() { list.reserve(10); armed = true; list.resize(2); }\n",
       2, 45},
      // an element's assignment while the array is assigned to
      {"assign.vsk",
       "class C { int v; C& opAssign(const C &in o) { v = o.v; list = array<C>(); return this; } }\n"
       "array<C> list(3), other(3);\n"
       "void go() { list = other; }\n",
       1, 56},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> out = menu_run(c.file, c.text);
    EXPECT_EQ(out, std::vector<std::string>{in_use_line(c.file, c.row, c.column)}) << c.file;
    EXPECT_FALSE(host().busy()) << c.file;
  }
  EXPECT_EQ(console_run("array<int> a = {2, 1}; a.sortAsc(); puts(\"next \" + a[0]);"),
            std::vector<std::string>{"next 1"});
}

// sortAsc whose opCmp appends to the array it sorts, typed into the console.
TEST_F(ScriptArrays, ASortAscWhoseOpCmpAppendsFromTheConsoleStopsWithItsLine) {
  qvtest::language_scope english(1);
  EXPECT_EQ(console_run("for (int i = 0; i < 40; i++) a.insertLast(K(i % 7)); a.sortAsc(); }\n"
                        "class K { int v; K(int x) { v = x; }\n"
                        "  int opCmp(const K &in o) const { for (int i = 0; i < 200; i++) a.insertLast(K(i)); "
                        "return v - o.v; } }\n"
                        "array<K@> a;\nvoid unused() {"),
            std::vector<std::string>{in_use_line("console.vsk", 3, 66)});
  EXPECT_FALSE(host().busy());
}

// What a call of an array's own that runs script code may do: drop the array's last handle, set
// its elements, read it, search it, change other arrays. Elements are released once the array is
// whole, so that their destructors find it so. Each of these once read or wrote freed memory.
TEST_F(ScriptArrays, ACallOfTheArraysOwnMayDropItSetItsElementsAndReadItAndDestructorsFindItWhole) {
  struct {
    const char* what;
    const char* text;
    std::vector<std::string> out;
  } cases[] = {
      {"the array's last handle dropped in its comparison",
       "class N { int v; N(int x) { v = x; } }\n"
       "array<N@>@ g;\n"
       "bool less(const N@ &in x, const N@ &in y) { @g = null; array<int> s(100); return x.v < y.v; }\n"
       "void go() { @g = array<N@>(); for (int i = 40; i > 0; i--) g.insertLast(N(i)); g.sort(less); "
       "puts(\"done\"); }\n",
       {"done"}},
      {"the array's last handle dropped in opCmp and in opEquals",
       "class K { int v; K(int x) { v = x; }\n"
       "  int opCmp(const K &in o) const { @g = null; return v - o.v; }\n"
       "  bool opEquals(const K &in o) const { @g = null; return v == o.v; } }\n"
       "array<K@>@ g;\n"
       "void fill() { @g = array<K@>(); for (int i = 5; i > 0; i--) g.insertLast(K(i)); }\n"
       "void go() { fill(); g.sortAsc(); fill(); puts(\"at \" + g.find(K(2))); fill(); bool same = g == g; "
       "puts(\"done\"); }\n",
       {"at 3", "done"}},
      {"every handle of the array set to null in its comparison",
       "class N { int v; N(int x) { v = x; } }\n"
       "array<N@> a; int calls = 0;\n"
       "bool less(const N@ &in x, const N@ &in y) {\n"
       "  if (++calls == 3) for (uint k = 0; k < a.length(); k++) @a[k] = null;\n"
       "  return x.v < y.v; }\n"
       "void go() { for (int i = 6; i > 0; i--) a.insertLast(N(i)); a.sort(less);\n"
       "  string s; for (uint k = 0; k < a.length(); k++) s += \" \" + a[k].v; puts(s); }\n",
       {" 1 2 3 4 5 6"}},
      {"handles set to null in opCmp",
       "class K { int v; K(int x) { v = x; }\n"
       "  int opCmp(const K &in o) const { for (uint k = 0; k < list.length(); k++) @list[k] = null; return v - o.v; } }\n"
       "array<K@> list;\n"
       "void go() { for (int i = 20; i > 0; i--) list.insertLast(K(i)); list.sortDesc();\n"
       "  string s; for (uint k = 0; k < list.length(); k += 5) s += \" \" + list[k].v; puts(s); }\n",
       {" 20 15 10 5"}},
      {"handles set to null in opEquals",
       "class K { int v; K(int x) { v = x; }\n"
       "  bool opEquals(const K &in o) const { for (uint k = 0; k < list.length(); k++) @list[k] = null; "
       "return v == o.v; } }\n"
       "array<K@> list = {K(1), K(2), K(3)};\n"
       "void go() { puts(\"at \" + list.find(K(3))); }\n",
       {"at 2"}},
      {"the array read and searched in its own comparison",
       "array<int> a = {5, 3, 4, 1, 2}; int seen = 0;\n"
       "bool less(const int &in x, const int &in y) { seen += a.find(x) >= 0 ? 1 : 0; return x < y; }\n"
       "void go() { a.sort(less); puts(a[0] + \" \" + a[4] + \" \" + (seen > 0)); }\n",
       {"1 5 true"}},
      {"other arrays changed in a comparison",
       "array<int> a = {5, 3, 4, 1, 2}; array<int> others;\n"
       "bool less(const int &in x, const int &in y) { others.insertLast(x); others.resize(others.length() + 1); return x < y; }\n"
       "void go() { a.sort(less); puts(a[0] + \" \" + a[4] + \" \" + (others.length() > 0)); }\n",
       {"1 5 true"}},
      {"destructors reading the array that lets their objects go",
       "class P { int v; P(int x) { v = x; }\n"
       "  ~P() { string s = \"\" + a.length(); for (uint i = 0; i < a.length(); i++) s += \" \" + a[i].v; puts(s); } }\n"
       "array<P@> a;\n"
       "void go() { for (int i = 0; i < 3; i++) a.insertLast(P(i)); a.resize(1); a.removeAt(0); }\n",
       {"1 0", "1 0", "0"}},
      {"destructors adding to the array that lets their objects go",
       "class P { ~P() { if (a.length() < 5) a.insertLast(null); } }\n"
       "array<P@> a;\n"
       "void go() { for (int i = 0; i < 3; i++) a.insertLast(P()); a.removeRange(0, 3); puts(\"\" + a.length()); }\n",
       {"3"}},
      {"a range past 2^32", "void go() { array<int> a = {1, 2, 3, 4}; a.removeRange(1, uint(-1)); puts(\"\" + a.length()); }\n",
       {"1"}},
      {"an opCmp that always answers less",
       "class K { int opCmp(const K &in o) const { return -1; } }\n"
       "void go() { array<K@> a; for (int i = 0; i < 100; i++) a.insertLast(K()); a.sortAsc(); a.sortDesc();\n"
       "  int nulls = 0; for (uint i = 0; i < a.length(); i++) if (a[i] is null) nulls++; puts(a.length() + \" \" + nulls); }\n",
       {"100 0"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string file = "ok" + std::to_string(n++) + ".vsk";
    EXPECT_EQ(menu_run(file, c.text), c.out) << c.what;
    EXPECT_FALSE(host().busy()) << c.what;
  }
}

// A module's global array is released while the global still names it: the destructors of its
// elements, run by that release, reach it and try to add to it (script_give_back_test.cpp has
// what they get). The module goes with everything it held.
TEST_F(ScriptArrays, AGlobalArrayWhoseElementsDestructorsAddToItGoesWithItsModule) {
  host();
  const size_t held = script_held(), bytes = script_memory_in_use();
  EXPECT_EQ(menu_run("keep.vsk",
                     "int made = 0;\n"
                     "class N { ~N() { if (++made < 5) list.insertLast(N()); } }\n"
                     "array<N> list(2);\n"
                     "void go() { puts(\"\" + list.length()); }\n"),
            std::vector<std::string>{"2"});
  host().discard_module("menu/keep.vsk");
  host().engine()->GarbageCollect();
  EXPECT_EQ(script_held(), held);
  EXPECT_EQ(script_memory_in_use(), bytes);
}

// Ranges the add-on reckons in 32-bit numbers that wrap: refused as out of bounds.
TEST_F(ScriptArrays, SortRangesPastTheEndAreOutOfBounds) {
  qvtest::language_scope english(1);
  EXPECT_EQ(console_run("array<int> a(20);\na.sortAsc(0x80000000, 0x80000010);"),
            std::vector<std::string>{"[エラー ] console.vsk(2, 1): Index out of bounds"});
  EXPECT_EQ(console_run("go(); }\nclass K { int v; int opCmp(const K &in o) const { return v - o.v; } }\n"
                        "void go() { array<K@> a; for (int i = 0; i < 40; i++) a.insertLast(K());\n"
                        "a.sortDesc(1, uint(-1)); } void unused() {"),
            std::vector<std::string>{"[エラー ] console.vsk(4, 1): Index out of bounds"});
}

// The sorts make the add-on's comparisons in the add-on's order: sort with a callback is its
// selection sort, sortAsc and sortDesc std::sort, insertion for so few. Worked out by hand.
TEST_F(ScriptArrays, SortsCompareAsTheAddOnCompares) {
  EXPECT_EQ(menu_run("calls.vsk",
                     "string calls;\n"
                     "class T { int v; T(int x) { v = x; }\n"
                     "  int opCmp(const T &in o) const { calls += \" \" + v + o.v; return v - o.v; } }\n"
                     "bool less(const int &in x, const int &in y) { calls += \" \" + x + y; return x < y; }\n"
                     "void go() {\n"
                     "  array<int> c = {3, 5, 1, 4, 2}; c.sort(less); puts(calls);\n"
                     "  array<T@> t = {T(3), T(5), T(1), T(4), T(2)};\n"
                     "  calls = \"\"; t.sortAsc(); puts(calls); calls = \"\"; t.sortDesc(); puts(calls);\n"
                     "}\n"),
            (std::vector<std::string>{" 53 13 41 21 35 43 23 43 53 54", " 53 53 13 41 45 43 21 25 24 23 21",
                                      " 12 23 34 45"}));
}

// The sorts and searches give what the add-on gave for comparisons that order: worked out by hand.
TEST_F(ScriptArrays, SortsAndSearchesAnswerAsTheAddOnDid) {
  const std::string keys =
      "class K { int v; K(int x) { v = x; } int opCmp(const K &in o) const { return v - o.v; } }\n"
      "string text(array<K@>@ a) { string s; for (uint i = 0; i < a.length(); i++) s += a[i] is null ? \" -\" : \" \" + "
      "a[i].v; return s; }\n"
      "string text(array<int>@ a) { string s; for (uint i = 0; i < a.length(); i++) s += \" \" + a[i]; return s; }\n"
      "bool greater(const int &in x, const int &in y) { return x > y; }\n"
      "bool odd_first(const K@ &in x, const K@ &in y) { return x.v % 2 > y.v % 2; }\n"
      "void go() {\n"
      "  array<K@> a = {K(4), null, K(9), K(1), K(7), null, K(3)};\n"
      "  a.sortAsc(); puts(text(a)); a.sortDesc(); puts(text(a)); a.sortAsc(1, 4); puts(text(a));\n"
      "  array<K@> b = {K(2), K(5), K(8), K(1), K(6), K(4)};\n"
      "  b.sort(odd_first, 2, 3); puts(text(b)); b.sort(odd_first); puts(text(b));\n"
      "  array<int> c = {3, 8, 1, 9, 4}; c.sort(greater, 1); puts(text(c)); c.sortAsc(1, 3); puts(text(c));\n"
      "  puts(b.find(K(8)) + \" \" + b.find(3, K(5)) + \" \" + b.find(K(7)) + \" \" + (a == a) + \" \" + (a == b));\n"
      "  array<string> s = {\"b\", \"c\", \"a\"}; s.sortDesc(); puts(s[0] + s[1] + s[2] + \" \" + s.find(\"a\"));\n"
      "}\n";
  EXPECT_EQ(menu_run("keys.vsk", keys),
            (std::vector<std::string>{" - - 1 3 4 7 9", " 9 7 4 3 1 - -", " 9 1 3 4 7 - -", " 2 5 1 8 6 4",
                                      " 5 1 2 8 6 4", " 3 9 8 4 1", " 3 4 8 9 1", "3 -1 -1 true false",
                                      "cba 2"}));
}

// What arrays count, by their blocks: an array its bytes (40 for itself, 11 and its elements for
// its storage), one for itself and one for its storage, and one for each element slot of an array
// of handles or objects, as long as the storage holds the slots; given back as they go.
TEST_F(ScriptArrays, AnArrayCountsItsBlocksWhileTheyLast) {
  host();
  const size_t held = script_held(), bytes = script_memory_in_use();
  const std::vector<std::string> out = console_run(
      "h0 = held(); b0 = bytes();\n"
      "array<int> a(10); show();\n"
      "array<N@> n(10); show();\n"
      "n.reserve(20); n.resize(0); show();\n"
      "array<array<int>> m(3); show();\n"
      "m.removeLast(); a.resize(2); show(); }\n"
      "class N {}\n"
      "double h0, b0;\n"
      "void show() { double dh = held() - h0, db = bytes() - b0; puts(dh + \" \" + db); }\n"
      "void unused() {");
  // 2 91; then 12 131 more; then the slots of 20: 10 80 more; then the outer array 5 75 and
  // three empty ones 6 153; one of them gone (storage kept): 2 51 less; a's storage shrunk in
  // place: nothing.
  EXPECT_EQ(out, (std::vector<std::string>{"2 91", "14 222", "24 302", "35 530", "33 479"}));
  EXPECT_EQ(script_held(), held);
  EXPECT_EQ(script_memory_in_use(), bytes);
}

// The host registers array<T> as the add-on's own registration does: the same declarations, and
// the same decisions on which element types may be used and which arrays the collector watches.
TEST_F(ScriptArrays, TheHostRegistersTheArrayTemplateAsTheAddOnDoes) {
  struct engine_view {
    std::multiset<std::string> declarations;
    std::map<std::string, std::string> made;  // element type -> built, collected or error
  };
  const char* const elements[] = {"int", "double", "string", "qv_point", "N", "N@", "F", "F@", "P", "P@", "array<int>",
                                  "array<N@>@", "E", "void", "CB@", "const N@"};
  // A declaration with what it does not show: explicit, and its parameters' modifiers.
  auto declared = [](const std::string& what, const asIScriptFunction* f) {
    std::string d = what + f->GetDeclaration(true, false, true) + (f->IsExplicit() ? " explicit" : "");
    for (asUINT p = 0; p < f->GetParamCount(); ++p) {
      asDWORD modifiers = 0;
      f->GetParam(p, nullptr, &modifiers);
      d += " " + std::to_string(modifiers);
    }
    return d;
  };
  auto view = [&](asIScriptEngine* e) {
    engine_view v;
    asITypeInfo* array = e->GetTypeInfoByName("array");
    v.declarations.insert("flags " + std::to_string(array->GetFlags()));
    for (asUINT i = 0; i < array->GetBehaviourCount(); ++i) {
      asEBehaviours b;
      asIScriptFunction* f = array->GetBehaviourByIndex(i, &b);
      v.declarations.insert(declared("behaviour " + std::to_string(b) + " ", f));
    }
    for (asUINT i = 0; i < array->GetFactoryCount(); ++i) v.declarations.insert(declared("factory ", array->GetFactoryByIndex(i)));
    for (asUINT i = 0; i < array->GetMethodCount(); ++i) v.declarations.insert(declared("", array->GetMethodByIndex(i)));
    for (asUINT i = 0; i < array->GetChildFuncdefCount(); ++i)
      v.declarations.insert(declared("funcdef ", array->GetChildFuncdef(i)->GetFuncdefSignature()));
    v.declarations.insert(std::string("default array ") + (e->GetDefaultArrayTypeId() >= 0 ? "set" : "none"));
    for (const char* element : elements) {
      asIScriptModule* m = e->GetModule(element, asGM_ALWAYS_CREATE);
      // With T a handle, find, findByRef and less take handles to const objects.
      const std::string text = std::string("funcdef void CB(); class N {} final class F {} class P { P(int) {} }\n"
                                           "enum E { one }\narray<") + element + "> made;\n"
                                           "bool less(const N@ &in a, const N@ &in b) { return a is b; }\n"
                                           "void f() { array<N@> a; const N@ c = N(); a.find(c); a.findByRef(c); "
                                           "a.sort(less); }\n";
      m->AddScriptSection("a", text.c_str(), text.size());
      if (m->Build() < 0) {
        v.made[element] = "refused";
      } else {
        const asITypeInfo* t = e->GetTypeInfoById(m->GetTypeIdByDecl((std::string("array<") + element + ">").c_str()));
        v.made[element] = t && (t->GetFlags() & asOBJ_GC) ? "collected" : "not collected";
      }
      m->Discard();
    }
    return v;
  };
  asIScriptEngine* add_on = asCreateScriptEngine();
  add_on->SetMessageCallback(asFUNCTION(no_messages), nullptr, asCALL_CDECL);
  register_script_string(add_on);
  add_on->RegisterObjectType("qv_point", 16, asOBJ_VALUE | asOBJ_POD | asOBJ_APP_CLASS);
  RegisterScriptArray(add_on, true);
  const engine_view expected = view(add_on);
  add_on->ShutDownAndRelease();
  host().engine()->SetMessageCallback(asFUNCTION(no_messages), nullptr, asCALL_CDECL);
  const engine_view registered = view(host().engine());
  EXPECT_EQ(registered.declarations, expected.declarations);
  EXPECT_EQ(registered.made, expected.made);
  // The add-on's own, as the engine shows them (of the default array type, T[]).
  EXPECT_EQ(expected.declarations.count("void array::sort(array::less&in, uint startAt = 0, uint count = uint ( - 1 )) 1 0 0"),
            1u);
  EXPECT_EQ(expected.declarations.count("factory T[]@ array(int&in, uint length) explicit 1 0"), 1u);
  EXPECT_EQ(expected.declarations.size(), 39u);
  EXPECT_EQ(expected.made.at("N@"), "collected");
  EXPECT_EQ(expected.made.at("F@"), "not collected");
  EXPECT_EQ(expected.made.at("P"), "refused");
}

}  // namespace
