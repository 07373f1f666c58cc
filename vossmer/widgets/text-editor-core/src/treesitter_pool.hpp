#pragma once
// The thread's parsers of the parsed road, one per language.

#include <tree_sitter/api.h>

#include <vossmer-text-editor-core/highlight.hpp>

namespace vossmer::editor {

// The calling thread's parser of Rust or Python, made with `make_ts_parser` on
// first use and kept for the thread's life; when that gives none, a parser
// without a grammar (whose parses always fail) stands in its place. Null for
// every other language.
TSParser* thread_parser(Language language);

}  // namespace vossmer::editor
