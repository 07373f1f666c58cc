/*
 * Runs a program as a child process. The environment is built from the parent's with the asked
 * changes, then the process forks, sends stdout and stderr to files, and execs the program.
 * running polls without blocking and keeps the first status it sees. wait polls until a time limit
 * and then kills the child, and the destructor kills any child not yet reaped.
 */
#include "vossmer-ui-testing/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

// The parent's environment, read to build the child's.
extern char** environ;

namespace vossmer::ui::testing {

ChildProcess::ChildProcess(const std::string& path, const suite::testing::TempDir& dir,
                           const std::vector<EnvChange>& changes)
    : dir_(dir) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // The match is on "NAME=", so a change to PATH does not drop PATHX.
        const bool changed = std::any_of(changes.begin(), changes.end(),
                                         [&](const EnvChange& c) { return text.starts_with(c.first + "="); });
        if (!changed) env.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (value) env.push_back(name + "=" + *value);
    // envp points into the strings of env, so env must outlive execve; both are prepared before
    // the fork.
    std::vector<char*> envp;
    for (auto& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string out = dir.file("out.txt").string();
    const std::string err = dir.file("err.txt").string();
    std::string program = path;
    pid_ = fork();
    if (pid_ == 0) {
        // Each start truncates out.txt and err.txt, with owner-only permissions.
        const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        char* argv[] = {program.data(), nullptr};
        execve(program.c_str(), argv, envp.data());
        // Reached only if execve fails; the child exits with 127.
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    // Only a child with no recorded status is killed and reaped.
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::running() {
    if (status_) return false;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs. Once reaped, the status is cached, so
    // waitpid is not called again.
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    // A child that did not exit normally is recorded as -2.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    return false;
}

int ChildProcess::wait(std::chrono::seconds limit) {
    using namespace std::chrono_literals;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        // Polls every 20 ms until the limit.
        if (!running()) return *status_;
        std::this_thread::sleep_for(20ms);
    }
    // On timeout the child is killed and reaped so no zombie is left, and the status is recorded
    // as -1.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    status_ = -1;
    return -1;
}

}  // namespace vossmer::ui::testing
