#pragma once
// Every command id, named once. The numbers are stored in shortcut files, key-command files and
// scripts, so a value never changes; a new command takes a free number in its block. The high
// byte picks the block handler (command_blocks.h), 0x8000 itself is no command.

namespace paint {

constexpr int cmd_none = 0x8000;  // a separator, an unbound key: always disabled

// The file block: pictures, saving, recent files, pages, preferences, exit.
constexpr int cmd_file_new = 0x8201;
constexpr int cmd_file_open = 0x8202;
constexpr int cmd_file_save = 0x8203;
constexpr int cmd_file_save_as = 0x8204;
constexpr int cmd_file_new_of_size = 0x8205;
constexpr int cmd_file_save_for_web = 0x8206;
constexpr int cmd_file_duplicate = 0x8207;
constexpr int cmd_file_close = 0x8208;
constexpr int cmd_file_recent = 0x8210;
constexpr int cmd_file_preferences = 0x8211;
constexpr int cmd_file_next_page = 0x8212;
constexpr int cmd_file_previous_page = 0x8213;
constexpr int cmd_file_save_from_view = 0x8214;
constexpr int cmd_file_exit = 0x8220;
constexpr int cmd_file_unused_first = 0x8240;
constexpr int cmd_file_unused_last = 0x825F;

// The edit block: undo, clipboard, fill, nudging floating pixels, free transform.
constexpr int cmd_edit_undo = 0x8301;
constexpr int cmd_edit_redo = 0x8302;
constexpr int cmd_edit_clear_undo = 0x8303;
constexpr int cmd_edit_fill = 0x830A;
constexpr int cmd_edit_copy = 0x8311;
constexpr int cmd_edit_cut = 0x8312;
constexpr int cmd_edit_paste = 0x8313;
constexpr int cmd_edit_erase = 0x8314;
constexpr int cmd_edit_nudge_up = 0x8316;
constexpr int cmd_edit_nudge_down = 0x8317;
constexpr int cmd_edit_nudge_left = 0x8318;
constexpr int cmd_edit_nudge_right = 0x8319;
constexpr int cmd_edit_selection_op_1 = 0x8320;
constexpr int cmd_edit_selection_op_2 = 0x8321;
constexpr int cmd_edit_selection_op_3 = 0x8322;
constexpr int cmd_edit_selection_op_4 = 0x8323;
constexpr int cmd_edit_free_transform = 0x8324;
constexpr int cmd_edit_paste_with_alpha = 0x8325;
constexpr int cmd_edit_copy_with_alpha = 0x8326;

// The image block: canvas size and colour corrections.
constexpr int cmd_image_canvas_size = 0x8401;
constexpr int cmd_image_tone_curve = 0x8402;
constexpr int cmd_image_tone_curve_hsv = 0x8403;
constexpr int cmd_image_trim_to_selection = 0x8404;

// The layer block.
constexpr int cmd_layer_new = 0x8501;
constexpr int cmd_layer_duplicate = 0x8502;
constexpr int cmd_layer_delete = 0x8503;
constexpr int cmd_layer_merge_down = 0x8504;
constexpr int cmd_layer_new_vector = 0x8505;
constexpr int cmd_layer_new_pen_stroke = 0x8507;
constexpr int cmd_layer_clear = 0x850A;
constexpr int cmd_layer_extract_line = 0x8510;
constexpr int cmd_layer_flip_horizontal = 0x8511;
constexpr int cmd_layer_flip_vertical = 0x8512;
constexpr int cmd_layer_new_1bit = 0x8513;
constexpr int cmd_layer_new_8bit = 0x8514;
constexpr int cmd_layer_change_colour = 0x8516;
constexpr int cmd_layer_duplicate_folder = 0x8517;
constexpr int cmd_layer_duplicate_folder_visible = 0x8518;
constexpr int cmd_layer_clip_to_below = 0x8520;
constexpr int cmd_layer_unclip = 0x8521;
// The picture's running command while the layer options dialog renames a layer.
constexpr int cmd_layer_rename = 0x8536;
constexpr int cmd_layer_save_png = 0x8537;
constexpr int cmd_layer_show_active_only = 0x8538;
constexpr int cmd_layer_new_group = 0x8539;
constexpr int cmd_layer_load_pen_stroke = 0x8540;
constexpr int cmd_layer_save_pen_stroke = 0x8541;
constexpr int cmd_layer_select_below = 0x8550;
constexpr int cmd_layer_select_above = 0x8551;
constexpr int cmd_layer_dry = 0x8552;
constexpr int cmd_layer_edit_mask = 0x8570;

// The selection block, alpha channels included.
constexpr int cmd_select_all = 0x8601;
constexpr int cmd_select_deselect = 0x8602;
constexpr int cmd_select_invert = 0x8603;
constexpr int cmd_select_expand = 0x8610;
constexpr int cmd_select_contract = 0x8611;
constexpr int cmd_select_show = 0x8613;
constexpr int cmd_select_load_channel = 0x8614;
constexpr int cmd_select_save_to_channel = 0x8615;
constexpr int cmd_select_new_channel = 0x8616;
constexpr int cmd_select_delete_channel = 0x8617;
// The picture's running command while the channel options dialog renames a channel.
constexpr int cmd_select_rename_channel = 0x8618;
constexpr int cmd_select_load_clicked_channel = 0x8619;
constexpr int cmd_select_add_channel = 0x8620;
constexpr int cmd_select_add_to_channel = 0x8621;
constexpr int cmd_select_expand_1px = 0x8630;
constexpr int cmd_select_contract_1px = 0x8631;

// The path block.
constexpr int cmd_path_new = 0x8701;
constexpr int cmd_path_delete = 0x8702;
constexpr int cmd_path_stroke = 0x8703;
constexpr int cmd_path_fill = 0x8704;

// The sample brushes.
constexpr int cmd_sample_brush_1 = 0x8901;
constexpr int cmd_sample_brush_2 = 0x8902;

// The view block (run by the current canvas view).
constexpr int cmd_view_new = 0x8B01;
constexpr int cmd_view_new_mirrored = 0x8B02;
constexpr int cmd_view_new_tab = 0x8B03;
constexpr int cmd_view_reset = 0x8B11;
constexpr int cmd_view_zoom_in = 0x8B12;
constexpr int cmd_view_zoom_out = 0x8B13;
constexpr int cmd_view_actual_size = 0x8B14;
constexpr int cmd_view_fit = 0x8B15;
constexpr int cmd_view_fit_unrotated = 0x8B16;
constexpr int cmd_view_reset_rotation = 0x8B17;
constexpr int cmd_view_zoom_in_at_cursor = 0x8B18;
constexpr int cmd_view_zoom_out_at_cursor = 0x8B19;
constexpr int cmd_view_mirror = 0x8B20;
constexpr int cmd_view_mirror_vertical = 0x8B21;
constexpr int cmd_view_antialias = 0x8B22;
constexpr int cmd_view_next = 0x8B23;
constexpr int cmd_view_ruler = 0x8B24;
constexpr int cmd_view_ruler_axis = 0x8B25;
constexpr int cmd_view_high_quality_a = 0x8B26;
constexpr int cmd_view_high_quality_b = 0x8B27;
constexpr int cmd_view_mirror_at_cursor = 0x8B28;
constexpr int cmd_view_mirror_vertical_at_cursor = 0x8B29;
constexpr int cmd_view_scroll_left = 0x8B30;
constexpr int cmd_view_scroll_right = 0x8B31;
constexpr int cmd_view_scroll_up = 0x8B32;
constexpr int cmd_view_scroll_down = 0x8B33;
constexpr int cmd_view_rotate_step_cw = 0x8B38;
constexpr int cmd_view_rotate_step_ccw = 0x8B39;
constexpr int cmd_view_rotate_cw = 0x8B40;
constexpr int cmd_view_rotate_ccw = 0x8B41;
constexpr int cmd_view_rotate_cw_large = 0x8B42;
constexpr int cmd_view_rotate_ccw_large = 0x8B43;
constexpr int cmd_view_rotate_cw_at_cursor = 0x8B44;
constexpr int cmd_view_rotate_ccw_at_cursor = 0x8B45;
constexpr int cmd_view_rotate_cw_large_at_cursor = 0x8B46;
constexpr int cmd_view_rotate_ccw_large_at_cursor = 0x8B47;
constexpr int cmd_view_rotate_180_at_cursor = 0x8B48;
constexpr int cmd_view_rotation_symmetry_centre = 0x8B50;
constexpr int cmd_view_mirror_symmetry_axis = 0x8B51;
constexpr int cmd_view_rotation_centre_at_cursor = 0x8B52;
constexpr int cmd_view_mirror_axis_at_cursor = 0x8B53;
constexpr int cmd_view_load_vanishing_point_1 = 0x8B61;
constexpr int cmd_view_load_vanishing_point_2 = 0x8B62;
constexpr int cmd_view_load_vanishing_point_3 = 0x8B63;
constexpr int cmd_view_load_vanishing_point_4 = 0x8B64;
constexpr int cmd_view_load_vanishing_point_5 = 0x8B65;
constexpr int cmd_view_load_vanishing_point_6 = 0x8B66;
constexpr int cmd_view_save_vanishing_point_1 = 0x8B71;
constexpr int cmd_view_save_vanishing_point_2 = 0x8B72;
constexpr int cmd_view_save_vanishing_point_3 = 0x8B73;
constexpr int cmd_view_save_vanishing_point_4 = 0x8B74;
constexpr int cmd_view_save_vanishing_point_5 = 0x8B75;
constexpr int cmd_view_save_vanishing_point_6 = 0x8B76;

// The tool block: tool selection and the brush sub-modes.
constexpr int cmd_tool_brush = 0x8C01;
constexpr int cmd_tool_eraser = 0x8C02;
constexpr int cmd_tool_selection_brush = 0x8C03;
constexpr int cmd_tool_selection_eraser = 0x8C04;
constexpr int cmd_tool_eyedropper = 0x8C10;
constexpr int cmd_tool_bucket = 0x8C20;
constexpr int cmd_tool_magic_wand = 0x8C21;
constexpr int cmd_tool_lasso = 0x8C22;
constexpr int cmd_tool_rect_select = 0x8C23;
constexpr int cmd_tool_gradation = 0x8C24;
constexpr int cmd_tool_hand = 0x8C30;
constexpr int cmd_tool_zoom = 0x8C31;
constexpr int cmd_tool_rotate = 0x8C32;
constexpr int cmd_tool_move = 0x8C40;
constexpr int cmd_tool_path = 0x8C50;
constexpr int cmd_tool_vector = 0x8C51;
constexpr int cmd_tool_koma_guide = 0x8C60;
constexpr int cmd_brush_mode_base = 0x8CA0;
constexpr int cmd_brush_mode_freehand = 0x8CA1;
constexpr int cmd_brush_mode_line = 0x8CA2;
constexpr int cmd_brush_mode_polyline = 0x8CA3;
constexpr int cmd_brush_mode_curve = 0x8CA4;
constexpr int cmd_brush_mode_ellipse = 0x8CA5;
constexpr int cmd_brush_mode_rectangle = 0x8CA6;
constexpr int cmd_brush_mode_bezier = 0x8CA7;

// The window block: tool windows, panels, layouts, start page.
constexpr int cmd_window_submenu = 0x8D00;
constexpr int cmd_window_brush = 0x8D01;
constexpr int cmd_window_layer = 0x8D02;
constexpr int cmd_window_colour = 0x8D03;
constexpr int cmd_window_navigator = 0x8D04;
constexpr int cmd_window_toggle_all = 0x8D06;
constexpr int cmd_window_brush_set = 0x8D07;
constexpr int cmd_window_tool_options = 0x8D08;
constexpr int cmd_window_custom_1 = 0x8D11;
constexpr int cmd_window_custom_2 = 0x8D12;
constexpr int cmd_window_custom_3 = 0x8D13;
constexpr int cmd_window_custom_4 = 0x8D14;
constexpr int cmd_window_vector_pressure = 0x8D1A;
constexpr int cmd_window_panel_1 = 0x8D1B;
constexpr int cmd_window_panel_2 = 0x8D1C;
constexpr int cmd_window_create_custom = 0x8D20;
constexpr int cmd_window_key_settings = 0x8D21;
constexpr int cmd_window_layer_view = 0x8D28;
constexpr int cmd_window_layer_view_reverse = 0x8D29;
constexpr int cmd_window_save_layout = 0x8D30;
constexpr int cmd_window_save_layout_1 = 0x8D31;
constexpr int cmd_window_save_layout_2 = 0x8D32;
constexpr int cmd_window_save_layout_3 = 0x8D33;
constexpr int cmd_window_save_layout_4 = 0x8D34;
constexpr int cmd_window_load_layout = 0x8D40;
constexpr int cmd_window_load_layout_1 = 0x8D41;
constexpr int cmd_window_load_layout_2 = 0x8D42;
constexpr int cmd_window_load_layout_3 = 0x8D43;
constexpr int cmd_window_load_layout_4 = 0x8D44;
constexpr int cmd_window_toolbox_size = 0x8D60;
constexpr int cmd_window_toolbox_colour = 0x8D61;
constexpr int cmd_window_toolbox_direction = 0x8D62;
constexpr int cmd_window_panel1_colour = 0x8D70;
constexpr int cmd_window_panel1_brush_1 = 0x8D71;
constexpr int cmd_window_panel1_brush_2 = 0x8D72;
constexpr int cmd_window_tab = 0x8D7A;
constexpr int cmd_window_start = 0x8D80;
constexpr int cmd_window_layout = 0x8D81;

// The help block.
constexpr int cmd_help_version = 0x8E10;

// Options outside the blocks: brush steps, colours, switches, canvas division, brush files.
constexpr int cmd_brush_size_up = 0x9011;
constexpr int cmd_brush_size_down = 0x9012;
constexpr int cmd_hsv_control_switch = 0x9013;
constexpr int cmd_eyedropper_screen_back = 0x9018;
constexpr int cmd_eyedropper_layer_back = 0x9019;
constexpr int cmd_colour_swap = 0x9021;
constexpr int cmd_eyedropper_screen = 0x9022;
constexpr int cmd_colour_reset = 0x9023;
constexpr int cmd_toolbox_wider = 0x9026;
constexpr int cmd_toolbox_narrower = 0x9027;
constexpr int cmd_hsv_control_reverse = 0x9028;
constexpr int cmd_eyedropper_layer = 0x9029;
constexpr int cmd_brush_opacity_10 = 0x9031;
constexpr int cmd_brush_opacity_20 = 0x9032;
constexpr int cmd_brush_opacity_30 = 0x9033;
constexpr int cmd_brush_opacity_40 = 0x9034;
constexpr int cmd_brush_opacity_50 = 0x9035;
constexpr int cmd_brush_opacity_60 = 0x9036;
constexpr int cmd_brush_opacity_70 = 0x9037;
constexpr int cmd_brush_opacity_80 = 0x9038;
constexpr int cmd_brush_opacity_90 = 0x9039;
constexpr int cmd_brush_opacity_100 = 0x9040;
constexpr int cmd_colour_transparent = 0x9050;
constexpr int cmd_colour_link = 0x9051;
constexpr int cmd_colour_link_h = 0x9052;
constexpr int cmd_colour_link_s = 0x9053;
constexpr int cmd_colour_link_v = 0x9054;
constexpr int cmd_multi_touch_hand = 0x9055;
constexpr int cmd_vector_auto_deselect = 0x905A;
constexpr int cmd_division_crop = 0x9060;
constexpr int cmd_division_none = 0x9061;
constexpr int cmd_division_2x2 = 0x9062;
constexpr int cmd_division_4x4 = 0x9063;
constexpr int cmd_division_4x4_b = 0x9064;
constexpr int cmd_dressup_export = 0x9068;
constexpr int cmd_correction_low = 0x9071;
constexpr int cmd_correction_medium = 0x9075;
constexpr int cmd_correction_high = 0x907A;
constexpr int cmd_temp_dir = 0x9081;
constexpr int cmd_line_eraser = 0x9082;
constexpr int cmd_brush_stamp = 0x9083;
constexpr int cmd_koma_guide_clear = 0x9085;
constexpr int cmd_brush_file_save = 0x9090;
constexpr int cmd_brush_file_load = 0x9091;
constexpr int cmd_brush_text_paste = 0x9092;
constexpr int cmd_brush_text_copy = 0x9093;
constexpr int cmd_brush_pressure_jitter = 0x90A0;
constexpr int cmd_brush_pressure_lattice = 0x90A1;
constexpr int cmd_brush_pressure_supplement = 0x90A2;
constexpr int cmd_brush_pressure_spacing = 0x90A3;
constexpr int cmd_brush_layer_opacity_jitter = 0x90B0;
constexpr int cmd_auto_save_off = 0x90C0;
constexpr int cmd_auto_save_5 = 0x90C1;
constexpr int cmd_auto_save_10 = 0x90C2;
constexpr int cmd_auto_save_15 = 0x90C3;
constexpr int cmd_auto_save_20 = 0x90C4;
constexpr int cmd_simd_off = 0x90E0;
constexpr int cmd_simd_sse2 = 0x90E4;
constexpr int cmd_replay_record = 0x90EC;

// The script menu: entry n of the script host runs as cmd_script_first + n.
constexpr int cmd_script_first = 0x9100;

}  // namespace paint
