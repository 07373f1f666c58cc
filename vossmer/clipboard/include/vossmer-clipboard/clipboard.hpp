#pragma once
// The text clipboard the editing code copies to and pastes from, and its three
// implementations: the platform clipboard, an in-memory one and a null one.

#include <optional>
#include <string>
#include <string_view>

namespace vossmer::clipboard {

// A text clipboard. Used on the UI thread.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // The clipboard's text; none when there is none.
    virtual std::optional<std::string> get() = 0;
    // Replaces the clipboard's text; failures are not reported.
    virtual void set(std::string_view text) = 0;
};

// The platform's clipboard (through SDL's video subsystem, which each handle
// keeps initialised). The handle is absent when the platform clipboard cannot
// be reached: no display, or a video driver without one (SDL's offscreen
// driver, which it falls back on without a display). Then `get` gives none and
// `set` does nothing: no text is kept in the process.
// Only text is exchanged; what the clipboard holds that is not valid UTF-8
// text (an image, a failure, another program holding it) reads as none, and
// so does an empty text, which the platform does not tell from no text.
class SystemClipboard final : public Clipboard {
  public:
    SystemClipboard();
    // Opens a new handle of its own.
    SystemClipboard(const SystemClipboard& other);
    SystemClipboard& operator=(const SystemClipboard& other);
    ~SystemClipboard() override;

    bool is_open() const { return open_; }

    std::optional<std::string> get() override;
    // Text up to its first NUL byte, as plain text; failures are ignored.
    void set(std::string_view text) override;

  private:
    bool open_ = false;
};

// A clipboard held in memory: `get` returns what `set` stored last (none at
// first), the empty text included.
class MemClipboard final : public Clipboard {
  public:
    std::optional<std::string> get() override { return text_; }
    void set(std::string_view text) override { text_.emplace(text); }

  private:
    std::optional<std::string> text_;
};

// A clipboard that holds nothing and forgets what it is given.
class NullClipboard final : public Clipboard {
  public:
    std::optional<std::string> get() override { return std::nullopt; }
    void set(std::string_view) override {}
};

}  // namespace vossmer::clipboard
