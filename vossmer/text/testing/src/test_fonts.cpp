#include <vossmer-text-test-fonts/test_fonts.hpp>

#include <fontconfig/fontconfig.h>

#include <cstdlib>

namespace vossmer::text::test_fonts {

namespace {

void use_fontconfig(const char* file) {
    setenv("FONTCONFIG_FILE", file, 1);
    FcInitReinitialize();
}

// Runs before main, so before any test or benchmark creates a typesetter.
const bool configured = [] {
    setenv("FONTCONFIG_FILE", FV_TEXT_TEST_FONTCONFIG, 1);
    return true;
}();

}  // namespace

ScopedFontConfig::ScopedFontConfig(const char* fontconfig_file) {
    use_fontconfig(fontconfig_file);
}

ScopedFontConfig::~ScopedFontConfig() {
    use_fontconfig(FV_TEXT_TEST_FONTCONFIG);
}

}  // namespace vossmer::text::test_fonts
