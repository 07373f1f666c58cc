#include "vossmer-text-editor/state.hpp"

#include <gtest/gtest.h>

namespace vossmer::editor {
namespace {}  // namespace
}  // namespace vossmer::editor
