#include "foundation/app_services.h"

#include "platform/input_state.h"
#include "platform/virtual_keys.h"

hook<paint::c_config_file*()> main_config_hook([]() -> paint::c_config_file* { return nullptr; });
hook<paint::c_config_file*()> layout_config_hook([]() -> paint::c_config_file* { return nullptr; });
hook<bool()> shift_key_held_hook([] { return GetKeyState(VK_SHIFT) < 0; });

paint::c_config_file* get_main_config() { return main_config_hook(); }
paint::c_config_file* get_layout_config() { return layout_config_hook(); }
bool is_shift_key_held() { return shift_key_held_hook(); }
