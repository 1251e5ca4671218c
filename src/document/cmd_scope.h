#pragma once
// The command scope: which command a picture is running, and the editing state of a tool that
// keeps a command open over several clicks.

namespace paint {

class Pic;

// A tool's pending edit registered with Pic::SetCurrentCommand; told first when the next command
// starts, after which the picture forgets it. The picture never owns a scope object.
class c_cmd_scope {
 public:
  virtual ~c_cmd_scope() = default;
  virtual void OnNextCommand(int id, c_cmd_scope* next) = 0;
};

// Brackets a command handler's work: tells the picture the command id for the guard's lifetime.
// Refers to the picture, which must outlive the guard.
class c_pic_set_cmd {
 public:
  c_pic_set_cmd(Pic* pic, int id);
  virtual ~c_pic_set_cmd();
  c_pic_set_cmd(const c_pic_set_cmd&) = delete;
  c_pic_set_cmd& operator=(const c_pic_set_cmd&) = delete;

  int id;
  Pic* pic;
};

}  // namespace paint
