#pragma once
// The default user-interface font: a family with Japanese glyphs, at a pixel size, so that a
// fresh machine shows the Japanese texts and every layout keeps its pixel sizes.

// Makes it the application's font; the application object calls it at start.
void install_default_ui_font();
