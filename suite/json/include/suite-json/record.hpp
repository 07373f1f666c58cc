#pragma once
// Reading and writing records through key tables: a record type lists its members
// once (key, whether the reader requires it, how to read, default and write it)
// and the generic readers below take it in object form (any member order, unknown
// keys skipped, duplicate keys refused) or array form (members by position, the
// missing tail defaulted), while the writer emits every member in table order.
// A read either fills the caller's value completely or leaves it untouched.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <suite-base/check.hpp>
#include <suite-json/error.hpp>
#include <suite-json/reader.hpp>
#include <suite-json/writer.hpp>

namespace suite::json {

// ---- Values of plain types --------------------------------------------------

// Any JSON number, rounded to the nearest f32; beyond the f32 range it is an
// invalid value, below it rounds to (signed) zero. Expected text "f32".
[[nodiscard]] Result<void> read_json(Reader& reader, float& out);
// An integer without fraction or exponent, 0 to 4294967295 ("u32").
[[nodiscard]] Result<void> read_json(Reader& reader, std::uint32_t& out);
// An integer without fraction or exponent, 0 to 255 ("u8").
[[nodiscard]] Result<void> read_json(Reader& reader, std::uint8_t& out);
[[nodiscard]] Result<void> read_json(Reader& reader, bool& out);
[[nodiscard]] Result<void> read_json(Reader& reader, std::string& out);

inline void write_json(Writer& writer, float value) {
    writer.number(value);
}
inline void write_json(Writer& writer, std::uint32_t value) {
    writer.unsigned_integer(value);
}
inline void write_json(Writer& writer, std::uint8_t value) {
    writer.unsigned_integer(value);
}
inline void write_json(Writer& writer, bool value) {
    writer.boolean(value);
}
inline void write_json(Writer& writer, const std::string& value) {
    writer.string(value);
}

// The error for a value of the wrong kind at the reader's position: "invalid
// type: <what was found>, expected <expected>". Consumes the value when it is a
// scalar; when the value itself is malformed, its syntax error instead.
[[nodiscard]] Error invalid_type(Reader& reader, std::string_view expected);

namespace detail {
std::string array_length_text(std::size_t n);
// "struct SimParams with 37 elements" (one "element").
std::string record_length_text(std::string_view type_text, std::size_t members);
[[nodiscard]] Error invalid_length(const Reader& reader, std::size_t count, std::string_view expected);
[[nodiscard]] Error trailing_characters(const Reader& reader);
}  // namespace detail

// ---- Containers -------------------------------------------------------------

// Exactly N elements: fewer is "invalid length <count>, expected an array of
// length N", more is "trailing characters".
template <class T, std::size_t N>
[[nodiscard]] Result<void> read_json(Reader& reader, std::array<T, N>& out) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type != Type::array) return std::unexpected(invalid_type(reader, detail::array_length_text(N)));
    if (auto open = reader.begin_array(); !open) return std::unexpected(open.error());
    std::array<T, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) return std::unexpected(detail::invalid_length(reader, i, detail::array_length_text(N)));
        if (auto element = read_json(reader, values[i]); !element) return std::unexpected(element.error());
    }
    auto more = reader.next_element();
    if (!more) return std::unexpected(more.error());
    if (*more) return std::unexpected(detail::trailing_characters(reader));
    out = values;
    return {};
}

template <class T, std::size_t N>
void write_json(Writer& writer, const std::array<T, N>& values) {
    writer.begin_array();
    for (const T& value : values)
        write_json(writer, value);
    writer.end_array();
}

// An array of any length ("a sequence" otherwise).
template <class T>
[[nodiscard]] Result<void> read_json(Reader& reader, std::vector<T>& out) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type != Type::array) return std::unexpected(invalid_type(reader, "a sequence"));
    if (auto open = reader.begin_array(); !open) return std::unexpected(open.error());
    std::vector<T> values;
    while (true) {
        auto more = reader.next_element();
        if (!more) return std::unexpected(more.error());
        if (!*more) break;
        T value{};
        if (auto element = read_json(reader, value); !element) return std::unexpected(element.error());
        values.push_back(std::move(value));
    }
    out = std::move(values);
    return {};
}

template <class T>
void write_json(Writer& writer, const std::vector<T>& values) {
    writer.begin_array();
    for (const T& value : values)
        write_json(writer, value);
    writer.end_array();
}

// null gives no value; anything else is read as T.
template <class T>
[[nodiscard]] Result<void> read_json(Reader& reader, std::optional<T>& out) {
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    if (*type == Type::null) {
        if (auto null = reader.read_null(); !null) return std::unexpected(null.error());
        out.reset();
        return {};
    }
    T value{};
    if (auto read = read_json(reader, value); !read) return std::unexpected(read.error());
    out = std::move(value);
    return {};
}

template <class T>
void write_json(Writer& writer, const std::optional<T>& value) {
    if (value)
        write_json(writer, *value);
    else
        writer.null();
}

// ---- Records ----------------------------------------------------------------

enum class Presence : bool { optional, required };

// One member of a record's key table.
template <class R>
struct Member {
    std::string_view key;
    Presence presence = Presence::required;
    Result<void> (*read)(Reader&, R&) = nullptr;
    // Sets the value an absent optional member takes.
    void (*fill_default)(R&) = nullptr;
    void (*write)(Writer&, const R&) = nullptr;
};

