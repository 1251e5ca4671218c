#include "files/dressup/kisekae.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "document/edits/pic_layer_ops.h"
#include "document/layer.h"
#include "document/pic.h"
#include "files/dressup/web_text.h"
#include "files/file_ui_hooks.h"
#include "files/raster/raster_file.h"
#include "foundation/base_helpers.h"
#include "foundation/language.h"
#include "foundation/safe_save.h"
#include "platform/data_root.h"
#include "platform/file_system.h"

namespace paint {
namespace {

const char* caption() { return tr("Dress-up export", "着せ替え書き出し"); }

AnsiString stopped(const AnsiString& why) {
  return AnsiString(tr("The dress-up export stopped. ", "着せ替えの書き出しを中止しました。")) + why;
}

// Written whole or not at all, as documents are.
AnsiString write_page(const AnsiString& path, const AnsiString& text) {
  AnsiString reason;
  try {
    c_write_stream_temp out(path);
    out.stream()->write(text.data(), text.size());
    if (out.commit()) return AnsiString();
  } catch (const std::exception& e) {
    reason = AnsiString(" ") + e.what();
  }
  return stopped(AnsiString(tr("Cannot write \"", "\"")) + path + tr("\".", "\" に書き込めません。") + reason);
}

// The page and the picture of one full selection; "" when both are written.
AnsiString write_combination(const c_kisekae_data& data, const kisekae_selection& selection) {
  const AnsiString page = data.folder + data.page_name(selection);
  AnsiString failure = write_page(page + ".html", data.page_text(selection));
  if (!failure.empty()) return failure;
  failure = write_flattened_image(page + ".jpg", data.pic);
  return failure.empty() ? failure : stopped(failure);
}

// Each alternative of the next group in turn, shown alone in its group; the first group changes
// slowest. Stops at the first failure and returns it.
AnsiString enumerate(const c_kisekae_data& data, kisekae_selection& selection) {
  if (selection.size() == static_cast<size_t>(data.groups.size())) return write_combination(data, selection);
  const c_kisekae_group* group = data.groups[selection.size()];
  PicLayerOps* ops = Pic::GetLayerOps(data.pic);
  for (c_kisekae_layer* alternative : group->layers) {
    selection.push_back(alternative);
    for (c_kisekae_layer* other : group->layers) ops->SetVisible(other->layer, other == alternative);
    AnsiString failure = enumerate(data, selection);
    if (!failure.empty()) return failure;
    selection.pop_back();
  }
  return AnsiString();
}

AnsiString count_text(const char* english, const char* japanese, long long n) {
  char text[300];
  std::snprintf(text, sizeof text, tr(english, japanese), n, n);
  return text;
}

}  // namespace

bool parse_kisekae_name(const AnsiString& name, AnsiString& label, AnsiString& group) {
  const size_t at = name.find('@');
  if (at == AnsiString::npos) return false;
  const size_t end = name.find_first_of(" \t", at + 1);
  group = name.substr(at + 1, end == AnsiString::npos ? AnsiString::npos : end - at - 1);
  if (group.empty()) return false;
  label = name.substr(0, at);
  return true;
}

AnsiString strip_extension(const AnsiString& name) {
  const size_t dot = name.rfind('.');
  return dot == AnsiString::npos ? name : AnsiString(name.substr(0, dot));
}

void c_kisekae_data::collect_groups(Pic* picture) {
  pic = picture;
  for (int i = picture->GetLayerCount() - 1; i >= 0; --i) {
    Layer* layer = picture->GetLayer(i);
    AnsiString label, name;
    // A folder's end marker is no layer the user names.
    if (layer->kind == 3 || !parse_kisekae_name(layer->name, label, name)) continue;
    c_kisekae_group* group = nullptr;
    for (c_kisekae_group* g : groups)
      if (g->name == name) group = g;
    if (!group) {
      auto fresh = std::make_unique<c_kisekae_group>();
      fresh->name = name;
      group = fresh.get();
      groups.push_back(fresh.release());
    }
    auto alternative = std::make_unique<c_kisekae_layer>();
    alternative->label = label;
    alternative->group = group;
    alternative->layer = layer;
    alternative->index = group->layers.size();
    group->layers.push_back(alternative.release());
  }
}

void c_kisekae_data::split_template(const TStringList& lines) {
  header.list().Clear();
  footer.list().Clear();
  bool body_seen = false;
  for (const AnsiString& line : lines.lines()) {
    if (line == "@") {
      body_seen = true;
      continue;
    }
    (body_seen ? footer : header).add(line);
  }
}

long long c_kisekae_data::combination_count(long long limit) const {
  long long n = 1;
  for (const c_kisekae_group* g : groups) {
    n *= g->layers.size();
    if (n > limit) return limit + 1;
  }
  return n;
}

AnsiString c_kisekae_data::page_name(const kisekae_selection& selection) const {
  AnsiString name = base_name;
  for (const c_kisekae_layer* alternative : selection) {
    name += '_';
    name += std::to_string(alternative->index);
  }
  return name;
}

AnsiString c_kisekae_data::page_text(const kisekae_selection& selection) const {
  AnsiString out;
  auto line = [&out](const AnsiString& text) { out += text + "\r\n"; };
  for (int i = 0; i < header.count(); ++i) line(header.get(i));
  line("<img src=\"" + percent_encode(page_name(selection)) + ".jpg\" align=\"left\">");
  line("<br><br>");
  for (size_t g = 0; g < selection.size(); ++g) {
    line("<div>");
    for (c_kisekae_layer* alternative : groups[g]->layers) {
      const AnsiString label = html_escape(alternative->label);
      if (alternative == selection[g]) {
        line(label + "<br>");
        continue;
      }
      kisekae_selection neighbour = selection;
      neighbour[g] = alternative;
      line("<a href=\"" + percent_encode(page_name(neighbour)) + ".html\">" + label + "</a><br>");
    }
    line("</div><br>");
  }
  for (int i = 0; i < footer.count(); ++i) line(footer.get(i));
  return out;
}

void export_kisekae(Pic* pic) {
  if (!pic) return;
  const AnsiString chosen = document_save_dialog(pic->file_name);
  if (chosen.empty()) return;
  c_kisekae_data data;
  const AnsiString dir = extract_file_dir(chosen);
  data.folder = dir.empty() ? dir : with_last_char(dir, '/');
  data.base_name = strip_extension(extract_file_name(chosen));
  data.collect_groups(pic);

  const AnsiString template_path = get_exe_dir() + "/config/kisekae.html";
  if (file_exists(template_path)) {
    try {
      TStringList lines;
      lines.LoadFromFile(template_path);
      data.split_template(lines);
    } catch (const std::exception&) {
      file_message(AnsiString(tr("The dress-up template \"", "着せ替えのひな形 \"")) + template_path +
                       tr("\" cannot be read. Nothing was written.", "\" を読み込めません。何も書き出していません。"),
                   caption());
      return;
    }
  }

  const long long count = data.combination_count(kisekae_refuse_above);
  if (count > kisekae_refuse_above) {
    file_message(count_text("The layers make more than %lld combinations; that many pages (and as many more "
                            "pictures) would only fill the disk. Nothing was written.",
                            "組み合わせが %lld 通りを超えます。その数のページと画像はディスクを埋めるだけなので、"
                            "何も書き出していません。",
                            kisekae_refuse_above),
                 caption());
    return;
  }
  if (count > kisekae_confirm_above &&
      !file_question(count_text("The dress-up export will write %lld pages and %lld pictures. Go on?",
                                "着せ替えの書き出しで %lld 個のページと %lld 枚の画像を書き出します。続けますか?", count),
                     caption()))
    return;

  kisekae_selection selection;
  const AnsiString failure = enumerate(data, selection);
  if (!failure.empty()) file_message(failure, caption());
}

}  // namespace paint
