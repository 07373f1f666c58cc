#include "vossmer-text-editor-core/buffer.hpp"

#include <gtest/gtest.h>
