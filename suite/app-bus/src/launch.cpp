#include <app-bus/launch.hpp>

#include <array>
#include <cstdlib>

#include <suite-base/check.hpp>
#include <suite-base/utf8.hpp>

#include "text.hpp"

namespace appbus {
namespace {

constexpr std::string_view kWasmRunner = "vossmer-wasm-open";
constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";

// The value of an environment variable when it is set and valid UTF-8.
std::optional<std::string_view> env_text(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || !suite::is_valid_utf8(value)) return std::nullopt;
    return std::string_view(value);
}

[[nodiscard]] IoError refused_option(std::string_view what) {
    return {IoErrorKind::invalid_input,
            std::string(what) + " rechazado: empieza por \"-\" y el programa lo tomaría por una opción"};
}

// The URL's scheme (the text before the first ":", when it is one by RFC 3986).
std::optional<std::string_view> scheme_of(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view scheme = url.substr(0, colon);
    const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(scheme[0])) return std::nullopt;
    for (char c : scheme)
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
    return scheme;
}

constexpr std::array<std::string_view, 4> kOpenableSchemes = {"http", "https", "mailto", "file"};

std::optional<IoError> refuse_url(std::string_view url) {
    if (url.starts_with('-')) return refused_option("URL");
    const auto scheme = scheme_of(url);
    if (scheme)
        for (std::string_view allowed : kOpenableSchemes)
            if (text::ascii_iequal(*scheme, allowed)) return std::nullopt;
    return IoError{IoErrorKind::invalid_input,
                   "URL rechazada: solo se abren enlaces http, https, mailto y file"};
}

Command command_of(const std::vector<std::string>& line) {
    suite::check(!line.empty(), "candidato no vacío");
    return Command{line.front(), std::vector<std::string>(line.begin() + 1, line.end())};
}

[[nodiscard]] std::expected<std::optional<Process>, IoError> started(const Command& command) {
    auto process = command.start();
    if (!process) return std::unexpected(std::move(process.error()));
    return std::optional<Process>(std::move(*process));
}

}  // namespace

bool AppEntry::handles_mime(std::string_view mime) const {
    for (const std::string& handle : handles) {
        if (handle == mime) return true;
        if (!handle.empty() && handle.back() == '/' && mime.starts_with(handle)) return true;
    }
    return false;
}

std::expected<std::optional<Process>, IoError> AppEntry::spawn() const {
    Command command;
    if (const auto* exec = std::get_if<Exec>(&launch)) {
        command = Command{exec->exec, exec->args};
        asegurar_xdg_data_dirs(command);
    } else if (const auto* wasm = std::get_if<Wasm>(&launch)) {
        // The runner's own interface. The grant travels only in the argument
        // vector; no diagnostic here ever prints the arguments.
        command = Command{std::string(kWasmRunner), {"--hash", wasm->wasm}};
        if (wasm->grant) {
            command.args.emplace_back("--grant");
            command.args.push_back(*wasm->grant);
        }
        if (!label.empty()) {
            command.args.emplace_back("--name");
            command.args.push_back(label);
        }
    } else {
        return std::optional<Process>();
    }
    return started(command);
}

std::expected<std::optional<Process>, IoError> AppEntry::open(std::string_view target) const {
    const auto* exec = std::get_if<Exec>(&launch);
    if (exec == nullptr) return std::optional<Process>();
    if (target.starts_with('-')) return std::unexpected(refused_option("destino"));
    Command command{exec->exec, expand_target(exec->args, target)};
    asegurar_xdg_data_dirs(command);
    return started(command);
}

LaunchOutcome ProcessLauncher::launch(const AppEntry& entry) {
    auto started = entry.spawn();
    if (!started) return {LaunchOutcome::Kind::failed, std::move(started.error().message)};
    if (!*started) return {LaunchOutcome::Kind::nothing_started};
    // Dropping the process hands it to the reaper without waiting.
    return {LaunchOutcome::Kind::started};
}

std::vector<std::string> expand_target(const std::vector<std::string>& args, std::string_view target) {
    std::vector<std::string> out;
    out.reserve(args.size() + 1);
    bool placeholder = false;
    for (const std::string& arg : args) {
        if (arg.find("%f") == std::string::npos && arg.find("%u") == std::string::npos) {
            out.push_back(arg);
            continue;
        }
        placeholder = true;
        std::string expanded;
        for (std::size_t i = 0; i < arg.size(); ++i) {
            if (arg[i] == '%' && i + 1 < arg.size() && (arg[i + 1] == 'f' || arg[i + 1] == 'u')) {
                expanded.append(target);
                ++i;
            } else {
                expanded.push_back(arg[i]);
            }
        }
        out.push_back(std::move(expanded));
    }
    if (!placeholder) out.emplace_back(target);
    return out;
}

void asegurar_xdg_data_dirs(Command& command) {
    if (const auto dirs = env_text("XDG_DATA_DIRS"); dirs && !text::trim(*dirs).empty()) return;
    command.env.emplace_back("XDG_DATA_DIRS", std::string(kDefaultDataDirs));
}

std::vector<std::vector<std::string>> resolve_open_command(std::string_view url,
                                                           std::optional<std::string_view> browser) {
    std::vector<std::vector<std::string>> candidates;
    if (browser) {
        for (std::string_view piece : text::split_non_empty(*browser, ':')) {
            std::vector<std::string> words = text::split_white_space(text::trim(piece));
            if (words.empty()) continue;
            bool substituted = false;
            for (std::string& word : words) {
                if (word.find("%s") == std::string::npos) continue;
                word = text::replace_all(word, "%s", url);
                substituted = true;
            }
            if (!substituted) words.emplace_back(url);
            candidates.push_back(std::move(words));
        }
    }
    candidates.push_back({"xdg-open", std::string(url)});
    candidates.push_back({"gio", "open", std::string(url)});
    return candidates;
}

std::expected<Process, IoError> open_url(std::string_view url) {
    if (auto refusal = refuse_url(url)) return std::unexpected(std::move(*refusal));
    std::optional<std::string_view> browser = env_text("BROWSER");
    if (browser && browser->empty()) browser.reset();

    std::optional<IoError> last_error;
    for (const std::vector<std::string>& line : resolve_open_command(url, browser)) {
        auto started = command_of(line).start();
        if (started) return std::move(*started);
        last_error = std::move(started.error());
    }
    if (last_error) return std::unexpected(std::move(*last_error));
    return std::unexpected(IoError{IoErrorKind::not_found, "sin abridor de URLs"});
}

std::optional<std::string> default_browser() {
    const Command query{"xdg-mime", {"query", "default", "x-scheme-handler/https"}};
    const auto printed = query.output();
    if (!printed) return std::nullopt;
    const std::string text = text::lossy_utf8(*printed);
    const std::string_view id = text::trim(text);
    if (id.empty()) return std::nullopt;
    return std::string(id);
}

}  // namespace appbus
