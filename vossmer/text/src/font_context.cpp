/*
 * Keeps the collection of font faces that text layout chooses from: faces found through fontconfig
 * and faces registered from font data, each opened with HarfBuzz only when it is first needed.
 * add_face stores every face in one vector and indexes it by lowercased family name. match picks
 * one face of a family by stretch, slant and weight, resolve turns a font stack into a cached list
 * of faces, and fallback finds a face for a code point the stack lacks. Calls that change faces,
 * generics or fallback lists clear the cache that depends on them.
 */
#include <vossmer-text/font.hpp>

#include "font_impl.hpp"

#include <suite-base/unique_id.hpp>

#include <fontconfig/fontconfig.h>
#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vossmer::text {

namespace {

// Font files are named from the same counter as the rasteriser's blobs, so a
// scene never confuses a font with another font or image.
std::uint64_t next_font_id() {
    return suite::next_unique_id();
}

// fontconfig's default configuration is process-wide; initialise it once.
bool fontconfig_ready() {
    static std::once_flag once;
    static bool ok = false;
    // call_once runs FcInit a single time even when several threads construct contexts. A failed
    // init is remembered and never retried, so system fonts and the fontconfig fallback stay off
    // for the rest of the process.
    std::call_once(once, [] { ok = FcInit() == FcTrue; });
    return ok;
}

// Reads one name-table entry as UTF-8, or returns an empty string when the face has none. The
// first call passes no buffer and only returns the length.
std::string face_name(hb_face_t* face, hb_ot_name_id_t id) {
    unsigned int len = hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, nullptr, nullptr);
    if (len == 0) return {};
    // One extra byte holds the NUL that HarfBuzz writes. On return, size holds the number of
    // characters written, so the resize drops the NUL.
    std::string out(len + 1, '\0');
    unsigned int size = len + 1;
    hb_ot_name_get_utf8(face, id, HB_LANGUAGE_INVALID, &size, out.data());
    out.resize(size);
    return out;
}

// These code points count as covered by every face, so they never force a fallback font:
// zero-width non-joiner and joiner, both ranges of variation selectors, C0 controls and DEL, line
// and paragraph separators, NEL and tag characters.
bool is_ignorable(char32_t cp) {
    return cp == 0x200C || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) ||
           (cp >= 0xE0100 && cp <= 0xE01EF) || cp < 0x20 || cp == 0x7F || cp == 0x2028 || cp == 0x2029 ||
           cp == 0x85 || (cp >= 0xE0020 && cp <= 0xE007F);
}

// Fills the metrics in ems from extents that are in font units, because open_face set the scale to
// units per em. For example, an ascender of 1900 with 2048 units per em gives 0.928. HarfBuzz
// reports the descender as negative, so it is negated into a positive depth.
void read_metrics(Face& f) {
    hb_font_t* font = f.font;
    hb_font_extents_t ext{};
    hb_font_get_h_extents(font, &ext);
    const float u = f.upem;
    f.metrics.ascent = float(ext.ascender) / u;
    f.metrics.descent = float(-ext.descender) / u;
    f.metrics.leading = float(ext.line_gap) / u;
    hb_position_t v = 0;
    if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_UNDERLINE_OFFSET, &v))
        f.metrics.underline_offset = float(v) / u;
    // A zero or missing underline thickness keeps the default from FaceMetrics.
    if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_UNDERLINE_SIZE, &v) && v > 0)
        f.metrics.underline_size = float(v) / u;
    // A strikeout offset of zero counts as missing and becomes 30% of the ascent. A missing
    // strikeout size takes the underline size read just above.
    if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_STRIKEOUT_OFFSET, &v) && v != 0)
        f.metrics.strikethrough_offset = float(v) / u;
    else
        f.metrics.strikethrough_offset = f.metrics.ascent * 0.3f;
    if (hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_STRIKEOUT_SIZE, &v) && v > 0)
        f.metrics.strikethrough_size = float(v) / u;
    else
        f.metrics.strikethrough_size = f.metrics.underline_size;
}

