/*
 * Turns decode and configuration errors into text: each DecodeErrorKind gets a short name, a
 * DecodeError becomes its message plus a position when one is present, and each ConfigError kind
 * gets its own Spanish label, with the detail appended where the kind carries one.
 */
#include "qelt-config/config_error.hpp"
#include "qelt-config/decode_error.hpp"

namespace qelt {

// The trailing return covers values outside the listed enumerators.
const char* to_string(DecodeErrorKind kind) {
    switch (kind) {
        case DecodeErrorKind::end_of_input:
            return "end of input";
        case DecodeErrorKind::syntax:
            return "syntax";
        case DecodeErrorKind::invalid_string:
            return "invalid string";
        case DecodeErrorKind::invalid_type:
            return "invalid type";
        case DecodeErrorKind::invalid_value:
            return "invalid value";
        case DecodeErrorKind::invalid_length:
            return "invalid length";
        case DecodeErrorKind::duplicate_field:
            return "duplicate field";
        case DecodeErrorKind::trailing_characters:
            return "trailing characters";
        case DecodeErrorKind::trailing_comma:
            return "trailing comma";
        case DecodeErrorKind::recursion_limit:
            return "recursion limit";
    }
    return "error";
}

std::string to_string(const DecodeError& error) {
    std::string text = error.message;
    if (error.where) {
        text += " at line ";
        text += std::to_string(error.where->line);
        text += " column ";
        text += std::to_string(error.where->column);
    }
    return text;
}

// NoConfigDir returns a fixed text and ignores detail; the other kinds prefix it.
std::string to_string(const ConfigError& error) {
    switch (error.kind) {
        case ConfigErrorKind::NoConfigDir:
            return "no hay carpetas de configuración por usuario en esta plataforma";
        case ConfigErrorKind::Io:
            return "io: " + error.detail;
        case ConfigErrorKind::Json:
            return "json: " + error.detail;
        case ConfigErrorKind::Watch:
            return "vigilancia de carpetas: " + error.detail;
    }
    return error.detail;
}

}  // namespace qelt
