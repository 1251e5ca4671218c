/*
 * Until the hook is replaced, tool_services() gives every caller the same shared object, which
 * passes brush selection on and makes option objects without panels.
 */
#include "tools/tool_services.h"

#include "brush/library/brush_mgr.h"

namespace paint {

void c_tool_services::select_tool_brush(unsigned short tool) {
  if (c_brush_mgr* mgr = get_brush_mgr()) mgr->select_tool_brush(tool);
}

std::unique_ptr<c_tool_option_object> c_tool_services::create_option_object(tool_option_kind kind) {
  return std::make_unique<c_tool_option_object>(kind);
}

namespace {
c_tool_services g_no_services;
}

hook<c_tool_services*()> tool_services_hook([] { return &g_no_services; });

}  // namespace paint