// Opens the hb font of a face whose data is set; false when it is no font.
bool open_face(Face& f) {
    auto bytes = f.data.bytes();
    // The blob borrows the bytes with no copy and no release callback, so f.data must keep them
    // alive for as long as the hb font exists.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, f.index);
    hb_blob_destroy(blob);
    // Data that HarfBuzz cannot parse gives an empty face with no glyphs.
    if (hb_face_get_glyph_count(face) == 0) {
        hb_face_destroy(face);
        return false;
    }
    f.upem = float(hb_face_get_upem(face));
    f.font = hb_font_create(face);
    hb_face_destroy(face);
    int upem = int(f.upem);
    // Setting the scale to units per em makes every position come out in font units, which callers
    // divide by upem to get ems.
    hb_font_set_scale(f.font, upem, upem);
    read_metrics(f);
    return true;
}

}  // namespace

// Only A to Z change; other bytes, UTF-8 included, pass through unchanged.
std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// ---- FontData ----

FontData FontData::from_static(std::span<const unsigned char> bytes, std::uint32_t index) {
    // Each call takes a fresh id. No owner is kept, so the caller must keep the bytes alive while
    // any copy of this FontData is in use.
    FontData d;
    d.bytes_ = bytes;
    d.index_ = index;
    d.id_ = next_font_id();
    return d;
}

FontData FontData::from_bytes(std::vector<unsigned char> bytes, std::uint32_t index) {
    // The shared_ptr owns the vector. Moving the pointer into from_shared leaves the vector's
    // buffer where it is, so the span taken here stays valid.
    auto owned = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    std::span<const unsigned char> view(owned->data(), owned->size());
    return from_shared(std::move(owned), view, index);
}

FontData FontData::with_index(std::uint32_t index) const {
    // The copy keeps the bytes, owner and id and changes only the face index, so all faces of one
    // collection share one id.
    FontData d = *this;
    d.index_ = index;
    return d;
}

FontData FontData::from_shared(std::shared_ptr<const void> owner, std::span<const unsigned char> bytes,
                               std::uint32_t index) {
    // Going through from_static gives the result a new id; the owner is held only to keep the
    // bytes alive.
    FontData d = from_static(bytes, index);
    d.owner_ = std::move(owner);
    return d;
}

// ---- FontContext::Impl ----

FontContext::Impl::Impl(bool system_fonts) : system(system_fonts) {
    // System fonts are listed only when asked for and when fontconfig initialised. Enumeration
    // must come first, because load_system_generics keeps only families already in the collection.
    if (system && fontconfig_ready()) {
        enumerate_system();
        load_system_generics();
    }
}

FontContext::Impl::~Impl() {
    for (Face& f : faces)
        if (f.font) hb_font_destroy(f.font);
}

std::uint32_t FontContext::Impl::add_face(Face f) {
    // A face's id is its position in faces. Faces are never removed here, so ids stay valid for
    // the context's lifetime.
    auto id = std::uint32_t(faces.size());
    std::string key = ascii_lower(f.family);
    auto [it, inserted] = families.try_emplace(key);
    // family_order keeps the spelling of the first face seen for each lowercased name.
    if (inserted) family_order.push_back(f.family);
    it->second.push_back(id);
    faces.push_back(std::move(f));
    // A new face can change what a stack resolves to, so every cached resolve result is dropped.
    // References that resolve returned earlier become invalid here.
    resolved.clear();
    return id;
}

bool FontContext::Impl::load(std::uint32_t id) {
    Face& f = faces[id];
    // A loaded face returns at once and a failed face is never retried, so each file is read at
    // most once.
    if (f.font) return true;
    if (f.failed) return false;
    // Installed faces carry only a path until this point; registered faces already hold data and
    // skip the file read.
    if (f.data.empty()) {
        hb_blob_t* blob = hb_blob_create_from_file_or_fail(f.path.c_str());
        if (!blob) {
            f.failed = true;
            return false;
        }
        unsigned int len = 0;
        const char* bytes = hb_blob_get_data(blob, &len);
        // The blob becomes the owner inside FontData, so the file contents stay in memory as long
        // as any copy of f.data lives.
        std::shared_ptr<const void> owner(blob, [](const void* b) { hb_blob_destroy((hb_blob_t*)b); });
        f.data = FontData::from_shared(
            std::move(owner), {reinterpret_cast<const unsigned char*>(bytes), std::size_t(len)}, f.index);
    }
    if (!open_face(f)) {
        f.failed = true;
        return false;
    }
    return true;
}

