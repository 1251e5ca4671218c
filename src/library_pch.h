// Standard headers most library sources include, precompiled once per library in the sanitizer
// builds (where parsing them was a third of compiling a typical source).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>
