/*
 * Provides scoped changes to the environment and a temporary directory for tests. ScopedEnv
 * records a variable's old value, sets or unsets it, and puts the old state back when destroyed; a
 * moved-from ScopedEnv restores nothing. TempDir creates a unique directory and points each named
 * variable at it through ScopedEnv. On destruction it restores those variables before removing the
 * tree.
 */
#include "suite-testing/temp_env.hpp"

#include <stdlib.h>

#include <fstream>
#include <iterator>

#include "suite-base/check.hpp"

namespace suite::testing {

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

ScopedEnv::ScopedEnv(ScopedEnv&& other) noexcept
    : name_(std::move(other.name_)), old_(std::move(other.old_)), active_(other.active_) {
    // Only the moved-to object restores the variable, so it is never restored twice.
    other.active_ = false;
}

ScopedEnv::~ScopedEnv() {
    if (!active_) return;
    if (old_)
        ::setenv(name_.c_str(), old_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

TempDir::TempDir(std::initializer_list<const char*> env_vars) {
    std::string templ = (std::filesystem::temp_directory_path() / "fv-test-XXXXXX").native();
    suite::check(::mkdtemp(templ.data()) != nullptr, "mkdtemp failed");
    root_ = templ;
    env_.reserve(env_vars.size());
    for (const char* name : env_vars)
        env_.emplace_back(name, root_.native());
}

TempDir::~TempDir() {
    env_.clear();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
}

void TempDir::write(std::string_view relative, std::string_view content) const {
    const std::filesystem::path target = file(relative);
    // Missing parent directories are created, so a relative path like "a/b/c.txt" works in an
    // empty directory.
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string TempDir::read(std::string_view relative) const {
    // A missing file opens as a failed stream, and reading that stream yields an empty string.
    std::ifstream in(file(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace suite::testing
