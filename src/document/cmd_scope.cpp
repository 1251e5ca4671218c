#include "document/cmd_scope.h"

#include "document/pic.h"

namespace paint {

c_pic_set_cmd::c_pic_set_cmd(Pic* p, int command) : id(command), pic(p) {
  if (pic && id) pic->SetCurrentCommand(id, nullptr);
}

c_pic_set_cmd::~c_pic_set_cmd() {
  if (pic && id) pic->SetCurrentCommand(0, nullptr);
}

}  // namespace paint
