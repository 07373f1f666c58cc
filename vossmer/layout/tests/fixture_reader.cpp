/*
 * Turns fixture files into layout trees. JSON files in a directory are read, sorted by name, into
 * Fixture records whose nodes carry a CSS-like style string, an expected rect and optional
 * word-based text. parse_style splits the style at semicolons and colons and passes each property
 * and value to apply, which parses lengths, alignment keywords, edge shorthands, grid tracks and
 * placements and writes the matching Style field. build_tree then creates one tree node per
 * fixture node, depth first, recording each pair so results can be matched back. Words::measure
 * sizes text leaves by how many fixed-width words fit per line.
 */
#include "fixture_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <suite-base/saturate.hpp>

namespace vossmer::layout::testing {

namespace {

// Strips leading and trailing whitespace; the unsigned char cast keeps bytes above 127 valid
// arguments for isspace.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// Splits at top-level whitespace (not inside parentheses).
std::vector<std::string_view> tokens(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t depth = 0, start = std::string_view::npos;
    // Running i one past the end with a pretend space flushes the last token without a separate
    // branch. Example: "repeat(2, 10px) 1fr" yields "repeat(2, 10px)" and "1fr", with the space
    // inside the parentheses kept.
    for (std::size_t i = 0; i <= s.size(); ++i) {
        char c = i < s.size() ? s[i] : ' ';
        if (c == '(') ++depth;
        if (c == ')') --depth;
        bool space = depth == 0 && std::isspace(static_cast<unsigned char>(c));
        if (!space && start == std::string_view::npos) start = i;
        if (space && start != std::string_view::npos) {
            out.push_back(s.substr(start, i - start));
            start = std::string_view::npos;
        }
    }
    return out;
}

std::optional<float> number(std::string_view s) {
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars must consume the whole string, so "10px" or "1 " give nullopt rather than a
    // partial number.
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<float> number_with_suffix(std::string_view s, std::string_view suffix) {
    if (!s.ends_with(suffix)) return std::nullopt;
    return number(s.substr(0, s.size() - suffix.size()));
}

std::optional<Dimension> dimension(std::string_view s) {
    if (s == "auto") return Dimension::automatic();
    // A bare 0 is the only unitless length accepted; any other number needs px or %.
    if (s == "0") return Dimension::length(0);
    if (auto v = number_with_suffix(s, "px")) return Dimension::length(*v);
    // Percentages are stored as fractions: 50% becomes 0.5.
    if (auto v = number_with_suffix(s, "%")) return Dimension::percent(*v / 100.0f);
    return std::nullopt;
}

std::optional<TrackBound> track_bound(std::string_view s) {
    using K = TrackBound::Kind;
    if (s == "auto") return TrackBound{K::auto_, 0};
    if (s == "min-content") return TrackBound{K::min_content, 0};
    if (s == "max-content") return TrackBound{K::max_content, 0};
    if (s == "0") return TrackBound{K::length, 0};
    if (auto v = number_with_suffix(s, "px")) return TrackBound{K::length, *v};
    if (auto v = number_with_suffix(s, "%")) return TrackBound{K::percent, *v / 100.0f};
    if (auto v = number_with_suffix(s, "fr")) return TrackBound{K::fr, *v};
    return std::nullopt;
}

std::optional<TrackSize> track(std::string_view s) {
    if (s.starts_with("minmax(") && s.ends_with(")")) {
        // Drops the seven characters of "minmax(" and the closing parenthesis, hence size minus 8;
        // the text before the first comma is the minimum and the rest is the maximum.
        std::string_view inner = s.substr(7, s.size() - 8);
        auto comma = inner.find(',');
        if (comma == std::string_view::npos) return std::nullopt;
        auto lo = track_bound(trim(inner.substr(0, comma)));
        auto hi = track_bound(trim(inner.substr(comma + 1)));
        if (!lo || !hi) return std::nullopt;
        return TrackSize::minmax(*lo, *hi);
    }
    auto b = track_bound(s);
    if (!b) return std::nullopt;
    // An fr value gets its own constructor; any other single bound serves as both minimum and
    // maximum.
    if (b->kind == TrackBound::Kind::fr) return TrackSize::fr(b->value);
    return TrackSize{*b, *b};
}

std::optional<std::vector<TrackSize>> track_list(std::string_view s) {
    std::vector<TrackSize> out;
    // none gives an explicitly empty list, which is distinct from a parse failure.
    if (s == "none") return out;
    for (std::string_view t : tokens(s)) {
        if (t.starts_with("repeat(") && t.ends_with(")")) {
            // The repeat count is the text before the first comma and the track list after it is
            // parsed recursively, so nested repeats work. Example: "repeat(3, 1fr)" appends three
            // 1fr tracks, while a count of 0 or less appends none.
            std::string_view inner = t.substr(7, t.size() - 8);
            auto comma = inner.find(',');
            if (comma == std::string_view::npos) return std::nullopt;
            auto n = number(trim(inner.substr(0, comma)));
            auto list = track_list(trim(inner.substr(comma + 1)));
            if (!n || !list) return std::nullopt;
            for (int i = 0; i < suite::saturate_cast<int>(*n); ++i)
                out.insert(out.end(), list->begin(), list->end());
            continue;
        }
        auto tr = track(t);
        if (!tr) return std::nullopt;
        out.push_back(*tr);
    }
    return out;
}

std::optional<GridPlacement> placement(std::string_view s) {
    s = trim(s);
    if (s == "auto") return GridPlacement::automatic();
    // "span 2" becomes a span of 2, and anything else must be a plain number, sign allowed, that
    // becomes a line; both are saturated into int16_t.
    if (s.starts_with("span")) {
        auto n = number(trim(s.substr(4)));
        if (!n) return std::nullopt;
        return GridPlacement::span(suite::saturate_cast<int16_t>(*n));
    }
    auto n = number(s);
    if (!n) return std::nullopt;
    return GridPlacement::line(suite::saturate_cast<int16_t>(*n));
}

std::optional<GridLine> grid_line(std::string_view s) {
    auto slash = s.find('/');
    auto start = placement(s.substr(0, slash));
    if (!start) return std::nullopt;
    if (slash == std::string_view::npos) return GridLine{*start, GridPlacement::automatic()};
    auto end = placement(s.substr(slash + 1));
    if (!end) return std::nullopt;
    return GridLine{*start, *end};
}

std::optional<AlignItems> align_items(std::string_view s) {
    static constexpr std::pair<std::string_view, AlignItems> table[] = {
        {"start", AlignItems::start},           {"end", AlignItems::end},
        {"flex-start", AlignItems::flex_start}, {"flex-end", AlignItems::flex_end},
        {"center", AlignItems::center},         {"baseline", AlignItems::baseline},
        {"stretch", AlignItems::stretch},       {"self-start", AlignItems::start},
        {"self-end", AlignItems::end},
    };
    for (auto [k, v] : table)
        if (k == s) return v;
    return std::nullopt;
}

std::optional<AlignContent> align_content(std::string_view s) {
    static constexpr std::pair<std::string_view, AlignContent> table[] = {
        {"start", AlignContent::start},
        {"end", AlignContent::end},
        {"flex-start", AlignContent::flex_start},
        {"flex-end", AlignContent::flex_end},
        {"center", AlignContent::center},
        {"stretch", AlignContent::stretch},
        {"space-between", AlignContent::space_between},
        {"space-around", AlignContent::space_around},
        {"space-evenly", AlignContent::space_evenly},
    };
    for (auto [k, v] : table)
        if (k == s) return v;
    return std::nullopt;
}

// Expands 1 to 4 values into top, right, bottom, left.
template <typename T>
std::optional<Edges<T>> four(std::string_view s, auto parse) {
    std::vector<T> v;
    for (std::string_view t : tokens(s)) {
        auto x = parse(t);
        if (!x) return std::nullopt;
        v.push_back(*x);
    }
    // Follows the CSS shorthand order top, right, bottom, left. Example: "1px 2px 3px" gives top
    // 1, right 2, bottom 3 and left 2, copied from right; zero or more than four values fail.
    switch (v.size()) {
        case 1:
            return Edges<T>{v[0], v[0], v[0], v[0]};
        case 2:
            return Edges<T>{v[0], v[1], v[0], v[1]};
        case 3:
            return Edges<T>{v[0], v[1], v[2], v[1]};
        case 4:
            return Edges<T>{v[0], v[1], v[2], v[3]};
        default:
            return std::nullopt;
    }
}

// Returns false for an unknown property or a value it cannot parse; each helper lambda writes its
// field only after the value parsed, so a rejected declaration leaves that field as it was.
bool apply(Style& st, std::string_view prop, std::string_view value) {
    auto dim = [&](Dimension& d) {
        auto v = dimension(value);
        if (v) d = *v;
        return v.has_value();
    };
    auto num = [&](float& f) {
        auto v = number(value);
        if (v) f = *v;
        return v.has_value();
    };
    auto edges = [&](Edges<Dimension>& e) {
        auto v = four<Dimension>(value, dimension);
        if (v) e = *v;
        return v.has_value();
    };
    auto items = [&](std::optional<AlignItems>& a) {
        // normal clears the optional alignment, leaving it unset instead of choosing a keyword.
        if (value == "normal") return a.reset(), true;
        auto v = align_items(value);
        if (v) a = *v;
        return v.has_value();
    };
    auto content = [&](std::optional<AlignContent>& a) {
        if (value == "normal") return a.reset(), true;
        auto v = align_content(value);
        if (v) a = *v;
        return v.has_value();
    };
    auto tracks = [&](std::vector<TrackSize>& t) {
        auto v = track_list(value);
        if (v) t = *v;
        return v.has_value();
    };
    auto line = [&](GridLine& l) {
        auto v = grid_line(value);
        if (v) l = *v;
        return v.has_value();
    };
    auto place = [&](GridPlacement& p) {
        auto v = placement(value);
        if (v) p = *v;
        return v.has_value();
    };

    if (prop == "display") {
        if (value == "flex")
            st.display = Display::flex;
        else if (value == "grid")
            st.display = Display::grid;
        else if (value == "block")
            st.display = Display::block;
        else if (value == "none")
            st.display = Display::none;
        else
            return false;
        return true;
    }
    if (prop == "position") {
        if (value == "absolute")
            st.position = Position::absolute;
        else if (value == "relative")
            st.position = Position::relative;
        else
            return false;
        return true;
    }
    if (prop == "box-sizing") {
        if (value == "border-box")
            st.box_sizing = BoxSizing::border_box;
        else if (value == "content-box")
            st.box_sizing = BoxSizing::content_box;
        else
            return false;
        return true;
    }
    if (prop == "left") return dim(st.inset.left);
    if (prop == "right") return dim(st.inset.right);
    if (prop == "top") return dim(st.inset.top);
    if (prop == "bottom") return dim(st.inset.bottom);
    if (prop == "inset") return edges(st.inset);
    if (prop == "width") return dim(st.size.width);
    if (prop == "height") return dim(st.size.height);
    if (prop == "min-width") return dim(st.min_size.width);
    if (prop == "min-height") return dim(st.min_size.height);
    // none resets the maximum to a default-constructed Dimension instead of being parsed as a
    // length.
    if (prop == "max-width") return value == "none" ? (st.max_size.width = {}, true) : dim(st.max_size.width);
    if (prop == "max-height")
        return value == "none" ? (st.max_size.height = {}, true) : dim(st.max_size.height);
    if (prop == "aspect-ratio") {
        auto slash = value.find('/');
        // A single number is the ratio itself, while "16 / 9" divides the two parts.
        if (slash == std::string_view::npos) {
            float r = 0;
            if (!num(r)) return false;
            st.aspect_ratio = r;
            return true;
        }
        auto w = number(trim(value.substr(0, slash))), h = number(trim(value.substr(slash + 1)));
        if (!w || !h) return false;
        st.aspect_ratio = *w / *h;
        return true;
    }
    if (prop == "margin") return edges(st.margin);
    if (prop == "margin-top") return dim(st.margin.top);
    if (prop == "margin-right") return dim(st.margin.right);
    if (prop == "margin-bottom") return dim(st.margin.bottom);
    if (prop == "margin-left") return dim(st.margin.left);
    if (prop == "padding") return edges(st.padding);
    if (prop == "padding-top") return dim(st.padding.top);
    if (prop == "padding-right") return dim(st.padding.right);
    if (prop == "padding-bottom") return dim(st.padding.bottom);
    if (prop == "padding-left") return dim(st.padding.left);
    if (prop == "border-width") return edges(st.border);
    // Only solid is accepted and nothing is stored, since the style keeps border widths only.
    if (prop == "border-style") return value == "solid";
    if (prop == "border") {
        // `<width> solid`
        auto t = tokens(value);
        if (t.size() != 2 || t[1] != "solid") return false;
        auto d = dimension(t[0]);
        if (!d) return false;
        st.border = {*d, *d, *d, *d};
        return true;
    }
    if (prop == "align-items") return items(st.align_items);
    if (prop == "align-self") return value == "auto" ? (st.align_self.reset(), true) : items(st.align_self);
    if (prop == "justify-items") return items(st.justify_items);
    if (prop == "justify-self")
        return value == "auto" ? (st.justify_self.reset(), true) : items(st.justify_self);
    if (prop == "align-content") return content(st.align_content);
    if (prop == "justify-content") return content(st.justify_content);
    // One value sets both gaps; with two values the first is the row gap and the second the column
    // gap. The size stores width first, so the column gap goes first.
    if (prop == "gap") {
        auto t = tokens(value);
        if (t.empty() || t.size() > 2) return false;
        auto r = dimension(t[0]), c = dimension(t.back());
        if (!r || !c) return false;
        st.gap = {*c, *r};
        return true;
    }
    if (prop == "row-gap") return dim(st.gap.height);
    if (prop == "column-gap") return dim(st.gap.width);
    if (prop == "flex-direction") {
        static constexpr std::pair<std::string_view, FlexDirection> t[] = {
            {"row", FlexDirection::row},
            {"column", FlexDirection::column},
            {"row-reverse", FlexDirection::row_reverse},
            {"column-reverse", FlexDirection::column_reverse}};
        for (auto [k, v] : t)
            if (k == value) return st.flex_direction = v, true;
        return false;
    }
    if (prop == "flex-wrap") {
        static constexpr std::pair<std::string_view, FlexWrap> t[] = {
            {"nowrap", FlexWrap::no_wrap},
            {"wrap", FlexWrap::wrap},
            {"wrap-reverse", FlexWrap::wrap_reverse}};
        for (auto [k, v] : t)
            if (k == value) return st.flex_wrap = v, true;
        return false;
    }
    if (prop == "flex-basis") return dim(st.flex_basis);
    if (prop == "flex-grow") return num(st.flex_grow);
    if (prop == "flex-shrink") return num(st.flex_shrink);
    if (prop == "flex") {
        // none and auto leave flex_basis default-constructed and set grow and shrink to 0 or 1
        // respectively.
        if (value == "none") return st.flex_grow = 0, st.flex_shrink = 0, st.flex_basis = {}, true;
        if (value == "auto") return st.flex_grow = 1, st.flex_shrink = 1, st.flex_basis = {}, true;
        auto t = tokens(value);
        if (t.empty() || t.size() > 3) return false;
        // The leading number is grow, with shrink defaulting to 1 and basis to 0%. The second
        // token is shrink if it is a number and a basis otherwise, and a basis in second place
        // allows no third token. Examples: "2" gives 2 1 0%, "2 3 10px" gives 2 3 10px, "2 10px"
        // gives 2 1 10px.
        auto g = number(t[0]);
        if (!g) return false;
        st.flex_grow = *g;
        st.flex_shrink = 1;
        st.flex_basis = Dimension::percent(0);
        if (t.size() >= 2) {
            if (auto sh = number(t[1])) {
                st.flex_shrink = *sh;
                if (t.size() == 3) {
                    auto b = dimension(t[2]);
                    if (!b) return false;
                    st.flex_basis = *b;
                }
            } else {
                auto b = dimension(t[1]);
                if (!b || t.size() == 3) return false;
                st.flex_basis = *b;
            }
        }
        return true;
    }
    if (prop == "overflow" || prop == "overflow-x" || prop == "overflow-y") {
        static constexpr std::pair<std::string_view, Overflow> t[] = {{"visible", Overflow::visible},
                                                                      {"clip", Overflow::clip},
                                                                      {"hidden", Overflow::hidden},
                                                                      {"scroll", Overflow::scroll}};
        for (auto [k, v] : t) {
            if (k != value) continue;
            // The overflow shorthand sets both axes, while overflow-x or overflow-y sets only its
            // own.
            if (prop != "overflow-y") st.overflow.x = v;
            if (prop != "overflow-x") st.overflow.y = v;
            return true;
        }
        return false;
    }
    if (prop == "grid-template-rows") return tracks(st.grid_template_rows);
    if (prop == "grid-template-columns") return tracks(st.grid_template_columns);
    if (prop == "grid-auto-rows") return tracks(st.grid_auto_rows);
    if (prop == "grid-auto-columns") return tracks(st.grid_auto_columns);
    if (prop == "grid-auto-flow") {
        if (value == "row")
            st.grid_auto_flow = GridAutoFlow::row;
        else if (value == "column")
            st.grid_auto_flow = GridAutoFlow::column;
        else if (value == "row dense" || value == "dense")
            st.grid_auto_flow = GridAutoFlow::row_dense;
        else if (value == "column dense")
            st.grid_auto_flow = GridAutoFlow::column_dense;
        else
            return false;
        return true;
    }
    if (prop == "grid-row") return line(st.grid_row);
    if (prop == "grid-column") return line(st.grid_column);
    if (prop == "grid-row-start") return place(st.grid_row.start);
    if (prop == "grid-row-end") return place(st.grid_row.end);
    if (prop == "grid-column-start") return place(st.grid_column.start);
    if (prop == "grid-column-end") return place(st.grid_column.end);
    // Any other property name is unsupported.
    return false;
}

FixtureNode read_node(const nlohmann::json& j) {
    FixtureNode n;
    n.style = j.at("style").get<std::string>();
    // nlohmann's at() throws on a missing key or index, so a fixture without four rect numbers
    // aborts loading with an exception.
    for (int i = 0; i < 4; ++i)
        n.rect[i] = j.at("rect").at(i).get<float>();
    // text is optional; when present its three entries become the Words used to measure this leaf.
    if (j.contains("text")) {
        const auto& t = j.at("text");
        n.words = Words{t.at(0).get<float>(), t.at(1).get<float>(), t.at(2).get<int>()};
    }
    for (const auto& c : j.at("children"))
        n.children.push_back(read_node(c));
    return n;
}

}  // namespace

std::expected<Style, std::string> parse_style(std::string_view css) {
    Style st;
    while (!css.empty()) {
        auto semi = css.find(';');
        // Each declaration runs to the next semicolon or to the end, and empty pieces, such as the
        // one after a trailing semicolon, are skipped.
        std::string_view decl = trim(css.substr(0, semi));
        css = semi == std::string_view::npos ? std::string_view{} : css.substr(semi + 1);
        if (decl.empty()) continue;
        auto colon = decl.find(':');
        // Parsing stops at the first bad declaration, and the error message includes its text.
        if (colon == std::string_view::npos) return std::unexpected("sin dos puntos: " + std::string(decl));
        std::string_view prop = trim(decl.substr(0, colon)), value = trim(decl.substr(colon + 1));
        if (!apply(st, prop, value)) return std::unexpected("declaración no admitida: " + std::string(decl));
    }
    return st;
}

Size<float> Words::measure(const OptionalSize& known, const Size<AvailableSpace>& available) const {
    float limit;
    // The line limit comes from a known width first, then a definite available width. Min-content
    // gives 0, which the clamp turns into one word per line, and max-content gives infinity,
    // putting every word on one line.
    if (known.width)
        limit = *known.width;
    else if (available.width.kind == AvailableSpace::Kind::definite)
        limit = available.width.value;
    else if (available.width.kind == AvailableSpace::Kind::min_content)
        limit = 0;
    else
        limit = INFINITY;
    // The small epsilon keeps a limit that is an exact multiple, such as 30 over a word width of
    // 10, from flooring to 2 after float error.
    int per_line =
        std::isinf(limit) ? count : suite::saturate_cast<int>(std::floor(limit / word_width + 1e-4f));
    // At least one word per line and never more than count; the max keeps the upper bound at 1
    // when count is 0.
    per_line = std::clamp(per_line, 1, std::max(count, 1));
    int lines = count == 0 ? 0 : (count + per_line - 1) / per_line;
    float width = static_cast<float>(std::min(count, per_line)) * word_width;
    return {known.width.value_or(width), known.height.value_or(static_cast<float>(lines) * line_height)};
}

std::vector<Fixture> load_fixtures(const std::string& directory) {
    std::vector<std::filesystem::path> files;
    // Only .json files are read, and sorting the paths gives the same fixture order on every run
    // whatever order the directory listing returns.
    for (const auto& e : std::filesystem::directory_iterator(directory))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Fixture> out;
    for (const auto& file : files) {
        std::ifstream in(file);
        nlohmann::json j = nlohmann::json::parse(in);
        // Each file holds an array of fixtures, and the file's stem becomes their category.
        for (const auto& f : j) {
            Fixture fx;
            fx.category = file.stem().string();
            fx.name = f.at("name").get<std::string>();
            fx.viewport = {f.at("viewport").at(0).get<float>(), f.at("viewport").at(1).get<float>()};
            fx.root = read_node(f.at("root"));
            out.push_back(std::move(fx));
        }
    }
    return out;
}

// Creates each parent before its children, in pre-order, so ids lists nodes in the order of a
// depth-first walk of the fixture. The stored pointers refer into root, which must outlive ids.
std::expected<NodeId, std::string> build_tree(LayoutTree& tree, const FixtureNode& root,
                                              std::vector<std::pair<NodeId, const FixtureNode*>>& ids) {
    auto style = parse_style(root.style);
    if (!style) return std::unexpected(style.error());
    NodeId id = tree.new_leaf(*style);
    ids.emplace_back(id, &root);
    for (const FixtureNode& c : root.children) {
        auto child = build_tree(tree, c, ids);
        // The first style error from any descendant is passed up unchanged.
        if (!child) return child;
        // An add_child error is reported with a fixed message instead of its TreeError.
        if (!tree.add_child(id, *child)) return std::unexpected(std::string("add_child"));
    }
    return id;
}

}  // namespace vossmer::layout::testing
