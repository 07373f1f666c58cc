// Fuzz target of the registry's two readers of user files: the same bytes as a
// description file and as a desktop entry. Neither may crash or recurse without
// bound; an accepted description must survive writing and reading back, and an
// accepted desktop entry must take its target as an argument of its own, never
// pasted into another.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <app-bus/launch.hpp>
#include <app-bus/registry.hpp>

#include "../src/desktop_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto entry = appbus::parse_entry(text)) {
        const auto written = appbus::entry_to_toml(*entry);
        if (!written) std::abort();
        const auto again = appbus::parse_entry(*written);
        if (!again || !(*again == *entry)) std::abort();
    }

    if (auto entry = appbus::detail::desktop_entry_from_text("f.desktop", text)) {
        const auto* exec = std::get_if<appbus::Exec>(&entry->launch);
        if (exec == nullptr) std::abort();
        const auto opened = appbus::expand_target(exec->args, "\x01target");
        if (opened.size() != exec->args.size() + 1 || opened.back() != "\x01target") std::abort();
        for (std::size_t i = 0; i + 1 < opened.size(); ++i)
            if (opened[i].find('\x01') != std::string::npos &&
                exec->args[i].find('\x01') == std::string::npos)
                std::abort();
    }
    return 0;
}
