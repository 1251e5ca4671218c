#include "tools/tool_services.h"

namespace paint {

std::unique_ptr<c_tool_option_object> c_tool_services::create_option_object(tool_option_kind kind) {
  return std::make_unique<c_tool_option_object>(kind);
}

namespace {
c_tool_services g_no_services;
}

hook<c_tool_services*()> tool_services_hook([] { return &g_no_services; });

}  // namespace paint
