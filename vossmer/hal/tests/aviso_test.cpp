/*
 * Checks the aviso logger through escribir, which formats its arguments into one line on standard
 * output, and enmudecido, which reports whether the logger has gone quiet. One test checks
 * formatting and the trailing newline. A death test runs each output failure in its own child
 * process, because muting lasts for the whole process. A threaded test checks that lines written
 * at the same time come out whole.
 */
#include "vossmer-hal/aviso.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <thread>
#include <vector>

#include <suite-testing/log_capture.hpp>
#include <suite-testing/temp_env.hpp>

namespace vossmer::hal {
namespace {

TEST(Aviso, WritesOneFormattedLinePerCall) {
    suite::testing::StdoutCapture out;
    // Each {} takes the next argument in order, and every call ends its line with a newline.
    aviso::escribir("vossmer-hal: {} y {}", "uno", 2);
    aviso::escribir("segunda");
    EXPECT_EQ(out.text(), "vossmer-hal: uno y 2\nsegunda\n");
}

// In a child process each (the muted state lasts for the whole process): the
// logger writes into standard output pointed at `target`.
TEST(AvisoDeathTest, BrokenPipeMutesAndOtherErrorsDoNot) {
    // The threadsafe style re-runs the test binary for each child, so the muted state never
    // reaches the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        bool closed_pipe;  // else /dev/full: every write fails with ENOSPC
        bool muted;
    };
    // Only a pipe with no reader (EPIPE) must mute the logger; the failing /dev/full writes must
    // leave it writing.
    for (const Case& c : {Case{"pipe without reader", true, true}, Case{"full disk", false, false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                int fd;
                if (c.closed_pipe) {
                    int p[2];
                    // Exit code 10 marks a failed setup, which keeps it apart from the 1 that
                    // reports a wrong muted state.
                    if (pipe(p) != 0) std::_Exit(10);
                    // With its read end closed, every write to p[1] fails with EPIPE.
                    close(p[0]);
                    fd = p[1];
                } else {
                    fd = open("/dev/full", O_WRONLY);
                }
                dup2(fd, 1);
                // The process survives the write (SIGPIPE is ignored).
                aviso::escribir("primera línea {}", 1);
                const bool after_first = aviso::enmudecido();
                aviso::escribir("segunda línea");
                std::_Exit(after_first == c.muted && aviso::enmudecido() == c.muted ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

TEST(Aviso, LinesFromSeveralThreadsNeverInterleave) {
    // 8 threads each write 300 lines of 500 characters, so 2400 whole lines are expected.
    constexpr int kThreads = 8, kLines = 300, kWidth = 500;
    suite::testing::StdoutCapture out;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Each thread repeats its own letter ('a' to 'h'), so a line mixing two threads shows
            // up as mixed characters.
            const std::string body(kWidth, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i)
                aviso::escribir("{}", body);
        });
    for (auto& th : threads)
        th.join();
    const std::string text = out.text();
    std::map<char, int> counts;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        ASSERT_EQ(line.size(), static_cast<std::size_t>(kWidth));
        // Any character that differs from the first one means two writes were interleaved inside
        // the line.
        ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos) << "mixed line";
        counts[line[0]] += 1;
        start = end + 1;
    }
    // Every thread must appear, each with exactly kLines lines, so no line was lost or split.
    EXPECT_EQ(counts.size(), static_cast<std::size_t>(kThreads));
    for (auto [c, n] : counts)
        EXPECT_EQ(n, kLines) << c;
}

}  // namespace
}  // namespace vossmer::hal
