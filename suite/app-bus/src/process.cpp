#include <app-bus/process.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <suite-base/quote.hpp>

#include "reaper.hpp"

namespace appbus {

std::string_view to_string(const IoError& error) {
    return error.message;
}

IoError io_error_from_errno(int code, std::string_view context) {
    IoErrorKind kind = IoErrorKind::other;
    if (code == ENOENT || code == ENOTDIR) kind = IoErrorKind::not_found;
    if (code == EACCES || code == EPERM) kind = IoErrorKind::permission_denied;
    char buffer[256];
    // The GNU strerror_r returns the text, which may not live in `buffer`.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    std::string message(context);
    if (!message.empty()) message += ": ";
    message += text;
    return {kind, std::move(message)};
}

namespace {

int decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// A copy of our environment with `overrides` set over it, in `NAME=value` form.
std::vector<std::string> child_environment(
    const std::vector<std::pair<std::string, std::string>>& overrides) {
    std::vector<std::string> vars;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string_view var(*e);
        bool overridden = false;
        for (const auto& [name, value] : overrides)
            if (var.size() > name.size() && var.starts_with(name) && var[name.size()] == '=')
                overridden = true;
        if (!overridden) vars.emplace_back(var);
    }
    for (const auto& [name, value] : overrides)
        vars.push_back(name + "=" + value);
    return vars;
}

std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (std::string& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// File actions and attributes released at the end of the scope.
// Whether the child leads a process group of its own, so that it can be
// stopped together with every process it starts.
enum class OwnGroup : bool { no, yes };

class SpawnSetup {
  public:
    explicit SpawnSetup(OwnGroup group = OwnGroup::no) {
        ::posix_spawn_file_actions_init(&actions_);
        ::posix_spawnattr_init(&attr_);
        // The child starts with no blocked signal and SIGPIPE at its default,
        // whatever this process chose for itself.
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&attr_, &none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        ::posix_spawnattr_setsigdefault(&attr_, &defaults);
        short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        if (group == OwnGroup::yes) {
            ::posix_spawnattr_setpgroup(&attr_, 0);
            flags |= POSIX_SPAWN_SETPGROUP;
        }
        ::posix_spawnattr_setflags(&attr_, flags);
    }
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t* actions() { return &actions_; }
    posix_spawnattr_t* attr() { return &attr_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attr_;
};

[[nodiscard]] IoError refused(const Command& command, std::string_view why) {
    return {IoErrorKind::invalid_input,
            "no se pudo iniciar " + suite::quoted_field(command.program) + ": " + std::string(why)};
}

bool holds_nul(std::string_view text) {
    return text.find('\0') != std::string_view::npos;
}

// Why the command is not started as it stands: a NUL byte would cut a text
// short, and a relative program path would run whatever lies under the
// current folder.
std::optional<IoError> refusal_of(const Command& command) {
    bool nul = holds_nul(command.program);
    for (const std::string& arg : command.args)
        nul = nul || holds_nul(arg);
    for (const auto& [name, value] : command.env)
        nul = nul || holds_nul(name) || holds_nul(value);
    if (nul) return refused(command, "un texto contiene un byte nulo");
    if (command.program.find('/') != std::string::npos && !command.program.starts_with('/'))
        return refused(command, "la ruta del programa no es absoluta");
    return std::nullopt;
}

// The program to run: a path as it is, a bare name looked up in the absolute
// folders of PATH only (an empty or relative entry would mean the current
// folder). Without PATH, the system's default folders.
std::expected<std::string, IoError> resolve_program(const Command& command) {
    const std::string context = "no se pudo iniciar " + suite::quoted_field(command.program);
    if (command.program.empty()) return std::unexpected(io_error_from_errno(ENOENT, context));
    if (command.program.starts_with('/')) return command.program;
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "/bin:/usr/bin";
    int error = ENOENT;
    while (true) {
        const std::size_t colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        if (folder.starts_with('/')) {
            std::string candidate(folder);
            if (!candidate.ends_with('/')) candidate += '/';
            candidate += command.program;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                if (::access(candidate.c_str(), X_OK) == 0) return candidate;
                error = EACCES;
            }
        }
        if (colon == std::string_view::npos) break;
        folders.remove_prefix(colon + 1);
    }
    return std::unexpected(io_error_from_errno(error, context));
}

std::expected<Process, IoError> spawn(const Command& command, SpawnSetup& setup) {
    detail::Reaper::shared().poll();
    if (auto refusal = refusal_of(command)) return std::unexpected(std::move(*refusal));
    const auto program = resolve_program(command);
    if (!program) return std::unexpected(program.error());

    std::vector<std::string> argv_texts;
    argv_texts.reserve(command.args.size() + 1);
    argv_texts.push_back(command.program);
    argv_texts.insert(argv_texts.end(), command.args.begin(), command.args.end());
    std::vector<std::string> env_texts = child_environment(command.env);
    std::vector<char*> argv = pointers(argv_texts);
    std::vector<char*> envp = pointers(env_texts);

    // Last of the file actions: the child sees its standard streams and no
    // other descriptor of ours, close-on-exec or not.
    ::posix_spawn_file_actions_addclosefrom_np(setup.actions(), STDERR_FILENO + 1);
    pid_t pid = -1;
    const int rc =
        ::posix_spawn(&pid, program->c_str(), setup.actions(), setup.attr(), argv.data(), envp.data());
    if (rc != 0)
        return std::unexpected(
            io_error_from_errno(rc, "no se pudo iniciar " + suite::quoted_field(command.program)));
    return Process(pid);
}

// A descriptor closed at the end of the scope.
struct ChildFd {
    int fd = -1;
    ~ChildFd() {
        if (fd >= 0) ::close(fd);
    }
};

// A pipe whose ends are closed on exec and at the end of the scope.
struct Pipe {
    int read = -1;
    int write = -1;
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
    void close_write() {
        ::close(write);
        write = -1;
    }
};

}  // namespace

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        if (pid_ > 0) detail::Reaper::shared().adopt(pid_);
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

Process::~Process() {
    if (pid_ > 0) detail::Reaper::shared().adopt(pid_);
}

std::expected<int, IoError> Process::wait() {
    if (pid_ <= 0) return std::unexpected(IoError{IoErrorKind::other, "el proceso ya fue esperado"});
    detail::Reaper::shared().poll();
    int status = 0;
    pid_t got = -1;
    while ((got = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    const int error = errno;
    pid_ = -1;
    if (got < 0) return std::unexpected(io_error_from_errno(error, "no se pudo esperar al proceso"));
    return decode_status(status);
}

std::expected<Process, IoError> Command::start() const {
    SpawnSetup setup;
    return spawn(*this, setup);
}

std::expected<std::string, IoError> Command::output(std::chrono::milliseconds deadline,
                                                    std::size_t max_bytes) const {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + deadline;
    Pipe out;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::unexpected(io_error_from_errno(errno, "no se pudo crear una tubería"));
    out.read = fds[0];
    out.write = fds[1];

    SpawnSetup setup(OwnGroup::yes);
    ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(setup.actions(), out.write, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto child = spawn(*this, setup);
    if (!child) return std::unexpected(std::move(child.error()));
    out.close_write();
    const pid_t pid = child->pid();
    ChildFd ended{detail::open_pidfd(pid)};

    // Reads until the output is closed and the child has ended, whichever is
    // last; a child that keeps either going past the deadline (or its output
    // past the limit) is stopped with its whole group.
    std::string text;
    std::optional<IoError> failure;
    bool reading = true;
    bool exited = false;
    while (reading || !exited) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) {
            failure = IoError{IoErrorKind::timed_out, suite::quoted_field(program) + " no terminó en " +
                                                          std::to_string(deadline.count()) + " ms"};
            break;
        }
        pollfd watch[2];
        nfds_t count = 0;
        if (reading) watch[count++] = pollfd{out.read, POLLIN, 0};
        if (!exited && ended.fd >= 0) watch[count++] = pollfd{ended.fd, POLLIN, 0};
        // Without a descriptor for the child's end, it is looked at often.
        const bool blind = !exited && ended.fd < 0;
        const long wait_ms = blind ? std::min<long>(left.count(), 20) : static_cast<long>(left.count());
        if (::poll(watch, count, static_cast<int>(wait_ms)) < 0 && errno != EINTR) {
            failure = io_error_from_errno(errno, "no se pudo esperar la salida");
            break;
        }
        if (reading && (watch[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char buffer[4096];
            const std::size_t room = max_bytes - text.size() + 1;
            const ssize_t n = ::read(out.read, buffer, std::min(room, sizeof buffer));
            if (n == 0) reading = false;
            if (n < 0 && errno != EINTR && errno != EAGAIN) reading = false;
            if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
            if (text.size() > max_bytes) {
                failure = IoError{IoErrorKind::too_large, suite::quoted_field(program) + " escribió más de " +
                                                              std::to_string(max_bytes) + " bytes"};
                break;
            }
        }
        siginfo_t info{};
        if (!exited && ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            exited = info.si_pid == pid;
    }
    // The group's id stays valid until its leader is reaped below.
    if (failure) ::kill(-pid, SIGKILL);
    (void)child->wait();
    if (failure) return std::unexpected(std::move(*failure));
    return text;
}

}  // namespace appbus