bool FontContext::Impl::covers(std::uint32_t id, char32_t cp) {
    // Ignorable code points count as covered without loading anything. Otherwise the face is
    // loaded on demand and asked for a nominal glyph, so a face that cannot load covers nothing.
    if (is_ignorable(cp)) return true;
    hb_font_t* font = hb(id);
    hb_codepoint_t g = 0;
    return font && hb_font_get_nominal_glyph(font, cp, &g);
}

// Scores each face of the family not yet marked failed and keeps the lowest score; ties go to the
// face added first. Stretch difference is weighted by a million and a slant mismatch adds 100000
// on top of the weight key, which stays under 3000 for weights up to 1000. For example, stretch
// 1.0 against 0.875 costs 125000, more than a slant mismatch.
std::optional<std::uint32_t> FontContext::Impl::match(std::string_view family,
                                                      const FontAttributes& a) const {
    auto it = families.find(ascii_lower(family));
    if (it == families.end()) return std::nullopt;
    std::optional<std::uint32_t> best;
    double best_score = 0;
    for (std::uint32_t id : it->second) {
        const Face& f = faces[id];
        if (f.failed) continue;
        // The weight key follows CSS font matching. Below 400, lighter faces come first by
        // distance and heavier ones follow after a penalty of 1000; above 500 the order is
        // reversed. For a request of 300, a 200 face scores 100 and a 400 face scores 1100.
        double w = a.weight, fw = f.attrs.weight, wk;
        if (fw == w) {
            wk = 0;
        } else if (w < 400) {
            wk = fw <= w ? w - fw : 1000 + fw - w;
        } else if (w > 500) {
            wk = fw >= w ? fw - w : 1000 + w - fw;
        } else {
            // From 400 to 500 the order is heavier faces up to 500, then lighter faces, then
            // heavier beyond 500. For a request of 450, a 500 face scores 50, a 300 face 1150 and
            // a 700 face 2250.
            wk = (fw > w && fw <= 500) ? fw - w : fw < w ? 1000 + w - fw : 2000 + fw - w;
        }
        double score =
            std::abs(double(f.attrs.stretch) - a.stretch) * 1e6 + (f.attrs.italic != a.italic ? 1e5 : 0) + wk;
        if (!best || score < best_score) {
            best = id;
            best_score = score;
        }
    }
    return best;
}

