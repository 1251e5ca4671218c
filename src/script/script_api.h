#pragma once
// The script API as scripts see it: the value types with their exact layout, the global
// functions in registration order and the enum of command numbers (qv_command_id).

#include <cstddef>
#include <cstdint>

#include "platform/ansi_string.h"
#include "platform/hook.h"

namespace paint::vsk {

class c_angel_script;

// Handles are the registration numbers of pictures, layers and views; -1 names nothing.
struct qv_image {
  int32_t handle;
};
struct qv_layer {
  int32_t handle;
};
struct qv_canvas {
  int32_t handle;
};
struct qv_point {
  double x;
  double y;
};
struct qv_rgb {
  int32_t r;
  int32_t g;
  int32_t b;
};
struct qv_hsv {
  int32_t h;
  int32_t s;
  int32_t v;
};
struct qv_time {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
};
struct qv_size {
  int32_t width;
  int32_t height;
};

static_assert(sizeof(qv_image) == 4 && sizeof(qv_layer) == 4 && sizeof(qv_canvas) == 4);
static_assert(sizeof(qv_point) == 16 && offsetof(qv_point, y) == 8);
static_assert(sizeof(qv_rgb) == 12 && offsetof(qv_rgb, g) == 4 && offsetof(qv_rgb, b) == 8);
static_assert(sizeof(qv_hsv) == 12 && offsetof(qv_hsv, s) == 4 && offsetof(qv_hsv, v) == 8);
static_assert(sizeof(qv_time) == 24 && offsetof(qv_time, month) == 4 && offsetof(qv_time, day) == 8 &&
              offsetof(qv_time, hour) == 12 && offsetof(qv_time, minute) == 16 && offsetof(qv_time, second) == 20);
static_assert(sizeof(qv_size) == 8 && offsetof(qv_size, height) == 4);

// Registers the types, the 90 functions and the 63 command numbers with the host's engine.
// A function declaration the engine refuses throws "error".
void register_script_api(c_angel_script& host);

// The local date and time the time functions read; tests replace it.
extern hook<qv_time()> script_local_time;

// The generator of rand and srand: state x 214013 + 2531011, bits 16-30 of the state.
int script_rand();
void script_srand(uint32_t seed);

// "91213_0905" for 13 December 2009, 09:05: the year minus 2000, then month, day, "_", hour and
// minute, each of the last four with two digits.
AnsiString script_time_string(const qv_time& t);

}  // namespace paint::vsk
