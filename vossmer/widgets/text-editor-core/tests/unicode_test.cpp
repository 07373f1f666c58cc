#include "vossmer-text-editor-core/unicode.hpp"

#include <gtest/gtest.h>
