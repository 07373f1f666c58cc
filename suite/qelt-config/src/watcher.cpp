/*
 * Reloads the configuration when its files change on disk. For the user path, and the context path
 * when there is one, a LayerWatch thread watches the parent directory through inotify and sends an
 * empty event into one shared Channel for each matching change. A debounce thread waits on that
 * channel and, after the quiet time, calls QeltConfig::load and hands the result to the callback.
 * Each LayerWatch owns one Sender, so stop() closes the channel by dropping the watches, then
 * joins or detaches the debounce thread. The debounce thread holds its own pointer to the Channel,
 * so the channel outlives the watcher state.
 */
#include "qelt-config/watcher.hpp"

#include "qelt-config/config.hpp"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "log.hpp"
#include "qelt-config/debounce.hpp"
#include "qelt-config/paths.hpp"

#include <suite-base/replace_file.hpp>

namespace qelt {
namespace {

// An unbounded channel of empty events: many senders, one receiver. It closes
// when the last sender is gone.
class Channel {
  public:
    // Each LayerWatch adds one sender through its Sender. The count starts at zero, so a channel
    // that no Sender has joined reads as closed at once.
    void add_sender() {
        std::lock_guard lock(mutex_);
        ++senders_;
    }
    // Notifies the receiver so that a wait which sees the count reach zero returns closed.
    void drop_sender() {
        std::lock_guard lock(mutex_);
        --senders_;
        ready_.notify_all();
    }
    // Events are counted, not stored: n sends let n calls to receive return event before the
    // receiver has to wait again.
    void send() {
        std::lock_guard lock(mutex_);
        ++pending_;
        ready_.notify_all();
    }
    // Waits for an event until `deadline`; forever when it is absent.
    Received receive(std::optional<Debounce::Clock::time_point> deadline) {
        std::unique_lock lock(mutex_);
        // The receiver wakes on a pending event or when the last sender leaves. With a deadline,
        // wait_until returns false only when neither holds at the deadline, and that is reported
        // as timeout.
        auto ready = [&] { return pending_ > 0 || senders_ == 0; };
        if (deadline) {
            if (!ready_.wait_until(lock, *deadline, ready)) return Received::timeout;
        } else {
            ready_.wait(lock, ready);
        }
        // Once every sender is gone nothing more is reloaded.
        if (senders_ == 0) return Received::closed;
        // Each call consumes exactly one counted event.
        --pending_;
        return Received::event;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::uint64_t pending_ = 0;
    // Live Sender objects; zero means closed, even if pending_ is above zero.
    int senders_ = 0;
};

// One sending end; dropping it releases the sender.
class Sender {
  public:
    // Registers with the channel for the object's whole lifetime. Copying is deleted, so each
    // add_sender is matched by exactly one drop_sender in the destructor.
    explicit Sender(std::shared_ptr<Channel> channel) : channel_(std::move(channel)) {
        channel_->add_sender();
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { channel_->drop_sender(); }
    void send() { channel_->send(); }

  private:
    std::shared_ptr<Channel> channel_;
};

std::string errno_text(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Watches one directory through inotify on a thread of its own and sends an
// event for every creation, modification, rename or removal of one file name.
class LayerWatch {
  public:
    [[nodiscard]] static std::expected<std::unique_ptr<LayerWatch>, ConfigError> start(
        const std::filesystem::path& path, std::shared_ptr<Channel> channel);
    LayerWatch(const LayerWatch&) = delete;
    LayerWatch& operator=(const LayerWatch&) = delete;
    // The write makes the eventfd readable, so the poll in run returns and the thread ends. The
    // descriptors are closed only after the join, because run uses them until then. After a failed
    // start the thread is not joinable, and only the descriptors already opened (not -1) are
    // closed.
    ~LayerWatch() {
        if (thread_.joinable()) {
            std::uint64_t one = 1;
            ssize_t written = ::write(stop_fd_, &one, sizeof one);
            (void)written;
            thread_.join();
        }
        if (inotify_fd_ >= 0) ::close(inotify_fd_);
        if (stop_fd_ >= 0) ::close(stop_fd_);
    }

  private:
    // With file_name_ absent, every entry of the watched directory counts.
    LayerWatch(std::optional<std::string> file_name, std::shared_ptr<Channel> channel)
        : file_name_(std::move(file_name)), sender_(std::move(channel)) {}

    void run();
    void handle(const inotify_event& event);

    std::optional<std::string> file_name_;
    Sender sender_;
    // These stay -1 until start opens them.
    int inotify_fd_ = -1;
    int stop_fd_ = -1;
    std::thread thread_;
};

// Creation, modification of data or metadata, renames onto and away from the name, removal.
constexpr std::uint32_t watched_events =
    IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

// Watches the parent directory rather than the file, so a file that does not exist yet, or one
// replaced by a rename, still produces events. The directory is created first, with owner-only
// permissions, so that the watch can be added. An early return destroys the half-built watch.
std::expected<std::unique_ptr<LayerWatch>, ConfigError> LayerWatch::start(const std::filesystem::path& path,
                                                                          std::shared_ptr<Channel> channel) {
    const auto dir = path.parent_path();
    if (dir.empty()) return std::unexpected(ConfigError{ConfigErrorKind::Io, "config path sin parent"});
    if (auto r = suite::create_dirs(dir, std::filesystem::perms::owner_all); !r)
        return std::unexpected(ConfigError{ConfigErrorKind::Io, r.error().message()});
    std::optional<std::string> name;
    // A path with no file name leaves name empty, and then every change in the directory is sent.
    if (path.has_filename()) name = path.filename().native();
    std::unique_ptr<LayerWatch> watch(new LayerWatch(std::move(name), std::move(channel)));
    auto watch_error = [](int error) {
        return std::unexpected(ConfigError{ConfigErrorKind::Watch, errno_text(error)});
    };
    // Non-blocking so that run can drain the queue until EAGAIN; close-on-exec keeps both
    // descriptors out of child processes.
    watch->inotify_fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch->inotify_fd_ < 0) return watch_error(errno);
    watch->stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (watch->stop_fd_ < 0) return watch_error(errno);
    // IN_ONLYDIR makes this call fail if the parent is not a directory.
    if (::inotify_add_watch(watch->inotify_fd_, dir.c_str(), watched_events | IN_ONLYDIR) < 0)
        return watch_error(errno);
    try {
        // The thread holds a raw pointer; the destructor signals and joins the thread before any
        // member is destroyed.
        watch->thread_ = std::thread([w = watch.get()] { w->run(); });
    } catch (const std::system_error& e) {
        return std::unexpected(ConfigError{ConfigErrorKind::Watch, e.code().message()});
    }
    return watch;
}

void LayerWatch::run() {
    pthread_setname_np(pthread_self(), "qelt-cfg-watch");
    // Aligned so that the casts below read properly aligned inotify_event records; one read can
    // return several records.
    alignas(inotify_event) char buffer[8192];
    pollfd fds[2] = {{inotify_fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    for (;;) {
        // Blocks with no timeout. An interrupted poll is retried; any other failure ends the
        // thread after a warning, and no more events are sent.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            detail::warn("qelt-config: watcher error", std::nullopt, errno_text(errno));
            return;
        }
        // A stop request takes precedence over pending inotify data.
        if (fds[1].revents != 0) return;
        if (fds[0].revents == 0) continue;
        // Drains the non-blocking queue until EAGAIN, then goes back to poll.
        for (;;) {
            ssize_t n = ::read(inotify_fd_, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno != EAGAIN)
                    detail::warn("qelt-config: watcher error", std::nullopt, errno_text(errno));
                break;
            }
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                handle(*event);
                // Each record is the fixed header plus len bytes of NUL-padded name, so this steps
                // to the next record.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
}

void LayerWatch::handle(const inotify_event& event) {
    // The event is sent without checking any name, so a change that was lost still triggers a
    // reload.
    if (event.mask & IN_Q_OVERFLOW) {
        // Events were lost: one of them may have been ours.
        detail::warn("qelt-config: watcher error", std::nullopt, "cola de eventos desbordada");
        sender_.send();
        return;
    }
    // IN_IGNORED means the kernel has removed the watch; after it only the stop signal ends this
    // thread.
    if (event.mask & IN_IGNORED) {
        detail::warn("qelt-config: watcher error", std::nullopt, "la carpeta vigilada ya no existe");
        return;
    }
    if (event.len == 0) return;  // an event about the directory itself names no entry
    // The name is padded with NULs to len bytes; the view stops at the first NUL.
    std::string_view name(event.name);
    if (file_name_ && name != *file_name_) return;
    if (event.mask & watched_events) sender_.send();
}

// Runs on the debounce thread until the channel closes. receive is the wait and Debounce::Clock
// gives the time; each reload loads a fresh QeltConfig and passes it to the callback.
void debounce_loop(Channel& channel, ConfigWatcher::Callback& callback) {
    pthread_setname_np(pthread_self(), "qelt-config-deb");  // "qelt-config-debounce" cut to 15 bytes
    run_debounce(
        debounce_quiet,
        [&](std::optional<Debounce::Clock::time_point> deadline) { return channel.receive(deadline); },
        [] { return Debounce::Clock::now(); }, [&] { callback(QeltConfig::load()); });
}

}  // namespace

// Held behind a pointer, so a moved-from ConfigWatcher holds null and stop() on it does nothing.
struct ConfigWatcher::State {
    std::vector<std::unique_ptr<LayerWatch>> watchers;
    std::thread debounce;
};

ConfigWatcher::ConfigWatcher(std::unique_ptr<State> state) : state_(std::move(state)) {}
ConfigWatcher::ConfigWatcher(ConfigWatcher&&) noexcept = default;

// The current watches are stopped before the other's are taken, so this object never runs two sets
// at once.
ConfigWatcher& ConfigWatcher::operator=(ConfigWatcher&& other) noexcept {
    if (this != &other) {
        stop();
        state_ = std::move(other.state_);
    }
    return *this;
}

ConfigWatcher::~ConfigWatcher() {
    stop();
}

// After the first call state_ is null, and later calls return at once.
void ConfigWatcher::stop() {
    if (!state_) return;
    // Dropping the watches drops every sending end, which closes the channel
    // and lets the debounce thread end at its next wait.
    state_->watchers.clear();
    if (state_->debounce.joinable()) {
        if (state_->debounce.get_id() == std::this_thread::get_id())
            state_->debounce.detach();  // dropped from its own callback: it ends when that returns
        else
            state_->debounce.join();
    }
    // A detached debounce thread keeps running on its own copies of the channel pointer and the
    // callback.
    state_.reset();
}

// Fails with NoConfigDir when there is no user path; the context path is watched only when
// present. The first watch that fails to start fails the whole call, and any watch already started
// is destroyed with state.
std::expected<ConfigWatcher, ConfigError> ConfigWatcher::spawn_callback(Callback callback) {
    auto channel = std::make_shared<Channel>();
    auto state = std::make_unique<State>();
    state->watchers.reserve(2);
    auto user = user_config_path();
    if (!user) return std::unexpected(ConfigError{ConfigErrorKind::NoConfigDir, {}});
    for (const auto& path : {user, context_config_path()}) {
        if (!path) continue;
        auto watch = LayerWatch::start(*path, channel);
        if (!watch) return std::unexpected(watch.error());
        state->watchers.push_back(std::move(*watch));
    }
    try {
        // The lambda captures its own shared pointer to the channel and takes ownership of the
        // callback, so both outlive this function and the State.
        state->debounce =
            std::thread([channel, cb = std::move(callback)]() mutable { debounce_loop(*channel, cb); });
    } catch (const std::system_error&) {
        // No thread: the watcher is returned all the same and never calls back.
    }
    return ConfigWatcher(std::move(state));
}

// The callback ignores everything in the reloaded config except the two entrada values, which
// reach fijar in this order on every reload.
ConfigWatcher::Callback wheel_policy_callback(std::function<void(bool, bool)> fijar) {
    return [fijar = std::move(fijar)](QeltConfig config) {
        fijar(config.entrada.raton_natural(), config.entrada.touchpad_natural());
    };
}

}  // namespace qelt