const std::vector<std::uint32_t>& FontContext::Impl::resolve(const FontStack& stack,
                                                             const FontAttributes& a) {
    // The key is the raw bytes of weight and stretch, the italic flag, and each stack entry tagged
    // 1 for a generic or 2 for a name. The tags stop a family literally named serif from colliding
    // with the generic. Names keep their case here, so stacks that differ only in case get
    // separate entries.
    std::string key;
    key.reserve(64);
    auto add_float = [&](float v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add_float(a.weight);
    add_float(a.stretch);
    key.push_back(a.italic ? 'i' : 'n');
    for (const FontFamily& fam : stack) {
        if (auto* g = std::get_if<GenericFamily>(&fam)) {
            key.push_back('\x01');
            key.push_back(char(*g));
        } else {
            key.push_back('\x02');
            key += std::get<std::string>(fam);
        }
    }
    // The reference points into an unordered_map, whose elements keep their addresses across
    // inserts. It stays valid until add_face or set_generic_families clears the cache.
    if (auto it = resolved.find(key); it != resolved.end()) return it->second;
    std::vector<std::uint32_t> out;
    auto add_family = [&](std::string_view name) {
        // A family absent from the collection adds nothing. A face already listed through an
        // earlier family or generic is not added again.
        if (auto id = match(name, a); id && std::find(out.begin(), out.end(), *id) == out.end())
            out.push_back(*id);
    };
    auto add_generic = [&](GenericFamily g) {
        for (const std::string& name : generics[std::size_t(g)])
            add_family(name);
    };
    if (stack.empty()) add_generic(GenericFamily::sans_serif);
    for (const FontFamily& fam : stack) {
        if (auto* g = std::get_if<GenericFamily>(&fam))
            add_generic(*g);
        else
            add_family(std::get<std::string>(fam));
    }
    return resolved.emplace(std::move(key), std::move(out)).first->second;
}

std::optional<std::uint32_t> FontContext::Impl::find_installed(std::string_view path,
                                                               std::uint32_t index) const {
    for (std::uint32_t i = 0; i < faces.size(); ++i)
        if (faces[i].index == index && faces[i].path == path) return i;
    return std::nullopt;
}

std::optional<std::uint32_t> FontContext::Impl::fallback(std::string_view script, char32_t cp,
                                                         const FontAttributes& a) {
    // The script's own families are tried first, in order, on every call and without caching. The
    // first one that matches the attributes and has the glyph wins.
    if (auto it = fallbacks.find(std::string(script)); it != fallbacks.end()) {
        for (const std::string& name : it->second)
            if (auto id = match(name, a); id && covers(*id, cp)) return id;
    }
    // The later stages are cached by code point alone. A stored -1 records that nothing covered
    // it, so a miss does not query fontconfig again.
    if (auto it = system_fallback.find(cp); it != system_fallback.end()) {
        if (it->second < 0) return std::nullopt;
        return std::uint32_t(it->second);
    }
    std::int32_t found = -1;
    if (system && fontconfig_ready()) {
        // Asks fontconfig for its best sans-serif font containing cp, after applying the
        // configuration and default substitutions.
        FcPattern* p = FcPatternCreate();
        FcCharSet* cs = FcCharSetCreate();
        FcCharSetAddChar(cs, cp);
        FcPatternAddCharSet(p, FC_CHARSET, cs);
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcConfigSubstitute(nullptr, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        FcResult r;
        FcPattern* m = FcFontMatch(nullptr, p, &r);
        if (m) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(m, FC_INDEX, 0, &index);
                // The match is used only when it is a face this context already enumerated and it
                // really has the glyph. The upper 16 bits of a fontconfig index mark the named
                // instances that enumerate_system skips, so only the face number is compared.
                auto id = find_installed(reinterpret_cast<const char*>(file), std::uint32_t(index & 0xFFFF));
                if (id && covers(*id, cp)) found = std::int32_t(*id);
            }
            FcPatternDestroy(m);
        }
        FcCharSetDestroy(cs);
        FcPatternDestroy(p);
    }
    if (found < 0) {
        // Last resort: any registered face that has the character.
        for (std::uint32_t i = 0; i < faces.size(); ++i)
            if (faces[i].path.empty() && covers(i, cp)) {
                found = std::int32_t(i);
                break;
            }
    }
    // The outcome, a face id or -1, is stored even when finding it loaded several registered
    // faces.
    system_fallback.emplace(cp, found);
    if (found < 0) return std::nullopt;
    return std::uint32_t(found);
}

void FontContext::Impl::enumerate_system() {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* set = FcFontList(nullptr, pat, os);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    if (!set) return;
    std::vector<Face> found;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) continue;
        if (FcPatternGetString(p, FC_FAMILY, 0, &family) != FcResultMatch) continue;
        int index = 0;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        if ((index >> 16) != 0) continue;  // named instances of variable fonts
        Face f;
        f.family = reinterpret_cast<const char*>(family);
        f.path = reinterpret_cast<const char*>(file);
        f.index = std::uint32_t(index);
        double weight = FC_WEIGHT_REGULAR;
        if (FcPatternGetDouble(p, FC_WEIGHT, 0, &weight) == FcResultMatch)
            f.attrs.weight = float(FcWeightToOpenTypeDouble(weight));
        // Any slant other than roman, oblique included, counts as italic.
        int slant = 0;
        if (FcPatternGetInteger(p, FC_SLANT, 0, &slant) == FcResultMatch)
            f.attrs.italic = slant != FC_SLANT_ROMAN;
        int width = FC_WIDTH_NORMAL;
        if (FcPatternGetInteger(p, FC_WIDTH, 0, &width) == FcResultMatch)
            f.attrs.stretch = float(width) / 100.0f;
        found.push_back(std::move(f));
    }
    FcFontSetDestroy(set);
    // A stable order, whatever order the font caches list files in.
    std::sort(found.begin(), found.end(), [](const Face& a, const Face& b) {
        return std::tie(a.family, a.path, a.index) < std::tie(b.family, b.path, b.index);
    });
    // Adding faces in sorted order makes face ids, and so the tie-break in match, the same on
    // every run.
    for (Face& f : found)
        add_face(std::move(f));
}

