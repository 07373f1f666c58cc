#pragma once
// A private temporary folder and environment variables set for one scope: the
// one helper every library's tests use for files in user folders.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace suite::testing {

// Sets (or, with no value, unsets) one environment variable and restores what it
// was when the scope ends.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(ScopedEnv&& other) noexcept;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ScopedEnv& operator=(ScopedEnv&&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_;
    bool active_ = true;
};

// A fresh folder under the system's temporary folder, removed with everything in
// it when the scope ends. The variables named at construction (for example
// XDG_CONFIG_HOME) point at it meanwhile.
class TempDir {
  public:
    explicit TempDir(std::initializer_list<const char*> env_vars = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path file(std::string_view relative) const { return root_ / relative; }

    // Writes `content` to a file below the folder, making its parent folders.
    void write(std::string_view relative, std::string_view content) const;
    // The file's bytes; empty when it cannot be read.
    std::string read(std::string_view relative) const;

  private:
    std::filesystem::path root_;
    std::vector<ScopedEnv> env_;
};

}  // namespace suite::testing
