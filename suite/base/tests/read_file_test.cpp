/*
 * Tests read_regular_file against things found where a file is expected: pipes, device links,
 * dangling links, directories, and files at or past the size cap. Each must give content or one
 * specific refusal, without blocking.
 */
#include <suite-base/read_file.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <suite-testing/temp_env.hpp>

namespace {

namespace fs = std::filesystem;

// Ends the test process when a case takes longer than `seconds`: a read that
// blocks fails the test instead of hanging the run.
struct Deadline {
    // When the alarm fires, the default action of SIGALRM ends the process; the destructor cancels
    // it with alarm(0).
    explicit Deadline(unsigned seconds) { ::alarm(seconds); }
    ~Deadline() { ::alarm(0); }
};

TEST(ReadRegularFile, HostileThingsWhereAFileIsExpected) {
    Deadline deadline(20);
    suite::testing::TempDir dir;
    constexpr std::size_t cap = 1024;
    dir.write("small", "hola");
    // Exactly cap bytes is still read, while cap + 1 further down is refused.
    dir.write("at-cap", std::string(cap, 'x'));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    // /dev/zero never ends, so it must be refused by its type before any read.
    fs::create_symlink("/dev/zero", dir.file("zero"));
    fs::create_symlink(dir.file("missing"), dir.file("dangling"));
    fs::create_directory(dir.file("folder"));
    {
        // Sparse: no block is written, the size alone is past the cap.
        const int fd = ::open(dir.file("sparse").c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        // This gives 1 << 40 bytes of apparent size with no data, so only a size check can refuse
        // it.
        ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);
        ::close(fd);
    }
    dir.write("one-over", std::string(cap + 1, 'x'));

    struct Case {
        const char* name;
        std::optional<std::string> content;  // when read
        std::optional<suite::ReadRefusal> refusal;
    };
    const Case cases[] = {
        {"small", "hola", {}},
        {"at-cap", std::string(cap, 'x'), {}},
        {"pipe", {}, suite::ReadRefusal::special},
        {"zero", {}, suite::ReadRefusal::special},
        {"dangling", {}, suite::ReadRefusal::broken_link},
        {"folder", {}, suite::ReadRefusal::directory},
        {"sparse", {}, suite::ReadRefusal::too_large},
        {"one-over", {}, suite::ReadRefusal::too_large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = suite::read_regular_file(dir.file(c.name), cap);
        if (c.refusal) {
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error(), suite::make_error_code(*c.refusal));
        } else {
            ASSERT_TRUE(read.has_value()) << read.error().message();
            EXPECT_EQ(*read, c.content);
        }
    }
    // Read with the default cap, a missing file is a success holding no content, not an error.
    const auto missing = suite::read_regular_file(dir.file("missing"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_FALSE(missing->has_value());
    // The refusal's error category supplies this message text.
    EXPECT_EQ(suite::make_error_code(suite::ReadRefusal::too_large).message(), "supera el tamaño máximo");
}

}  // namespace
