#pragma once
// Settings files of key=value lines held in memory as a map sorted bytewise by key.

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/ansi_string.h"

namespace paint {

struct c_config_item {
  AnsiString key;
  AnsiString value;
};

// Keys compare byte by byte as unsigned bytes, a prefix before its extensions: no case folding,
// no locale, so "B" < "a" and "a1" < "a10" < "a2".
struct config_key_less {
  bool operator()(const AnsiString& a, const AnsiString& b) const;
};

using c_config_map = std::map<AnsiString, std::unique_ptr<c_config_item>, config_key_less>;

// One settings file. The file owns its Items; an Item pointer stays valid until the file is
// destroyed (a key's Item is updated in place, never replaced). The tag names the owner's use of
// the file (700 main settings, 701 layout) and is not interpreted here. The form on disk is one
// "key=value" line per entry, CR LF after each, written in key order; values are kept byte for
// byte, keys are trimmed when read.
class c_config_file {
 public:
  using Item = c_config_item;

  explicit c_config_file(int tag);
  virtual ~c_config_file();
  c_config_file(const c_config_file&) = delete;
  c_config_file& operator=(const c_config_file&) = delete;

  // Adds the entries of the file to the map; false (and nothing changed) when it does not exist.
  // A file that is mostly not settings text (see parse_lines) throws Exception, changing nothing.
  bool load(const AnsiString& path);
  // A line whose key holds a control character is dropped: no settings key has one.
  void parse_line(const AnsiString& line);
  // Adds the entries of the lines; false, adding nothing, when most of the lines that are not
  // blank or comments are not key=value text, eight or more of them (random bytes, another kind
  // of file), so that such a file is neither taken as settings nor written back as them.
  bool parse_lines(const std::vector<AnsiString>& lines);
  // Writes every entry in key order through safe saving: the old file stays whole until the new
  // one is complete, and is kept as "<path>.bak". Failures are the platform's stream exceptions.
  void save(const AnsiString& path) const;
  // The entries as "key=value" joined by "|": one entry on the first line, five on each further
  // one; with Shift held the closed lines are wrapped in double quotes.
  AnsiString to_text() const;

  void set_value(const AnsiString& key, const AnsiString& text);
  void set_int(const AnsiString& key, int n);
  void set_double(const AnsiString& key, double x);
  void set_string(const AnsiString& key, const AnsiString& text);
  // Malformed numbers raise EConvertError; the default is only for an absent key.
  int get_int(const AnsiString& key, int fallback) const;
  // For settings read as the program starts, where one bad value must not stop it: a value that
  // is not a number gives the default too, and stderr names the file, the key and the value (once
  // per key).
  int read_int(const AnsiString& key, int fallback) const;
  double get_double(const AnsiString& key, double fallback) const;
  AnsiString get_string(const AnsiString& key, const AnsiString& fallback) const;
  Item* find_item(const AnsiString& key) const;

  bool loaded() const { return loaded_; }
  // The file last loaded, "" before any.
  const AnsiString& path() const { return path_; }
  int tag() const { return tag_; }
  const c_config_map& items() const { return items_; }

 private:
  bool loaded_ = false;
  int tag_;
  c_config_map items_;
  AnsiString path_;
  mutable std::set<AnsiString, config_key_less> reported_;
};

}  // namespace paint

// Forms that accept a missing file: the getters return the default, the setters do nothing.
int config_get_int(const paint::c_config_file* file, const AnsiString& key, int fallback);
int config_read_int(const paint::c_config_file* file, const AnsiString& key, int fallback);
double config_get_double(const paint::c_config_file* file, const AnsiString& key, double fallback);
AnsiString config_get_string(const paint::c_config_file* file, const AnsiString& key,
                             const AnsiString& fallback);
void config_set_int(paint::c_config_file* file, const AnsiString& key, int n);
void config_set_double(paint::c_config_file* file, const AnsiString& key, double x);
void config_set_string(paint::c_config_file* file, const AnsiString& key, const AnsiString& text);

// Text settings of the main settings file under the key "n<id>". They need the settings store:
// without a main settings file they throw "error".
// The key of a numbered parameter in the main settings file: "n" followed by the decimal id.
AnsiString param_key(int id);

AnsiString get_string_param(int id, const AnsiString& fallback);
paint::c_config_file::Item* find_string_param(int id);
void set_string_param(int id, const AnsiString& text);
