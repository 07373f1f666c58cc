/*
 * Reads environment variables and parses their text into periods, thresholds and on/off flags.
 * switches::leer gives the raw value or nullopt, and periodo, umbral, salvo_apagado, salvo_cero,
 * presente and presente_sin_mas each interpret it by a different rule. Most flag functions at the
 * end keep their result in a function-local static, so the environment is read once per process.
 * timing_activo reads it again on every call, and over_debug defers to the compositor. Numbers are
 * parsed by hand with ASCII-only helpers; only the final conversion to double goes through
 * std::from_chars.
 */
#include "vossmer-ui/diagnostics/switches.hpp"

#include "suite-base/utf8.hpp"
#include "vossmer-compositor/capas.hpp"
#include "vossmer-hal/env.hpp"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace vossmer::ui {

namespace {

bool es_digito(char c) {
    return c >= '0' && c <= '9';
}

char minuscula(char c) {
    // ASCII letters only; every other byte, including the bytes of multibyte UTF-8, passes through
    // unchanged.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool igual_sin_caja(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (minuscula(a[i]) != minuscula(b[i])) return false;
    return true;
}

// "+"? digits, nothing else, fitting 64 bits.
std::optional<std::uint64_t> decimal_sin_signo(std::string_view text) {
    // A leading "+" is accepted, but "-" fails the digit test below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!es_digito(c)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // The overflow test runs before multiplying: 18446744073709551615 is accepted, while
        // 18446744073709551616 is rejected at its last digit.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// The possibly empty run of ASCII digits at the start of the text.
std::string_view digitos_al_frente(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && es_digito(text[i]))
        ++i;
    return text.substr(0, i);
}

// The decimal floating-point forms of `umbral` (see the header).
std::optional<double> decimal_flotante(std::string_view text) {
    bool negativo = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negativo = text.front() == '-';
        text.remove_prefix(1);
    }
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The sign carries over to infinity; for "nan" the sign is read and ignored.
    if (igual_sin_caja(text, "inf") || igual_sin_caja(text, "infinity")) return negativo ? -inf : inf;
    if (igual_sin_caja(text, "nan")) return std::numeric_limits<double>::quiet_NaN();

    const std::string_view entera = digitos_al_frente(text);
    text.remove_prefix(entera.size());
    std::string_view fraccion;
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        fraccion = digitos_al_frente(text);
        text.remove_prefix(fraccion.size());
    }
    // At least one digit is required on one side of the point: "." and "" fail, while ".5" and
    // "5." pass.
    if (entera.empty() && fraccion.empty()) return std::nullopt;
    std::string_view exponente;
    bool exponente_negativo = false;
    if (!text.empty() && (text.front() == 'e' || text.front() == 'E')) {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
            exponente_negativo = text.front() == '-';
            text.remove_prefix(1);
        }
        exponente = digitos_al_frente(text);
        // "1e" and "1e+" are rejected because the exponent has no digits.
        if (exponente.empty()) return std::nullopt;
        text.remove_prefix(exponente.size());
    }
    // Any trailing character rejects the whole text, so "12ms" yields nullopt and not 12.
    if (!text.empty()) return std::nullopt;

    // One canonical spelling for the standard conversion, which takes no "+"
    // and is independent of the locale.
    std::string canonica;
    canonica.reserve(entera.size() + fraccion.size() + exponente.size() + 5);
    if (negativo) canonica.push_back('-');
    // Missing parts become "0", so ".5" turns into "0.5", "5." into "5.0" and "+1.5e+3" into
    // "1.5e3".
    canonica.append(entera.empty() ? std::string_view("0") : entera);
    canonica.push_back('.');
    canonica.append(fraccion.empty() ? std::string_view("0") : fraccion);
    if (!exponente.empty()) {
        canonica.push_back('e');
        if (exponente_negativo) canonica.push_back('-');
        canonica.append(exponente);
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(canonica.data(), canonica.data() + canonica.size(), value);
    if (error == std::errc{} && end == canonica.data() + canonica.size()) return value;
    // Every conversion error other than out of range rejects the text.
    if (error != std::errc::result_out_of_range) return std::nullopt;

    // Out of range: a magnitude far above or far below 1. Where the first
    // significant digit stands against the decimal point tells which.
    long long posicion = 0;  // decimal exponent of the first significant digit, +1
    const std::size_t primera = entera.find_first_not_of('0');
    if (primera != std::string_view::npos) {
        // For "123.4" the first significant digit is 1 in 1.234e2, so posicion is 3.
        posicion = static_cast<long long>(entera.size() - primera);
    } else {
        const std::size_t en_fraccion = fraccion.find_first_not_of('0');
        // For "0.004", that is 4e-3, the first non-zero digit is at index 2 of the fraction, so
        // posicion is -2.
        posicion = -static_cast<long long>(en_fraccion == std::string_view::npos ? 0 : en_fraccion);
    }
    // Exponents of more than 18 digits are beyond any double either way.
    long long e = exponente.size() > 18 ? 1'000'000'000'000'000'000LL : 0;
    if (e == 0)
        for (const char c : exponente)
            e = e * 10 + (c - '0');
    // For example, "1e400" gives 1 + 400 = 401, above zero, so infinity; "1e-400" gives 1 − 400,
    // so zero.
    const long long magnitud = posicion + (exponente_negativo ? -e : e);
    if (magnitud > 0) return negativo ? -inf : inf;
    // A negative value that underflows keeps its sign as -0.0.
    return negativo ? -0.0 : 0.0;
}

}  // namespace

