#include <app-bus/process.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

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

// Waits for `pid` on a detached thread; falls back to a last non-blocking try
// when no thread can be made.
void reap_in_background(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        int status = 0;
        (void)::waitpid(pid, &status, WNOHANG);
    }
}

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
class SpawnSetup {
  public:
    SpawnSetup() {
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
        ::posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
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

std::expected<Process, IoError> spawn(const Command& command, SpawnSetup& setup) {
    std::vector<std::string> argv_texts;
    argv_texts.reserve(command.args.size() + 1);
    argv_texts.push_back(command.program);
    argv_texts.insert(argv_texts.end(), command.args.begin(), command.args.end());
    std::vector<std::string> env_texts = child_environment(command.env);
    std::vector<char*> argv = pointers(argv_texts);
    std::vector<char*> envp = pointers(env_texts);

    const std::string context = "no se pudo iniciar \"" + command.program + "\"";
    if (command.program.empty()) return std::unexpected(io_error_from_errno(ENOENT, context));
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, command.program.c_str(), setup.actions(), setup.attr(), argv.data(),
                                  envp.data());
    if (rc != 0) return std::unexpected(io_error_from_errno(rc, context));
    return Process(pid);
}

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
        if (pid_ > 0) reap_in_background(pid_);
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

Process::~Process() {
    if (pid_ > 0) reap_in_background(pid_);
}

std::expected<int, IoError> Process::wait() {
    if (pid_ <= 0) return std::unexpected(IoError{IoErrorKind::other, "el proceso ya fue esperado"});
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

std::expected<std::string, IoError> Command::output() const {
    Pipe out;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::unexpected(io_error_from_errno(errno, "no se pudo crear una tubería"));
    out.read = fds[0];
    out.write = fds[1];

    SpawnSetup setup;
    ::posix_spawn_file_actions_addopen(setup.actions(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(setup.actions(), out.write, STDOUT_FILENO);
    ::posix_spawn_file_actions_addopen(setup.actions(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    auto child = spawn(*this, setup);
    if (!child) return std::unexpected(std::move(child.error()));
    out.close_write();

    std::string text;
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(out.read, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    (void)child->wait();
    return text;
}

}  // namespace appbus
