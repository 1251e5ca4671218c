#include "platform/gui/clipboard.h"

#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRandomGenerator>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "foundation/image_codecs.h"
#include "foundation/packed_dib.h"
#include "platform/bitmap_info.h"
#include "platform/gui/application.h"
#include "platform/gui/dialogs/message_box.h"
#include "platform/gui/qt_bridge.h"

namespace {

constexpr char dib_type[] = "application/x-quorvalin-dib";
constexpr char token_type[] = "application/x-quorvalin-owner";

struct clipboard_state {
  bool open = false;
  HWND opener = nullptr;
  std::weak_ptr<void> opener_alive;
  bool emptied = false;
  std::map<UINT, HGLOBAL> pending;  // put since opening, published at closing
  std::vector<HGLOBAL> handed_out;  // read since opening, freed at closing
  HWND owner = nullptr;             // the window of what this process published last
  std::weak_ptr<void> owner_alive;
};

clipboard_state& state() {
  static clipboard_state s;
  return s;
}

// Random for every run, so that a second copy of the program never takes our content for its
// own, with the process id beside it for whoever reads the clipboard by hand.
const QByteArray& process_token() {
  static const QByteArray token = [] {
    QByteArray t;
    for (int i = 0; i < 4; ++i) t += QByteArray::number(QRandomGenerator::system()->generate(), 16);
    return t + ":" + QByteArray::number(static_cast<qlonglong>(::getpid()));
  }();
  return token;
}

QClipboard* qt_clipboard() { return qGuiApp ? QGuiApplication::clipboard() : nullptr; }

const QMimeData* current_data() {
  QClipboard* c = qt_clipboard();
  return c ? c->mimeData() : nullptr;
}

bool ours(const QMimeData* m) { return m && m->hasFormat(token_type) && m->data(token_type) == process_token(); }

QByteArray bytes_of(HGLOBAL block) {
  const void* p = GlobalLock(block);
  QByteArray b(static_cast<const char*>(p), static_cast<qsizetype>(p ? GlobalSize(block) : 0));
  GlobalUnlock(block);
  return b;
}

HGLOBAL block_of(const void* data, size_t n) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, n);
  if (!block) return nullptr;
  if (n) std::memcpy(GlobalLock(block), data, n);
  GlobalUnlock(block);
  return block;
}

void refuse(const AnsiString& message) {
  MessageBox(nullptr, message, Application ? Application->Title : AnsiString(), MB_OK | MB_ICONEXCLAMATION);
}

// The picture other programs paste: 24 and 32 bits a pixel, as our copies are made.
QImage picture_of_dib(const QByteArray& bytes) {
  const auto* block = reinterpret_cast<const unsigned char*>(bytes.constData());
  packed_dib_layout dib;
  AnsiString error;
  if (!check_packed_dib(block, static_cast<size_t>(bytes.size()), dib, error) || dib.compression != BI_RGB ||
      (dib.bits != 24 && dib.bits != 32))
    return QImage();
  QImage img(dib.width, dib.height, dib.bits == 32 ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (img.isNull()) return img;
  for (int y = 0; y < dib.height; ++y) {
    const unsigned char* src = dib.row(block, y);
    auto* out = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < dib.width; ++x, src += dib.bits / 8)
      out[x] = qRgba(src[2], src[1], src[0], dib.bits == 32 ? src[3] : 255);
  }
  return img;
}

// Another program's picture as a bottom-up 24-bit DIB, transparent parts over white.
HGLOBAL dib_of_picture(const QImage& picture) {
  AnsiString error;
  if (!paint::image_size_allowed(picture.width(), picture.height(), false, error)) {
    refuse(error);
    return nullptr;
  }
  const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
  const int w = img.width(), h = img.height();
  const size_t stride = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * h);
  if (!block) return nullptr;
  auto* p = static_cast<unsigned char*>(GlobalLock(block));
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  std::memcpy(p, &header, sizeof header);
  for (int y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    unsigned char* out = p + sizeof header + stride * static_cast<size_t>(h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const int a = qAlpha(in[x]);
      const auto over_white = [a](int v) { return static_cast<unsigned char>((255 * (255 - a) + v * a) / 255); };
      out[3 * x] = over_white(qBlue(in[x]));
      out[3 * x + 1] = over_white(qGreen(in[x]));
      out[3 * x + 2] = over_white(qRed(in[x]));
    }
  }
  GlobalUnlock(block);
  return block;
}

