#pragma once
// The outline-overlay interface lives with the grids that also drive it.
#include "vector/canvas_ui.h"
