#pragma once
// The note book: a pad of 1000 numbered pages kept as PSD files in "<data root>/<name>/", each
// changed page also exported as a JPEG, a thumbnail and an HTML page, with a thumbnail list and a
// frameset to browse them. It exists only in a build with note-book mode on; the application owns
// at most one (c_paint_app::note) and drives it through open_note_book and go_to_page.
//
// Files of book N in folder F (NNN: the page number with at least three digits):
//   F/N_NNN.psd  F/html/N_NNN.jpg  F/thumbnail/N_NNNs.jpg  F/html/N_NNN.html  F/N.html  F/index.html
// A page holds its picture only while it is the active page; the application owns the picture.

#include "foundation/ptrvector.h"
#include "platform/ansi_string.h"

namespace paint {

class Pic;
class c_note;

// Whether this build has note-book mode: fixed at build time (QV_NOTE_BOOK), off in the program.
#ifdef QV_NOTE_BOOK
constexpr bool note_book_mode_built = true;
#else
constexpr bool note_book_mode_built = false;
#endif

constexpr int note_page_count = 1000;

class c_page {
 public:
  explicit c_page(c_note* book) : note(book) {}
  int index = -1;
  Pic* pic = nullptr;  // not owned; null while the page is not loaded
  c_note* note;
};

class c_note {
 public:
  c_note();
  ~c_note();
  c_note(const c_note&) = delete;
  c_note& operator=(const c_note&) = delete;

  int active_page = -1;
  ptrvector<c_page> pages;  // owned, index 0..999
  AnsiString name;
  AnsiString folder;  // without a trailing separator
  int last_page = -1;

  // F/N_NNN.psd and the others for page i.
  AnsiString page_psd(int i) const;
  AnsiString page_jpg(int i) const;
  AnsiString page_thumbnail(int i) const;
  AnsiString page_html(int i) const;
};

// "007", "042", "123", "1000".
AnsiString note_page_number(int page);

// The HTML files, CR LF lines; false when a file cannot be written.
bool write_page_html(const c_note& note, int page);
bool write_thumbnail_list(const c_note& note);
bool write_index_frameset(const c_note& note);

}  // namespace paint