HGLOBAL read_dib() {
  const QMimeData* m = current_data();
  if (!m) return nullptr;
  if (m->hasFormat(dib_type)) {
    const QByteArray bytes = m->data(dib_type);
    packed_dib_layout dib;
    AnsiString error;
    if (!check_packed_dib(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                          dib, error)) {
      refuse(error);
      return nullptr;
    }
    return block_of(bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  if (m->hasImage()) {
    const QImage picture = qvariant_cast<QImage>(m->imageData());
    if (!picture.isNull()) return dib_of_picture(picture);
  }
  return nullptr;
}

HGLOBAL read_text() {
  const QMimeData* m = current_data();
  if (!m || !m->hasText()) return nullptr;
  QByteArray text = m->text().toUtf8();
  text.append('\0');
  return block_of(text.constData(), static_cast<size_t>(text.size()));
}

// What a copy publishes. The picture other programs paste is made from the DIB bytes only when
// one asks for it: a copy of a large picture would otherwise build it every time for nobody.
class c_published : public QMimeData {
 public:
  QStringList formats() const override {
    QStringList f = QMimeData::formats();
    if (!dib_.isEmpty() && !f.contains(image_type)) f << image_type;
    return f;
  }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }
  // Offered as a picture only when it can be one (24 or 32 bits, uncompressed).
  void set_dib(const QByteArray& bytes) {
    packed_dib_layout dib;
    AnsiString error;
    const bool picturable =
        check_packed_dib(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                         dib, error) &&
        dib.compression == BI_RGB && (dib.bits == 24 || dib.bits == 32);
    dib_ = picturable ? bytes : QByteArray();
    picture_ = QImage();
  }

 protected:
  QVariant retrieveData(const QString& type, QMetaType meta) const override {
    if (type == image_type && !dib_.isEmpty()) {
      if (picture_.isNull()) picture_ = picture_of_dib(dib_);
      if (!picture_.isNull()) return picture_;
    }
    return QMimeData::retrieveData(type, meta);
  }

 private:
  static constexpr char image_type[] = "application/x-qt-image";
  QByteArray dib_;
  mutable QImage picture_;
};

void publish(clipboard_state& s) {
  auto* data = new c_published;
  for (auto& [format, block] : s.pending) {
    const QByteArray bytes = bytes_of(block);
    if (format == CF_TEXT) {
      data->setText(QString::fromUtf8(bytes.constData(), static_cast<qsizetype>(qstrnlen(bytes.constData(), bytes.size()))));
    } else if (format == CF_DIB) {
      data->setData(dib_type, bytes);
      data->set_dib(bytes);
    }
  }
  data->setData(token_type, process_token());
  if (QClipboard* c = qt_clipboard()) c->setMimeData(data);
  else delete data;
  s.owner = s.opener;
  s.owner_alive = s.opener_alive;
}

void free_blocks(std::map<UINT, HGLOBAL>& blocks) {
  for (auto& [format, block] : blocks) GlobalFree(block);
  blocks.clear();
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  clipboard_state& s = state();
  if (s.open || !qt_clipboard()) return FALSE;
  s.open = true;
  s.opener = owner;
  s.opener_alive = owner ? owner->lifetime() : std::weak_ptr<void>();
  s.emptied = false;
  return TRUE;
}

BOOL CloseClipboard() {
  clipboard_state& s = state();
  if (!s.open) return FALSE;
  if (s.emptied || !s.pending.empty()) publish(s);
  free_blocks(s.pending);
  for (HGLOBAL block : s.handed_out) GlobalFree(block);
  s.handed_out.clear();
  s.open = false;
  s.opener = nullptr;
  s.opener_alive.reset();
  return TRUE;
}

BOOL EmptyClipboard() {
  clipboard_state& s = state();
  if (!s.open) return FALSE;
  free_blocks(s.pending);
  s.emptied = true;
  return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL block) {
  clipboard_state& s = state();
  if (!block) return nullptr;
  if (!s.open || (format != CF_TEXT && format != CF_DIB)) {
    GlobalFree(block);
    return nullptr;
  }
  auto it = s.pending.find(format);
  if (it != s.pending.end()) GlobalFree(it->second);
  s.pending[format] = block;
  return block;
}

HGLOBAL GetClipboardData(UINT format) {
  clipboard_state& s = state();
  if (!s.open) return nullptr;
  auto it = s.pending.find(format);
  if (it != s.pending.end()) return it->second;
  HGLOBAL block = format == CF_DIB ? read_dib() : format == CF_TEXT ? read_text() : nullptr;
  if (block) s.handed_out.push_back(block);
  return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  const clipboard_state& s = state();
  if (s.open && s.pending.count(format)) return TRUE;
  const QMimeData* m = current_data();
  if (!m) return FALSE;
  switch (format) {
    case CF_DIB: return m->hasFormat(dib_type) || m->hasImage() ? TRUE : FALSE;
    case CF_TEXT: return m->hasText() ? TRUE : FALSE;
    default: return FALSE;
  }
}

HWND GetClipboardOwner() {
  const clipboard_state& s = state();
  if (!ours(current_data()) || s.owner_alive.expired()) return nullptr;
  return s.owner;
}

c_clipboard::~c_clipboard() {
  if (opened) CloseClipboard();
}

bool c_clipboard::open(HWND owner) {
  opened = OpenClipboard(owner) != FALSE;
  return opened;
}
