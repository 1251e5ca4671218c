/*
 * Gives AngelScript its string type, backed by script_string, and its number formatting and
 * parsing. register_script_string binds the functions here to script declarations, and the engine
 * calls them as scripts run. String operations that may need new storage ask room_for first; on
 * refusal they leave the target unchanged or yield an empty string, while an exception on the
 * active context ends the script. The refusal flag is shared state that stays set until
 * clear_script_memory_refused, so it has to be cleared between runs. Literals live in one shared
 * table, counted by use.
 */
#include "script/script_string.h"

#include <angelscript.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <map>
#include <new>
#include <sstream>
#include <string>

#include "platform/language.h"

using namespace AngelScript;

namespace paint::vsk {

// In bytes: 256 << 20 is 268435456. room_for reads it on each call, so a new value applies from
// the next request.
size_t script_memory_budget = size_t{256} << 20;

namespace {

using S = script_string;

// While this is set, further refusals still return false but raise no second exception.
bool g_refused = false;

// Whether more bytes of new storage fit the budget. Outside a running script (string constants
// made while a module builds) everything fits; inside one, a refusal sets the exception that ends
// the script.
bool room_for(size_t more) {
  if (more == 0 || detail::script_bytes + more <= script_memory_budget) return true;
  asIScriptContext* ctx = asGetActiveContext();
  if (!ctx) return true;
  if (!g_refused) ctx->SetException(script_memory_message().c_str());
  g_refused = true;
  return false;
}

// The storage a string of n characters needs beyond what s holds: none while it fits, else a new
// block at least twice the old one, as the library grows strings.
size_t growth(const S& s, size_t n) { return n <= s.capacity() ? 0 : std::max(n, 2 * s.capacity()); }

// --- the string constants of compiled scripts, shared by content ---------------------------------

class string_constants : public asIStringFactory {
 public:
  ~string_constants() override = default;
  // Each call adds one use, to be matched by one ReleaseStringConstant. Equal contents share one
  // S: asking twice for "ab" returns the same pointer, with uses at 2.
  const void* GetStringConstant(const char* data, asUINT length) override {
    auto [it, added] = constants_.try_emplace(std::string(data, length));
    if (added) it->second.text = std::make_unique<S>(data, length);
    ++it->second.uses;
    return it->second.text.get();
  }
  int ReleaseStringConstant(const void* str) override {
    const S* s = static_cast<const S*>(str);
    auto it = constants_.find(std::string(s->data(), s->size()));
    // The content finds the entry, but the pointer must match too: another string with the same
    // text is not the shared constant and must not lower its count.
    if (it == constants_.end() || it->second.text.get() != s) return asERROR;
    if (--it->second.uses == 0) constants_.erase(it);
    return asSUCCESS;
  }
  // Either output may be null, so the engine can ask for the length first and then pass a buffer
  // of that size. No terminating zero is written.
  int GetRawStringData(const void* str, char* data, asUINT* length) const override {
    const S* s = static_cast<const S*>(str);
    if (length) *length = static_cast<asUINT>(s->size());
    if (data) std::copy(s->begin(), s->end(), data);
    return asSUCCESS;
  }

