#pragma once
// The thread's parsers of the parsed road, one per language.

#include <tree_sitter/api.h>

#include <memory>
#include <string_view>
#include <vector>

#include <vossmer-text-editor-core/highlight.hpp>
#include <vossmer-text-editor-core/treesitter.hpp>

namespace vossmer::editor {

// The calling thread's parser of Rust or Python, made with `make_ts_parser` on
// first use and kept for the thread's life; when that gives none, a parser
// without a grammar (whose parses always fail) stands in its place. Null for
// every other language.
TSParser* thread_parser(Language language);

// highlight_treesitter with a document's trees for a text the caller already
// found `parser_can_take`.
std::shared_ptr<const std::vector<LineSpans>> highlight_taken(Language language, std::string_view text,
                                                              KindFn kind, DocumentTrees& trees);

}  // namespace vossmer::editor
