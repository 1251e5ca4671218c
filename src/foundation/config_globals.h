#pragma once
// The live values of the numbered settings. The settings store binds each to its parameter: it
// sets the default when it registers the parameter, the stored value at load and writes the
// value back at shutdown. Only the main thread touches them. Names say what reads them; a
// setting that nothing but the store reads yet is named by its id.

// Magic wand (10101-10112) and bucket (10201-10211).
extern bool g_wand_use_all_layers;   // 10101
extern bool g_wand_aa;               // 10102
extern bool g_wand_use_size;         // 10106
extern bool g_wand_contiguous;       // 10107
extern bool g_close_gaps;            // 10109, wand and bucket
extern bool g_wand_use_selection;    // 10111
extern int g_gap_size;               // 10110, wand and bucket
extern int g_wand_expand;            // 10103
extern int g_wand_tolerance;         // 10104
extern int g_wand_size;              // 10105
extern int g_wand_target;            // 10112
extern bool g_bucket_use_all_layers;  // 10201
extern bool g_bucket_aa;              // 10202
extern bool g_bucket_contiguous;      // 10206
extern bool g_bucket_use_size;        // 10208
extern bool g_bucket_use_selection;   // 10210
extern int g_bucket_expand;           // 10203
extern int g_bucket_tolerance;        // 10204
extern int g_bucket_size;             // 10207
extern int g_bucket_target;           // 10211
extern int g_bucket_opacity;          // 10205

// New-picture dialog.
extern int g_new_pic_width;              // 20001
extern int g_new_pic_height;             // 20002
extern double g_new_pic_resolution;      // 20003
extern double g_setting_20004;           // 20004

// HTML save of the application core.
extern double g_html_save_scale;  // 30409
extern int g_html_save_width;     // 30410, defaults to the screen width
extern int g_html_save_height;    // 30411, defaults to the screen height

// Undo: the live limit is 10 until the settings are loaded, then setting 30003; saving writes
// it into both 30002 and 30003.
extern int g_undo_limit;
extern int g_undo_count_old;  // 30002
extern int g_undo_count;      // 30003

extern bool g_setting_30004;
extern bool g_use_tablet;  // 30005
extern bool g_setting_30010;
extern int g_setting_30011[4];  // 30011-30014

// Lasso and shape tools.
extern int g_lasso_fill_opacity;   // 10301
extern int g_lasso_erase_opacity;  // 10302
extern bool g_lasso_aa;            // 10303
extern bool g_shape_aa;            // 10602
extern bool g_lasso_add;           // 10305
extern int g_shape_pressure;       // 10501
extern bool g_brush_symmetry;      // 10502
extern int g_brush_rot_symmetry;   // 10503
extern int g_shape_opacity;        // 10601
extern int g_shape_erase_opacity;  // 10605

// Panels and controls.
extern int g_setting_30301;
extern int g_setting_30302;
extern int g_setting_30303;
extern int g_setting_30304;
extern int g_setting_30305;

// Gradation tool.
extern int g_gradation_opacity;  // 10701
extern int g_setting_10702;
extern int g_setting_10703;
extern int g_setting_10704;

// Views: the selection tint (30404-30406) and the overlay colours of the brush cursor's outline
// (30412-30414) and of the tool previews (30415-30417).
extern int g_selection_tint_red;
extern int g_selection_tint_green;
extern int g_selection_tint_blue;
extern int g_cursor_outline_red;    // 30412
extern int g_cursor_outline_green;  // 30413
extern int g_cursor_outline_blue;   // 30414
extern int g_tool_guide_red;        // 30415
extern int g_tool_guide_green;      // 30416
extern int g_tool_guide_blue;       // 30417

extern int g_grid_divisions_1;  // 30502
extern int g_grid_divisions_2;  // 30503
extern bool g_setting_30480;
extern int g_setting_30501;        // canvas view rulers
extern bool g_show_selection;      // 30403
extern bool g_doc_window_menu;     // 30580
extern bool g_setting_30581;       // layer view, window commands
extern bool g_setting_30570;       // preferences dialog, navigator
extern bool g_setting_30571;       // preferences dialog, navigator
extern bool g_multi_touch_hand;    // 30550
extern bool g_pack_active_layer;   // 30531
extern bool g_pack_layers;         // 30530
extern bool g_pack_undo;           // 30532
extern bool g_line_eraser;         // 30560
extern bool g_brush_repeat;        // 30510
extern double g_max_brush_size;    // 30520
extern bool g_setting_30407;       // preferences dialog
extern int g_setting_30540;        // brush sets
extern int g_setting_30541;
extern bool g_vector_auto_deselect;  // 30590
// 30600, the SIMD level, is g_simd_level (blend_by_mask.h).
extern int g_hsv_control_style;   // 30306
extern int g_auto_save_minutes;   // 30610, 0 = off

// Read from "dev_mode" of the main settings file at load.
extern bool g_dev_mode;
// Whether the store writes the layout file and the main file at shutdown; both on.
extern bool g_save_layout_config;
extern bool g_save_main_config;