void FontContext::Impl::load_system_generics() {
    // For each generic name, fontconfig's substitution rules expand the pattern's family list into
    // its preferred families; no font file is matched here.
    for (std::size_t g = 0; g < generic_family_count; ++g) {
        std::string name(to_string(GenericFamily(g)));
        FcPattern* p = FcPatternCreate();
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcConfigSubstitute(nullptr, p, FcMatchPattern);
        std::vector<std::string> list;
        FcChar8* fam = nullptr;
        for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            std::string s = reinterpret_cast<const char*>(fam);
            // Keeps only families installed in this context, with no repeats and at most 16 per
            // generic. Each name keeps fontconfig's spelling, which match lowercases anyway.
            if (!families.contains(ascii_lower(s))) continue;
            if (std::find(list.begin(), list.end(), s) == list.end()) list.push_back(std::move(s));
            if (list.size() >= 16) break;
        }
        FcPatternDestroy(p);
        generics[g] = std::move(list);
    }
}

// ---- FontContext ----

FontContext::FontContext(bool system_fonts) : impl_(std::make_unique<Impl>(system_fonts)) {}
FontContext::~FontContext() = default;
FontContext::FontContext(FontContext&&) noexcept = default;
FontContext& FontContext::operator=(FontContext&&) noexcept = default;

// Adds every face of a single font or a collection and returns the distinct family names added, in
// the order first seen. Faces with no family name, or that HarfBuzz cannot open, are skipped
// without error, so unreadable data returns an empty list.
std::vector<std::string> FontContext::register_fonts(const FontData& data) {
    std::vector<std::string> names;
    auto bytes = data.bytes();
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), unsigned(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    unsigned int count = hb_face_count(blob);
    for (unsigned int i = 0; i < count; ++i) {
        hb_face_t* face = hb_face_create(blob, i);
        // The typographic family groups all weights and styles under one name; fonts without it
        // fall back to the plain family name.
        std::string family = face_name(face, HB_OT_NAME_ID_TYPOGRAPHIC_FAMILY);
        if (family.empty()) family = face_name(face, HB_OT_NAME_ID_FONT_FAMILY);
        hb_face_destroy(face);
        if (family.empty()) continue;
        Face f;
        f.family = family;
        f.index = i;
        // with_index keeps data's owner, so the face keeps owned bytes alive after the caller's
        // FontData is gone.
        f.data = data.with_index(i);
        if (!open_face(f)) continue;
        // Style values come from the opened font: weight on the OpenType scale, any nonzero italic
        // value as italic, and width as a percentage divided by 100.
        f.attrs.weight = hb_style_get_value(f.font, HB_STYLE_TAG_WEIGHT);
        f.attrs.italic = hb_style_get_value(f.font, HB_STYLE_TAG_ITALIC) != 0.0f;
        f.attrs.stretch = hb_style_get_value(f.font, HB_STYLE_TAG_WIDTH) / 100.0f;
        // Registered faces are opened at once, unlike installed ones, and their empty path makes
        // them the last-resort candidates in fallback.
        impl_->add_face(std::move(f));
        if (std::find(names.begin(), names.end(), family) == names.end()) names.push_back(family);
    }
    hb_blob_destroy(blob);
    return names;
}

std::span<const std::string> FontContext::generic_families(GenericFamily g) const {
    // The view is invalidated when set_generic_families replaces the list for the same generic.
    return impl_->generics[std::size_t(g)];
}

void FontContext::set_generic_families(GenericFamily g, std::vector<std::string> families) {
    impl_->generics[std::size_t(g)] = std::move(families);
    // Names need not be installed; a name that is not found resolves to nothing. The cached
    // resolve results are dropped because the generics feed into them.
    impl_->resolved.clear();
}

std::span<const std::string> FontContext::fallback_families(std::string_view script) const {
    auto it = impl_->fallbacks.find(std::string(script));
    if (it == impl_->fallbacks.end()) return {};
    // The view points into the stored list, so appending to the same script can reallocate it.
    return it->second;
}

void FontContext::append_fallback_families(std::string_view script, std::span<const std::string> families) {
    auto& list = impl_->fallbacks[std::string(script)];
    list.insert(list.end(), families.begin(), families.end());
    impl_->system_fallback.clear();
}

std::vector<std::string> FontContext::family_names() const {
    return impl_->family_order;
}

bool FontContext::has_family(std::string_view name) const {
    return impl_->families.contains(ascii_lower(name));
}

}  // namespace vossmer::text
