/*
 * Starts the programs behind applications and URLs. `AppEntry::spawn` builds a `Command` from an
 * `Exec` launch (undoing "%%" escapes) or from a `Wasm` launch via the runner program.
 * `AppEntry::open` adds a target through `expand_target` after refusing option-like, NUL-holding
 * or disallowed URL targets. `open_url` checks and percent-encodes the URL, then tries the
 * `BROWSER` candidates, xdg-open and gio in that order until one starts. Exec commands get a
 * default `XDG_DATA_DIRS` when the environment lacks a usable one. `default_browser` asks xdg-mime
 * within a time and output limit.
 */
#include <app-bus/launch.hpp>

#include <array>
#include <chrono>
#include <cstdlib>

#include <suite-base/check.hpp>
#include <suite-base/utf8.hpp>

#include "file_io.hpp"
#include "text.hpp"

namespace appbus {
namespace {

constexpr std::string_view kWasmRunner = "vossmer-wasm-open";
// The same fallback list that desktop entry discovery uses, passed to started programs.
constexpr std::string_view kDefaultDataDirs = "/usr/local/share:/usr/share";
// These bound the xdg-mime query in `default_browser`: two seconds and 64 KiB of output.
constexpr std::chrono::milliseconds kQueryDeadline{2000};
constexpr std::size_t kQueryOutputLimit = 64 * 1024;

// The value of an environment variable when it is set and valid UTF-8.
std::optional<std::string_view> env_text(const char* name) {
    // A set value that is not valid UTF-8 counts as unset.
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
    // For "mailto:a@b" this gives "mailto"; "1x:y" and ":y" give none, since a scheme needs at
    // least one character and must start with a letter.
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view scheme = url.substr(0, colon);
    const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (!alpha(scheme[0])) return std::nullopt;
    // Any other byte, such as a space in "a b:c", means the text before the colon is not a scheme.
    for (char c : scheme)
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return std::nullopt;
    return scheme;
}

constexpr std::array<std::string_view, 4> kOpenableSchemes = {"http", "https", "mailto", "file"};

// Why a URL is not handed to any program: it could pass for an option, it
// holds a NUL byte, its scheme is not one we open, or it is a file URL that is
// not absolute ("file:notes", "file://host/x").
std::optional<IoError> refuse_url(std::string_view url) {
    // The option check comes first, so "-x:y" is refused as an option whatever its scheme.
    if (url.starts_with('-')) return refused_option("URL");
    if (url.find('\0') != std::string_view::npos)
        return IoError{IoErrorKind::invalid_input, "URL rechazada: contiene un byte nulo"};
    const auto scheme = scheme_of(url);
    bool allowed = false;
    // The scheme is compared case-insensitively, so "HTTPS:" is allowed.
    if (scheme)
        for (std::string_view openable : kOpenableSchemes)
            allowed = allowed || text::ascii_iequal(*scheme, openable);
    if (!allowed)
        return IoError{IoErrorKind::invalid_input,
                       "URL rechazada: solo se abren enlaces http, https, mailto y file"};
    if (text::ascii_iequal(*scheme, "file") && !url.substr(scheme->size()).starts_with(":///"))
        return IoError{IoErrorKind::invalid_input,
                       "URL rechazada: un enlace file debe ser absoluto (file:///...)"};
    return std::nullopt;
}

// The URL with the bytes that no URL holds unencoded (controls, space, quotes,
// angle brackets...) percent-encoded, as a browser would send it: a URL handed
// to a program is one word, whatever that program does with it.
std::string percent_encode_unsafe(std::string_view url) {
    static constexpr char hex[] = "0123456789ABCDEF";
    static constexpr std::string_view unsafe = " \"<>\\^`{|}";
    std::string out;
    out.reserve(url.size());
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes of 0x80 and up pass unchanged, so UTF-8 text stays readable. "%" is not encoded,
        // so existing escapes survive; "a b" becomes "a%20b".
        if (u < 0x20 || u == 0x7F || unsafe.find(c) != std::string_view::npos) {
            out += '%';
            out += hex[u >> 4];
            out += hex[u & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

Command command_of(const std::vector<std::string>& line) {
    // `resolve_open_command` appends the URL to any candidate without a bare "%s" word, so no
    // candidate line is ever empty.
    suite::check(!line.empty(), "candidato no vacío");
    return Command{line.front(), std::vector<std::string>(line.begin() + 1, line.end())};
}

// Wraps a started process in an optional so it shares the return type of the "nothing started"
// case.
[[nodiscard]] std::expected<std::optional<Process>, IoError> started(const Command& command) {
    auto process = command.start();
    if (!process) return std::unexpected(std::move(process.error()));
    return std::optional<Process>(std::move(*process));
}

}  // namespace

bool AppEntry::handles_mime(std::string_view mime) const {
    for (const std::string& handle : handles) {
        if (handle == mime) return true;
        // A handle matches exactly or as a "/"-ended prefix; "text/" matches "text/plain" but not
        // "text".
        if (!handle.empty() && handle.back() == '/' && mime.starts_with(handle)) return true;
    }
    return false;
}

std::expected<std::optional<Process>, IoError> AppEntry::spawn() const {
    Command command;
    if (const auto* exec = std::get_if<Exec>(&launch)) {
        // Arguments are stored with "%" doubled where it could start a code; each "%%" is turned
        // back into "%", so "50%%" reaches the program as "50%".
        command = Command{exec->exec, {}};
        for (const std::string& arg : exec->args)
            command.args.push_back(text::replace_all(arg, "%%", "%"));
        asegurar_xdg_data_dirs(command);
    } else if (const auto* wasm = std::get_if<Wasm>(&launch)) {
        // The runner's own interface. The grant travels only in the argument
        // vector; no diagnostic here ever prints the arguments.
        command = Command{std::string(kWasmRunner), {"--hash", wasm->wasm}};
        // The grant is passed only when the entry has one, and --name only when the label is
        // non-empty.
        if (wasm->grant) {
            command.args.emplace_back("--grant");
            command.args.push_back(*wasm->grant);
        }
        if (!label.empty()) {
            command.args.emplace_back("--name");
            command.args.push_back(label);
        }
    } else {
        // A launch kind that is neither Exec nor Wasm starts nothing, and this is not an error.
        return std::optional<Process>();
    }
    return started(command);
}

std::expected<std::optional<Process>, IoError> AppEntry::open(std::string_view target) const {
    const auto* exec = std::get_if<Exec>(&launch);
    // Only Exec entries can take a target; the others report that nothing was started.
    if (exec == nullptr) return std::optional<Process>();
    // Checks run before the scheme test, so a target with no scheme, such as "/doc/a.pdf", needs
    // only these two. Text like "notes:1" has a scheme-like prefix, so it is judged as a URL and
    // refused.
    if (target.starts_with('-')) return std::unexpected(refused_option("destino"));
    if (target.find('\0') != std::string_view::npos)
        return std::unexpected(
            IoError{IoErrorKind::invalid_input, "destino rechazado: contiene un byte nulo"});
    // A target with a scheme is a URL: the same schemes as `open_url`.
    if (scheme_of(target))
        if (auto refusal = refuse_url(target)) return std::unexpected(std::move(*refusal));
    // Unlike `open_url`, the target is not percent-encoded here.
    Command command{exec->exec, expand_target(exec->args, target)};
    asegurar_xdg_data_dirs(command);
    return started(command);
}

LaunchOutcome ProcessLauncher::launch(const AppEntry& entry) {
    auto started = entry.spawn();
    // The error message is carried into the outcome; an entry that starts nothing gives
    // `nothing_started` rather than a failure.
    if (!started) return {LaunchOutcome::Kind::failed, std::move(started.error().message)};
    if (!*started) return {LaunchOutcome::Kind::nothing_started};
    // Dropping the process hands it to the reaper without waiting.
    return {LaunchOutcome::Kind::started};
}

// Bare "%f" or "%u" is replaced by the target at each occurrence. Inside an argument, "%%" becomes
// "%" and "%f" or "%u" is removed, so "a%fb" gives "ab". With no bare code, the target goes last:
// {"-n"} with "x" gives {"-n", "x"}. Only lowercase f and u are treated as codes here.
std::vector<std::string> expand_target(const std::vector<std::string>& args, std::string_view target) {
    std::vector<std::string> out;
    out.reserve(args.size() + 1);
    bool placed = false;
    for (const std::string& arg : args) {
        if (arg == "%f" || arg == "%u") {
            out.emplace_back(target);
            placed = true;
            continue;
        }
        std::string decoded;
        bool dropped = false;
        for (std::size_t i = 0; i < arg.size(); ++i) {
            const char next = i + 1 < arg.size() ? arg[i + 1] : '\0';
            if (arg[i] == '%' && (next == '%' || next == 'f' || next == 'u')) {
                if (next == '%') decoded += '%';
                dropped = dropped || next != '%';
                ++i;
            } else {
                decoded += arg[i];
            }
        }
        // An argument that was nothing but codes goes with them.
        if (dropped && decoded.empty()) continue;
        out.push_back(std::move(decoded));
    }
    if (!placed) out.emplace_back(target);
    return out;
}

void asegurar_xdg_data_dirs(Command& command) {
    // An unset, non-UTF-8 or blank value gets the default; a usable one is inherited unchanged.
    // The change goes into `command.env`, not this process's environment.
    if (const auto dirs = env_text("XDG_DATA_DIRS"); dirs && !text::trim(*dirs).empty()) return;
    command.env.emplace_back("XDG_DATA_DIRS", std::string(kDefaultDataDirs));
}

// `BROWSER` holds ":"-separated commands, each split on white space. A bare "%s" word becomes the
// URL, and "%s" inside a word is deleted. When no bare "%s" exists, the URL is added as the last
// word. "br -n %s:other" gives {"br", "-n", url} and {"other", url}, followed by xdg-open and gio.
std::vector<std::vector<std::string>> resolve_open_command(std::string_view url,
                                                           std::optional<std::string_view> browser) {
    std::vector<std::vector<std::string>> candidates;
    if (browser) {
        for (std::string_view piece : text::split_non_empty(*browser, ':')) {
            std::vector<std::string> words = text::split_white_space(text::trim(piece));
            if (words.empty()) continue;
            bool substituted = false;
            std::vector<std::string> expanded;
            for (std::string& word : words) {
                if (word == "%s") {
                    expanded.emplace_back(url);
                    substituted = true;
                    continue;
                }
                const bool inside = word.find("%s") != std::string::npos;
                if (inside) word = text::replace_all(word, "%s", "");
                if (!inside || !word.empty()) expanded.push_back(std::move(word));
            }
            if (!substituted) expanded.emplace_back(url);
            words = std::move(expanded);
            candidates.push_back(std::move(words));
        }
    }
    candidates.push_back({"xdg-open", std::string(url)});
    candidates.push_back({"gio", "open", std::string(url)});
    return candidates;
}

std::expected<Process, IoError> open_url(std::string_view given) {
    // Checks run on the text as given, and encoding happens only after the URL is accepted.
    if (auto refusal = refuse_url(given)) return std::unexpected(std::move(*refusal));
    const std::string url = percent_encode_unsafe(given);
    std::optional<std::string_view> browser = env_text("BROWSER");
    // An empty `BROWSER` is treated like an unset one, so only xdg-open and gio are tried.
    if (browser && browser->empty()) browser.reset();

    std::optional<IoError> last_error;
    for (const std::vector<std::string>& line : resolve_open_command(url, browser)) {
        // A candidate that fails to start moves on to the next one; the first that starts is
        // returned, and otherwise the last error is.
        auto started = command_of(line).start();
        if (started) return std::move(*started);
        last_error = std::move(started.error());
    }
    if (last_error) return std::unexpected(std::move(*last_error));
    return std::unexpected(IoError{IoErrorKind::not_found, "sin abridor de URLs"});
}

std::optional<std::string> default_browser() {
    const Command query{"xdg-mime", {"query", "default", "x-scheme-handler/https"}};
    // The query is bounded by `kQueryDeadline` and `kQueryOutputLimit`.
    const auto printed = query.output(kQueryDeadline, kQueryOutputLimit);
    if (!printed) {
        // A query that cannot start says nothing; one that was stopped is worth a line.
        const IoErrorKind kind = printed.error().kind;
        if (kind == IoErrorKind::timed_out || kind == IoErrorKind::too_large)
            report("app-bus: consulta del navegador detenida: " + printed.error().message);
        return std::nullopt;
    }
    // Output is converted leniently and trimmed; empty output means no default is known.
    const std::string text = text::lossy_utf8(*printed);
    const std::string_view id = text::trim(text);
    if (id.empty()) return std::nullopt;
    return std::string(id);
}

}  // namespace appbus
