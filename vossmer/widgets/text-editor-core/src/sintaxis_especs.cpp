// The tokenizer's records: one per language family, with the structure of its
// tokens here and its word lists in word_lists.hpp.

#include <vossmer-text-editor-core/sintaxis.hpp>

#include "word_lists.hpp"

namespace vossmer::editor::sintaxis {
namespace {

using Bloque = std::pair<std::u32string_view, std::u32string_view>;

// Slash-star block comments, shared by many records below, including JSON and RON.
constexpr Bloque kBarraAsterisco{U"/*", U"*/"};

// Line-comment marker sets are arrays so a record can list several; the scanner tries them in
// array order at each token start.
constexpr std::u32string_view kBarras[] = {U"//"};
constexpr std::u32string_view kAlmohadilla[] = {U"#"};
// Both '//' and '#' start line comments.
constexpr std::u32string_view kBarrasYAlmohadilla[] = {U"//", U"#"};
// Same two markers in the other order. Neither is a prefix of the other, so the order does not
// change the result.
constexpr std::u32string_view kAlmohadillaYBarras[] = {U"#", U"//"};
constexpr std::u32string_view kGuiones[] = {U"--"};
constexpr std::u32string_view kPorCiento[] = {U"%"};
constexpr std::u32string_view kPuntoYComa[] = {U";"};
// A double quote starts a line comment. Markers are tried before quotes, so this would win even if
// '"' were also in the quote set.
constexpr std::u32string_view kComillaYAlmohadilla[] = {U"\"", U"#"};
// Semicolon, hash and double slash all comment to the end of the line.
constexpr std::u32string_view kEnsamblador[] = {U";", U"#", U"//"};
// "rem " must match code point for code point, trailing space included, so a word such as "remove"
// does not start a comment. "::" also comments.
constexpr std::u32string_view kRemODosPuntos[] = {U"rem ", U"::"};

// Quote sets.
constexpr std::u32string_view kDobleSimpleGrave = U"\"'`";
// Quote sets are tested with contains against the single character at a token start.
constexpr std::u32string_view kDobleSimple = U"\"'";
constexpr std::u32string_view kDoble = U"\"";

// The body characters of the Lisp families.
constexpr std::u32string_view kCuerpoLisp = U"-?!*+/><=";

}  // namespace

using namespace palabras;

// JS: '$' may start identifiers, "@name" is a Function span, and capitalised unlisted words are
// types. Designated initializers must follow the struct's member order, as each record here does,
// and constinit makes each record statically initialized.
constinit const EspecSintaxis JS{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimpleGrave,
    .inicio_extra = U"$",
    .prefijos_anotacion = U"@",
    .mayuscula_es_tipo = true,
    .palabras_clave = JS_CLAVE,
    .tipos = JS_TIPOS,
    .constantes = JS_CONSTANTES,
};

// Go: backticks quote too. Without mayuscula_es_tipo, capitalised names stay identifiers unless
// they are listed or followed by '('.
constinit const EspecSintaxis GO{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimpleGrave,
    .palabras_clave = GO_CLAVE,
    .tipos = GO_TIPOS,
    .constantes = GO_CONSTANTES,
};

// C: the only record with directives. Its only line marker is '//', so '#' reaches the directive
// check.
constinit const EspecSintaxis C{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .directivas = true,
    .palabras_clave = C_CLAVE,
    .tipos = C_TIPOS,
    .constantes = C_CONSTANTES,
};

// Java: "@name" annotations and capitalised types, with no extra identifier characters.
constinit const EspecSintaxis JAVA{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .prefijos_anotacion = U"@",
    .mayuscula_es_tipo = true,
    .palabras_clave = JAVA_CLAVE,
    .tipos = JAVA_TIPOS,
    .constantes = JAVA_CONSTANTES,
};

// Ruby: '@' and '$' start identifiers rather than annotations, so "@name" and "$var" go to the
// word table. '?' and '!' may appear in names such as "empty?".
constinit const EspecSintaxis RUBY{
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .inicio_extra = U"@$",
    .cuerpo_extra = U"?!",
    .mayuscula_es_tipo = true,
    .palabras_clave = RUBY_CLAVE,
    .tipos = RUBY_TIPOS,
    .constantes = RUBY_CONSTANTES,
};

// PHP: '$' starts identifiers while '@' is an annotation prefix; both '//' and '#' comment.
constinit const EspecSintaxis PHP{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarrasYAlmohadilla,
    .comillas = kDobleSimple,
    .inicio_extra = U"$",
    .prefijos_anotacion = U"@",
    .mayuscula_es_tipo = true,
    .palabras_clave = PHP_CLAVE,
    .tipos = PHP_TIPOS,
    .constantes = PHP_CONSTANTES,
};

// Swift: slash-star blocks, '//' lines, "@name" annotations and capitalised types.
constinit const EspecSintaxis SWIFT{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .prefijos_anotacion = U"@",
    .mayuscula_es_tipo = true,
    .palabras_clave = SWIFT_CLAVE,
    .tipos = SWIFT_TIPOS,
    .constantes = SWIFT_CONSTANTES,
};

// Lua: block comments open with "--[[" and close with "]]", and the opener is tried before the
// "--" line marker.
constinit const EspecSintaxis LUA{
    .comentario_bloque = Bloque{U"--[[", U"]]"},
    .comentario_linea = kGuiones,
    .comillas = kDobleSimple,
    .palabras_clave = LUA_CLAVE,
    .tipos = LUA_TIPOS,
    .constantes = LUA_CONSTANTES,
};

constinit const EspecSintaxis ZIG{
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .mayuscula_es_tipo = true,
    .palabras_clave = ZIG_CLAVE,
    .tipos = ZIG_TIPOS,
    .constantes = ZIG_CONSTANTES,
};

// Haskell: "{-" to "-}" blocks. A quote may continue a name, so "x'" is one identifier, while a
// quote at a token start still opens a string.
constinit const EspecSintaxis HASKELL{
    .comentario_bloque = Bloque{U"{-", U"-}"},
    .comentario_linea = kGuiones,
    .comillas = kDobleSimple,
    .cuerpo_extra = U"'",
    .mayuscula_es_tipo = true,
    .palabras_clave = HASKELL_CLAVE,
    .tipos = HASKELL_TIPOS,
    .constantes = HASKELL_CONSTANTES,
};

// Shell: '$' starts identifiers, as in "$HOME"; "${" gives "$" followed by a '{' Punctuation span.
constinit const EspecSintaxis SHELL{
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .inicio_extra = U"$",
    .palabras_clave = SHELL_CLAVE,
    .tipos = SHELL_TIPOS,
    .constantes = SHELL_CONSTANTES,
};

// SQL: single and double quotes both delimit strings, and ignora_caso is set.
constinit const EspecSintaxis SQL{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kGuiones,
    .comillas = U"'\"",
    .ignora_caso = true,
    .palabras_clave = SQL_CLAVE,
    .tipos = SQL_TIPOS,
    .constantes = SQL_CONSTANTES,
};

// Rhai: C-style comments, with no annotation prefix and no capitalised types.
constinit const EspecSintaxis RHAI{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .palabras_clave = RHAI_CLAVE,
    .tipos = RHAI_TIPOS,
    .constantes = RHAI_CONSTANTES,
};

// C#: has no annotation prefix, so an '@' before a name is an Operator span followed by the name.
constinit const EspecSintaxis CSHARP{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .mayuscula_es_tipo = true,
    .palabras_clave = CSHARP_CLAVE,
    .tipos = CSHARP_TIPOS,
    .constantes = CSHARP_CONSTANTES,
};

// Scala: triple-quoted strings and "@name" annotations.
constinit const EspecSintaxis SCALA{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .prefijos_anotacion = U"@",
    .triple_comillas = true,
    .mayuscula_es_tipo = true,
    .palabras_clave = SCALA_CLAVE,
    .tipos = SCALA_TIPOS,
    .constantes = SCALA_CONSTANTES,
};

// Dart: same structure as Scala.
constinit const EspecSintaxis DART{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .prefijos_anotacion = U"@",
    .triple_comillas = true,
    .mayuscula_es_tipo = true,
    .palabras_clave = DART_CLAVE,
    .tipos = DART_TIPOS,
    .constantes = DART_CONSTANTES,
};

// Nim: "#[" to "]#" blocks, with the opener tried before '#'; triple quotes allowed.
constinit const EspecSintaxis NIM{
    .comentario_bloque = Bloque{U"#[", U"]#"},
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .triple_comillas = true,
    .mayuscula_es_tipo = true,
    .palabras_clave = NIM_CLAVE,
    .tipos = NIM_TIPOS,
    .constantes = NIM_CONSTANTES,
};

// Elixir: "@name" is a Function span, '?' and '!' appear in names, and triple quotes are allowed.
constinit const EspecSintaxis ELIXIR{
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .cuerpo_extra = U"?!",
    .prefijos_anotacion = U"@",
    .triple_comillas = true,
    .mayuscula_es_tipo = true,
    .palabras_clave = ELIXIR_CLAVE,
    .tipos = ELIXIR_TIPOS,
    .constantes = ELIXIR_CONSTANTES,
};

// Erlang: '%' comments, and capitalised words are Type spans unless listed.
constinit const EspecSintaxis ERLANG{
    .comentario_linea = kPorCiento,
    .comillas = kDobleSimple,
    .mayuscula_es_tipo = true,
    .palabras_clave = ERLANG_CLAVE,
    .tipos = ERLANG_TIPOS,
    .constantes = ERLANG_CONSTANTES,
};

// Clojure: double quotes only. ':' starts identifiers, so ":key" is one token, and the Lisp body
// characters keep names such as "swap!" and "nil?" whole.
constinit const EspecSintaxis CLOJURE{
    .comentario_linea = kPuntoYComa,
    .comillas = kDoble,
    .inicio_extra = U":",
    .cuerpo_extra = kCuerpoLisp,
    .palabras_clave = CLOJURE_CLAVE,
    .constantes = CLOJURE_CONSTANTES,
};

// R: '.' continues names, so "a.b" is a single identifier.
constinit const EspecSintaxis ERRE{
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .cuerpo_extra = U".",
    .palabras_clave = ERRE_CLAVE,
    .tipos = ERRE_TIPOS,
    .constantes = ERRE_CONSTANTES,
};

// Perl: '$', '@' and '%' all start identifiers, as in "$x", "@list" and "%map".
constinit const EspecSintaxis PERL{
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .inicio_extra = U"$@%",
    .palabras_clave = PERL_CLAVE,
    .tipos = PERL_TIPOS,
    .constantes = PERL_CONSTANTES,
};

// Julia: "#=" to "=#" blocks, with the opener tried before '#'; '!' appears in names such as
// "push!".
constinit const EspecSintaxis JULIA{
    .comentario_bloque = Bloque{U"#=", U"=#"},
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .cuerpo_extra = U"!",
    .triple_comillas = true,
    .mayuscula_es_tipo = true,
    .palabras_clave = JULIA_CLAVE,
    .tipos = JULIA_TIPOS,
    .constantes = JULIA_CONSTANTES,
};

// OCaml: no line marker, and "(*" is tried before '(' can become Punctuation. A quote is not a
// string delimiter here, so "x'" is one identifier.
constinit const EspecSintaxis OCAML{
    .comentario_bloque = Bloque{U"(*", U"*)"},
    .comillas = kDoble,
    .cuerpo_extra = U"'",
    .mayuscula_es_tipo = true,
    .palabras_clave = OCAML_CLAVE,
    .tipos = OCAML_TIPOS,
    .constantes = OCAML_CONSTANTES,
};

// Emacs Lisp: like Clojure but without ':' as an identifier start and with no types list.
constinit const EspecSintaxis ELISP{
    .comentario_linea = kPuntoYComa,
    .comillas = kDoble,
    .cuerpo_extra = kCuerpoLisp,
    .palabras_clave = ELISP_CLAVE,
    .constantes = ELISP_CONSTANTES,
};

// Vimscript: '"' opens comments and only the single quote delimits strings. '&' and '$' start
// identifiers ("&tabstop", "$HOME"), and ':' and '#' continue them ("s:var", "foo#bar").
constinit const EspecSintaxis VIMSCRIPT{
    .comentario_linea = kComillaYAlmohadilla,
    .comillas = U"'",
    .inicio_extra = U"&$",
    .cuerpo_extra = U":#",
    .palabras_clave = VIMSCRIPT_CLAVE,
    .tipos = VIMSCRIPT_TIPOS,
    .constantes = VIMSCRIPT_CONSTANTES,
};

// Assembly: '%' and '.' start identifiers, as in "%rax" and ".text", but ".5" is still a number
// because numbers are checked first. There is no constants list.
constinit const EspecSintaxis ASM{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kEnsamblador,
    .comillas = kDobleSimple,
    .inicio_extra = U"%.",
    .palabras_clave = ASM_CLAVE,
    .tipos = ASM_TIPOS,
};

// PowerShell: "<#" to "#>" blocks, with the opener tried before '#'. '-' continues names, so
// "Get-Item" is one identifier.
constinit const EspecSintaxis POWERSHELL{
    .comentario_bloque = Bloque{U"<#", U"#>"},
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .inicio_extra = U"$",
    .cuerpo_extra = U"-",
    .ignora_caso = true,
    .palabras_clave = POWERSHELL_CLAVE,
    .tipos = POWERSHELL_TIPOS,
    .constantes = POWERSHELL_CONSTANTES,
};

// Batch: '%' both starts and continues names, so "%PATH%" is one identifier.
constinit const EspecSintaxis BATCH{
    .comentario_linea = kRemODosPuntos,
    .comillas = kDoble,
    .inicio_extra = U"%",
    .ignora_caso = true,
    .palabras_clave = BATCH_CLAVE,
    .constantes = BATCH_CONSTANTES,
};

// Make: '$', '.' and '@' start names, as in "$@" and ".PHONY". "$(CC)" splits into "$", "(", "CC"
// and ")". Only a keyword list is given.
constinit const EspecSintaxis MAKE{
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .inicio_extra = U"$.@",
    .cuerpo_extra = U"-",
    .palabras_clave = MAKE_CLAVE,
};

// CMake: double quotes only, '$' starts names, and ignora_caso is set.
constinit const EspecSintaxis CMAKE{
    .comentario_linea = kAlmohadilla,
    .comillas = kDoble,
    .inicio_extra = U"$",
    .ignora_caso = true,
    .palabras_clave = CMAKE_CLAVE,
    .tipos = CMAKE_TIPOS,
    .constantes = CMAKE_CONSTANTES,
};

// Dockerfile: '#' comments, '$' names and only a keyword list.
constinit const EspecSintaxis DOCKERFILE{
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .inicio_extra = U"$",
    .ignora_caso = true,
    .palabras_clave = DOCKERFILE_CLAVE,
};

// Nix: '-' and a quote continue names, as in "foo-bar" and "x'".
constinit const EspecSintaxis NIX{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .cuerpo_extra = U"-'",
    .palabras_clave = NIX_CLAVE,
    .constantes = NIX_CONSTANTES,
};

// HCL: '#' is tried before '//', and '-' continues names.
constinit const EspecSintaxis HCL{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kAlmohadillaYBarras,
    .comillas = kDobleSimple,
    .cuerpo_extra = U"-",
    .palabras_clave = HCL_CLAVE,
    .tipos = HCL_TIPOS,
    .constantes = HCL_CONSTANTES,
};

// Protocol Buffers: C-style comments and capitalised types.
constinit const EspecSintaxis PROTO{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .mayuscula_es_tipo = true,
    .palabras_clave = PROTO_CLAVE,
    .tipos = PROTO_TIPOS,
    .constantes = PROTO_CONSTANTES,
};

// GraphQL: double quotes only, tripled for block strings; "@name" directives become Function
// spans.
constinit const EspecSintaxis GRAPHQL{
    .comentario_linea = kAlmohadilla,
    .comillas = kDoble,
    .prefijos_anotacion = U"@",
    .triple_comillas = true,
    .mayuscula_es_tipo = true,
    .palabras_clave = GRAPHQL_CLAVE,
    .tipos = GRAPHQL_TIPOS,
    .constantes = GRAPHQL_CONSTANTES,
};

// TeX: no quote set is given. A backslash starts names, so "\section" is one token; as an extra
// start character it also continues them, so "\\" stays whole.
constinit const EspecSintaxis TEX{
    .comentario_linea = kPorCiento,
    .inicio_extra = U"\\",
    .palabras_clave = TEX_CLAVE,
};

// Groovy: triple quotes and "@name" annotations.
constinit const EspecSintaxis GROOVY{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .prefijos_anotacion = U"@",
    .triple_comillas = true,
    .mayuscula_es_tipo = true,
    .palabras_clave = GROOVY_CLAVE,
    .tipos = GROOVY_TIPOS,
    .constantes = GROOVY_CONSTANTES,
};

// Crystal: '@' starts names rather than annotations, and '?' and '!' appear in names.
constinit const EspecSintaxis CRYSTAL{
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .inicio_extra = U"@",
    .cuerpo_extra = U"?!",
    .mayuscula_es_tipo = true,
    .palabras_clave = CRYSTAL_CLAVE,
    .tipos = CRYSTAL_TIPOS,
    .constantes = CRYSTAL_CONSTANTES,
};

// Rust: '!' continues names, so "println!" is one identifier, and with '(' after it, a Function
// span unless it is listed.
constinit const EspecSintaxis RUST{
    .comentario_bloque = kBarraAsterisco,
    .comentario_linea = kBarras,
    .comillas = kDobleSimple,
    .cuerpo_extra = U"!",
    .mayuscula_es_tipo = true,
    .palabras_clave = RUST_CLAVE,
    .tipos = RUST_TIPOS,
    .constantes = RUST_CONSTANTES,
};

// Python: "@name" decorators become Function spans and triple quotes are allowed. There are no
// block comments, and capitalised names stay identifiers.
constinit const EspecSintaxis PYTHON{
    .comentario_linea = kAlmohadilla,
    .comillas = kDobleSimple,
    .prefijos_anotacion = U"@",
    .triple_comillas = true,
    .palabras_clave = PYTHON_CLAVE,
    .tipos = PYTHON_TIPOS,
    .constantes = PYTHON_CONSTANTES,
};

}  // namespace vossmer::editor::sintaxis

namespace vossmer::editor::json {

// JSON: double quotes, slash-star and '//' comments, and only a constants list.
constinit const sintaxis::EspecSintaxis JSON{
    .comentario_bloque = sintaxis::kBarraAsterisco,
    .comentario_linea = sintaxis::kBarras,
    .comillas = sintaxis::kDoble,
    .constantes = sintaxis::palabras::JSON_CONSTANTES,
};

}  // namespace vossmer::editor::json

namespace vossmer::editor::ron {

// RON: like JSON, but single quotes also delimit strings and capitalised words are types.
constinit const sintaxis::EspecSintaxis RON{
    .comentario_bloque = sintaxis::kBarraAsterisco,
    .comentario_linea = sintaxis::kBarras,
    .comillas = sintaxis::kDobleSimple,
    .mayuscula_es_tipo = true,
    .constantes = sintaxis::palabras::RON_CONSTANTES,
};

}  // namespace vossmer::editor::ron
