#pragma once
// Small fake programs for the launcher tests: shell scripts written into a
// temporary folder that stands alone on PATH. They are the programs under
// test's children; the code under test never runs a shell itself.

#include <sys/stat.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <suite-testing/temp_env.hpp>

namespace fake {

// A PATH of only `bin`, and FV_FAKE_OUT naming the folder where recorders
// write what they saw.
struct FakePath {
    suite::testing::TempDir bin;
    suite::testing::TempDir out;
    suite::testing::ScopedEnv path{"PATH", bin.path().native()};
    suite::testing::ScopedEnv out_env{"FV_FAKE_OUT", out.path().native()};

    // An executable script `name` in `bin` running `body` under /bin/sh.
    void program(std::string_view name, std::string_view body) const {
        bin.write(name, "#!/bin/sh\n" + std::string(body) + "\n");
        ::chmod(bin.file(name).c_str(), 0755);
    }

    // A program that writes its arguments, one a line, to "<out>/<name>" and
    // its XDG_DATA_DIRS (or "<unset>") to "<out>/<name>.env", then exits.
    void recorder(std::string_view name) const {
        program(name,
                "out=\"$FV_FAKE_OUT/${0##*/}\"\n"
                ": > \"$out\"\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$out\"; done\n"
                "printf '%s\\n' \"${XDG_DATA_DIRS-<unset>}\" > \"$out.env\"");
    }

    // The lines a recorder wrote; empty when it did not run.
    std::vector<std::string> lines(std::string_view file) const {
        std::vector<std::string> out_lines;
        std::istringstream in(out.read(file));
        for (std::string line; std::getline(in, line);)
            out_lines.push_back(line);
        return out_lines;
    }
};

}  // namespace fake
