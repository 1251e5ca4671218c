#include "files/psd_loader.h"

#include <algorithm>
#include <climits>

#include "document/layer.h"
#include "document/layer_image.h"
#include "document/compose/blend_mode.h"
#include "document/layer_list.h"
#include "document/pic.h"
#include "files/file_ui_hooks.h"
#include "files/layer_blend_key.h"
#include "files/layer_tables.h"
#include "files/mapped_file.h"
#include "files/psd_io.h"
#include "files/psd_layer_name.h"
#include "files/text_codec.h"
#include "platform/text_encoding.h"
#include "foundation/base_helpers.h"
#include "foundation/cx_image.h"
#include "foundation/dprint.h"
#include "foundation/memory_status.h"
#include "platform/clock.h"

hook<long long()> psd_decoded_byte_limit([] {
  const uint64_t available = get_memory_status().avail_page_file;
  return available > 0 && available < static_cast<uint64_t>(LLONG_MAX) ? static_cast<long long>(available) : LLONG_MAX;
});

namespace paint {

namespace {

constexpr int max_channels = 56;
// A layer record without channels, mask, ranges or name: rectangle, channel count, blend
// signature and key, four bytes, extra length.
constexpr long long min_record_bytes = 34;

// A rectangle whose plane stays within the plane byte limit, top-left before bottom-right. Its
// sides are not bound by the canvas: other programs keep layers that reach past it, and only the
// part inside the canvas is read.
void check_rect(int32_t top, int32_t left, int32_t bottom, int32_t right) {
  const long long h = static_cast<long long>(bottom) - top, w = static_cast<long long>(right) - left;
  const long long limit = static_cast<long long>(image_byte_limit());
  // Each side alone stays within the limit too, so a rectangle of no height cannot carry a width
  // past what an int holds.
  if (h < 0 || w < 0 || h > limit || w > limit) throw "error";
  if (w > 0 && h > limit / w) throw "error";
}

}  // namespace

psd_record::channel* psd_record::slot(int id) {
  for (channel& c : channels)
    if (c.slotted && c.id == id) return &c;
  return nullptr;
}

PsdLoader::PsdLoader(TileMgr* mgr, c_read_stream* stream)
    : tile_mgr(mgr), in(stream), decoded_limit_(psd_decoded_byte_limit()) {}

PsdLoader::~PsdLoader() = default;

void PsdLoader::check_layer_tables(long long count, long long channels) const {
  if (!layer_tables_fit(pic->tiles_x, pic->tiles_y, count, channels)) throw "error";
}

void PsdLoader::check_picture_size() const {
  if (height > max_image_side || width > max_image_side) throw "error";
  check_rect(0, 0, height, width);
}

void PsdLoader::charge(long long bytes) {
  decoded_bytes_ += bytes;
  if (decoded_bytes_ > decoded_limit_) throw "error";
}

bool PsdLoader::ReadSignature(const char* signature) {
  char b[4];
  in->read(b, 4);
  return std::equal(b, b + 4, signature);
}

AnsiString PsdLoader::ReadKey() {
  char b[4];
  in->read(b, 4);
  return AnsiString(std::string(b, 4));
}

std::string PsdLoader::ReadPascalString(int pad) {
  const int n = read_byte(*in);
  std::string text(static_cast<size_t>(n), '\0');
  in->read(text.data(), text.size());
  const int used = n + 1;
  const int padded = (used + pad - 1) / pad * pad;
  if (padded > used) {
    char skip[4];
    in->read(skip, static_cast<size_t>(padded - used));
  }
  return text;
}

void PsdLoader::ReadHeader() {
  if (!ReadSignature("8BPS")) throw "error";
  if (read_u16_be(*in) != 1) throw "error";
  char reserved[6];
  in->read(reserved, sizeof reserved);
  channel_count = read_u16_be(*in);
  if (channel_count < 1 || channel_count > max_channels) throw "error";
  const uint32_t rows = read_u32_be(*in), columns = read_u32_be(*in);
  if (rows < 1 || rows > max_image_side || columns < 1 || columns > max_image_side) throw "error";
  height = static_cast<int>(rows);
  width = static_cast<int>(columns);
  depth = read_u16_be(*in);
  if (depth != 8) throw "error";
  color_mode = read_u16_be(*in);
  if (color_mode != 3 && color_mode != 1) {
    // The one reader message; it exists only in Japanese.
    file_message("対応していないモード", "ファイルオープンエラー");
    throw "error";
  }
  grayscale = color_mode == 1;
  check_picture_size();
  // Whatever else it holds, the file goes on with three section lengths, the merged image's
  // compression and at least a byte per row and channel (a raw row of a picture one pixel wide;
  // a packed row has two bytes of length alone). A header that claims more than the bytes left
  // could hold is refused before the picture is allocated.
  check_remaining(*in, 12 + 2 + 1LL * height * channel_count);
  pic = std::make_unique<Pic>(tile_mgr, width, height);
}

void PsdLoader::ReadColorModeData() {
  if (read_u32_be(*in) != 0) throw "error";
}

void PsdLoader::ReadImageResources() {
  const long long length = read_u32_be(*in);
  check_remaining(*in, length);
  const long long end = in->position() + length;
  while (in->position() < end) {
    if (!ReadSignature("8BIM")) throw "error";
    const int id = read_u16_be(*in);
    ReadPascalString(2);
    const long long size = read_u32_be(*in);
    const long long start = in->position();
    if (start + size > end) throw "error";
    if (id == 1005 && size >= 16) {
      pic->h_res = read_s32_be(*in);
      pic->h_res_unit = read_s16_be(*in);
      pic->h_width_unit = read_s16_be(*in);
      pic->v_res = read_s32_be(*in);
      pic->v_res_unit = read_s16_be(*in);
      pic->v_height_unit = read_s16_be(*in);
    } else if (id == 1006) {
      while (in->position() < start + size) {
        const long long left = start + size - in->position();
        const int n = read_byte(*in);
        if (n >= left) throw "error";
        std::string name(static_cast<size_t>(n), '\0');
        in->read(name.data(), name.size());
        alpha_names.push_back(utf8_or_cp932(name));
      }
    } else if (id == 1024 && size == 2) {
      current_layer_index = read_u16_be(*in);
    }
    seek_to(*in, std::min(start + size + (size & 1), end));
  }
  seek_to(*in, end);
}

void PsdLoader::ReadLayerAndMaskInfo() {
  const long long length = read_u32_be(*in);
  check_remaining(*in, length);
  const long long start = in->position();
  if (length > 0) ReadLayers();
  seek_to(*in, start + length);
}

std::vector<psd_record> PsdLoader::ReadLayerRecords() {
  const long long info_length = read_u32_be(*in);
  // A file without layers may still give the section a body: its global mask information.
  if (info_length == 0) return {};
  check_remaining(*in, info_length);
  int count = read_s16_be(*in);
  if (count < 0) {
    negative_layer_count = true;
    count = -count;
  }
  if (count == 0) return {};
  check_remaining(*in, count * min_record_bytes);
  // The writer stores three colour channels and the alpha channels: the count it checks is never
  // more than this one.
  const int alphas = channel_count - (grayscale ? 1 : 3) - (negative_layer_count ? 1 : 0);
  check_layer_tables(count, std::max(channel_count, 3 + std::max(alphas, 0)));
  layer_count = count;

  std::vector<psd_record> records(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    records[static_cast<size_t>(i)].layer = pic->layers->new_layer(i);
    ReadLayerRecord(records[static_cast<size_t>(i)]);
  }
  check_folders();

  form.SetPosition(0);
  form.SetMin(0);
  form.SetMax(count);
  return records;
}

void PsdLoader::ReadLayers() {
  std::vector<psd_record> records = ReadLayerRecords();
  const int count = static_cast<int>(records.size());
  uint32_t converting = 0;
  for (int i = 0; i < count; ++i) {
    psd_record& record = records[static_cast<size_t>(i)];
    form.SetLabel(record.layer->name);
    form.Repaint();
    const long long data_start = in->position();
    ReadChannelData(record);
    const long long next = in->position();
    const uint32_t t0 = timeGetTime();
    FinishLayer(record);
    converting += timeGetTime() - t0;
    if (mapping) mapping->release(data_start, next - data_start);
    record.channels.clear();
    record.channels.shrink_to_fit();
    seek_to(*in, next);
    form.SetPosition(i + 1);
    form.RepaintBar();
  }
  dprint_time("convert time:" + int_to_str(static_cast<int>(converting)));
}

void PsdLoader::ReadLayerRecord(psd_record& record) {
  Layer* layer = record.layer;
  record.top = read_s32_be(*in);
  record.left = read_s32_be(*in);
  record.bottom = read_s32_be(*in);
  record.right = read_s32_be(*in);
  check_rect(record.top, record.left, record.bottom, record.right);
  const int count = read_u16_be(*in);
  if (count > max_channels) throw "error";
  check_remaining(*in, count * 6LL);
  record.channels.resize(static_cast<size_t>(count));
  for (psd_record::channel& c : record.channels) {
    c.id = read_s16_be(*in);
    c.length = read_u32_be(*in);
  }
  if (!ReadSignature("8BIM")) throw "error";
  set_layer_blend_key(layer, ReadKey());
  layer->opacity = read_byte(*in);
  layer->clipping = read_byte(*in) != 0 ? 1 : 0;
  const unsigned char flags = read_byte(*in);
  layer->visible = (flags & 2) ? 0 : 1;
  layer->preserve_transparency = flags & 1;
  read_byte(*in);
  layer->UpdateOpacityTable();

  const long long extra_length = read_u32_be(*in);
  check_remaining(*in, extra_length);
  const long long extra_end = in->position() + extra_length;
  ReadMaskData(record);
  ReadBlendingRanges(record);
  const std::string stored = ReadPascalString(4);
  if (in->position() > extra_end) throw "error";
  unicode_name_.reset();
  ReadExtraInfo(layer, extra_end);
  seek_to(*in, extra_end);

  const psd_name_tags tags = parse_psd_layer_name(utf8_or_cp932(stored));
  layer->name = unicode_name_ ? psd_shown_name(*unicode_name_) : tags.name;
  if (tags.color_type != 0 || tags.has_color) {
    layer->color_word = tags.color_word();
    layer->image->image->set_format(layer->color_word);
  }

  // The last entry of an id is the plane the layer takes; a mask plane needs a mask rectangle.
  for (size_t i = 0; i < record.channels.size(); ++i) {
    psd_record::channel& c = record.channels[i];
    const bool known = (c.id >= -1 && c.id <= 2) || (c.id == -2 && record.has_mask);
    if (!known) continue;
    if (psd_record::channel* earlier = record.slot(c.id)) earlier->slotted = false;
    c.slotted = true;
  }

  Layer::c_psd_data& psd = layer->psd;
  psd.top = record.top, psd.left = record.left, psd.bottom = record.bottom, psd.right = record.right;
  psd.opacity = layer->opacity;
  psd.flags = flags;
}

void PsdLoader::ReadMaskData(psd_record& record) {
  const long long size = read_u32_be(*in);
  const long long start = in->position();
  if (size == 0) return;
  if (size != 20 && size != 36) throw "error";
  check_remaining(*in, size);
  record.mask_top = read_s32_be(*in);
  record.mask_left = read_s32_be(*in);
  record.mask_bottom = read_s32_be(*in);
  record.mask_right = read_s32_be(*in);
  record.mask_default = read_byte(*in);
  record.mask_flags = read_byte(*in);
  in->skip(2);
  if (size == 36) throw "nop";
  if (in->position() != start + size) throw "error";
  check_rect(record.mask_top, record.mask_left, record.mask_bottom, record.mask_right);
  record.has_mask = true;
  auto mask = std::make_unique<Layer::c_psd_layer_mask>();
  mask->top = record.mask_top, mask->left = record.mask_left;
  mask->bottom = record.mask_bottom, mask->right = record.mask_right;
  mask->default_color = record.mask_default;
  mask->flags = record.mask_flags;
  delete record.layer->psd.layer_mask;
  record.layer->psd.layer_mask = mask.release();
}

void PsdLoader::ReadBlendingRanges(psd_record& record) {
  const long long size = read_u32_be(*in);
  if (size < 1) return;
  check_remaining(*in, size);
  const long long start = in->position();
  const long long channels = static_cast<long long>(record.channels.size());
  const long long pairs = std::min(size / 8 - 1, channels) + 1;
  for (long long i = 0; i < pairs; ++i) {
    const uint32_t source = read_u32_be(*in), destination = read_u32_be(*in);
    if (i == 0) {
      record.layer->psd.blend_range[0] = source;
      record.layer->psd.blend_range[1] = destination;
    }
  }
  if (size > (channels + 1) * 8) seek_to(*in, start + size);
  if (in->position() != start + size) throw "error";
}

void PsdLoader::ReadExtraInfo(Layer* layer, long long end) {
  while (end - in->position() >= 12) {
    ReadKey();  // the signature is not checked
    const AnsiString key = ReadKey();
    const long long length = read_u32_be(*in);
    const long long start = in->position();
    if (length > end - start) throw "error";
    // Other programs mark the dividers of deeply nested folders "lsdk"; the block is the same.
    if ((key == "lsct" || key == "lsdk") && length >= 4) {
      const int32_t type = read_s32_be(*in);
      // An unknown divider type leaves a plain layer.
      layer->kind = type >= 0 && type <= 3 ? type : 0;
      // A blend key follows from 12 bytes on (a sub-type may follow it at 16). A pass-through
      // folder gets the key that says so, as the layer operations give it.
      if (length >= 12) {
        ReadKey();
        if (ReadKey() == "pass" && layer->IsFolder()) {
          layer->pass_through = 1;
          layer->blend_key = blend_key_pass;
          layer->blend_plugin = nullptr;
        }
      }
    } else if (key == "luni" && length >= 4) {
      const long long units = read_u32_be(*in);
      if (units * 2 <= length - 4) {
        std::string bytes(static_cast<size_t>(units * 2), '\0');
        in->read(bytes.data(), bytes.size());
        AnsiString text = utf16be_to_utf8(bytes);
        while (!text.empty() && text.back() == '\0') text.pop_back();
        unicode_name_ = text;
      }
    }
    seek_to(*in, start + length);
  }
}

void PsdLoader::check_folders() {
  std::vector<Layer*> open;
  for (int i = pic->GetLayerCount() - 1; i >= 0; --i) {
    Layer* l = pic->GetLayer(i);
    if (l->kind == 1 || l->kind == 2) {
      open.push_back(l);
    } else if (l->kind == 3) {
      if (open.empty())
        l->kind = 0;
      else
        open.pop_back();
    }
  }
  // A folder whose end marker never came is a plain layer.
  for (Layer* l : open) {
    l->kind = 0;
    l->pass_through = 0;
    if (l->blend_key == blend_key_pass) l->blend_key = blend_key_normal;
  }
}

void PsdLoader::ReadChannelData(psd_record& record) {
  for (psd_record::channel& c : record.channels) {
    if (!c.slotted) {
      check_remaining(*in, c.length);
      in->skip(c.length);
      continue;
    }
    const bool mask = c.id == -2;
    c.plane.width = mask ? record.mask_right - record.mask_left : record.right - record.left;
    c.plane.height = mask ? record.mask_bottom - record.mask_top : record.bottom - record.top;
    scan_psd_plane(*in, c.plane);
  }
}

void PsdLoader::FinishLayer(psd_record& record) {
  fill_layer_tiles(record);
  if (record.has_mask && record.slot(-2)) fill_mask_tiles(record);
  pic->InvalidateLayer(record.layer);
}

void PsdLoader::ChooseCurrentLayer() {
  const int count = pic->GetLayerCount();
  if (current_layer_index >= 0 && current_layer_index < count)
    pic->SetCurrentLayer(pic->GetLayer(current_layer_index));
  else if (count > 0)
    pic->SetCurrentLayer(pic->GetLayer(0));
}

void PsdLoader::ReadFile() {
  ReadHeader();
  ReadColorModeData();
  ReadImageResources();
  ReadLayerAndMaskInfo();
  ReadImageData();
  ChooseCurrentLayer();
}

std::unique_ptr<Pic> PsdLoader::TakePic() {
  // The tree gives every layer its folder, depth and listing before anyone sees the picture.
  pic->RebuildTree();
  return std::move(pic);
}

namespace {

std::unique_ptr<Pic> load_psd_from(TileMgr* mgr, c_read_stream& in, mapped_file* mapping) {
  const uint32_t start = timeGetTime();
  PsdLoader loader(mgr, &in);
  loader.mapping = mapping;
  loader.mapped = mapping ? mapping->data() : nullptr;
  loader.form.SetCaption("読み込み中");
  loader.ReadFile();
  dprint_time("time:" + int_to_str(static_cast<int>(timeGetTime() - start)));
  return loader.TakePic();
}

}  // namespace

std::unique_ptr<Pic> load_psd(TileMgr* mgr, c_read_stream& in) { return load_psd_from(mgr, in, nullptr); }

std::unique_ptr<Pic> load_psd_file(TileMgr* mgr, const AnsiString& path) {
  // Only the layers' channel data is read, a band of rows at a time into buffers that stay warm;
  // a copy of the whole file would cost a fresh page of memory for every 4 KiB of it (far more
  // than reading it) and carry the merged image, which a layered file never decodes.
  c_read_stream in(new TFileStream(path, fmOpenRead));
  return load_psd_from(mgr, in, nullptr);
}

std::unique_ptr<Pic> load_psd_file_in_memory(TileMgr* mgr, const AnsiString& path) {
  c_read_stream in(new TFileStream(path, fmOpenRead));
  mapped_file bytes(path.c_str());
  const bool same = bytes.data() && static_cast<long long>(bytes.size()) == in.remaining();
  return load_psd_from(mgr, in, same ? &bytes : nullptr);
}

}  // namespace paint
