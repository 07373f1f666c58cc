#pragma once
// The isolated font configuration of tests and benchmarks. Linking the
// `vossmer-text-test-fonts` target points fontconfig at FV_TEXT_TEST_FONTCONFIG
// (an empty font folder) before main, so fallback and family detection see the
// embedded fonts only, whatever the machine has installed.

namespace vossmer::text::test_fonts {

// Points fontconfig at another configuration file (FV_TEXT_NERD_FONTCONFIG, or a
// test's own) for the life of the object, then back at the isolated one.
// Typesetters made inside the scope see the other configuration's fonts.
class ScopedFontConfig {
  public:
    explicit ScopedFontConfig(const char* fontconfig_file);
    ~ScopedFontConfig();
    ScopedFontConfig(const ScopedFontConfig&) = delete;
    ScopedFontConfig& operator=(const ScopedFontConfig&) = delete;
};

}  // namespace vossmer::text::test_fonts
