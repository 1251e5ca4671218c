// The kept centre of the view rotation tools: the client point the centre-rotation tool and the
// hand tool's rotating variant turn the view about. Any x above 10000 means no centre is kept; a
// key release forgets the centre unless such a drag is running.

#pragma once

namespace paint {

struct c_rotation_centre {
  static constexpr double unset = 100000.0;
  double x = 1000000.0;
  double y = 1000000.0;
  bool temporary = false;  // the window centre stood in because none was kept
  bool drag_running = false;

  bool is_set() const { return x <= 10000.0; }
};

c_rotation_centre& rotation_centre();

// A key release: the centre is forgotten unless a drag about it is running.
void forget_rotation_centre_on_key_release();

}  // namespace paint
