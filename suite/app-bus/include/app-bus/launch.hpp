#pragma once
// Starting applications and opening links: the launcher interface, target
// expansion, the choice of URL openers and the default browser query.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <app-bus/app_entry.hpp>
#include <app-bus/process.hpp>

namespace appbus {

// What a launch did. A started process is not kept: it is neither waited for
// nor stopped (a background reaper collects it when it ends).
struct LaunchOutcome {
    enum class Kind { started, nothing_started, failed };
    Kind kind;
    // The display text of the start error, for `failed`.
    std::string failure = {};

    bool operator==(const LaunchOutcome&) const = default;
};

// Starts an application and reports the outcome.
class Launcher {
  public:
    virtual ~Launcher() = default;
    [[nodiscard]] virtual LaunchOutcome launch(const AppEntry& entry) = 0;
};

// Starts operating-system processes through `AppEntry::spawn`. Holds no state.
class ProcessLauncher final : public Launcher {
  public:
    [[nodiscard]] LaunchOutcome launch(const AppEntry& entry) override;
};

// The arguments with the target put in: an argument that is exactly "%f" or
// "%u" becomes the target. Inside a larger argument these codes are dropped
// (an argument made only of them goes altogether) and the target is never
// pasted into it, so that no program, a shell above all, finds the target
// inside a text it interprets: "--file=%f" gives "--file=" and the target as
// an argument of its own. "%%" is a literal "%" (decoded here only); any other
// "%" sequence is copied unchanged. When no argument was a whole code, the
// target is appended as a last argument. The target is never searched.
[[nodiscard]] std::vector<std::string> expand_target(const std::vector<std::string>& args,
                                                     std::string_view target);

// When our XDG_DATA_DIRS is unset, not valid UTF-8 or blank, sets it in the
// child's environment to "/usr/local/share:/usr/share"; otherwise the child
// inherits ours.
void asegurar_xdg_data_dirs(Command& command);

// The candidate command lines that open `url`, in the order to try them: first
// one per ":"-separated program of the browser setting (its words split at
// white space; a word that is exactly "%s" becomes the URL, "%s" inside a
// larger word is dropped from it, and the URL is appended when no word was
// exactly "%s"; blank programs skipped), then "xdg-open URL" and "gio open URL".
// The URL is always a word of its own. No candidate is empty.
[[nodiscard]] std::vector<std::vector<std::string>> resolve_open_command(
    std::string_view url, std::optional<std::string_view> browser);

// Opens `url` with the first candidate of `resolve_open_command` that starts,
// the browser setting read from BROWSER (unset, empty or not UTF-8 counts as
// none); the environment is passed on unchanged. Only http, https, mailto and
// absolute file links ("file:///...") are opened; a URL that begins with "-" or
// holds a NUL byte is refused too (kind `invalid_input`). Controls, spaces and
// the other bytes a URL never holds unencoded are percent-encoded before the
// URL is handed on. When every candidate fails, the last start error.
[[nodiscard]] std::expected<Process, IoError> open_url(std::string_view url);

// The desktop-file id of the system's default handler of https links, as
// "xdg-mime query default x-scheme-handler/https" prints it (trimmed); none
// when the query cannot be started or prints only white space. The query runs
// in a process group of its own for at most 2 s and 64 KiB of output; past
// either, the group is killed, one line says so on standard error and the
// answer is none.
std::optional<std::string> default_browser();

}  // namespace appbus
