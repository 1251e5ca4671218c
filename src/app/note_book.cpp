// The note book's pages and files, and the application's side of it: opening a book, moving
// between pages, and exporting a changed page as images and HTML when it is left.

#include "app/note_book.h"

#include <exception>

#include "app/app.h"
#include "app/ui_mgr.h"
#include "document/pic.h"
#include "document/selection/alpha_channels.h"
#include "files/raster/raster_file.h"
#include "foundation/app_services.h"
#include "foundation/config_file.h"
#include "foundation/config_globals.h"
#include "panels/dialog_forms.h"
#include "platform/data_root.h"
#include "platform/file_system.h"
#include "platform/text_list.h"
#include "view/doc_view.h"

namespace paint {

// Makes all the pages up front, without pictures, so a checked page number can index pages
// directly.
c_note::c_note() {
  for (int i = 0; i < note_page_count; ++i) {
    auto* page = new c_page(this);
    page->index = i;
    pages.push_back(page);
  }
}

c_note::~c_note() { delete_all(pages); }

// Pads to three digits; negative numbers and those from 100 up come back as they are.
AnsiString note_page_number(int page) {
  const AnsiString digits = std::to_string(page);
  if (page >= 0 && page < 10) return "00" + digits;
  if (page >= 0 && page < 100) return "0" + digits;
  return digits;
}

AnsiString c_note::page_psd(int i) const { return folder + "/" + name + "_" + note_page_number(i) + ".psd"; }
AnsiString c_note::page_jpg(int i) const { return folder + "/html/" + name + "_" + note_page_number(i) + ".jpg"; }
AnsiString c_note::page_thumbnail(int i) const {
  return folder + "/thumbnail/" + name + "_" + note_page_number(i) + "s.jpg";
}
AnsiString c_note::page_html(int i) const { return folder + "/html/" + name + "_" + note_page_number(i) + ".html"; }

namespace {

// Turns a throwing write into false, so a failed HTML export does not interrupt a page change.
bool save_lines(const TStringList& lines, const AnsiString& path) {
  try {
    lines.SaveToFile(path);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

// Links by bare file name, as the page, its neighbours and the JPEG share the html folder.
bool write_page_html(const c_note& note, int a) {
  const AnsiString n = note.name;
  TStringList lines;
  lines.Add("<html><head><title></title></head><body>");
  if (a > 0) lines.Add("<a href=\"" + n + "_" + note_page_number(a - 1) + ".html\">prev</a>");
  lines.Add("<a href=\"" + n + "_" + note_page_number(a + 1) + ".html\">next</a><br>");
  lines.Add("<img src=\"" + n + "_" + note_page_number(a) + ".jpg\">");
  lines.Add("</body></html>");
  return save_lines(lines, note.page_html(a));
}

// Lists pages 0 to last_page inclusive, changed or not: last_page 2 gives three entries. The links
// open in the frame named main.
bool write_thumbnail_list(const c_note& note) {
  const AnsiString n = note.name;
  TStringList lines;
  lines.Add("<html><head><title>" + n + "</title></head><body>");
  for (int i = 0; i <= note.last_page; ++i) {
    // The backslash after html is what the book's pages have always linked with.
    lines.Add("<a href=\"html\\" + n + "_" + note_page_number(i) + ".html\" target=\"main\">");
    lines.Add("<img src=\"thumbnail/" + n + "_" + note_page_number(i) + "s.jpg\"></a>");
  }
  lines.Add("</body></html>");
  return save_lines(lines, note.folder + "/" + n + ".html");
}

// Puts the thumbnail list in the left fifth and page 0 in the right; the frame name main must
// match the target in the list's links.
bool write_index_frameset(const c_note& note) {
  const AnsiString n = note.name;
  TStringList lines;
  lines.Add("<html><head><title>" + n + "</title></head>");
  lines.Add("<frameset cols=\"20%,80%\">");
  lines.Add("<frame name=\"thumbnail\" src=\"" + n + ".html\" scrolling=\"AUTO\">");
  lines.Add("<frame name=\"main\" src=\"html\\" + n + "_000.html\">");
  lines.Add("</frameset></html>");
  return save_lines(lines, note.folder + "/index.html");
}

void c_paint_app::open_note_book(const AnsiString& name, int page) {
  c_config_file* main = get_main_config();
  if (note) {
    config_set_int(main, note->name + ".active_page", note->active_page);
    config_set_int(main, note->name + ".last_page", note->last_page);
    // Going to the page already active runs the leaving steps on it: a changed picture is saved
    // and exported, then its views are closed.
    go_to_page(note->active_page);
    note.reset();
  }
  auto book = std::make_unique<c_note>();
  // -1 resumes at the page stored for this book, or at 0.
  if (page == -1) page = config_read_int(main, name + ".active_page", 0);
  book->folder = get_exe_dir() + "/" + name;
  book->last_page = config_read_int(main, name + ".last_page", 0);
  force_directories(book->folder);
  book->name = name;
  note = std::move(book);
  note_book_mode = true;
  // Works on note, so the book must be installed with its name and folder; active_page is still
  // -1, so there is no page to leave.
  go_to_page(page);
  write_index_frameset(*note);
}

// Saves and exports the page being left if it changed, loads or makes page p, then closes the old
// page's views. Numbers outside 0 to 999 are ignored, so stepping back from page 0 or on from 999
// does nothing.
void c_paint_app::go_to_page(int p) {
  if (!note || p < 0 || p >= note_page_count) return;
  c_note& book = *note;
  const int o = book.active_page;
  Pic* left = o != -1 ? book.pages[o]->pic : nullptr;
  if (left && get_current_pic() && !pic_is_saved(left)) {
    force_directories(book.folder + "/html");
    force_directories(book.folder + "/thumbnail");
    const AnsiString psd = book.page_psd(o);
    if (!save_file(left, psd)) {
      // Leaving would drop the page's changes: stay on it.
      save_failed_message(psd, save_error);
      return;
    }
    const double scale = g_html_save_scale;
    // The scale is a percentage and the cast drops the fraction: a width of 1001 at 50 gives 500,
    // and the thumbnail 125.
    save_pic_image_scaled(book.page_jpg(o), left, static_cast<int>(left->width * scale * 0.01),
                          static_cast<int>(left->height * scale * 0.01));
    save_pic_image_scaled(book.page_thumbnail(o), left, left->width / 8, left->height / 8);
    // Runs before last_page grows: in a new book, leaving page 0 for page 1 lists page 0 alone.
    write_thumbnail_list(book);
    write_page_html(book, o);
  }
  if (book.last_page < p) book.last_page = p;
  book.active_page = p;
  c_page& page = *book.pages[p];
  // The picture is already there only when the active page is re-entered, because leaving clears
  // it.
  if (!page.pic) {
    const AnsiString psd = book.page_psd(p);
    if (file_exists(psd)) {
      page.pic = open_file(psd);
    } else {
      page.pic = new_picture(g_html_save_width, g_html_save_height, 72, new_form->name);
      // Saved at once, so the page has a file even if nothing is drawn on it.
      if (page.pic && !save_file(page.pic, psd)) save_failed_message(psd, save_error);
    }
  }
  if (o == -1) return;
  c_page& old = *book.pages[o];
  if (old.pic) {
    for (int i = views.size() - 1; i >= 0; --i) {
      // Closing one view may shorten the list by more than one, so the index is checked again.
      if (i >= views.size() || view_picture(views[i]) != old.pic) continue;
      if (c_ui_mgr* mgr = get_ui_mgr())
        mgr->close_view(views[i]);
      else
        close_view(views[i]);
    }
  }
  // The next visit loads the picture from its file again.
  old.pic = nullptr;
}

void c_paint_app::note_prev_page() {
  if (note) go_to_page(note->active_page - 1);
}

void c_paint_app::note_next_page() {
  if (note) go_to_page(note->active_page + 1);
}

}  // namespace paint