namespace switches {

std::optional<std::string_view> leer(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string_view(value);
}

std::optional<std::uint64_t> periodo(std::optional<std::string_view> raw, std::uint64_t por_defecto) {
    // Switched off (nullopt) when unset, not valid UTF-8, empty or exactly "0". Any other value
    // that does not parse to at least 2 falls back to the default: "1", "abc" and "00" all give
    // por_defecto, while "30" gives 30.
    if (!raw || !suite::is_valid_utf8(*raw) || raw->empty() || *raw == "0") return std::nullopt;
    const auto value = decimal_sin_signo(*raw);
    if (value && *value >= 2) return value;
    return por_defecto;
}

double umbral(std::optional<std::string_view> raw, double por_defecto) {
    // Falls back to the default only when the value is unset, not valid UTF-8 or unparseable;
    // "nan", "-5" and "inf" parse and are returned as they are.
    if (!raw || !suite::is_valid_utf8(*raw)) return por_defecto;
    return decimal_flotante(*raw).value_or(por_defecto);
}

bool salvo_apagado(std::optional<std::string_view> raw) {
    // On unless the value is exactly "off", "no" or "0", compared case-sensitively; an unset
    // variable counts as on, and the UTF-8 validity of the value is not checked.
    if (!raw) return true;
    return *raw != "off" && *raw != "no" && *raw != "0";
}

bool salvo_cero(std::optional<std::string_view> raw) {
    // Requires valid UTF-8 and any value other than "0", so an unset variable counts as off.
    return presente(raw) && *raw != "0";
}

bool presente(std::optional<std::string_view> raw) {
    return raw && suite::is_valid_utf8(*raw);
}

bool presente_sin_mas(std::optional<std::string_view> raw) {
    // Any value counts as present, even an empty one or one that is not valid UTF-8.
    return raw.has_value();
}

// Splits the value at each ':' and returns true when any piece, as given by hal::recortar, equals
// the desktop name in the code, ignoring ASCII case; "foo:Pemrith" matches on its second piece.
bool escritorio_aplica_la_rueda(std::optional<std::string_view> raw) {
    if (!presente(raw)) return false;
    std::string_view resto = *raw;
    for (;;) {
        const std::size_t dos_puntos = resto.find(':');
        // A piece of valid UTF-8 cut at an ASCII byte is valid UTF-8.
        if (const auto pieza = hal::recortar(resto.substr(0, dos_puntos));
            pieza && igual_sin_caja(*pieza, "pemrith"))
            return true;
        if (dos_puntos == std::string_view::npos) return false;
        resto.remove_prefix(dos_puntos + 1);
    }
}

}  // namespace switches

bool modo_vsync_activo() {
    // Unlike the presente-based flags below, this one is on by default and is turned off only by
    // "off", "no" or "0".
    static const bool activo = switches::salvo_apagado(switches::leer("VOSSMER_VSYNC_FRAMES"));
    return activo;
}

bool frame_callback_activo() {
    static const bool activo = switches::salvo_apagado(switches::leer("VOSSMER_FRAME_CALLBACK"));
    return activo;
}

bool sonda_teclas_activa() {
    static const bool activa = switches::salvo_cero(switches::leer("VOSSMER_DEBUG_KEY"));
    return activa;
}

bool over_off() {
    static const bool activo = switches::presente(switches::leer("VOSSMER_OVER_OFF"));
    return activo;
}

bool over_fullframe() {
    static const bool activo = switches::presente(switches::leer("VOSSMER_OVER_FULLFRAME"));
    return activo;
}

bool over_nocache() {
    static const bool activo = switches::presente(switches::leer("VOSSMER_OVER_NOCACHE"));
    return activo;
}

bool skip_habilitado() {
    static const bool activo = switches::presente(switches::leer("VOSSMER_SKIP"));
    return activo;
}

// The compositor reads this switch for its own over-layer lines; one reading
// serves both.
bool over_debug() {
    return compositor::capas::debug_over_enabled();
}

bool click_diag_enabled() {
    static const bool activo = switches::presente(switches::leer("KALDE_CLICK_DIAG"));
    return activo;
}

bool timing_activo() {
    // No static here, so every call reads the environment again.
    return switches::presente_sin_mas(switches::leer("VOSSMER_TIMING"));
}

bool la_sesion_ya_aplica_la_rueda() {
    static const bool aplica = switches::escritorio_aplica_la_rueda(switches::leer("XDG_CURRENT_DESKTOP"));
    return aplica;
}

}  // namespace vossmer::ui