// A record's key table and the name its errors give it ("struct SimParams"; a
// short array form is "invalid length 3, expected struct SimParams with 37
// elements", the count taken from the table).
template <class R>
struct RecordForm {
    std::string_view type_text;
    std::span<const Member<R>> members;
};

namespace detail {
template <auto Ptr>
struct MemberPointer;
template <class R, class T, T R::*Ptr>
struct MemberPointer<Ptr> {
    using Record = R;
    using Type = T;
};
}  // namespace detail

// A member the reader requires.
template <auto Ptr>
constexpr auto required_member(std::string_view key) {
    using R = typename detail::MemberPointer<Ptr>::Record;
    return Member<R>{
        key,
        Presence::required,
        [](Reader& reader, R& record) { return read_json(reader, record.*Ptr); },
        nullptr,
        [](Writer& writer, const R& record) { write_json(writer, record.*Ptr); },
    };
}

// A member that takes `Default` when absent (the value-initialised value when no
// default is given).
template <auto Ptr, auto... Default>
constexpr auto optional_member(std::string_view key) {
    using R = typename detail::MemberPointer<Ptr>::Record;
    using T = typename detail::MemberPointer<Ptr>::Type;
    static_assert(sizeof...(Default) <= 1);
    return Member<R>{
        key,
        Presence::optional,
        [](Reader& reader, R& record) { return read_json(reader, record.*Ptr); },
        [](R& record) {
            if constexpr (sizeof...(Default) == 1)
                record.*Ptr = T(Default...);
            else
                record.*Ptr = T{};
        },
        [](Writer& writer, const R& record) { write_json(writer, record.*Ptr); },
    };
}

// Reads a record in object or array form into `out`; on an error `out` is left
// as it was.
template <class R>
[[nodiscard]] Result<void> read_record(Reader& reader, const RecordForm<R>& form, R& out) {
    constexpr std::size_t kMaxMembers = 64;
    auto type = reader.peek();
    if (!type) return std::unexpected(type.error());
    R record{};
    const auto members = form.members;
    suite::check(members.size() <= kMaxMembers, "read_record: too many members in a key table");
    if (*type == Type::object) {
        if (auto open = reader.begin_object(); !open) return std::unexpected(open.error());
        std::bitset<kMaxMembers> seen;
        while (true) {
            auto key = reader.next_key();
            if (!key) return std::unexpected(key.error());
            if (!*key) break;
            std::size_t index = 0;
            while (index < members.size() && members[index].key != **key)
                ++index;
            if (index == members.size()) {
                if (auto skip = reader.skip_value(); !skip) return std::unexpected(skip.error());
                continue;
            }
            if (seen[index])
                return std::unexpected(
                    reader.error_at(reader.token_offset(), ErrorKind::duplicate_field,
                                    "duplicate field `" + std::string(members[index].key) + "`"));
            seen[index] = true;
            if (auto value = members[index].read(reader, record); !value)
                return std::unexpected(value.error());
        }
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (seen[i]) continue;
            if (members[i].presence == Presence::required)
                return std::unexpected(
                    reader.error_at(reader.token_offset(), ErrorKind::missing_field,
                                    "missing field `" + std::string(members[i].key) + "`"));
            members[i].fill_default(record);
        }
    } else if (*type == Type::array) {
        if (auto open = reader.begin_array(); !open) return std::unexpected(open.error());
        std::size_t i = 0;
        for (; i < members.size(); ++i) {
            auto more = reader.next_element();
            if (!more) return std::unexpected(more.error());
            if (!*more) break;
            if (auto value = members[i].read(reader, record); !value) return std::unexpected(value.error());
        }
        if (i == members.size()) {
            auto more = reader.next_element();
            if (!more) return std::unexpected(more.error());
            if (*more) return std::unexpected(detail::trailing_characters(reader));
        }
        for (std::size_t missing = i; missing < members.size(); ++missing) {
            if (members[missing].presence == Presence::required)
                return std::unexpected(detail::invalid_length(
                    reader, missing, detail::record_length_text(form.type_text, members.size())));
            members[missing].fill_default(record);
        }
    } else {
        return std::unexpected(invalid_type(reader, form.type_text));
    }
    out = std::move(record);
    return {};
}

// Writes every member of a record in table order.
template <class R>
void write_record(Writer& writer, const RecordForm<R>& form, const R& record) {
    writer.begin_object();
    for (const Member<R>& member : form.members) {
        writer.key(member.key);
        member.write(writer, record);
    }
    writer.end_object();
}

// ---- Whole texts ------------------------------------------------------------

// One value of type T read from `text` by `options`; only white space may follow
// it ("trailing characters" otherwise).
template <class T>
[[nodiscard]] Result<T> from_json_text(std::string_view text, Options options = {}) {
    Reader reader(text, options);
    T value{};
    if (auto read = read_json(reader, value); !read) return std::unexpected(read.error());
    if (auto end = reader.finish(); !end) return std::unexpected(end.error());
    return value;
}

// The text of one value, without a final line break.
template <class T>
std::string to_json_text(const T& value) {
    std::string text;
    Writer writer(text);
    write_json(writer, value);
    return text;
}

}  // namespace suite::json
