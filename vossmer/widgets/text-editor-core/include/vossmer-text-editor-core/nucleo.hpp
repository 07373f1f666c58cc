#pragma once
// The rope under the editor's buffer: a balanced tree of UTF-8 chunks whose
// nodes sum bytes, characters, line breaks and LF characters, so every indexed
// question costs time logarithmic in the text. Copies share their chunks and
// copy a path only when one of them is edited, so a copy is a pointer and never
// sees the other's later edits.
//
// Line breaks are LF, VT, FF, CR, CR LF (one break, also when the two sit in
// different chunks), NEL, LS and PS. Offsets count characters (Unicode scalar
// values) unless a name says bytes. Every operation states the preconditions
// its callers (`Buffer`, which clamps) guarantee; text given to it may hold
// invalid UTF-8, which is stored with each ill-formed sequence replaced by
// U+FFFD.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vossmer::editor {

namespace detail {

// What a node holds, summed. `breaks` counts the node's text on its own: a CR
// at its end is a break there, and becomes half of a CR LF pair when the text
// after the node starts with LF.
struct Summary {
    std::size_t bytes = 0;
    std::size_t chars = 0;
    std::size_t breaks = 0;
    std::size_t lfs = 0;
    bool starts_lf = false;
    bool ends_cr = false;
};

// The summary of `a` followed by `b`.
Summary operator+(const Summary& a, const Summary& b);

struct Node {
    std::atomic<std::uint32_t> refs{1};
    bool leaf = false;
};

void retain(Node* node);
void release(Node* node);

// Shares one reference to a node.
class NodeRef {
  public:
    NodeRef() = default;
    explicit NodeRef(Node* adopted) : node_(adopted) {}
    NodeRef(const NodeRef& other) : node_(other.node_) {
        if (node_) retain(node_);
    }
    NodeRef(NodeRef&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
    NodeRef& operator=(NodeRef other) noexcept {
        std::swap(node_, other.node_);
        return *this;
    }
    ~NodeRef() {
        if (node_) release(node_);
    }
    Node* get() const { return node_; }
    Node*& slot() { return node_; }

  private:
    Node* node_ = nullptr;
};

}  // namespace detail

// A position between two characters of a rope from which characters are read
// forwards and backwards, each step in amortised constant time. It reads the
// text as it was when the cursor was made: later edits of the rope do not
// reach it.
class CharCursor {
  public:
    // The character after the position, moving past it; none at the end.
    std::optional<char32_t> next();
    // The character before the position, moving before it; none at the start.
    std::optional<char32_t> prev();
    // Character offset of the position.
    std::size_t offset() const { return offset_; }

  private:
    friend class Nucleo;
    struct Frame {
        const detail::Node* branch;
        std::size_t index;
    };
    bool step_leaf(bool forward);

    detail::NodeRef root_;
    std::vector<Frame> path_;
    const detail::Node* leaf_ = nullptr;
    std::size_t byte_ = 0;  // within the leaf
    std::size_t offset_ = 0;
};

// The row of the parser's point: how many LF characters come before an offset,
// and the byte offset where the LF-delimited row holding it starts.
struct LfRow {
    std::size_t row = 0;
    std::size_t start_byte = 0;
    bool operator==(const LfRow&) const = default;
};

// A line's first character and its length (as line_len_chars).
struct LineExtent {
    std::size_t start = 0;
    std::size_t length = 0;
    bool operator==(const LineExtent&) const = default;
};

// An offset's line and column.
struct LineCol {
    std::size_t line = 0;
    std::size_t col = 0;
    bool operator==(const LineCol&) const = default;
};

class Nucleo {
  public:
    // Empty text.
    Nucleo();
    static Nucleo from_str(std::string_view text);

    std::string text() const;
    // Characters [start, end); start ≤ end ≤ len_chars.
    std::string slice(std::size_t start, std::size_t end) const;
    // The line's text with its break; line < len_lines.
    std::string line_string(std::size_t line) const;

    // Inserts before the character at `offset` ≤ len_chars.
    void insert(std::size_t offset, std::string_view text);
    // Removes characters [start, end); start ≤ end ≤ len_chars.
    void remove(std::size_t start, std::size_t end);

    // offset < len_chars.
    char32_t char_at(std::size_t offset) const;
    // Byte offset of the character at `offset` ≤ len_chars (len_bytes at the end).
    std::size_t char_to_byte(std::size_t offset) const;
    // Breaks wholly before `offset` ≤ len_chars: an offset between CR and LF is
    // on the CR's line.
    std::size_t char_to_line(std::size_t offset) const;
    // First character of `line` ≤ len_lines (len_chars for line = len_lines).
    std::size_t line_to_char(std::size_t line) const;
    // First byte of `line` ≤ len_lines (len_bytes for line = len_lines).
    std::size_t line_to_byte(std::size_t line) const;
    // The line's characters less its break when that is LF or CR LF; a lone
    // CR, VT, FF, NEL, LS or PS counts. line < len_lines.
    std::size_t line_len_chars(std::size_t line) const { return line_extent(line).length; }
    // Both of the above for line < len_lines, in one pass.
    LineExtent line_extent(std::size_t line) const;
    std::size_t len_chars() const { return info_.chars; }
    std::size_t len_bytes() const { return info_.bytes; }
    std::size_t len_lines() const { return info_.breaks + 1; }
    std::vector<std::size_t> line_lens() const;
    // The line of `offset` ≤ len_chars and its distance from the line's
    // start; the offset between a CR and its LF gets the column before the CR.
    LineCol line_col(std::size_t offset) const;
    // Whether `offset` falls between the CR and the LF of a pair.
    bool splits_crlf(std::size_t offset) const;

    // The chunks the text is stored in, in order: for tests and diagnostics.
    std::vector<std::string_view> chunks() const;

    // Reads from `offset` ≤ len_chars.
    CharCursor chars_at(std::size_t offset) const;
    // LF characters before `offset` ≤ len_chars and the byte where their row starts.
    LfRow lf_row(std::size_t offset) const;

  private:
    Nucleo(detail::Node* root, const detail::Summary& info) : root_(root), info_(info) {}
    void install(detail::Node* root);

    detail::NodeRef root_;  // never null
    detail::Summary info_;
};

}  // namespace vossmer::editor
