// The rich caret: blinking after a pause, gliding, and the width diagnostic
// (which counts per process, so its cases run in child processes).

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <suite-testing/temp_env.hpp>
#include <vossmer-text-input/caret.hpp>

namespace vossmer::text_input {
namespace {

TEST(CaretTest, BlinksOnlyAfterThePause) {
    // With a 500 ms pause and a 530 ms period, the caret stays on until 500 + 530 = 1030 ms, is
    // off from 1030 to 1559, on from 1560 to 2089, and off again at 2090.
    const CaretEstilo estilo{.retardo = 500, .periodo = 530};
    struct Row {
        std::uint64_t elapsed;
        bool visible;
    };
    const Row rows[] = {{0, true},     {499, true},  {500, true},  {1029, true}, {1030, false},
                        {1559, false}, {1560, true}, {2089, true}, {2090, false}};
    for (const Row row : rows) {
        SCOPED_TRACE(row.elapsed);
        // Elapsed time is counted from the activity at 10000 ms.
        EXPECT_EQ(estilo.visible_en(10'000 + row.elapsed, 10'000), row.visible);
    }
    EXPECT_TRUE(estilo.visible_en(9'000, 10'000)) << "a clock before the activity counts as 0 ms";
    CaretEstilo steady = estilo;
    steady.parpadea = false;
    EXPECT_TRUE(steady.visible_en(11'100, 10'000));
    // A 0 ms pause and a 0 ms period toggle every millisecond: on at 0 elapsed, off at 1, on at 2.
    const CaretEstilo every_ms{.retardo = 0, .periodo = 0};
    EXPECT_TRUE(every_ms.visible_en(100, 100));
    EXPECT_FALSE(every_ms.visible_en(101, 100));
    EXPECT_TRUE(every_ms.visible_en(102, 100));
}

TEST(CaretTest, GlidesTowardsTheTarget) {
    const CaretEstilo estilo;
    struct Row {
        const char* what;
        double tx, ty, cx, cy;
        bool running;
        double elapsed;
        bool jump;
        PasoCaret expected;
    };
    // A target on another row, or a jump, is reached at once; a distance under half a pixel snaps
    // and stops; with no time elapsed, a larger distance leaves the caret in place but still
    // moving.
    const Row rows[] = {
        {"another line is reached at once", 40, 20, 10, 0, true, 16, false, {40, 20, false}},
        {"a jump", 40, 0, 10, 0, true, 16, true, {40, 0, false}},
        {"less than half a pixel at rest", 10.4, 0, 10, 0, false, 16, false, {10.4, 0, false}},
        {"no time elapsed", 40, 0, 10, 0, true, 0, false, {10, 0, true}},
        {"no time elapsed, within half a pixel", 10.3, 0, 10, 0, true, 0, false, {10.3, 0, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(perseguir(row.tx, row.ty, row.cx, row.cy, row.running, row.elapsed, estilo, row.jump),
                  row.expected);
    }
    // A long wait covers at most half the distance.
    const PasoCaret half = perseguir(110, 0, 10, 0, true, 1e6, estilo, false);
    EXPECT_DOUBLE_EQ(half.x, 60.0);
    EXPECT_TRUE(half.moving);
    CaretEstilo still = estilo;
    still.persigue = false;
    // With gliding off, the caret lands on the target at once.
    EXPECT_EQ(perseguir(110, 0, 10, 0, true, 16, still, false), (PasoCaret{110, 0, false}));
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// Each case warns only in a forked child, so every child starts with the
// counter at 0 whatever ran before in this process.
class WidthDiagnosticTest : public ::testing::Test {
  protected:
    // Each case gets its own temporary folder for the log.
    suite::testing::TempDir dir_;
};

TEST_F(WidthDiagnosticTest, FirstWarningOfAProcessIsNumberZero) {
    const std::filesystem::path log = dir_.file("jitter.log");
    // Only the change from 240 to 252.34 counts; the change from 0 and the 0.6 px change do not,
    // so the counter ends at 1 and the child exits with 0.
    EXPECT_EXIT(
        {
            fijar_ruta_log_jitter(log);
            avisar_ancho_inestable(0.0f, 240.0f);
            avisar_ancho_inestable(240.0f, 240.6f);
            avisar_ancho_inestable(240.0f, 252.34f);
            std::exit(VECES.load() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The entry is numbered from 0 and the widths are written with one decimal, so 252.34 appears
    // as 252.3.
    EXPECT_EQ(read_file(log), "#0 ancho 240.0 -> 252.3\n");
    struct stat info {};
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    // The log is created readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(WidthDiagnosticTest, WritesTwoHundredLinesAtMost) {
    const std::filesystem::path log = dir_.file("jitter.log");
    EXPECT_EXIT(
        {
            fijar_ruta_log_jitter(log);
            for (int i = 0; i < 201; ++i)
                avisar_ancho_inestable(100.0f, 200.0f);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string lines = read_file(log);
    // 201 warnings write 200 lines, numbered #0 to #199.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 200);
    EXPECT_NE(lines.find("#199 ancho 100.0 -> 200.0\n"), std::string::npos);
    EXPECT_EQ(lines.find("#200"), std::string::npos);
}

TEST_F(WidthDiagnosticTest, DoesNotFollowASymbolicLink) {
    dir_.write("target.txt", "intacto\n");
    const std::filesystem::path link = dir_.file("jitter.log");
    std::filesystem::create_symlink(dir_.file("target.txt"), link);
    EXPECT_EXIT(
        {
            fijar_ruta_log_jitter(link);
            avisar_ancho_inestable(240.0f, 252.0f);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Writing through a symbolic link leaves the file it points at unchanged.
    EXPECT_EQ(dir_.read("target.txt"), "intacto\n");
}

TEST_F(WidthDiagnosticTest, DefaultsToAPrivateFolderInTheUserCache) {
    suite::testing::ScopedEnv cache("XDG_CACHE_HOME", dir_.path().string());
    // The default log lies in a vossmer folder under XDG_CACHE_HOME.
    EXPECT_EQ(ruta_log_jitter(), dir_.path() / "vossmer" / "input-jitter.log");
    EXPECT_EXIT(
        {
            avisar_ancho_inestable(240.0f, 252.0f);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(read_file(dir_.path() / "vossmer" / "input-jitter.log"), "#0 ancho 240.0 -> 252.0\n");
    struct stat info {};
    ASSERT_EQ(::stat((dir_.path() / "vossmer").c_str(), &info), 0);
    // The folder is created with owner-only access.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    suite::testing::ScopedEnv no_cache("XDG_CACHE_HOME", std::nullopt);
    // With no XDG_CACHE_HOME and a relative HOME, the path may also be absent, in which case
    // nothing is checked.
    suite::testing::ScopedEnv no_home("HOME", "relative/home");
    // Without an absolute HOME the user database decides; either way the
    // file lies in a .cache folder of a home.
    if (const auto path = ruta_log_jitter()) {
        EXPECT_EQ(path->parent_path().parent_path().filename(), ".cache");
    }
}

}  // namespace
}  // namespace vossmer::text_input
