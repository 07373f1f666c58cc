#pragma once
// The keyword-spec tokenizer: one generic scanner that highlights most
// languages, driven by a constant record per language family (comment markers,
// quotes, identifier characters, annotation prefixes, four switches and three
// word lists).

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <vossmer-text-editor-core/highlight.hpp>

namespace vossmer::editor::sintaxis {

// What makes one language family's tokens differ from another's. Lists of
// characters are strings of characters; markers are compared character by
// character; word lists are UTF-8, compared byte for byte (or after ASCII
// lower-casing with `ignora_caso`). An entry whose characters could not form
// one identifier never matches.
struct EspecSintaxis {
    // Opening and closing marker of a block comment, when the family has one.
    std::optional<std::pair<std::u32string_view, std::u32string_view>> comentario_bloque = {};
    // Each marker starts a comment running to the end of the line; tried in order.
    std::span<const std::u32string_view> comentario_linea = {};
    // Characters that open and close a string.
    std::u32string_view comillas = {};
    // Characters that may start (and continue) an identifier besides letters and "_".
    std::u32string_view inicio_extra = {};
    // Characters that may continue an identifier besides letters, digits and "_".
    std::u32string_view cuerpo_extra = {};
    // Characters that, directly followed by an identifier, make an annotation.
    std::u32string_view prefijos_anotacion = {};
    // Three equal quote characters open a string that may span lines.
    bool triple_comillas = false;
    // Word lists are compared without regard to ASCII case.
    bool ignora_caso = false;
    // A capitalised identifier in no list is a type.
    bool mayuscula_es_tipo = false;
    // A "#" as the first token of a line starts a directive.
    bool directivas = false;
    std::span<const std::string_view> palabras_clave = {};
    std::span<const std::string_view> tipos = {};
    std::span<const std::string_view> constantes = {};
};

// The records; the language table of the highlighter says which one each
// language uses. RUST and PYTHON serve no language of the dispatch.
extern const EspecSintaxis JS;
extern const EspecSintaxis GO;
extern const EspecSintaxis C;
extern const EspecSintaxis JAVA;
extern const EspecSintaxis RUBY;
extern const EspecSintaxis PHP;
extern const EspecSintaxis SWIFT;
extern const EspecSintaxis LUA;
extern const EspecSintaxis ZIG;
extern const EspecSintaxis HASKELL;
extern const EspecSintaxis SHELL;
extern const EspecSintaxis SQL;
extern const EspecSintaxis RHAI;
extern const EspecSintaxis CSHARP;
extern const EspecSintaxis SCALA;
extern const EspecSintaxis DART;
extern const EspecSintaxis NIM;
extern const EspecSintaxis ELIXIR;
extern const EspecSintaxis ERLANG;
extern const EspecSintaxis CLOJURE;
extern const EspecSintaxis ERRE;
extern const EspecSintaxis PERL;
extern const EspecSintaxis JULIA;
extern const EspecSintaxis OCAML;
extern const EspecSintaxis ELISP;
extern const EspecSintaxis VIMSCRIPT;
extern const EspecSintaxis ASM;
extern const EspecSintaxis POWERSHELL;
extern const EspecSintaxis BATCH;
extern const EspecSintaxis MAKE;
extern const EspecSintaxis CMAKE;
extern const EspecSintaxis DOCKERFILE;
extern const EspecSintaxis NIX;
extern const EspecSintaxis HCL;
extern const EspecSintaxis PROTO;
extern const EspecSintaxis GRAPHQL;
extern const EspecSintaxis TEX;
extern const EspecSintaxis GROOVY;
extern const EspecSintaxis CRYSTAL;
extern const EspecSintaxis RUST;
extern const EspecSintaxis PYTHON;

// Tokenizes `text` line by line (lines as `iterate_lines` splits them), each
// line completed by `fill_gaps`. A block comment or triple-quoted string left
// open carries to the following lines, up to its end or the end of the text;
// a one-line string left open ends at the end of its line. Every call starts
// from the first line. Never fails.
std::vector<LineSpans> tokenizar(std::string_view text, const EspecSintaxis& spec);

// Whether `c` may start an identifier: Unicode alphabetic, "_", or one of `inicio_extra`.
bool inicio_ident(char32_t c, std::u32string_view inicio_extra);

// Whether `c` may continue an identifier: Unicode alphabetic or numeric, "_", or
// one of the record's extra body or extra start characters.
bool cuerpo_ident(char32_t c, const EspecSintaxis& spec);

// Whether `word` is in `lista`: byte for byte equal to an entry or, with
// `ignora_caso`, equal once the ASCII letters of both are lower-cased.
bool clasificar(bool ignora_caso, std::string_view word, std::span<const std::string_view> lista);

// The first column at or after `desde` where the characters of `aguja` occur in
// `linea`; none for an empty needle, for one longer than the rest of the line and
// for `desde` past the end.
std::optional<std::size_t> buscar(std::u32string_view linea, std::size_t desde, std::u32string_view aguja);

}  // namespace vossmer::editor::sintaxis

// The records the JSON and RON lexers run the tokenizer with before adjusting
// its result.
namespace vossmer::editor::json {
extern const sintaxis::EspecSintaxis JSON;
}  // namespace vossmer::editor::json

namespace vossmer::editor::ron {
extern const sintaxis::EspecSintaxis RON;
}  // namespace vossmer::editor::ron
