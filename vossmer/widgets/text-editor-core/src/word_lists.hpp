/*
 * Holds constexpr arrays of string_view literals, grouped by prefix with up to three arrays each,
 * suffixed _CLAVE, _TIPOS and _CONSTANTES; some prefixes have only one or two. Being inline
 * constexpr, each array is a single object whose size is known at compile time, and its views
 * point at string literals with static storage, so they stay valid for the whole program. Entries
 * that differ only in case, such as 'self' and 'Self', are separate items. Several entries hold
 * characters such as '?', '$', '-', ':', '*' or a backslash, which is_word_char does not accept.
 */
#pragma once
// The word lists of the tokenizer's records, in their stored order. Included
// only by the file that defines the records.

#include <string_view>

namespace vossmer::editor::sintaxis::palabras {

// Every spelling here is lowercase. The order is not alphabetical ('from' follows 'function'), so
// a lookup must scan the array or build its own index.
inline constexpr std::string_view JS_CLAVE[] = {
    "as",       "async",      "await",     "break",    "case",  "catch",  "class",      "const",
    "continue", "debugger",   "default",   "delete",   "do",    "else",   "enum",       "export",
    "extends",  "finally",    "for",       "function", "from",  "if",     "implements", "import",
    "in",       "instanceof", "interface", "let",      "new",   "of",     "private",    "protected",
    "public",   "readonly",   "return",    "static",   "super", "switch", "this",       "throw",
    "try",      "type",       "typeof",    "var",      "void",  "while",  "yield"};
// Lowercase names come first, then capitalized ones such as 'Promise' and 'Map'. Every character
// of every entry passes is_word_char.
inline constexpr std::string_view JS_TIPOS[] = {"any",    "bigint", "boolean", "never", "number",  "object",
                                                "string", "symbol", "unknown", "Array", "Promise", "Map",
                                                "Set",    "Date",   "RegExp",  "JSON",  "Math"};
// 'null' and 'undefined' appear only here, not in JS_CLAVE. 'NaN' and 'Infinity' keep their
// capitals.
inline constexpr std::string_view JS_CONSTANTES[] = {"true", "false", "null", "undefined", "NaN", "Infinity"};
// 'map' and 'chan' are entries here rather than in GO_TIPOS, and 'fallthrough' is a single word.
inline constexpr std::string_view GO_CLAVE[] = {
    "break", "case",   "chan",   "const",  "continue", "default", "defer",     "else", "fallthrough",
    "for",   "func",   "go",     "goto",   "if",       "import",  "interface", "map",  "package",
    "range", "return", "select", "struct", "switch",   "type",    "var"};
// Each sized integer and float name is its own entry, with digits that is_word_char accepts. 'any'
// comes last.
inline constexpr std::string_view GO_TIPOS[] = {
    "bool", "byte",  "complex64", "complex128", "error",  "float32", "float64",
    "int",  "int8",  "int16",     "int32",      "int64",  "rune",    "string",
    "uint", "uint8", "uint16",    "uint32",     "uint64", "uintptr", "any"};
// 'iota' sits with the literal values 'true', 'false' and 'nil'.
inline constexpr std::string_view GO_CONSTANTES[] = {"true", "false", "nil", "iota"};
// Words such as 'class', 'template' and 'namespace' share one list with the rest. 'bool' is absent
// here and listed in C_TIPOS.
inline constexpr std::string_view C_CLAVE[] = {
    "auto",    "break",    "case",      "catch",  "class",    "const",    "constexpr", "continue", "default",
    "delete",  "do",       "else",      "enum",   "explicit", "extern",   "for",       "friend",   "goto",
    "if",      "inline",   "namespace", "new",    "operator", "private",  "protected", "public",   "register",
    "return",  "sizeof",   "static",    "struct", "switch",   "template", "this",      "throw",    "try",
    "typedef", "typename", "union",     "using",  "virtual",  "volatile", "while"};
// Modifiers such as 'signed', 'long' and 'short' are single entries, and no entry holds a space,
// so multi-word names appear only as their parts. Names like 'uint32_t' hold '_' and digits.
inline constexpr std::string_view C_TIPOS[] = {"bool",    "char",    "double",   "float",    "int",
                                               "long",    "short",   "signed",   "size_t",   "unsigned",
                                               "void",    "wchar_t", "int8_t",   "int16_t",  "int32_t",
                                               "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t"};
// Holds both 'NULL' and 'nullptr', next to 'true' and 'false'.
inline constexpr std::string_view C_CONSTANTES[] = {"true", "false", "NULL", "nullptr"};
// Holds words such as 'fun', 'val', 'when' and 'suspend' next to 'synchronized' and 'throws'.
// 'this' is here and also in JAVA_CONSTANTES.
inline constexpr std::string_view JAVA_CLAVE[] = {
    "abstract",  "as",       "break",   "case",         "catch",      "class",  "companion", "const",
    "continue",  "data",     "default", "do",           "else",       "enum",   "extends",   "final",
    "finally",   "for",      "fun",     "if",           "implements", "import", "in",        "instanceof",
    "interface", "internal", "is",      "lateinit",     "native",     "new",    "object",    "open",
    "override",  "package",  "private", "protected",    "public",     "return", "sealed",    "static",
    "super",     "suspend",  "switch",  "synchronized", "this",       "throw",  "throws",    "try",
    "val",       "var",      "when",    "while"};
// Lowercase primitive names come first, then capitalized names including 'Int', 'Unit', 'Any' and
// 'List'.
inline constexpr std::string_view JAVA_TIPOS[] = {"boolean", "byte",  "char", "double",  "float", "int",
                                                  "long",    "short", "void", "Boolean", "Byte",  "Char",
                                                  "Double",  "Float", "Int",  "Long",    "Short", "String",
                                                  "Unit",    "Any",   "List", "Map",     "Set"};
// 'this' repeats an entry of JAVA_CLAVE, and 'it' is listed as a constant.
inline constexpr std::string_view JAVA_CONSTANTES[] = {"true", "false", "null", "this", "it"};
// 'defined?' ends in '?', which is_word_char rejects. 'require' and 'require_relative' are
// separate entries, and 'self' is listed here rather than among the constants.
inline constexpr std::string_view RUBY_CLAVE[] = {"alias",
                                                  "and",
                                                  "begin",
                                                  "break",
                                                  "case",
                                                  "class",
                                                  "def",
                                                  "defined?",
                                                  "do",
                                                  "else",
                                                  "elsif",
                                                  "end",
                                                  "ensure",
                                                  "for",
                                                  "if",
                                                  "in",
                                                  "module",
                                                  "next",
                                                  "not",
                                                  "or",
                                                  "redo",
                                                  "require",
                                                  "require_relative",
                                                  "rescue",
                                                  "retry",
                                                  "return",
                                                  "self",
                                                  "super",
                                                  "then",
                                                  "unless",
                                                  "until",
                                                  "when",
                                                  "while",
                                                  "yield"};
// Every entry is capitalized.
inline constexpr std::string_view RUBY_TIPOS[] = {"Array",   "Hash",  "String", "Symbol",
                                                  "Integer", "Float", "Struct", "Range"};
// '__FILE__' is made only of '_' and capital letters, all accepted by is_word_char.
inline constexpr std::string_view RUBY_CONSTANTES[] = {"true", "false", "nil", "__FILE__"};
// Includes constructs such as 'echo', 'print', 'isset', 'empty' and 'unset' alongside block words
// like 'endif' and 'foreach'.
inline constexpr std::string_view PHP_CLAVE[] = {
    "abstract", "and",      "as",        "break",      "case",    "catch",      "class",     "const",
    "continue", "declare",  "default",   "do",         "echo",    "else",       "elseif",    "empty",
    "endif",    "enum",     "extends",   "final",      "finally", "fn",         "for",       "foreach",
    "function", "global",   "if",        "implements", "include", "instanceof", "interface", "isset",
    "list",     "match",    "namespace", "new",        "or",      "print",      "private",   "protected",
    "public",   "readonly", "require",   "return",     "static",  "switch",     "throw",     "trait",
    "try",      "unset",    "use",       "var",        "while",   "yield"};
// All lowercase, ending with 'void'.
inline constexpr std::string_view PHP_TIPOS[] = {"array",    "bool",  "callable", "float",  "int",
                                                 "iterable", "mixed", "object",   "string", "void"};
// 'true', 'false' and 'null' appear in lowercase and again in uppercase, as separate entries.
// '$this' starts with '$', which is_word_char rejects.
inline constexpr std::string_view PHP_CONSTANTES[] = {"true",  "false", "null", "TRUE",
                                                      "FALSE", "NULL",  "$this"};
// 'self' is an entry here, not in SWIFT_CONSTANTES. 'init', 'deinit' and 'subscript' are included.
inline constexpr std::string_view SWIFT_CLAVE[] = {
    "as",     "associatedtype", "break",    "case",      "catch",
    "class",  "continue",       "default",  "defer",     "deinit",
    "do",     "else",           "enum",     "extension", "fallthrough",
    "for",    "func",           "guard",    "if",        "import",
    "in",     "init",           "inout",    "internal",  "is",
    "let",    "open",           "operator", "private",   "protocol",
    "public", "repeat",         "return",   "self",      "static",
    "struct", "subscript",      "switch",   "throw",     "throws",
    "try",    "typealias",      "var",      "where",     "while"};
// Every entry is capitalized, ending with 'Optional'.
inline constexpr std::string_view SWIFT_TIPOS[] = {
    "Any", "Bool", "Character", "Double", "Float", "Int", "String", "Array", "Dictionary", "Set", "Optional"};
inline constexpr std::string_view SWIFT_CONSTANTES[] = {"true", "false", "nil"};
// 'function' is here and again in LUA_TIPOS.
inline constexpr std::string_view LUA_CLAVE[] = {
    "and", "break", "do",  "else", "elseif", "end",    "for",  "function", "goto", "if",
    "in",  "local", "not", "or",   "repeat", "return", "then", "until",    "while"};
// 'function' repeats an entry of LUA_CLAVE, and 'userdata' is a single word.
inline constexpr std::string_view LUA_TIPOS[] = {"string",   "table",  "number",  "boolean",
                                                 "function", "thread", "userdata"};
// 'self' is listed as a constant.
inline constexpr std::string_view LUA_CONSTANTES[] = {"true", "false", "nil", "self"};
// 'and', 'or' and 'orelse' are words here, and 'usingnamespace' is a single entry.
inline constexpr std::string_view ZIG_CLAVE[] = {
    "align",  "and",   "asm",         "break",          "catch",  "comptime", "const",  "continue", "defer",
    "else",   "enum",  "errdefer",    "error",          "export", "extern",   "fn",     "for",      "if",
    "inline", "or",    "orelse",      "packed",         "pub",    "return",   "struct", "switch",   "test",
    "try",    "union", "unreachable", "usingnamespace", "var",    "while"};
// Names like 'u8' and 'f16' mix a letter with digits, while 'comptime_int' and 'c_int' hold '_'.
// All of these characters pass is_word_char.
inline constexpr std::string_view ZIG_TIPOS[] = {
    "anyerror", "anytype", "bool", "c_int", "comptime_int", "f16", "f32", "f64",   "i8",   "i16",     "i32",
    "i64",      "isize",   "type", "u8",    "u16",          "u32", "u64", "usize", "void", "noreturn"};
// 'undefined' and 'null' are separate entries.
inline constexpr std::string_view ZIG_CONSTANTES[] = {"true", "false", "null", "undefined"};
// 'infix', 'infixl' and 'infixr' are three separate entries.
inline constexpr std::string_view HASKELL_CLAVE[] = {
    "case",   "class",   "data", "default", "deriving", "do",     "else",     "foreign",
    "if",     "import",  "in",   "infix",   "infixl",   "infixr", "instance", "let",
    "module", "newtype", "of",   "then",    "type",     "where"};
// Every entry is capitalized, including 'IO'.
inline constexpr std::string_view HASKELL_TIPOS[] = {"Bool",    "Char", "Double", "Float",  "Int",
                                                     "Integer", "IO",   "Maybe",  "String", "Either"};
// 'Nothing' and 'Just' sit with 'True' and 'False'.
inline constexpr std::string_view HASKELL_CONSTANTES[] = {"True", "False", "Nothing", "Just"};
// Includes commands such as 'read', 'set', 'shift', 'source' and 'exit', as well as closing words
// like 'fi', 'esac' and 'done'.
inline constexpr std::string_view SHELL_CLAVE[] = {
    "case", "do",       "done",   "elif", "else",  "esac",  "exit",     "export", "fi",
    "for",  "function", "if",     "in",   "local", "read",  "readonly", "return", "select",
    "set",  "shift",    "source", "then", "trap",  "unset", "until",    "while"};
// Holds command names such as 'grep', 'sed' and 'xargs' rather than type names. 'echo' and 'test'
// are here too.
inline constexpr std::string_view SHELL_TIPOS[] = {
    "awk",   "cat", "cd",     "chmod", "cp",  "curl", "cut",  "echo", "find", "grep", "head", "ls",
    "mkdir", "mv",  "printf", "rm",    "sed", "sort", "tail", "test", "tr",   "uniq", "wc",   "xargs"};
// Only 'true' and 'false'.
inline constexpr std::string_view SHELL_CONSTANTES[] = {"true", "false"};
// All lowercase. 'null' is here and also in SQL_CONSTANTES. 'begin', 'commit', 'rollback' and
// 'transaction' are single words.
inline constexpr std::string_view SQL_CLAVE[] = {
    "add",      "all",      "alter",  "and",        "as",     "asc",     "begin",       "between",
    "by",       "case",     "commit", "constraint", "create", "cross",   "delete",      "desc",
    "distinct", "drop",     "else",   "end",        "exists", "foreign", "from",        "full",
    "group",    "having",   "if",     "in",         "index",  "inner",   "insert",      "into",
    "is",       "join",     "key",    "left",       "like",   "limit",   "not",         "null",
    "offset",   "on",       "or",     "order",      "outer",  "primary", "references",  "returning",
    "right",    "rollback", "select", "set",        "table",  "then",    "transaction", "union",
    "unique",   "update",   "using",  "values",     "view",   "when",    "where",       "with"};
// All lowercase, with 'jsonb' and 'bytea' beside the common names.
inline constexpr std::string_view SQL_TIPOS[] = {
    "bigint",   "blob", "boolean", "bytea",     "char",  "date",    "decimal", "double",
    "float",    "int",  "integer", "json",      "jsonb", "numeric", "real",    "serial",
    "smallint", "text", "time",    "timestamp", "uuid",  "varchar"};
// 'null' repeats an entry of SQL_CLAVE.
inline constexpr std::string_view SQL_CONSTANTES[] = {"true", "false", "null"};
// 'catch' follows 'try' at the end, out of alphabetical order.
inline constexpr std::string_view RHAI_CLAVE[] = {
    "break", "const", "continue", "do",     "else",   "export", "fn",    "for", "if",    "import", "in",
    "let",   "loop",  "private",  "return", "switch", "this",   "throw", "try", "catch", "while"};
// 'array', 'map' and 'timestamp' are lowercase like the rest.
inline constexpr std::string_view RHAI_TIPOS[] = {"bool",   "char",  "float", "int",
                                                  "string", "array", "map",   "timestamp"};
// '()' holds no character that is_word_char accepts.
inline constexpr std::string_view RHAI_CONSTANTES[] = {"true", "false", "()"};
// 'void' is here rather than in CSHARP_TIPOS. 'get', 'set', 'record' and 'partial' are included.
inline constexpr std::string_view CSHARP_CLAVE[] = {
    "abstract", "as",        "async",      "await",    "base",    "break",     "case",     "catch",
    "checked",  "class",     "const",      "continue", "default", "delegate",  "do",       "else",
    "enum",     "event",     "explicit",   "extern",   "finally", "fixed",     "for",      "foreach",
    "get",      "goto",      "if",         "implicit", "in",      "interface", "internal", "is",
    "lock",     "namespace", "new",        "operator", "out",     "override",  "params",   "partial",
    "private",  "protected", "public",     "readonly", "record",  "ref",       "return",   "sealed",
    "set",      "sizeof",    "stackalloc", "static",   "struct",  "switch",    "this",     "throw",
    "try",      "typeof",    "unchecked",  "unsafe",   "using",   "var",       "virtual",  "void",
    "volatile", "when",      "where",      "while",    "yield"};
// 'nint', 'nuint' and 'dynamic' are entries, and 'void' is absent.
inline constexpr std::string_view CSHARP_TIPOS[] = {
    "bool",  "byte",  "char",   "decimal", "double", "float",  "int",  "long",  "object",
    "sbyte", "short", "string", "uint",    "ulong",  "ushort", "nint", "nuint", "dynamic"};
// 'value' is listed as a constant.
inline constexpr std::string_view CSHARP_CONSTANTES[] = {"true", "false", "null", "value"};
// Alphabetical up to 'yield'; 'enum', 'export', 'inline' and 'opaque' follow it.
inline constexpr std::string_view SCALA_CLAVE[] = {
    "abstract", "case",   "catch",    "class",   "def",     "do",        "else",   "extends", "final",
    "finally",  "for",    "forSome",  "given",   "if",      "implicit",  "import", "lazy",    "match",
    "new",      "object", "override", "package", "private", "protected", "return", "sealed",  "super",
    "then",     "this",   "throw",    "trait",   "try",     "type",      "using",  "val",     "var",
    "while",    "with",   "yield",    "enum",    "export",  "inline",    "opaque"};
// Every entry is capitalized, and 'AnyRef' has a capital inside the word.
inline constexpr std::string_view SCALA_TIPOS[] = {
    "Boolean", "Byte",   "Char",    "Double", "Float",  "Int",  "Long", "Short", "String", "Unit",
    "Any",     "AnyRef", "Nothing", "Option", "Either", "List", "Seq",  "Map",   "Set",    "Vector"};
// 'None', 'Some' and 'Nil' sit with 'true', 'false' and 'null'.
inline constexpr std::string_view SCALA_CONSTANTES[] = {"true", "false", "null", "None", "Some", "Nil"};
// Includes 'show', 'hide', 'part', 'library' and 'late' among the block words.
inline constexpr std::string_view DART_CLAVE[] = {
    "abstract", "as",      "assert",     "async",     "await",   "base",      "break",   "case",   "catch",
    "class",    "const",   "continue",   "covariant", "default", "deferred",  "do",      "else",   "enum",
    "export",   "extends", "extension",  "external",  "factory", "final",     "finally", "for",    "get",
    "hide",     "if",      "implements", "import",    "in",      "interface", "is",      "late",   "library",
    "mixin",    "new",     "on",         "operator",  "part",    "required",  "rethrow", "return", "sealed",
    "set",      "show",    "static",     "super",     "switch",  "sync",      "this",    "throw",  "try",
    "typedef",  "var",     "when",       "while",     "with",    "yield"};
// Lowercase names come first, including 'void', then capitalized ones such as 'Future' and
// 'Iterable'.
inline constexpr std::string_view DART_TIPOS[] = {"bool",   "double", "dynamic", "int",   "num",
                                                  "void",   "String", "List",    "Map",   "Set",
                                                  "Future", "Stream", "Object",  "Never", "Iterable"};
inline constexpr std::string_view DART_CONSTANTES[] = {"true", "false", "null"};
// Operators spelled as words, such as 'div', 'mod', 'shl', 'isnot' and 'notin', are entries.
inline constexpr std::string_view NIM_CLAVE[] = {
    "addr",  "and",      "as",        "asm",    "bind",    "block",    "break", "case",  "cast",   "concept",
    "const", "continue", "converter", "defer",  "discard", "distinct", "div",   "do",    "elif",   "else",
    "end",   "enum",     "except",    "export", "finally", "for",      "from",  "func",  "if",     "import",
    "in",    "include",  "interface", "is",     "isnot",   "iterator", "let",   "macro", "method", "mixin",
    "mod",   "not",      "notin",     "object", "of",      "or",       "out",   "proc",  "ptr",    "raise",
    "ref",   "return",   "shl",       "shr",    "static",  "template", "try",   "tuple", "type",   "using",
    "var",   "when",     "while",     "xor",    "yield"};
// 'openArray' has a capital inside the word, and the sized names carry digits.
inline constexpr std::string_view NIM_TIPOS[] = {
    "int",    "int8",   "int16",   "int32", "int64",   "uint",      "uint8",
    "uint16", "uint32", "uint64",  "float", "float32", "float64",   "bool",
    "char",   "string", "cstring", "seq",   "array",   "openArray", "pointer"};
// 'result' is listed as a constant.
inline constexpr std::string_view NIM_CONSTANTES[] = {"true", "false", "nil", "result"};
// Each 'def' form, such as 'defp', 'defmodule' and 'defstruct', is its own entry.
inline constexpr std::string_view ELIXIR_CLAVE[] = {
    "after",    "and",     "case",     "catch",     "cond",    "def",         "defdelegate", "defexception",
    "defguard", "defimpl", "defmacro", "defmodule", "defp",    "defprotocol", "defstruct",   "do",
    "else",     "end",     "fn",       "for",       "if",      "import",      "in",          "not",
    "or",       "quote",   "raise",    "receive",   "require", "rescue",      "throw",       "try",
    "unless",   "unquote", "use",      "when",      "with"};
// All lowercase.
inline constexpr std::string_view ELIXIR_TIPOS[] = {"atom",    "binary", "bitstring", "boolean", "float",
                                                    "integer", "list",   "map",       "pid",     "tuple"};
inline constexpr std::string_view ELIXIR_CONSTANTES[] = {"true", "false", "nil"};
// Bitwise words like 'band', 'bsl' and 'bxor' and the words 'andalso' and 'orelse' are entries.
inline constexpr std::string_view ERLANG_CLAVE[] = {
    "after", "and",  "andalso", "band",   "begin",   "bnot", "bor", "bsl",  "bsr",
    "bxor",  "case", "catch",   "cond",   "div",     "end",  "fun", "if",   "let",
    "not",   "of",   "or",      "orelse", "receive", "rem",  "try", "when", "xor"};
inline constexpr std::string_view ERLANG_TIPOS[] = {"atom", "binary", "boolean", "float", "integer",
                                                    "list", "map",    "pid",     "tuple", "term"};
// 'ok' and 'error' sit with the boolean words and 'undefined'.
inline constexpr std::string_view ERLANG_CONSTANTES[] = {"true", "false", "undefined", "ok", "error"};
// Several entries hold characters that is_word_char rejects: '-' in 'defn-' and 'if-let', '!' in
// 'set!', and '>' in '->' and '->>'. The order is not alphabetical, and no CLOJURE_TIPOS array is
// defined.
inline constexpr std::string_view CLOJURE_CLAVE[] = {
    "def",      "defn",      "defn-", "defmacro", "defmulti", "defmethod", "defprotocol", "defrecord",
    "deftype",  "defstruct", "do",    "doseq",    "dotimes",  "fn",        "for",         "if",
    "if-let",   "if-not",    "let",   "letfn",    "loop",     "ns",        "quote",       "recur",
    "require",  "set!",      "throw", "try",      "catch",    "finally",   "var",         "when",
    "when-let", "when-not",  "while", "cond",     "condp",    "case",      "->",          "->>",
    "import",   "in-ns",     "reify", "binding"};
inline constexpr std::string_view CLOJURE_CONSTANTES[] = {"true", "false", "nil"};
// Alphabetical through 'while'; 'library', 'require', 'source' and 'switch' follow.
inline constexpr std::string_view ERRE_CLAVE[] = {"break",   "else",    "for",    "function", "if",
                                                  "in",      "next",    "repeat", "return",   "while",
                                                  "library", "require", "source", "switch"};
// All lowercase.
inline constexpr std::string_view ERRE_TIPOS[] = {"character", "complex", "double", "integer", "logical",
                                                  "numeric",   "raw",     "list",   "factor"};
// 'T' and 'F' are single-letter entries. 'NA', 'Inf' and 'NaN' keep their capitals.
inline constexpr std::string_view ERRE_CONSTANTES[] = {"TRUE", "FALSE", "NULL", "NA", "Inf", "NaN", "T", "F"};
// Comparison words such as 'eq', 'ne', 'lt' and 'cmp' are entries, and 'qw' and 'qq' come last.
inline constexpr std::string_view PERL_CLAVE[] = {
    "and",     "cmp", "continue", "do",     "else",  "elsif",   "eq",        "eval",  "exit", "for",
    "foreach", "ge",  "gt",       "if",     "last",  "le",      "local",     "lt",    "my",   "ne",
    "next",    "no",  "not",      "or",     "our",   "package", "print",     "redo",  "ref",  "require",
    "return",  "say", "sub",      "unless", "until", "use",     "wantarray", "while", "qw",   "qq"};
// Holds 'scalar', 'defined', 'undef' and 'bless'.
inline constexpr std::string_view PERL_TIPOS[] = {"scalar", "defined", "undef", "bless"};
// '__END__' and '__DATA__' are built from '_' and capitals, and 'STDIN', 'STDOUT' and 'STDERR' are
// capitalized.
inline constexpr std::string_view PERL_CONSTANTES[] = {"__PACKAGE__", "__END__", "__DATA__",
                                                       "STDIN",       "STDOUT",  "STDERR"};
// 'baremodule', 'mutable' and 'primitive' are single entries.
inline constexpr std::string_view JULIA_CLAVE[] = {
    "abstract", "baremodule", "begin",  "break",   "catch",  "const",    "continue",  "do",    "else",
    "elseif",   "end",        "export", "finally", "for",    "function", "global",    "if",    "import",
    "in",       "let",        "local",  "macro",   "module", "mutable",  "primitive", "quote", "return",
    "struct",   "try",        "type",   "using",   "where",  "while"};
// Capitalized names, including sized ones like 'Float16' and 'UInt'.
inline constexpr std::string_view JULIA_TIPOS[] = {
    "Int",  "Int8",   "Int16",  "Int32", "Int64",  "UInt",   "Float16", "Float32", "Float64", "Bool",
    "Char", "String", "Symbol", "Array", "Vector", "Matrix", "Dict",    "Set",     "Tuple",   "Any"};
// 'nothing' and 'missing' are lowercase, while 'Inf' and 'NaN' keep their capitals.
inline constexpr std::string_view JULIA_CONSTANTES[] = {"true", "false", "nothing", "missing", "Inf", "NaN"};
// 'downto', 'nonrec' and 'initializer' are included.
inline constexpr std::string_view OCAML_CLAVE[] = {
    "and",     "as",      "assert",  "begin",     "class",    "constraint",  "do",     "done",
    "downto",  "else",    "end",     "exception", "external", "for",         "fun",    "function",
    "functor", "if",      "in",      "include",   "inherit",  "initializer", "lazy",   "let",
    "match",   "method",  "module",  "mutable",   "new",      "nonrec",      "object", "of",
    "open",    "private", "rec",     "sig",       "struct",   "then",        "to",     "try",
    "type",    "val",     "virtual", "when",      "while",    "with"};
// All lowercase, ending with 'array' and 'ref'.
inline constexpr std::string_view OCAML_TIPOS[] = {"bool",   "char",   "float", "int",   "list",
                                                   "option", "string", "unit",  "array", "ref"};
// '()' holds no character that is_word_char accepts, and 'None' and 'Some' are capitalized.
inline constexpr std::string_view OCAML_CONSTANTES[] = {"true", "false", "None", "Some", "()"};
// 'let*' holds '*', and names such as 'setq-default' and 'save-excursion' hold '-'; is_word_char
// accepts neither character. No ELISP_TIPOS array is defined.
inline constexpr std::string_view ELISP_CLAVE[] = {"defun",
                                                   "defvar",
                                                   "defcustom",
                                                   "defconst",
                                                   "defmacro",
                                                   "defgroup",
                                                   "defface",
                                                   "lambda",
                                                   "let",
                                                   "let*",
                                                   "if",
                                                   "when",
                                                   "unless",
                                                   "cond",
                                                   "while",
                                                   "dolist",
                                                   "dotimes",
                                                   "progn",
                                                   "prog1",
                                                   "setq",
                                                   "setq-default",
                                                   "require",
                                                   "provide",
                                                   "interactive",
                                                   "save-excursion",
                                                   "with-current-buffer",
                                                   "condition-case",
                                                   "unwind-protect",
                                                   "and",
                                                   "or",
                                                   "not",
                                                   "quote"};
// 't' is a single-letter entry.
inline constexpr std::string_view ELISP_CONSTANTES[] = {"t", "nil"};
// Each block word and its closer are separate entries, such as 'if' and 'endif'. 'vim9script'
// holds a digit.
inline constexpr std::string_view VIMSCRIPT_CLAVE[] = {
    "if",       "elseif",      "else",    "endif",   "while",     "endwhile", "for",      "endfor",
    "function", "endfunction", "return",  "let",     "unlet",     "call",     "execute",  "set",
    "setlocal", "map",         "nmap",    "vmap",    "imap",      "noremap",  "nnoremap", "inoremap",
    "vnoremap", "autocmd",     "augroup", "source",  "try",       "catch",    "endtry",   "finally",
    "throw",    "echo",        "echom",   "command", "highlight", "syntax",   "normal",   "vim9script",
    "def",      "enddef",      "export",  "import",  "const",     "var"};
// All lowercase.
inline constexpr std::string_view VIMSCRIPT_TIPOS[] = {"number", "string", "list", "dict",
                                                       "func",   "bool",   "blob"};
// Each entry begins with 'v:', and ':' is not accepted by is_word_char.
inline constexpr std::string_view VIMSCRIPT_CONSTANTES[] = {"v:true", "v:false", "v:null"};
// Instruction names and directives share one lowercase list, including size words like 'byte',
// 'dword' and 'qword'.
inline constexpr std::string_view ASM_CLAVE[] = {
    "mov", "movq", "movl", "movb", "lea",   "push",    "pop",   "call",    "ret",    "jmp",    "je",
    "jne", "jz",   "jnz",  "jg",   "jl",    "jge",     "jle",   "cmp",     "test",   "add",    "sub",
    "mul", "imul", "div",  "idiv", "inc",   "dec",     "and",   "or",      "xor",    "not",    "shl",
    "shr", "sar",  "nop",  "hlt",  "int",   "syscall", "leave", "section", "global", "extern", "db",
    "dw",  "dd",   "dq",   "equ",  "times", "resb",    "align", "byte",    "word",   "dword",  "qword"};
// Holds register names such as 'rax', 'eax', 'al', 'r8' and 'xmm0'; no ASM_CONSTANTES array is
// defined.
inline constexpr std::string_view ASM_TIPOS[] = {
    "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "rsp", "rbp", "eax",  "ebx",  "ecx",  "edx",
    "esi", "edi", "esp", "ebp", "ax",  "bx",  "cx",  "dx",  "al",   "bl",   "cl",   "dl",
    "r8",  "r9",  "r10", "r11", "r12", "r13", "r14", "r15", "xmm0", "xmm1", "xmm2", "xmm3"};
// All lowercase; 'dynamicparam' and 'workflow' are single entries.
inline constexpr std::string_view POWERSHELL_CLAVE[] = {
    "begin",   "break",  "catch",    "class", "continue", "data",   "do",      "dynamicparam",
    "else",    "elseif", "end",      "enum",  "exit",     "filter", "finally", "for",
    "foreach", "from",   "function", "if",    "in",       "param",  "process", "return",
    "switch",  "throw",  "trap",     "try",   "until",    "using",  "while",   "workflow"};
// Lowercase names, including 'hashtable', 'psobject' and 'scriptblock'.
inline constexpr std::string_view POWERSHELL_TIPOS[] = {
    "string", "int",   "long",      "bool",     "double",      "decimal", "char",
    "byte",   "array", "hashtable", "psobject", "scriptblock", "void"};
// Each entry begins with '$', which is_word_char rejects, and '$_' has only '_' after it.
inline constexpr std::string_view POWERSHELL_CONSTANTES[] = {"$true", "$false", "$null",
                                                             "$_",    "$args",  "$PSItem"};
// Lowercase commands such as 'copy', 'del' and 'dir' share the list with block words, and 'else'
// comes last. No BATCH_TIPOS array is defined.
inline constexpr std::string_view BATCH_CLAVE[] = {
    "call", "echo",  "endlocal", "exit",     "for",   "goto",       "if",      "in",    "do",
    "not",  "pause", "set",      "setlocal", "shift", "start",      "cd",      "copy",  "del",
    "dir",  "md",    "rd",       "ren",      "type",  "errorlevel", "defined", "exist", "else"};
// Only 'nul', 'on' and 'off'.
inline constexpr std::string_view BATCH_CONSTANTES[] = {"nul", "on", "off"};
// The only array for this prefix. It mixes directives with function names like 'patsubst' and
// 'wildcard', and '-include' begins with '-'.
inline constexpr std::string_view MAKE_CLAVE[] = {
    "ifeq",     "ifneq",    "ifdef",    "ifndef",  "else",      "endif",    "include", "-include",
    "sinclude", "define",   "endef",    "export",  "unexport",  "override", "vpath",   "wildcard",
    "shell",    "patsubst", "subst",    "foreach", "call",      "eval",     "value",   "origin",
    "notdir",   "dir",      "basename", "suffix",  "addprefix", "addsuffix"};
// Command names, many joined by '_' such as 'target_link_libraries', all lowercase and not in
// alphabetical order.
inline constexpr std::string_view CMAKE_CLAVE[] = {"add_executable",
                                                   "add_library",
                                                   "add_subdirectory",
                                                   "add_custom_command",
                                                   "add_custom_target",
                                                   "add_definitions",
                                                   "cmake_minimum_required",
                                                   "else",
                                                   "elseif",
                                                   "endforeach",
                                                   "endfunction",
                                                   "endif",
                                                   "endmacro",
                                                   "endwhile",
                                                   "find_package",
                                                   "find_library",
                                                   "foreach",
                                                   "function",
                                                   "if",
                                                   "include",
                                                   "include_directories",
                                                   "install",
                                                   "list",
                                                   "macro",
                                                   "message",
                                                   "option",
                                                   "project",
                                                   "return",
                                                   "set",
                                                   "set_target_properties",
                                                   "string",
                                                   "target_compile_options",
                                                   "target_include_directories",
                                                   "target_link_libraries",
                                                   "while"};
// Uppercase; 'BOOL', 'STRING', 'PATH' and 'FILEPATH' sit with 'PUBLIC', 'PRIVATE' and 'INTERFACE'.
inline constexpr std::string_view CMAKE_TIPOS[] = {"BOOL",     "STRING", "PATH",    "FILEPATH",
                                                   "INTERNAL", "PUBLIC", "PRIVATE", "INTERFACE"};
// Uppercase only; 'NOTFOUND', 'REQUIRED' and 'QUIET' are included.
inline constexpr std::string_view CMAKE_CONSTANTES[] = {"ON",       "OFF",      "TRUE", "FALSE",
                                                        "NOTFOUND", "REQUIRED", "QUIET"};
// The only array for this prefix, all uppercase, with 'AS' included.
inline constexpr std::string_view DOCKERFILE_CLAVE[] = {
    "FROM",    "RUN",        "CMD",         "LABEL",  "MAINTAINER", "EXPOSE",  "ENV",
    "ADD",     "COPY",       "ENTRYPOINT",  "VOLUME", "USER",       "WORKDIR", "ARG",
    "ONBUILD", "STOPSIGNAL", "HEALTHCHECK", "SHELL",  "AS"};
// 'builtins', 'derivation' and 'mkDerivation' are listed with the keywords, and no NIX_TIPOS array
// is defined.
inline constexpr std::string_view NIX_CLAVE[] = {"assert", "else",     "if",         "in",          "inherit",
                                                 "let",    "or",       "rec",        "then",        "with",
                                                 "import", "builtins", "derivation", "mkDerivation"};
inline constexpr std::string_view NIX_CONSTANTES[] = {"true", "false", "null"};
// Block names and argument names share one list, and 'for_each', 'depends_on' and
// 'required_providers' hold '_'.
inline constexpr std::string_view HCL_CLAVE[] = {"resource",
                                                 "provider",
                                                 "variable",
                                                 "output",
                                                 "module",
                                                 "data",
                                                 "locals",
                                                 "terraform",
                                                 "for",
                                                 "for_each",
                                                 "if",
                                                 "in",
                                                 "dynamic",
                                                 "content",
                                                 "depends_on",
                                                 "count",
                                                 "provisioner",
                                                 "backend",
                                                 "required_providers"};
// All lowercase.
inline constexpr std::string_view HCL_TIPOS[] = {"string", "number", "bool",  "list", "map",
                                                 "set",    "object", "tuple", "any"};
inline constexpr std::string_view HCL_CONSTANTES[] = {"true", "false", "null"};
// 'map', 'stream' and 'weak' are entries here.
inline constexpr std::string_view PROTO_CLAVE[] = {"syntax",   "package",    "import", "option",  "message",
                                                   "enum",     "service",    "rpc",    "returns", "repeated",
                                                   "optional", "required",   "oneof",  "map",     "reserved",
                                                   "extend",   "extensions", "public", "weak",    "stream"};
// Sized names carry digits, such as 'sfixed64'.
inline constexpr std::string_view PROTO_TIPOS[] = {"double",   "float",    "int32",  "int64",   "uint32",
                                                   "uint64",   "sint32",   "sint64", "fixed32", "fixed64",
                                                   "sfixed32", "sfixed64", "bool",   "string",  "bytes"};
inline constexpr std::string_view PROTO_CONSTANTES[] = {"true", "false"};
// 'repeatable' and 'directive' are included.
inline constexpr std::string_view GRAPHQL_CLAVE[] = {
    "query",     "mutation", "subscription", "fragment", "on",         "type",   "input",     "enum",
    "interface", "union",    "schema",       "scalar",   "implements", "extend", "directive", "repeatable"};
// 'ID' is an entry written fully in capitals.
inline constexpr std::string_view GRAPHQL_TIPOS[] = {"Int", "Float", "String", "Boolean", "ID"};
inline constexpr std::string_view GRAPHQL_CONSTANTES[] = {"true", "false", "null"};
// The only array for this prefix. Each literal opens with an escaped backslash, so every stored
// entry begins with one backslash character, which is_word_char rejects.
inline constexpr std::string_view TEX_CLAVE[] = {"\\begin",          "\\end",        "\\documentclass",
                                                 "\\usepackage",     "\\section",    "\\subsection",
                                                 "\\subsubsection",  "\\chapter",    "\\part",
                                                 "\\paragraph",      "\\newcommand", "\\renewcommand",
                                                 "\\newenvironment", "\\label",      "\\ref",
                                                 "\\cite",           "\\item",       "\\textbf",
                                                 "\\textit",         "\\emph",       "\\includegraphics",
                                                 "\\input",          "\\include",    "\\caption",
                                                 "\\footnote",       "\\title",      "\\author",
                                                 "\\date",           "\\maketitle"};
// 'def', 'trait' and 'transient' sit beside the common block words, and 'void' is here too.
inline constexpr std::string_view GROOVY_CLAVE[] = {
    "abstract",  "as",     "assert",  "break",        "case",       "catch",     "class",   "const",
    "continue",  "def",    "default", "do",           "else",       "enum",      "extends", "final",
    "finally",   "for",    "goto",    "if",           "implements", "import",    "in",      "instanceof",
    "interface", "native", "new",     "package",      "private",    "protected", "public",  "return",
    "static",    "super",  "switch",  "synchronized", "this",       "throw",     "throws",  "trait",
    "transient", "try",    "void",    "volatile",     "while"};
// Capitalized names such as 'BigDecimal' and 'BigInteger' follow the lowercase ones.
inline constexpr std::string_view GROOVY_TIPOS[] = {"boolean", "byte", "char",   "double",     "float",
                                                    "int",     "long", "short",  "String",     "List",
                                                    "Map",     "Set",  "Object", "BigDecimal", "BigInteger"};
// 'it' is listed as a constant.
inline constexpr std::string_view GROOVY_CONSTANTES[] = {"true", "false", "null", "it"};
// 'is_a?' ends in '?', which is_word_char rejects, and 'instance_sizeof' is a single entry.
inline constexpr std::string_view CRYSTAL_CLAVE[] = {"abstract",   "alias",
                                                     "annotation", "as",
                                                     "begin",      "break",
                                                     "case",       "class",
                                                     "def",        "do",
                                                     "else",       "elsif",
                                                     "end",        "ensure",
                                                     "enum",       "extend",
                                                     "for",        "fun",
                                                     "if",         "in",
                                                     "include",    "instance_sizeof",
                                                     "is_a?",      "lib",
                                                     "macro",      "module",
                                                     "next",       "of",
                                                     "out",        "pointerof",
                                                     "private",    "protected",
                                                     "require",    "rescue",
                                                     "return",     "select",
                                                     "self",       "sizeof",
                                                     "struct",     "super",
                                                     "then",       "type",
                                                     "typeof",     "uninitialized",
                                                     "union",      "unless",
                                                     "until",      "when",
                                                     "while",      "with",
                                                     "yield"};
// Every entry is capitalized, 'Nil' included.
inline constexpr std::string_view CRYSTAL_TIPOS[] = {
    "Bool",   "Char",   "Float32", "Float64", "Int8",  "Int16", "Int32", "Int64", "UInt8", "UInt16",
    "UInt32", "UInt64", "String",  "Symbol",  "Array", "Hash",  "Set",   "Tuple", "Nil"};
inline constexpr std::string_view CRYSTAL_CONSTANTES[] = {"true", "false", "nil"};
// 'self' and 'Self' are separate entries that differ only in case. 'macro_rules' comes after
// 'yield', out of alphabetical order.
inline constexpr std::string_view RUST_CLAVE[] = {
    "as",     "async", "await",  "break", "const",  "continue", "crate", "dyn",        "else",   "enum",
    "extern", "fn",    "for",    "if",    "impl",   "in",       "let",   "loop",       "match",  "mod",
    "move",   "mut",   "pub",    "ref",   "return", "self",     "Self",  "static",     "struct", "super",
    "trait",  "type",  "unsafe", "use",   "where",  "while",    "yield", "macro_rules"};
// Primitive names come first, then capitalized names such as 'HashMap' and 'BTreeMap'.
inline constexpr std::string_view RUST_TIPOS[] = {
    "bool",   "char", "f32", "f64", "i8",      "i16",  "i32",     "i64",     "i128",    "isize",
    "str",    "u8",   "u16", "u32", "u64",     "u128", "usize",   "String",  "Vec",     "Option",
    "Result", "Box",  "Arc", "Rc",  "RefCell", "Cell", "HashMap", "HashSet", "BTreeMap"};
// 'Ok' and 'Err' sit with 'None' and 'Some'.
inline constexpr std::string_view RUST_CONSTANTES[] = {"true", "false", "None", "Some", "Ok", "Err"};
// Only lowercase words; 'True', 'False' and 'None' are in PYTHON_CONSTANTES instead.
inline constexpr std::string_view PYTHON_CLAVE[] = {
    "and",    "as",     "assert", "async",  "await",   "break",    "class", "continue", "def",
    "del",    "elif",   "else",   "except", "finally", "for",      "from",  "global",   "if",
    "import", "in",     "is",     "lambda", "match",   "nonlocal", "not",   "or",       "pass",
    "raise",  "return", "try",    "while",  "with",    "yield"};
inline constexpr std::string_view PYTHON_TIPOS[] = {"bool", "bytes", "dict", "float", "int",
                                                    "list", "set",   "str",  "tuple", "object"};
// 'self' and 'cls' are listed as constants.
inline constexpr std::string_view PYTHON_CONSTANTES[] = {"True", "False", "None", "self", "cls"};
// The only array for this prefix, holding 'true', 'false' and 'null'.
inline constexpr std::string_view JSON_CONSTANTES[] = {"true", "false", "null"};
// The only array for this prefix; 'None' and 'Some' are capitalized.
inline constexpr std::string_view RON_CONSTANTES[] = {"true", "false", "None", "Some"};

}  // namespace vossmer::editor::sintaxis::palabras
