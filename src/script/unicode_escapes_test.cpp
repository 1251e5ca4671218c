// The \u and \U escapes of string literals as UTF-8 before the engine reads a text byte by byte:
// what is rewritten, what is left to the engine, and where what follows a literal stays.

#include "script/unicode_escapes.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "script/script_string.h"

using namespace paint::vsk;
using namespace AngelScript;

namespace {

TEST(UnicodeEscapes, CharactersPastAsciiBecomeTheirUtf8BytesOnlyInsideStringLiterals) {
  struct row {
    const char* what;
    std::string text;
    std::string expected;
  };
  const row rows[] = {
      // 名 is U+540D: E5 90 8D; the escape's 6 characters are 3 bytes and 3 blanks after the quote.
      {"a CJK character", R"(s = "\u540D";)", "s = \"\xE5\x90\x8D\"   ;"},
      {"a Latin-1 character, single quotes", R"(s = '\u00E9';)", "s = '\xC3\xA9'    ;"},
      {"lower-case hex digits", R"("\u00e9")", "\"\xC3\xA9\"    "},
      {"past the basic plane", R"("\U0001F600")", "\"\xF0\x9F\x98\x80\"      "},
      {"the last code point", R"("\U0010FFFF")", "\"\xF4\x8F\xBF\xBF\"      "},
      {"two in one literal, among other text", R"(f("a\u00E9b\u540Dc", x);)",
       "f(\"a\xC3\xA9" "b\xE5\x90\x8D" "c\"       , x);"},
      {"after an escaped quote", R"("a\"\u00E9" + "\u00E9")", "\"a\\\"\xC3\xA9\"     + \"\xC3\xA9\"    "},
      {"a comment's marks inside a literal", R"("//" + "\u00E9")", "\"//\" + \"\xC3\xA9\"    "},
      {"two rows: only the last row's escapes pad", "\"\\u00E9\n\\u540D\" x",
       "\"\xC3\xA9\n\xE5\x90\x8D\"    x"},
      {"a literal without its end", R"(s = "\u00E9)", "s = \"\xC3\xA9"},
      // Left to the engine, which handles them itself.
      {"an ASCII character", R"("\u0041\u007F")", R"("\u0041\u007F")"},
      {"an escaped backslash before u", R"("\\u540D")", R"("\\u540D")"},
      {"too few hex digits", R"("\u54" "\u54G0" "\U0001F60")", R"("\u54" "\u54G0" "\U0001F60")"},
      {"a literal where too few digits take a backslash", R"("\u1\u540D\\u540D" + "\u00E9")",
       "\"\\u1\\u540D\\\\u540D\" + \"\xC3\xA9\"    "},
      {"a line comment", "// \"\\u540D\"\ns = '\\u00E9';", "// \"\\u540D\"\ns = '\xC3\xA9'    ;"},
      {"a block comment", R"(/* "\u540D" */ '\u00E9')", "/* \"\\u540D\" */ '\xC3\xA9'    "},
      {"a heredoc", R"(s = """a\u540D""" + "\u00E9";)", "s = \"\"\"a\\u540D\"\"\" + \"\xC3\xA9\"    ;"},
      {"division, not a comment", R"(a / b / "\u00E9")", "a / b / \"\xC3\xA9\"    "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<literal_place> invalid;
    const std::string got = unicode_escapes_as_utf8(r.text, invalid);
    EXPECT_EQ(got, r.expected);
    EXPECT_TRUE(invalid.empty());
  }
}

// A surrogate or a code point past U+10FFFF names no character: it is left out, padded like the
// others, and each is noted at its literal's row and column (bytes, from 1).
TEST(UnicodeEscapes, AnEscapeOfNoCharacterIsLeftOutAndNotedAtItsLiteral) {
  std::vector<literal_place> invalid;
  const std::string text = "x = \"\\uD800\";\n\tf('a', \"\\uDBFF\\uDC00b\\U00110000\");";
  EXPECT_EQ(unicode_escapes_as_utf8(text, invalid), "x = \"\"      ;\n\tf('a', \"b\"                      );");
  EXPECT_EQ(invalid, (std::vector<literal_place>{{1, 5}, {2, 9}, {2, 9}, {2, 9}}));
}

// An engine of its own, reading text byte by byte (as the host's does) or as UTF-8, whose scripts
// hand their strings to dump; what they dumped and the engine's messages (but its information
// lines) are kept as lines.
class bare_engine {
 public:
  explicit bare_engine(int scanner) : engine_(asCreateScriptEngine()) {
    engine_->SetEngineProperty(asEP_SCRIPT_SCANNER, scanner);
    engine_->SetMessageCallback(asFUNCTION(message), &lines_, asCALL_CDECL);
    register_script_string(engine_);
    engine_->RegisterGlobalFunction("void dump(const string &in)", asFUNCTION(dump), asCALL_CDECL);
  }
  ~bare_engine() { engine_->ShutDownAndRelease(); }
  bare_engine(const bare_engine&) = delete;
  bare_engine& operator=(const bare_engine&) = delete;

  // Builds the text and runs its main(); the lines, and whether it built.
  std::vector<std::string> run(const std::string& text, bool& built) {
    lines_.clear();
    asIScriptModule* m = engine_->GetModule("m", asGM_ALWAYS_CREATE);
    m->AddScriptSection("s", text.data(), text.size());
    built = m->Build() >= 0;
    if (built) {
      asIScriptContext* ctx = engine_->CreateContext();
      g_dumped = &lines_;
      ctx->Prepare(m->GetFunctionByDecl("void main()"));
      ctx->Execute();
      ctx->Release();
    }
    m->Discard();
    return lines_;
  }

  static std::string message_text(int type, int row, int column, const char* text) {
    char head[64];
    std::snprintf(head, sizeof head, "%d (%d, %d): ", type, row, column);
    return head + std::string(text);
  }

 private:
  static void message(const asSMessageInfo* msg, void* lines) {
    if (msg->type == asMSGTYPE_INFORMATION) return;
    static_cast<std::vector<std::string>*>(lines)->push_back(message_text(msg->type, msg->row, msg->col, msg->message));
  }
  static void dump(const script_string& s) {
    std::string line = "dump";
    for (const char c : s) {
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", static_cast<unsigned char>(c));
      line += hex;
    }
    g_dumped->push_back(line);
  }
  static inline std::vector<std::string>* g_dumped = nullptr;

  asIScriptEngine* engine_;
  std::vector<std::string> lines_;
};

// The text rewritten and read byte by byte gives what the engine's own UTF-8 reading gives the
// text as typed (the engine is the oracle): the same strings, and the same messages with their
// rows and columns, the warning for an escape of no character included. (Where the text has
// errors, only the errors are compared: the engine says nothing of escapes it never compiled.)
// Texts made at random of escapes well and badly formed, quotes, comment marks and new rows,
// placed in a "..." literal, a '...' literal and, every other time, the code.
TEST(UnicodeEscapes, TheTextReadByteByByteGivesWhatTheEnginesUtf8ReadingGives) {
  bare_engine by_byte(0), as_utf8(1);
  const char* pieces[] = {
      "\\u00E9", "\\u540D", "\\U0001F600", "\\U0010FFFF", "\\uFFFF", "\\u0041", "\\uD800",
      "\\U00110000", "\\u12", "\\u1", "\\U12", "\\uG", "\\U0001F6", "\\u00", "E9", "\\x41",
      "\\\\", "\\\"", "\\'", "\\n", "\\", "\"", "'", "\"\"\"", "/", "*", "//", "/*", "*/",
      "\n", " ", "a", "x", "+", "dump(", ");", "\xC3\xA9"};
  std::mt19937 rng(104);
  int built = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string body;
    for (int n = static_cast<int>(rng() % 10); n > 0; --n) body += pieces[rng() % std::size(pieces)];
    const std::string text =
        "void main() { dump(\"" + body + "\"); dump('" + body + "'); " + (i % 2 ? body : std::string()) + " }";
    std::vector<literal_place> invalid;
    bool built_by_byte = false, built_as_utf8 = false;
    std::vector<std::string> got = by_byte.run(unicode_escapes_as_utf8(text, invalid), built_by_byte);
    std::vector<std::string> expected = as_utf8.run(text, built_as_utf8);
    // An escape of too few digits takes the character after them. The engine's UTF-8 reading
    // then meets the rest of a character of several bytes (é after "\\u12"): bytes it cannot
    // read, which it makes a character of their own; reading byte by byte keeps them. When it
    // takes a backslash, the literal is left as typed (the engine has warned of it), and its
    // escapes past ASCII are single bytes, as they were.
    static const std::regex takes_a_backslash(R"(\\u[0-9A-Fa-f]{0,3}\\|\\U[0-9A-Fa-f]{0,7}\\)");
    if (std::any_of(expected.begin(), expected.end(),
                    [](const std::string& l) { return l.find("Invalid unicode sequence in source") != l.npos; }) ||
        std::regex_search(body, takes_a_backslash))
      continue;
    const bool errors = std::any_of(expected.begin(), expected.end(), [](const std::string& l) { return l[0] == '0'; });
    for (const literal_place& at : invalid)
      got.push_back(bare_engine::message_text(asMSGTYPE_WARNING, at.row, at.column, "Invalid unicode code point"));
    if (errors) {
      auto keep_errors = [](std::vector<std::string>& lines) {
        lines.erase(std::remove_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] != '0'; }),
                    lines.end());
      };
      keep_errors(got);
      keep_errors(expected);
    }
    // Our warnings come before the engine's messages, not among them.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(got, expected) << text;
    EXPECT_EQ(built_by_byte, built_as_utf8) << text;
    built += built_as_utf8;
  }
  EXPECT_GT(built, 600) << "too few of the texts built to say much: " << built;
}

}  // namespace
