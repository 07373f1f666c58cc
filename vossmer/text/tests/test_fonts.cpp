// Points fontconfig at the tests' own configuration (an empty font folder)
// before any test creates a typesetter, so results do not depend on the
// machine's installed fonts.
#include <cstdlib>

namespace {
const bool configured = [] {
    setenv("FONTCONFIG_FILE", FV_TEXT_TEST_FONTCONFIG, 1);
    return true;
}();
}  // namespace
