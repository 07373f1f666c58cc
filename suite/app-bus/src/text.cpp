/*
 * Implements the UTF-8 helpers on top of suite's decoder. White space is recognized per decoded
 * code point, so a multi-byte space is trimmed and split just like an ASCII one. trim scans
 * forward with space_at and backward with space_before, which steps back over continuation bytes
 * to find where the last character starts. lower_case goes through ICU with the root locale.
 * quoted replaces malformed bytes before escaping the text.
 */
#include "text.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <suite-base/quote.hpp>
#include <suite-base/utf8.hpp>

namespace appbus::text {
namespace {

// Length of the white-space character that starts at `s[i]`, or 0.
std::size_t space_at(std::string_view s, std::size_t i) {
    const suite::Utf8Step step = suite::decode_utf8_at(s, i);
    return suite::is_white_space(step.cp) ? step.length : 0;
}

// Length of the white-space character that ends at `s[end - 1]`, or 0.
std::size_t space_before(std::string_view s, std::size_t end) {
    // Requires end > 0; trim calls this only while end > begin, which keeps it true.
    std::size_t start = end - 1;
    const auto continuation = [&](std::size_t i) {
        return (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    };
    // Walks back over at most three continuation bytes (10xxxxxx), so start lands on the lead byte
    // of a sequence up to four bytes long; for a three-byte space ending at end, start becomes end
    // - 3.
    while (start > 0 && end - start < 4 && continuation(start))
        --start;
    const suite::Utf8Step step = suite::decode_utf8_at(s, start);
    // If the decoded sequence does not end exactly at end, the bytes are malformed or a stray
    // continuation, and they are not treated as space.
    if (start + step.length != end) return 0;
    return suite::is_white_space(step.cp) ? step.length : 0;
}

}  // namespace

std::string_view trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t n = space_at(s, begin);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = s.size();
    while (end > begin) {
        // The view is cut at begin so that the backward scan can never step into leading bytes
        // that were already trimmed.
        const std::size_t n = space_before(s.substr(begin), end - begin);
        if (n == 0) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

std::vector<std::string> split_white_space(std::string_view s) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = space_at(s, i); n > 0) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
            i += n;
            continue;
        }
        // Each non-space character is appended whole, using its decoded length, so a multi-byte
        // sequence is never split across two words.
        const std::size_t n = suite::decode_utf8_at(s, i).length;
        word.append(s.substr(i, n));
        i += n;
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::vector<std::string_view> split_non_empty(std::string_view s, char sep) {
    std::vector<std::string_view> pieces;
    while (true) {
        const std::size_t at = s.find(sep);
        const std::string_view piece = s.substr(0, at);
        // For example, "a::b:" with ':' gives "a" and "b", and an empty input gives no pieces at
        // all.
        if (!piece.empty()) pieces.push_back(piece);
        if (at == std::string_view::npos) return pieces;
        s.remove_prefix(at + 1);
    }
}

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size());
    while (true) {
        const std::size_t at = s.find(from);
        out.append(s.substr(0, at));
        if (at == std::string_view::npos) return out;
        out.append(to);
        // The search resumes after the match, so "aaa" with from "aa" is replaced once, leaving to
        // followed by "a".
        s.remove_prefix(at + from.size());
    }
}

bool ascii_iequal(std::string_view a, std::string_view b) {
    // Only the ASCII letters A to Z are folded; every other byte, including the bytes of UTF-8
    // sequences, must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

std::string lower_case(std::string_view s) {
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    // The root locale applies language-neutral rules, so the result does not depend on the user's
    // locale.
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string lossy_utf8(std::string_view s) {
    // Text that is already valid is returned as a plain copy without being decoded and re-encoded.
    if (suite::is_valid_utf8(s)) return std::string(s);
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : suite::decode_utf8(s))
        suite::append_utf8(out, cp);
    return out;
}

std::string quoted(const std::filesystem::path& path) {
    // On POSIX, native() gives the raw bytes of the file name, so a name that is not valid UTF-8
    // is repaired by lossy_utf8 before it is quoted.
    return suite::quoted_field(lossy_utf8(path.native()));
}

}  // namespace appbus::text
