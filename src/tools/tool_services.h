#pragma once
// What the tool state needs of the application, the brush library and the tool-option panels, in
// one interface. The brush is selected through the brush manager when one exists; every other
// operation's default is the answer with no application and no panels: no listener to tell, no
// cursor to change, option objects that show nothing. The application installs its own object
// through tool_services_hook at start-up and takes it out at shutdown; tests install a recorder.

#include <memory>

#include "platform/hook.h"

class TWinControl;

namespace paint {

// The option objects of the tool-option panels, in the order the tool data creates them, then
// the empty host panel shown for tools without options.
enum class tool_option_kind { brush, magic_wand, bucket, lasso, shape, vector, eyedropper, gradation, host };

// One tool-option object; the panel classes derive from it and own their panel, which they free
// (out of its host first) when the tool data deletes them. The base has no panel and ignores
// every request, as in tests that run the tools without panels.
class c_tool_option_object {
 public:
  explicit c_tool_option_object(tool_option_kind k) : kind(k) {}
  virtual ~c_tool_option_object() = default;
  c_tool_option_object(const c_tool_option_object&) = delete;
  c_tool_option_object& operator=(const c_tool_option_object&) = delete;

  // Presses the button of a sub-mode (the brush object's mode buttons).
  virtual void SetMode(int /*mode*/) {}
  // Shows the current sub-mode or eyedropper source.
  virtual void UpdateMode() {}
  // The panel the tool-option page shows; null for none.
  virtual TWinControl* GetPanel() { return nullptr; }

  const tool_option_kind kind;
};

class c_tool_services {
 public:
  virtual ~c_tool_services() = default;

  // Makes the brush kept for tool 2, 3, 5 or 6 the current brush (the brush manager's
  // select_tool_brush); any other tool, or no brush manager, keeps the current brush.
  virtual void select_tool_brush(unsigned short tool);
  // Tells every application listener that an option of the tool changed (kind 0 brush sub-mode,
  // 1 lasso, 2 shape, 3 gradation).
  virtual void notify_tool_option(int /*tool*/, int /*kind*/) {}
  // Sets the application cursor for the current tool.
  virtual void update_tool_cursor() {}
  // A new option object of that kind; the default is the inert base object.
  virtual std::unique_ptr<c_tool_option_object> create_option_object(tool_option_kind kind);
};

extern hook<c_tool_services*()> tool_services_hook;
inline c_tool_services& tool_services() { return *tool_services_hook(); }

}  // namespace paint