 private:
  struct constant {
    std::unique_ptr<S> text;
    int uses = 0;
  };
  std::map<std::string, constant> constants_;
};

// Never taken down: an engine may release its constants as the process ends.
string_constants& constants() {
  static auto* shared = new string_constants;
  return *shared;
}

// --- value texts, as the add-on writes them ------------------------------------------------------

template <typename T>
std::string text_of(T value) {
  // Default stream formatting keeps at most six significant digits of a floating value: 1234567.0
  // becomes "1.23457e+06".
  std::ostringstream out;
  out << value;
  return out.str();
}
std::string text_of(bool value) { return value ? "true" : "false"; }

// --- behaviours and methods ------------------------------------------------------------------------

void construct(S* self) { new (self) S(); }
// self is raw memory from the engine, so a string must be built even on refusal; destruct later
// needs a live object.
void copy_construct(const S& other, S* self) { new (self) S(room_for(other.size()) ? other : S()); }
void destruct(S* self) { self->~S(); }

S& assign(const S& other, S& self) {
  // Only growth is charged: copying into a string with enough capacity passes even when the budget
  // is used up.
  if (&other != &self && room_for(growth(self, other.size()))) self = other;
  return self;
}
S& add_assign(const S& other, S& self) {
  if (room_for(growth(self, self.size() + other.size()))) self += other;
  return self;
}
// The total is checked and reserved before copying, so the two appends need no further storage. A
// refusal gives an empty string.
S joined(std::string_view a, std::string_view b) {
  S out;
  if (!room_for(a.size() + b.size())) return out;
  out.reserve(a.size() + b.size());
  out.append(a.data(), a.size()).append(b.data(), b.size());
  return out;
}
std::string_view view(const S& s) { return std::string_view(s.data(), s.size()); }
S add(const S& self, const S& other) { return joined(view(self), view(other)); }
bool equals(const S& self, const S& other) { return self == other; }
int compare(const S& self, const S& other) {
  const int c = self.compare(other);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

template <typename T>
S& assign_value(T value, S& self) {
  const std::string text = text_of(value);
  if (room_for(growth(self, text.size()))) self.assign(text.data(), text.size());
  return self;
}
template <typename T>
S& add_assign_value(T value, S& self) {
  const std::string text = text_of(value);
  if (room_for(growth(self, self.size() + text.size()))) self.append(text.data(), text.size());
  return self;
}
template <typename T>
S add_value(const S& self, T value) {
  return joined(view(self), text_of(value));
}
template <typename T>
S value_add(T value, const S& self) {
  // The value stood on the left, so its text goes first: 5 and "px" give "5px". The temporary text
  // lives until joined returns.
  return joined(text_of(value), view(self));
}

asUINT length(const S& self) { return static_cast<asUINT>(self.size()); }
// Shrinking stays within the capacity and needs no room; growing fills the new characters with
// zero bytes.
void resize(asUINT n, S& self) {
  if (room_for(growth(self, n))) self.resize(n);
}
bool is_empty(const S& self) { return self.empty(); }

// Points into the string's own storage, so the result holds only until the string reallocates or
// is destroyed. An empty string has no valid index.
char* char_at(asUINT i, S& self) {
  if (i >= self.size()) {
    set_script_exception("Out of range");
    return nullptr;
  }
  return &self[i];
}

S substring(asUINT start, int count, const S& self) {
  if (start >= self.size() || count == 0) return S();
  // A negative count means up to the end, and a larger one is cut there: on "abcdef", start 4 and
  // count 10 give min(10, 2) = 2 characters, "ef".
  const size_t n = count < 0 ? self.size() - start : std::min<size_t>(static_cast<size_t>(count), self.size() - start);
  if (!room_for(n)) return S();
  return self.substr(start, n);
}

// The library's npos becomes -1 when narrowed to int, which is how this and the other searches
// report no match.
int find_first(const S& sub, asUINT start, const S& self) { return static_cast<int>(self.find(sub, start)); }
int find_first_of(const S& set, asUINT start, const S& self) { return static_cast<int>(self.find_first_of(set, start)); }
int find_first_not_of(const S& set, asUINT start, const S& self) {
  return static_cast<int>(self.find_first_not_of(set, start));
}
// A start of -1 turns into the largest size_t, so the backward search begins at the end.
int find_last(const S& sub, int start, const S& self) { return static_cast<int>(self.rfind(sub, static_cast<size_t>(start))); }
int find_last_of(const S& set, int start, const S& self) {
  return static_cast<int>(self.find_last_of(set, static_cast<size_t>(start)));
}
int find_last_not_of(const S& set, int start, const S& self) {
  return static_cast<int>(self.find_last_not_of(set, static_cast<size_t>(start)));
}

void insert(asUINT pos, const S& other, S& self) {
  // A pos equal to the size is allowed and appends.
  if (pos > self.size()) {
    set_script_exception("Out of range");
    return;
  }
  if (room_for(growth(self, self.size() + other.size()))) self.insert(pos, other);
}
void erase(asUINT pos, int count, S& self) {
  if (pos > self.size()) {
    set_script_exception("Out of range");
    return;
  }
  // Erasing never grows the string, so no budget check is made. A count past the end is cut there.
  self.erase(pos, count < 0 ? S::npos : static_cast<size_t>(count));
}

// --- formatting and parsing numbers ---------------------------------------------------------------

// The printf form of the options: "l" left-justifies, "+" always signs, " " leaves a blank for
// the sign, "0" pads with zeros; conversion is the final letter(s).
std::string number_format(const S& options, const char* conversion) {
  // Only these four flags are copied, so no other character of options reaches the printf format.
  // Options "l+" with "*lld" give "%-+*lld".
  std::string f = "%";
  if (options.find('l') != S::npos) f += '-';
  if (options.find('+') != S::npos) f += '+';
  if (options.find(' ') != S::npos) f += ' ';
  if (options.find('0') != S::npos) f += '0';
  return f + conversion;
}

// The first "*" in format consumes width; values must supply the remaining arguments in order,
// with the types the conversion expects. room includes the terminating zero and must be at least
// 1.
S formatted(const std::string& format, asUINT width, size_t room, auto... values) {
  if (!room_for(room)) return S();
  S out(room, '\0');
  const int n = std::snprintf(out.data(), out.size(), format.c_str(), static_cast<int>(width), values...);
  // snprintf returns the length the full text would have, or a negative number on error, so the
  // result is clamped to what was written.
  out.resize(n < 0 ? 0 : std::min<size_t>(static_cast<size_t>(n), out.size() - 1));
  return out;
}

S format_int(asINT64 value, const S& options, asUINT width) {
  const bool hex = options.find('h') != S::npos, big_hex = options.find('H') != S::npos;
  // Small h wins if both letters are given. Hex shows the bits of a negative value: -1 gives
  // sixteen f's. With "0" and width 6, 42 gives "000042".
  const std::string f = number_format(options, hex ? "*llx" : (big_hex ? "*llX" : "*lld"));
  // Widening width before the addition keeps the sum from wrapping at 32 bits.
  return formatted(f, width, size_t{width} + 30, static_cast<long long>(value));
}

S format_uint(asQWORD value, const S& options, asUINT width) {
  const bool hex = options.find('h') != S::npos, big_hex = options.find('H') != S::npos;
  const std::string f = number_format(options, hex ? "*llx" : (big_hex ? "*llX" : "*llu"));
  return formatted(f, width, size_t{width} + 30, static_cast<unsigned long long>(value));
}

S format_float(double value, const S& options, asUINT width, asUINT precision) {
  const bool exp = options.find('e') != S::npos, big_exp = options.find('E') != S::npos;
  // The two stars take width, then precision. With width 8 and precision 2, 3.14159 gives four
  // blanks and "3.14"; with precision 0, 2.75 gives "3".
  const std::string f = number_format(options, exp ? "*.*e" : (big_exp ? "*.*E" : "*.*f"));
  // %f of a large number writes all its digits: up to about 310 before the point.
  return formatted(f, width, size_t{width} + precision + 320, static_cast<int>(precision), value);
}

int digit_in(char c, asUINT base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  else if (c >= 'a' && c <= 'z') d = c - 'a' + 10;
  else if (c >= 'A' && c <= 'Z') d = c - 'A' + 10;
  // Letters map to 10 through 35 before the base decides: "f" is 15 in base 16 but no digit in
  // base 10.
  return d >= 0 && static_cast<asUINT>(d) < base ? d : -1;
}

// Digits in base 10 or 16 from the start (after a sign for signed numbers); byte_count says how
// many characters were taken. Another base gives 0 and takes none.
template <typename T>
T parse_whole(const S& text, asUINT base, asUINT* byte_count, bool with_sign) {
  if (base != 10 && base != 16) {
    if (byte_count) *byte_count = 0;
    return 0;
  }
  size_t i = 0;
  bool negative = false;
  // A lone "-" gives 0 with a count of 1. Without with_sign, a leading sign ends the parse with a
  // count of 0.
  if (with_sign && i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint64_t v = 0;
  for (int d; i < text.size() && (d = digit_in(text[i], base)) >= 0; ++i) v = v * base + static_cast<uint64_t>(d);
  if (byte_count) *byte_count = static_cast<asUINT>(i);
  // For "-12px" v is 12 and three characters are taken; 0 - v wraps in unsigned arithmetic and the
  // cast brings it back to -12.
  return static_cast<T>(negative ? 0 - v : v);
}

asINT64 parse_int(const S& text, asUINT base, asUINT* byte_count) {
  return parse_whole<asINT64>(text, base, byte_count, true);
}
asQWORD parse_uint(const S& text, asUINT base, asUINT* byte_count) {
  return parse_whole<asQWORD>(text, base, byte_count, false);
}

double parse_float(const S& text, asUINT* byte_count) {
  // Always with a point, whatever the user's locale says.
  static locale_t c_numbers = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string copy(text.data(), text.size());
  char* end = nullptr;
  const double v = strtod_l(copy.c_str(), &end, c_numbers);
  // With no number found, end stays at the start, so a count of 0 tells failed input from a real
  // 0. Leading blanks are skipped but counted: " 2.5x" gives 2.5 and 4.
  if (byte_count) *byte_count = static_cast<asUINT>(end - copy.c_str());
  return v;
}

// type must be the script's name for T, since the engine passes arguments by the declaration
// alone.
template <typename T>
void register_value_ops(asIScriptEngine* e, const char* type) {
  const std::string t = type;
  e->RegisterObjectMethod("string", ("string &opAssign(" + t + ")").c_str(), asFUNCTION(assign_value<T>),
                          asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", ("string &opAddAssign(" + t + ")").c_str(), asFUNCTION(add_assign_value<T>),
                          asCALL_CDECL_OBJLAST);
  // add_value takes self first, hence OBJFIRST; the other three take it last. The flag must follow
  // the parameter order.
  e->RegisterObjectMethod("string", ("string opAdd(" + t + ") const").c_str(), asFUNCTION(add_value<T>),
                          asCALL_CDECL_OBJFIRST);
  e->RegisterObjectMethod("string", ("string opAdd_r(" + t + ") const").c_str(), asFUNCTION(value_add<T>),
                          asCALL_CDECL_OBJLAST);
}

}  // namespace

size_t script_memory_in_use() { return detail::script_bytes; }
bool script_memory_refused() { return g_refused; }
void clear_script_memory_refused() { g_refused = false; }
// Raises no exception itself, and until the flag is cleared a refusal in room_for raises none
// either.
void note_script_memory_passed() { g_refused = true; }

void set_script_exception(const char* text) {
  if (asIScriptContext* ctx = asGetActiveContext()) ctx->SetException(text);
}

AnsiString script_memory_message() {
  const std::string mib = std::to_string(script_memory_budget >> 20);
  return g_language_english
             ? "the script's strings, arrays and objects would pass " + mib + " MiB; it was stopped"
             : "スクリプトの文字列と配列とオブジェクトが " + mib + " MiB を超えるため止めました";
}

void register_script_string(asIScriptEngine* e) {
  // The type comes first because the later registrations name it. As a value type it lives in
  // sizeof(S) bytes the engine provides, where construct and destruct work in place.
  e->RegisterObjectType("string", sizeof(S), asOBJ_VALUE | asGetTypeTraits<S>());
  e->RegisterStringFactory("string", &constants());
  e->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f()", asFUNCTION(construct), asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("string", asBEHAVE_CONSTRUCT, "void f(const string &in)", asFUNCTION(copy_construct),
                             asCALL_CDECL_OBJLAST);
  e->RegisterObjectBehaviour("string", asBEHAVE_DESTRUCT, "void f()", asFUNCTION(destruct), asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "string &opAssign(const string &in)", asFUNCTION(assign), asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "string &opAddAssign(const string &in)", asFUNCTION(add_assign),
                          asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "bool opEquals(const string &in) const", asFUNCTION(equals), asCALL_CDECL_OBJFIRST);
  e->RegisterObjectMethod("string", "int opCmp(const string &in) const", asFUNCTION(compare), asCALL_CDECL_OBJFIRST);
  e->RegisterObjectMethod("string", "string opAdd(const string &in) const", asFUNCTION(add), asCALL_CDECL_OBJFIRST);
  e->RegisterObjectMethod("string", "uint length() const", asFUNCTION(length), asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "void resize(uint)", asFUNCTION(resize), asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "bool isEmpty() const", asFUNCTION(is_empty), asCALL_CDECL_OBJLAST);
  // Both forms share char_at; the const declaration makes the script's reference read-only.
  e->RegisterObjectMethod("string", "uint8 &opIndex(uint)", asFUNCTION(char_at), asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "const uint8 &opIndex(uint) const", asFUNCTION(char_at), asCALL_CDECL_OBJLAST);
  register_value_ops<double>(e, "double");
  register_value_ops<float>(e, "float");
  register_value_ops<asINT64>(e, "int64");
  register_value_ops<asQWORD>(e, "uint64");
  register_value_ops<bool>(e, "bool");
  e->RegisterObjectMethod("string", "string substr(uint start = 0, int count = -1) const", asFUNCTION(substring),
                          asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "int findFirst(const string &in, uint start = 0) const", asFUNCTION(find_first),
                          asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "int findFirstOf(const string &in, uint start = 0) const",
                          asFUNCTION(find_first_of), asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "int findFirstNotOf(const string &in, uint start = 0) const",
                          asFUNCTION(find_first_not_of), asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "int findLast(const string &in, int start = -1) const", asFUNCTION(find_last),
                          asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "int findLastOf(const string &in, int start = -1) const",
                          asFUNCTION(find_last_of), asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "int findLastNotOf(const string &in, int start = -1) const",
                          asFUNCTION(find_last_not_of), asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "void insert(uint pos, const string &in other)", asFUNCTION(insert),
                          asCALL_CDECL_OBJLAST);
  e->RegisterObjectMethod("string", "void erase(uint pos, int count = -1)", asFUNCTION(erase), asCALL_CDECL_OBJLAST);
  e->RegisterGlobalFunction("string formatInt(int64 val, const string &in options = \"\", uint width = 0)",
                            asFUNCTION(format_int), asCALL_CDECL);
  e->RegisterGlobalFunction("string formatUInt(uint64 val, const string &in options = \"\", uint width = 0)",
                            asFUNCTION(format_uint), asCALL_CDECL);
  e->RegisterGlobalFunction(
      "string formatFloat(double val, const string &in options = \"\", uint width = 0, uint precision = 0)",
      asFUNCTION(format_float), asCALL_CDECL);
  e->RegisterGlobalFunction("int64 parseInt(const string &in, uint base = 10, uint &out byteCount = 0)",
                            asFUNCTION(parse_int), asCALL_CDECL);
  e->RegisterGlobalFunction("uint64 parseUInt(const string &in, uint base = 10, uint &out byteCount = 0)",
                            asFUNCTION(parse_uint), asCALL_CDECL);
  e->RegisterGlobalFunction("double parseFloat(const string &in, uint &out byteCount = 0)", asFUNCTION(parse_float),
                            asCALL_CDECL);
}

}  // namespace paint::vsk
