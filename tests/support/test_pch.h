// Headers nearly every test source includes, precompiled once per test binary.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(QT_WIDGETS_LIB)
#include <QtWidgets>
#endif
