/*
 * Computes soft-wrap rows and converts between text positions, rows and pixels. cortar finds one
 * line's break columns by backing up to whitespace, and build_map lays every line's breaks into a
 * MapaAjuste, a flat list of row-start columns indexed per line. Disposicion joins a line count, a
 * row height, an optional map and merged fold ranges; reindexar builds per-fold tables that
 * fila_de_pos and linea_de_fila binary-search. Desplazamiento holds a scroll offset as a row plus
 * a pixel remainder, and Viewport clamps scrolling and resolves a pointer to a line and column.
 */
#include "vossmer-text-editor/geometria.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "suite-base/check.hpp"
#include "suite-base/saturate.hpp"
#include "suite-base/utf8.hpp"
#include "vossmer-text-editor-core/lineas.hpp"
#include "vossmer-text-editor/state.hpp"

namespace vossmer::editor {

namespace {

// Row lookups add this to y / row height before truncating, so that 1.9999
// from rounding counts as row 2.
constexpr float kFilaEpsilon = 0.0001f;
// The wrap width leaves this many pixels unused; it never goes below kMinColumnas.
constexpr float kMargenAjuste = 20;
constexpr std::size_t kMinColumnas = 8;
constexpr float kMinAvance = 0.01f;
// A viewport without a height counts as this many rows; kFilasExtra more are built.
constexpr std::size_t kFilasSinAlto = 200;
constexpr std::size_t kFilasExtra = 2;

std::size_t add_sat(std::size_t a, std::size_t b) {
    return a > std::numeric_limits<std::size_t>::max() - b ? std::numeric_limits<std::size_t>::max() : a + b;
}

std::size_t sub_sat(std::size_t a, std::size_t b) {
    return a > b ? a - b : 0;
}

// The value when finite, else 0.
float finito(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// The value when above 0, else 0 (NaN included).
float no_negativo(float v) {
    return v > 0 ? v : 0.0f;
}

// `v` within [lo, hi]; NaN goes to lo.
float acotar(float v, float lo, float hi) {
    if (!(v > lo)) return lo;
    return v > hi ? hi : v;
}

std::size_t a_indice(float v) {
    return suite::saturate_cast<std::size_t>(std::floor(v));
}

// The visible row at document `y` ≥ 0.
std::size_t fila_en(float y, float alto, std::size_t filas) {
    // Assumes filas ≥ 1. With alto 20, y = 39.999 gives 1.99995 + 0.0001, so row 2; rows past the
    // end clamp to the last.
    if (!(y > 0)) return 0;
    return std::min(filas - 1, a_indice(y / alto + kFilaEpsilon));
}

std::string_view sin_salto_final(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The breaks of `chars` (characters without trailing CR or LF: a u32 string,
// or ASCII bytes) at width w ≥ 1, appended.
template <class Chars, class Out>
void cortar(const Chars& chars, std::size_t w, Out&& append) {
    const std::size_t n = chars.size();
    // A line that fits in w characters gets no breaks.
    if (n <= w) return;
    std::size_t s = 0;
    while (true) {
        const std::size_t f = s + w;
        std::size_t b = 0;
        bool found = false;
        if (w > 1) {
            // Scans back from f - 1, the last column that fits, to s + 1 for whitespace and breaks
            // after it, so the space ends the row. Each pass has f < n, so chars[p] stays in
            // range.
            for (std::size_t p = f - 1; p > s; --p) {
                if (suite::is_white_space(static_cast<char32_t>(chars[p]))) {
                    b = p + 1;
                    found = true;
                    break;
                }
            }
        }
        // With no inner space, a row that starts with whitespace breaks right after it, else hard
        // at w characters; b > s either way, so the loop advances. "aaa bbb ccc" at w = 5 gives
        // breaks 4 and 8.
        if (!found) b = suite::is_white_space(static_cast<char32_t>(chars[s])) ? s + 1 : f;
        append(b);
        if (n - b <= w) return;
        s = b;
    }
}

void decode_into(std::string_view text, std::u32string& out) {
    out.resize(text.size());  // at most one character per byte
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            out[n++] = byte;
            ++i;
            continue;
        }
        // Two-byte characters (Latin, Greek, Cyrillic…) without the call.
        if (byte >= 0xC2 && byte < 0xE0 && i + 1 < text.size() && !suite::is_utf8_lead(text[i + 1])) {
            out[n++] =
                static_cast<char32_t>((byte & 0x1F) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            i += 2;
            continue;
        }
        const auto [c, length] = suite::decode_utf8_at(text, i);
        out[n++] = c;
        i += length;
    }
    out.resize(n);
}

bool is_ascii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The breaks of a line's text without its trailing CR and LF, appended.
template <class Out>
void cortar_texto(std::string_view text, std::size_t w, std::u32string& scratch, Out&& append) {
    // ASCII bytes are already columns, so such lines skip decoding; scratch is reused across lines
    // to keep its allocation.
    if (is_ascii(text)) {
        cortar(text, w, append);
        return;
    }
    decode_into(text, scratch);
    cortar(std::u32string_view(scratch), w, append);
}

// Whether `mapa` is shaped as construir builds it for `lineas` lines.
bool mapa_valido(const MapaAjuste* mapa, std::size_t lineas) {
    // Checks shape only: the line count, one start per line plus a closing total, a first start of
    // 0 and a total equal to the number of row entries.
    return mapa != nullptr && mapa->lineas == lineas && mapa->inicio_linea.size() == lineas + 1 &&
           mapa->inicio_linea.front() == 0 && mapa->inicio_linea.back() == mapa->cortes.size() &&
           !mapa->cortes.empty();
}

}  // namespace

float Monoespaciada::ancho(std::string_view texto) const {
    return static_cast<float>(suite::utf8_char_count(texto)) * avance;
}

float Monoespaciada::x_de_columna(std::string_view, std::size_t columna) const {
    return static_cast<float>(columna) * avance;
}

std::size_t Monoespaciada::columna_en_x(std::string_view, float x) const {
    if (!(x > 0) || !(avance > 0)) return 0;
    // Adding 0.5 picks the nearest column boundary: advance 10, x = 14 gives column 1 and x = 15
    // gives 2.
    return a_indice(x / avance + 0.5f);
}

std::vector<std::size_t> cortes_de_linea(std::string_view linea, std::size_t columnas) {
    std::u32string scratch;
    std::vector<std::size_t> out;
    // A width of 0 counts as 1. The result holds only the breaks, without the row-start 0 that the
    // map stores for each line.
    cortar_texto(sin_salto_final(linea), std::max<std::size_t>(columnas, 1), scratch,
                 [&](std::size_t b) { out.push_back(b); });
    return out;
}

namespace {

// The map of the first `lineas` lines of `buffer` (empty lines past its end),
// breaking the lines for which `wraps` (index, text) holds.
template <class Wraps>
std::optional<MapaAjuste> build_map(std::size_t columnas, std::size_t lineas, const Buffer& buffer,
                                    Wraps&& wraps) {
    if (columnas == 0 || lineas == 0) return std::nullopt;
    MapaAjuste mapa{.inicio_linea = {}, .cortes = {}, .columnas = columnas, .lineas = lineas};
    mapa.inicio_linea.reserve(lineas + 1);
    mapa.cortes.reserve(lineas + lineas / 4);
    std::u32string chars;
    bool wrapped = false;
    const auto to_u32 = [](std::size_t v) {
        // Indices are stored as 32 bits; a larger count is rejected by suite::check instead of
        // being truncated.
        suite::check(v <= std::numeric_limits<std::uint32_t>::max(), "wrap map larger than 2^32 rows");
        return static_cast<std::uint32_t>(v);
    };
    const auto add_line = [&](std::string_view text) {
        mapa.inicio_linea.push_back(to_u32(mapa.cortes.size()));
        mapa.cortes.push_back(0);
        if (text.empty()) return;
        cortar_texto(sin_salto_final(text), columnas, chars, [&](std::size_t b) {
            mapa.cortes.push_back(to_u32(b));
            wrapped = true;
        });
    };
    recorrer_lineas(buffer, [&](std::size_t i, std::string_view text) {
        // Lines that wraps rejects are added as empty text and so get a single row; lines at or
        // past `lineas` are ignored.
        if (i < lineas) add_line(wraps(i, text) ? text : std::string_view());
    });
    while (mapa.inicio_linea.size() < lineas)
        add_line({});
    mapa.inicio_linea.push_back(to_u32(mapa.cortes.size()));
    // Nothing broke, so no map is returned; a layout without one puts each line on one row.
    if (!wrapped) return std::nullopt;
    return mapa;
}

}  // namespace

std::optional<MapaAjuste> MapaAjuste::construir(std::size_t columnas, std::size_t lineas,
                                                std::span<const std::size_t> line_lens,
                                                const Buffer& buffer) {
    return build_map(columnas, lineas, buffer, [&](std::size_t i, std::string_view) {
        // Wraps only lines whose given length exceeds the width; lines beyond line_lens stay
        // whole.
        return i < line_lens.size() && line_lens[i] > columnas;
    });
}

std::optional<MapaAjuste> MapaAjuste::construir(std::size_t columnas, const Buffer& buffer) {
    return build_map(columnas, buffer.len_lines(), buffer, [&](std::size_t, std::string_view text) {
        // The byte size bounds the character count, so lines of at most `columnas` bytes skip the
        // count.
        return text.size() > columnas && suite::utf8_char_count(text) > columnas;
    });
}

std::optional<std::size_t> ancho_ajuste_cols(float ancho_px, const MetricasEditor& metricas) {
    const float usable = ancho_px - kMargenAjuste;
    if (!(usable > 0) || !(metricas.avance > kMinAvance)) return std::nullopt;
    // 820 px at advance 8 gives (820 - 20) / 8 = 100 columns, and 80 px gives 7, raised to 8.
    // Widths of 20 px or less and advances at or below 0.01 yield none.
    return std::max(a_indice(usable / metricas.avance), kMinColumnas);
}

// ---- Disposicion

Disposicion Disposicion::de_lineas(std::size_t lineas, float alto_linea) {
    Disposicion d;
    d.lineas = std::max<std::size_t>(lineas, 1);
    d.alto_fila = acotar(alto_linea, kAltoFilaMinimo, kAltoFilaMaximo);
    return d;
}

Disposicion Disposicion::con_ajuste(std::shared_ptr<const MapaAjuste> mapa) const {
    Disposicion d = *this;
    // A map built for another line count is dropped; the fold tables are rebuilt because their row
    // numbers depend on the map.
    d.mapa_ajuste = mapa_valido(mapa.get(), lineas) ? std::move(mapa) : nullptr;
    d.reindexar();
    return d;
}

Disposicion Disposicion::con_pliegues(std::vector<LineasOcultas> rangos) const {
    const std::size_t last_line = lineas - 1;
    std::erase_if(rangos, [&](const LineasOcultas& r) {
        return r.primera < 1 || r.primera > last_line || r.ultima < r.primera;
    });
    for (LineasOcultas& r : rangos)
        r.ultima = std::min(r.ultima, last_line);
    std::ranges::stable_sort(rangos, {}, &LineasOcultas::primera);
    Disposicion d = *this;
    d.tramos.clear();
    for (const LineasOcultas& r : rangos) {
        // Sorted by first line, ranges that overlap or touch merge: [3, 5] and [6, 8] become [3,
        // 8].
        if (!d.tramos.empty() && r.primera <= d.tramos.back().ultima + 1) {
            d.tramos.back().ultima = std::max(d.tramos.back().ultima, r.ultima);
            continue;
        }
        d.tramos.push_back(r);
    }
    d.reindexar();
    return d;
}

void Disposicion::reindexar() {
    const MapaAjuste* mapa = mapa_usable();
    // Maps a line to its first full row; line == lineas gives the total row count, which closes a
    // fold reaching the last line.
    const auto fila_de = [&](std::size_t line) -> std::size_t {
        if (mapa) return mapa->inicio_linea[std::min(mapa->lineas, line)];
        return std::min(lineas, line);
    };
    ocultas_antes.clear();
    fila_inicio.clear();
    filas_ocultas.clear();
    fila_visible.clear();
    std::size_t hidden = 0;
    // Per fold: fila_inicio is its first full row, filas_ocultas the rows it hides, ocultas_antes
    // the rows earlier folds hide, fila_visible the visible row it sits at. Without wrap, folds
    // [2, 3] and [6, 6] give starts 2 and 6, hidden 2 and 1, before 0 and 2, visible 2 and 4.
    for (const LineasOcultas& r : tramos) {
        const std::size_t start = fila_de(r.primera);
        const std::size_t rows = sub_sat(fila_de(add_sat(r.ultima, 1)), start);
        ocultas_antes.push_back(hidden);
        fila_inicio.push_back(start);
        filas_ocultas.push_back(rows);
        fila_visible.push_back(start - std::min(start, hidden));
        hidden += rows;
    }
}

std::optional<std::size_t> Disposicion::rango_de(std::size_t linea) const {
    const auto after = std::ranges::upper_bound(tramos, linea, {}, &LineasOcultas::primera);
    if (after == tramos.begin()) return std::nullopt;
    const auto k = static_cast<std::size_t>(after - tramos.begin()) - 1;
    if (linea > tramos[k].ultima) return std::nullopt;
    return k;
}

std::optional<LineasOcultas> Disposicion::pliegue_que_oculta(std::size_t linea) const {
    const std::optional<std::size_t> k = rango_de(linea);
    if (!k) return std::nullopt;
    return tramos[*k];
}

const MapaAjuste* Disposicion::mapa_usable() const {
    return mapa_valido(mapa_ajuste.get(), lineas) ? mapa_ajuste.get() : nullptr;
}

std::size_t Disposicion::filas_totales() const {
    const MapaAjuste* mapa = mapa_usable();
    return mapa ? mapa->filas() : lineas;
}

std::size_t Disposicion::filas_ocultas_total() const {
    return tramos.empty() ? 0 : filas_ocultas.back() + ocultas_antes.back();
}

std::size_t Disposicion::filas() const {
    return std::max<std::size_t>(sub_sat(filas_totales(), filas_ocultas_total()), 1);
}

float Disposicion::alto_total() const {
    return alto_fila * static_cast<float>(filas());
}

float Disposicion::y_de(std::size_t fila) const {
    return alto_fila * static_cast<float>(std::min(fila, filas()));
}

std::size_t Disposicion::fila_en_y(float y) const {
    return fila_en(y, alto_fila, filas());
}

std::size_t Disposicion::fila_de_pos(std::size_t linea, std::size_t columna) const {
    linea = std::min(linea, lineas - 1);
    if (const std::optional<std::size_t> k = rango_de(linea)) {
        // A hidden line shows as the line just above its fold, at column 0.
        linea = std::min(sub_sat(tramos[*k].primera, 1), lineas - 1);
        columna = 0;
    }
    std::size_t r = linea;
    if (const MapaAjuste* mapa = mapa_usable()) {
        const auto first = mapa->cortes.begin() + mapa->inicio_linea[linea];
        const auto end = mapa->cortes.begin() + mapa->inicio_linea[linea + 1];
        const auto after = first == end ? end : std::upper_bound(first + 1, end, columna);
        r = static_cast<std::size_t>(after - mapa->cortes.begin()) - (first == end ? 0 : 1);
    }
    const auto after = std::ranges::upper_bound(fila_inicio, r);
    if (after != fila_inicio.begin()) {
        const auto k = static_cast<std::size_t>(after - fila_inicio.begin()) - 1;
        r = sub_sat(r, ocultas_antes[k] + std::min(r - fila_inicio[k], filas_ocultas[k]));
    }
    return std::min(r, filas() - 1);
}

DireccionFila Disposicion::linea_de_fila(std::size_t fila) const {
    const std::size_t v = std::min(fila, filas() - 1);
    std::size_t r = v;
    const auto after = std::ranges::upper_bound(fila_visible, v);
    if (after != fila_visible.begin()) {
        const auto k = static_cast<std::size_t>(after - fila_visible.begin()) - 1;
        // Inverse of fila_de_pos: adds back the rows hidden by fold k and those before it, so
        // visible row 4 in that example is full row 7.
        r = add_sat(v, filas_ocultas[k] + ocultas_antes[k]);
    }
    r = std::min(r, filas_totales() - 1);
    return linea_de_fg(lineas, mapa_usable(), r);
}

DireccionFila Disposicion::linea_de_fg(std::size_t lineas, const MapaAjuste* mapa, std::size_t fila) {
    lineas = std::max<std::size_t>(lineas, 1);
    if (!mapa_valido(mapa, lineas)) return {.linea = std::min(fila, lineas - 1), .inicio = 0, .fin = {}};
    const std::size_t i = std::min(fila, mapa->filas() - 1);
    const auto starts = std::span(mapa->inicio_linea).first(lineas);
    const auto line = static_cast<std::size_t>(std::ranges::upper_bound(starts, i) - starts.begin()) - 1;
    DireccionFila out{.linea = line, .inicio = mapa->cortes[i], .fin = {}};
    if (i + 1 < mapa->inicio_linea[line + 1]) out.fin = mapa->cortes[i + 1];
    return out;
}

std::string texto_de_fila(std::string_view linea, const DireccionFila& direccion) {
    const std::string_view text = sin_salto_final(linea);
    if (direccion.inicio == 0 && !direccion.fin) return std::string(text);
    const std::size_t start = byte_de_columna(text, direccion.inicio);
    const std::size_t end =
        direccion.fin ? std::max(start, byte_de_columna(text, *direccion.fin)) : text.size();
    return std::string(text.substr(start, end - start));
}

std::size_t byte_de_columna(std::string_view texto, std::size_t columna) {
    return suite::utf8_prefix_length(texto, columna);
}

// ---- Desplazamiento

Desplazamiento Desplazamiento::normalizar(const Disposicion& d) const {
    const std::size_t filas = d.filas();
    const float h = d.alto_fila;
    // Folds the remainder into the row so dy ends in [0, row height): height 20, row 3, dy 45 give
    // y 105, row 5, dy 5. A negative total goes to 0.
    const float y = no_negativo(static_cast<float>(std::min(fila, filas)) * h + finito(dy));
    Desplazamiento out{.fila = fila_en(y, h, filas), .dy = 0, .x = finito(x)};
    out.dy = no_negativo(y - h * static_cast<float>(std::min(filas, out.fila)));
    return out;
}

float Desplazamiento::y_documento(const Disposicion& d) const {
    return finito(dy) + d.alto_fila * static_cast<float>(std::min(fila, d.filas()));
}

Desplazamiento Desplazamiento::desde_y(float y, float x, const Disposicion& d) {
    const std::size_t filas = d.filas();
    const float h = d.alto_fila;
    if (std::isnan(y)) y = 0;
    if (std::isinf(y)) y = y > 0 ? h * static_cast<float>(filas - 1) : 0;
    y = no_negativo(y);
    Desplazamiento out{.fila = fila_en(y, h, filas), .dy = 0, .x = finito(x)};
    out.dy = no_negativo(y - static_cast<float>(std::min(filas, out.fila)) * h);
    return out;
}

// ---- Viewport

Viewport Viewport::por_lineas(std::size_t n, MetricasEditor metricas) {
    Viewport v;
    v.alto = no_negativo(static_cast<float>(std::max<std::size_t>(n, 1)) * metricas.alto_linea);
    v.metricas = metricas;
    return v;
}

float Viewport::alto_efectivo(const Disposicion& d) const {
    return alto > 0 ? alto : static_cast<float>(kFilasSinAlto) * d.alto_fila;
}

std::size_t Viewport::filas_completas(const Disposicion& d) const {
    if (!(alto > 0)) return kFilasSinAlto;
    return std::max<std::size_t>(a_indice(alto / d.alto_fila), 1);
}

std::size_t Viewport::filas_a_materializar(const Disposicion& d) const {
    if (!(alto > 0)) return kFilasSinAlto + kFilasExtra;
    return add_sat(std::max<std::size_t>(a_indice(alto / d.alto_fila), 1), kFilasExtra);
}

float Viewport::max_y(const Disposicion& d) const {
    // Scrolling stops where the last row reaches the bottom: 100 rows of 20 px in a 500 px
    // viewport give 1500.
    return no_negativo(static_cast<float>(d.filas()) * d.alto_fila - alto_efectivo(d));
}

Desplazamiento Viewport::desplazar_y(const Disposicion& d, float delta) const {
    if (!std::isfinite(delta)) return desplazamiento;
    const float y = acotar(desplazamiento.y_documento(d) + delta, 0, max_y(d));
    return Desplazamiento::desde_y(y, desplazamiento.x, d);
}

RangoVisible Viewport::rango_visible(const Disposicion& d) const {
    const Desplazamiento n = desplazamiento.normalizar(d);
    const std::size_t filas = d.filas();
    const std::size_t first = std::min(n.fila, filas - 1);
    // The end is exclusive and capped at the row count; y = -dy draws the first row partly above
    // the top.
    return {.primera = first, .fin = std::min(filas, add_sat(first, filas_a_materializar(d))), .y = -n.dy};
}

Desplazamiento Viewport::asegurar_fila_visible(const Disposicion& d, std::size_t fila) const {
    const std::size_t filas = d.filas();
    const float h = d.alto_fila;
    const float top = desplazamiento.y_documento(d);
    const float target = static_cast<float>(std::min(fila, filas)) * h;
    const float m = finito(margen_filas) * h;
    const float bottom = m + target + h - alto_efectivo(d);
    float y = top;
    // A row above the top, less the margin, scrolls up to it; one whose bottom plus margin is
    // below the viewport scrolls until it sits at the bottom. Height 20, viewport 100, top 0, row
    // 7: y becomes 60, showing rows 3 to 7.
    if (target - m < top)
        y = target - m;
    else if (bottom > top)
        y = bottom;
    return Desplazamiento::desde_y(acotar(y, 0, max_y(d)), desplazamiento.x, d);
}

Position Viewport::pos_en(const Disposicion& d, const EditorState& estado, const MedidorTexto& medidor,
                          float x, float y) const {
    // The pointer's y less the text origin, plus the scroll, gives a document y whose row picks
    // the line and its column range.
    const float doc_y = no_negativo((y - kOrigenY) + desplazamiento.y_documento(d));
    const DireccionFila row = d.linea_de_fila(fila_en(doc_y, d.alto_fila, d.filas()));
    const std::string text = texto_de_fila(estado.buffer.line(row.linea), row);
    const float px = no_negativo(finito(desplazamiento.x) + x - kOrigenX);
    std::size_t column = add_sat(row.inicio, medidor.columna_en_x(text, px));
    // A click past the end of a wrapped row stops at its break column.
    if (row.fin && *row.fin < column) column = *row.fin;
    return {.line = row.linea, .col = column};
}

}  // namespace vossmer::editor
