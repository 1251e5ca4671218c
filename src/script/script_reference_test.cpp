// The scripting reference (docs/scripting.md) against what the script host registers: every
// global function's declaration, every type with its fields and every command number, both ways.

#include <angelscript.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "script/script_host.h"

using namespace paint::vsk;
using namespace AngelScript;

namespace {

// The entries of the reference's tables: a row whose first cell is a backticked text. Under
// "## Types" the row names a type and its fields (the backticked texts of its second cell); a
// QV_ member's row gives the member and its value; any other row gives a function's declaration.
struct script_reference {
  std::vector<std::string> functions;
  std::map<std::string, std::vector<std::string>> types;
  std::map<std::string, int> commands;
};

std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  size_t at = 1;
  for (size_t bar; (bar = row.find('|', at)) != std::string::npos; at = bar + 1) out.push_back(row.substr(at, bar - at));
  return out;
}

std::vector<std::string> backticked(const std::string& cell) {
  std::vector<std::string> out;
  for (size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
    const size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) break;
    out.push_back(cell.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return out;
}

script_reference read_reference(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  script_reference doc;
  std::string section, line;
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    if (line.rfind("| `", 0) != 0) continue;
    const std::vector<std::string> row = cells(line);
    const std::string name = backticked(row.at(0)).at(0);
    if (section == "Types")
      doc.types[name] = backticked(row.at(1));
    else if (name.rfind("QV_", 0) == 0)
      doc.commands[name] = std::stoi(row.at(1));
    else
      doc.functions.push_back(name);
  }
  return doc;
}

// What the engine holds once the host has registered the script API.
struct registered {
  std::multiset<std::string> functions;
  std::map<std::string, std::vector<std::string>> types;
  std::map<std::string, int> commands;
  std::vector<std::string> enums;
};

registered what_the_host_registers() {
  registered r;
  create_script_host();
  asIScriptEngine* e = script_host->engine();
  for (asUINT i = 0; i < e->GetGlobalFunctionCount(); ++i)
    r.functions.insert(e->GetGlobalFunctionByIndex(i)->GetDeclaration(true, false, true));
  for (asUINT i = 0; i < e->GetObjectTypeCount(); ++i) {
    asITypeInfo* t = e->GetObjectTypeByIndex(i);
    std::vector<std::string>& fields = r.types[t->GetName()];
    for (asUINT k = 0; k < t->GetPropertyCount(); ++k) fields.push_back(t->GetPropertyDeclaration(k));
  }
  for (asUINT i = 0; i < e->GetEnumCount(); ++i) {
    asITypeInfo* t = e->GetEnumByIndex(i);
    r.enums.push_back(t->GetName());
    for (asUINT k = 0; k < t->GetEnumValueCount(); ++k) {
      int value = 0;
      const char* name = t->GetEnumValueByIndex(k, &value);
      r.commands[name] = value;
    }
  }
  delete_script_host();
  return r;
}

template <typename C>
std::vector<std::string> missing_from(const C& from, const C& in) {
  std::vector<std::string> out;
  for (const auto& x : from)
    if (!in.count(x)) out.push_back(x);
  return out;
}

}  // namespace

TEST(ScriptReference, NamesEveryRegisteredFunctionTypeAndCommandAndNothingElse) {
  const script_reference doc = read_reference(QV_SCRIPTING_DOC);
  const registered host = what_the_host_registers();

  std::multiset<std::string> documented(doc.functions.begin(), doc.functions.end());
  EXPECT_EQ(missing_from(host.functions, documented), std::vector<std::string>{}) << "registered, not in the reference";
  EXPECT_EQ(missing_from(documented, host.functions), std::vector<std::string>{}) << "in the reference, not registered";
  for (const std::string& f : documented) EXPECT_EQ(documented.count(f), 1u) << "listed twice: " << f;
  // The host's own 90 and the engine's 30 of strings, numbers and maths.
  EXPECT_EQ(doc.functions.size(), 120u);

  EXPECT_EQ(doc.types, host.types);
  EXPECT_EQ(host.enums, std::vector<std::string>{"qv_command_id"});
  EXPECT_EQ(doc.commands, host.commands);
  EXPECT_EQ(doc.commands.size(), 63u);
}
