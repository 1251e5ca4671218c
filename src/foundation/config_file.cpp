/*
 * Keeps settings as text in a key-ordered map and converts them only on access. A loaded file
 * passes through parse_lines and parse_line into set_value, where the typed setters end too; the
 * getters look an item up and parse its text on each call. Saving and to_text walk the same map.
 * The free functions at the end either put up with a null file or, for numbered text settings,
 * fetch the main file through get_main_config.
 */
#include "foundation/config_file.h"

#include <cstdio>
#include <cstring>

#include "foundation/app_services.h"
#include "foundation/base_helpers.h"
#include "foundation/safe_save.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/text_list.h"

namespace paint {

// The common length is compared first and only a tie falls to the lengths: for "a10" and "a2" the
// second byte decides, while "a1" and "a10" tie over two bytes and 2 < 3 decides. Equal keys give
// false both ways, as std::map requires.
bool config_key_less::operator()(const AnsiString& a, const AnsiString& b) const {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
  return c != 0 ? c < 0 : a.size() < b.size();
}

c_config_file::c_config_file(int tag) : tag_(tag) {}

c_config_file::~c_config_file() = default;

// Entries merge into the map, so keys the file lacks keep their values. The flag and the path are
// set only after the lines are accepted; a refused file leaves both as they were.
bool c_config_file::load(const AnsiString& path) {
  if (!file_exists(path)) return false;
  TStringList lines;
  lines.LoadFromFile(path);
  if (!parse_lines(lines.lines())) throw Exception("most lines are not key=value settings");
  loaded_ = true;
  path_ = path;
  return true;
}

namespace {

// The cast matters where char is signed: without it, UTF-8 bytes above 127 would be negative and
// count as control characters.
bool printable_key(const AnsiString& key) {
  for (const char c : key)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

}  // namespace

void c_config_file::parse_line(const AnsiString& line) {
  // Only a '#' in the first column makes a comment; " #x=1" sets the key "#x".
  if (!line.empty() && line[0] == '#') return;
  // The first '=' splits the line, so "a=b=c" gives the key "a" and the value "b=c".
  size_t eq = line.find('=');
  if (eq == std::string::npos) return;
  AnsiString key = AnsiString(line.substr(0, eq)).Trim();
  if (!printable_key(key)) return;
  set_value(key, AnsiString(line.substr(eq + 1)));
}

// The first pass only counts, so a refusal leaves the map untouched. One setting against eight
// other lines is refused; eight against eight, or one against three, is accepted.
bool c_config_file::parse_lines(const std::vector<AnsiString>& lines) {
  size_t settings = 0, other = 0;
  for (const AnsiString& line : lines) {
    if (line.Trim().empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq != std::string::npos && printable_key(AnsiString(line.substr(0, eq)).Trim()))
      ++settings;
    else
      ++other;
  }
  // A few stray lines in a short file (a note, a line cut short) are only skipped.
  if (other > settings && other >= 8) return false;
  for (const AnsiString& line : lines) parse_line(line);
  return true;
}

void c_config_file::save(const AnsiString& path) const {
  c_write_stream_temp out(path);
  for (const auto& [key, item] : items_) {
    AnsiString line = key + "=" + item->value + "\r\n";
    out.stream()->write(line.data(), line.size());
  }
  // Without this throw the caller would take a failed save for a finished one.
  if (!out.commit()) throw EWriteError(out.error());
}

AnsiString c_config_file::to_text() const {
  AnsiString out, line;
  const char* separator = "";
  int count = 0;
  for (const auto& [key, item] : items_) {
    line += separator;
    line += key + "=" + item->value;
    separator = "|";
    // The count is tested before it grows: entry 0 closes the first line alone, entries 1 to 5 the
    // second, 6 to 10 the third.
    if (count++ % 5 == 0) {
      out += is_shift_key_held() ? "\"" + line + "\"" : line;
      out += "\r\n";
      line.clear();
      separator = "";
    }
  }
  // What is left after the last closed line. With six entries the sixth closes its line and
  // nothing remains.
  if (!line.empty()) out += line + "\r\n";
  return out;
}

void c_config_file::set_value(const AnsiString& key, const AnsiString& text) {
  auto it = items_.find(key);
  if (it != items_.end()) {
    // Changing the text in place keeps pointers from find_item valid, and their holders see the
    // new value.
    it->second->value = text;
    return;
  }
  items_.emplace(key, std::make_unique<Item>(Item{key, text}));
}

void c_config_file::set_int(const AnsiString& key, int n) { set_value(key, int_to_str(n)); }

void c_config_file::set_double(const AnsiString& key, double x) {
  set_value(key, double_to_str(x));
}

void c_config_file::set_string(const AnsiString& key, const AnsiString& text) {
  set_value(key, text);
}

// A key stored with an empty value is not absent: its text goes to str_to_int and the fallback is
// not used.
int c_config_file::get_int(const AnsiString& key, int fallback) const {
  const Item* item = find_item(key);
  return item ? str_to_int(item->value) : fallback;
}

int c_config_file::read_int(const AnsiString& key, int fallback) const {
  const Item* item = find_item(key);
  if (!item) return fallback;
  try {
    return str_to_int(item->value);
  } catch (const EConvertError&) {
    // insert gives true only the first time a key is added. The set is never cleared, so loading
    // again does not repeat a report.
    if (reported_.insert(key).second) {
      const AnsiString file = path_.empty() ? AnsiString("settings") : path_;
      const bool long_value = item->value.size() > 80;
      std::fprintf(stderr, "quorvalin: %s: %s=%.80s%s is not a number; %d is used\n", file.c_str(), key.c_str(),
                   item->value.c_str(), long_value ? "..." : "", fallback);
    }
    return fallback;
  }
}

double c_config_file::get_double(const AnsiString& key, double fallback) const {
  const Item* item = find_item(key);
  return item ? str_to_double(item->value) : fallback;
}

AnsiString c_config_file::get_string(const AnsiString& key, const AnsiString& fallback) const {
  const Item* item = find_item(key);
  return item ? item->value : fallback;
}

// The map keeps ownership. The pointer is not const although the method is, so a caller can change
// the value through it.
c_config_file::Item* c_config_file::find_item(const AnsiString& key) const {
  auto it = items_.find(key);
  return it == items_.end() ? nullptr : it->second.get();
}

}  // namespace paint

int config_get_int(const paint::c_config_file* file, const AnsiString& key, int fallback) {
  return file ? file->get_int(key, fallback) : fallback;
}

int config_read_int(const paint::c_config_file* file, const AnsiString& key, int fallback) {
  return file ? file->read_int(key, fallback) : fallback;
}

double config_get_double(const paint::c_config_file* file, const AnsiString& key, double fallback) {
  return file ? file->get_double(key, fallback) : fallback;
}

AnsiString config_get_string(const paint::c_config_file* file, const AnsiString& key,
                             const AnsiString& fallback) {
  return file ? file->get_string(key, fallback) : fallback;
}

void config_set_int(paint::c_config_file* file, const AnsiString& key, int n) {
  if (file) file->set_int(key, n);
}

void config_set_double(paint::c_config_file* file, const AnsiString& key, double x) {
  if (file) file->set_double(key, x);
}

void config_set_string(paint::c_config_file* file, const AnsiString& key, const AnsiString& text) {
  if (file) file->set_string(key, text);
}

namespace {

// Throws a string literal, so callers must catch const char*; a handler for std::exception does
// not see it.
paint::c_config_file& main_config() {
  paint::c_config_file* file = get_main_config();
  if (!file) throw "error";
  return *file;
}

}  // namespace

AnsiString get_string_param(int id, const AnsiString& fallback) {
  return main_config().get_string(param_key(id), fallback);
}

paint::c_config_file::Item* find_string_param(int id) {
  return main_config().find_item(param_key(id));
}

void set_string_param(int id, const AnsiString& text) {
  main_config().set_string(param_key(id), text);
}

AnsiString param_key(int id) {
  AnsiString key("n");
  key += int_to_str(id);
  return key;
}
