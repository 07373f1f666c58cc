#pragma once
// The indenting JSON writer: two spaces per level, every member and every array
// element on a line of its own, "{}" and "[]" when empty, numbers in their
// shortest round-trip form. It writes into a string in memory, where writing
// cannot fail.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace suite::json {

// Appends `value` as a JSON number: the shortest decimal text that reads back as
// the same value, without exponent for decimal exponents -6 to 12 (an integral
// value keeps ".0": 6000.0), else as 1e+13 or 1.5e-7; zero is 0.0 or -0.0. A
// NaN or an infinity is written as null.
void append_number(std::string& out, float value);
void append_number(std::string& out, double value);

// Appends `text` as a JSON string: quotation mark and backslash escaped, the
// control characters as \b \t \n \f \r or \u00XX, well-formed UTF-8 as it is,
// and each maximal invalid subpart of malformed UTF-8 as U+FFFD, so that what is
// written always reads back.
void append_string(std::string& out, std::string_view text);

class Writer {
  public:
    // Appends to `out`, which must outlive the writer.
    explicit Writer(std::string& out) : out_(out) {}

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // Starts a member of the open object: separator, indentation, key and ": ".
    // The member's value must follow.
    void key(std::string_view name);

    void null();
    void boolean(bool value);
    void number(float value);
    void number(double value);
    void unsigned_integer(std::uint64_t value);
    void signed_integer(std::int64_t value);
    void string(std::string_view text);

    // The nesting level of the next line: 0 outside any object or array.
    std::size_t level() const { return frames_.size(); }

  private:
    struct Frame {
        bool is_object = false;
        bool has_member = false;
    };
    void before_value();
    void open(char bracket, bool is_object);
    void close(char bracket, bool is_object);
    void new_line(std::size_t level);

    std::string& out_;
    std::vector<Frame> frames_;
    bool after_key_ = false;
};

}  // namespace suite::json
