/*
 * Sorts tool numbers into brush tools and layer edits, and maps each tool to its canvas UI mode.
 */
#include "foundation/tool_kinds.h"

unsigned char g_mask_edit_mode = 0;
int g_lasso_mode = 2;  // select, until the tool data reads the stored choice
unsigned char g_tool_flag_b = 0;

bool is_brush_tool(unsigned short tool) { return tool == 2 || tool == 3 || tool == 5 || tool == 6; }

bool is_layer_edit(unsigned short kind) { return is_layer_paint(kind) || kind == 4; }

bool is_tool_allowed(unsigned short) { return true; }

bool is_tool_allowed_default(unsigned short) { return true; }

int tool_to_ui_mode(unsigned short tool) {
  bool b = g_tool_flag_b != 0;
  switch (tool) {
    case 1: return 3;
    // Mask editing changes only these two tools: the brush gives 6 instead of 4, the eraser 7
    // instead of 5.
    case 2: return g_mask_edit_mode ? 6 : 4;
    case 3: return g_mask_edit_mode ? 7 : 5;
    case 4: return 10;
    case 5: return 8;
    case 6: return 9;
    case 7: return 13;
    case 8: return 12;
    case 9:
    case 37: return 1;
    case 10: return 2;
    case 11: return 11;
    case 13:
      // With the flag set, lasso sub-mode 2 gives 15 and every other sub-mode gives 17.
      if (g_lasso_mode == 2) return b ? 15 : 14;
      return b ? 17 : 16;
    case 15: return b ? 19 : 18;
    default: return 0;
  }
}
