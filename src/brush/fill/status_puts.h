#pragma once
// A label for the duration of a long click operation (the wand, the bucket). The label goes to
// the diagnostic trace, which keeps nothing; the count of live labels is only for debugging.

#include "platform/ansi_string.h"

namespace paint {

class c_status_puts {
 public:
  explicit c_status_puts(const AnsiString& label);
  virtual ~c_status_puts();
  c_status_puts(const c_status_puts&) = delete;
  c_status_puts& operator=(const c_status_puts&) = delete;

  static int live_count();

 private:
  static int live_;
};

}  // namespace paint
