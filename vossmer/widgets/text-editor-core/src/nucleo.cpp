/*
 * Implements Nucleo, a copy-on-write rope of UTF-8 text built from reference-counted nodes that
 * several ropes may share. Every edit first makes a private copy of each node on the path it
 * changes, so other holders of those nodes see no change. Each branch stores a Summary per kid
 * (bytes, characters, LFs, breaks, and whether the kid starts with LF or ends with CR). Queries
 * therefore descend by adding summaries and decode only the one leaf they reach, treating a CR in
 * one kid and an LF at the start of the next as a single break. Inserts split full leaves and grow
 * new levels at the root; removals merge underfull kids on the way back up and drop single-kid
 * roots. CharCursor keeps its descent path so that it can step from leaf to leaf.
 */
#include "vossmer-text-editor-core/nucleo.hpp"

#include <algorithm>
#include <cstring>

#include "chunk.hpp"
#include "node.hpp"
#include "suite-base/utf8.hpp"

namespace vossmer::editor {

namespace detail {

// Relaxed order is enough: the caller already holds a reference, so the node cannot be freed
// during the increment.
void retain(Node* node) {
    node->refs.fetch_add(1, std::memory_order_relaxed);
}

// Only the call that drops the count from one frees the node. acq_rel makes the writes of other
// holders visible before the delete. A branch releases each kid, so a kid shared with another tree
// survives.
void release(Node* node) {
    if (node->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (node->leaf) {
        delete as_leaf(node);
        return;
    }
    Branch* branch = as_branch(node);
    for (std::size_t i = 0; i < branch->count; ++i)
        release(branch->kids[i]);
    delete branch;
}

}  // namespace detail

namespace {

using detail::as_branch;
using detail::as_leaf;
using detail::Branch;
using detail::kLeafCapacity;
using detail::kMaxChildren;
using detail::Leaf;
using detail::Node;
using detail::Summary;

// A node with its summary, while a level of the tree is being built.
struct Piece {
    Node* node;
    Summary sum;
};

// A branch's summary is built from its kids' stored summaries joined in order with Summary's `+`;
// no leaf is decoded.
Summary summary_of(const Node* node) {
    if (node->leaf) return detail::measure(as_leaf(node)->text());
    const Branch* branch = as_branch(node);
    Summary sum;
    for (std::size_t i = 0; i < branch->count; ++i)
        sum = sum + branch->infos[i];
    return sum;
}

// The summary of a branch whose kid i changed from `old` to its present
// summary, from the branch's summary before: reads the kid's neighbours only,
// not every kid.
Summary with_kid_changed(Summary sum, const Branch* branch, std::size_t i, const Summary& old) {
    // joins counts the CR LF pairs that a kid's summary forms with its neighbours at its two
    // seams. For example, if the left neighbour ends with CR, old.breaks is 3 and joins(old) is 0,
    // while now.breaks is 4 and the new kid starts with LF, then joins(now) is 1 and breaks change
    // by (4 - 1) - (3 - 0) = 0.
    const Summary& now = branch->infos[i];
    const auto joins = [&](const Summary& kid) {
        std::size_t n = 0;
        if (i > 0 && branch->infos[i - 1].ends_cr && kid.starts_lf) ++n;
        if (i + 1 < branch->count && kid.ends_cr && branch->infos[i + 1].starts_lf) ++n;
        return n;
    };
    // Unsigned arithmetic wraps, and the sums come out exact.
    sum.bytes += now.bytes - old.bytes;
    sum.chars += now.chars - old.chars;
    sum.lfs += now.lfs - old.lfs;
    sum.breaks += (now.breaks - joins(now)) - (old.breaks - joins(old));
    // Only the first kid can change where the branch starts, and only the last kid can change
    // where it ends.
    if (i == 0) sum.starts_lf = now.starts_lf;
    if (i + 1 == branch->count) sum.ends_cr = now.ends_cr;
    return sum;
}

// The summary of a chunk `left + cut + right` (summed as `sum`) once `cut`
// is replaced by `put`, from the pieces next to the edit only: a CR LF pair
// is joined or split only where the pieces meet.
Summary spliced(Summary sum, std::string_view left, std::string_view cut, std::string_view put,
                std::string_view right) {
    const auto joins = [](std::string_view a, std::string_view b) -> std::size_t {
        return !a.empty() && !b.empty() && a.back() == '\r' && b.front() == '\n' ? 1 : 0;
    };
    // Pairs joined at the seams of left + middle + right (of left + right when
    // the middle is empty).
    const auto pair = [&](std::string_view middle) {
        // For example, with left "a\r", cut "x" and right "\nb": pair(cut) is 0 and pair of the
        // empty put is 1. Removing the "x" joins the CR and LF, so breaks change by (0 - 1) - (0 -
        // 0) = -1.
        return middle.empty() ? joins(left, right) : joins(left, middle) + joins(middle, right);
    };
    const Summary c = detail::measure(cut), p = detail::measure(put);
    sum.bytes += p.bytes - c.bytes;
    sum.chars += p.chars - c.chars;
    sum.lfs += p.lfs - c.lfs;
    sum.breaks += (p.breaks - pair(put)) - (c.breaks - pair(cut));
    // The chunk's first and last bytes come from the nearest non-empty piece, so an empty left or
    // right part does not hide them.
    const auto first = [&]() -> std::string_view {
        return !left.empty() ? left : !put.empty() ? put : right;
    };
    const auto last = [&]() -> std::string_view {
        return !right.empty() ? right : !put.empty() ? put : left;
    };
    sum.starts_lf = !first().empty() && first().front() == '\n';
    sum.ends_cr = !last().empty() && last().back() == '\r';
    return sum;
}

// The node itself when this rope is its only owner, else a private copy put in
// its place: the copy-on-write step of every edit.
Node* make_mut(Node*& slot) {
    // A count of one means no other rope shares the node. Otherwise the copy retains every kid it
    // shares, and release drops only this rope's reference to the original. Writing the copy into
    // `slot` re-links it in a parent that the caller must already own, which is why edits call
    // this from the root downward.
    if (slot->refs.load(std::memory_order_acquire) == 1) return slot;
    Node* copy = nullptr;
    if (slot->leaf) {
        Leaf* leaf = new Leaf;
        leaf->len = as_leaf(slot)->len;
        std::memcpy(leaf->data, as_leaf(slot)->data, leaf->len);
        copy = leaf;
    } else {
        const Branch* from = as_branch(slot);
        Branch* branch = new Branch;
        branch->count = from->count;
        for (std::size_t i = 0; i < from->count; ++i) {
            branch->infos[i] = from->infos[i];
            branch->kids[i] = from->kids[i];
            detail::retain(branch->kids[i]);
        }
        copy = branch;
    }
    detail::release(slot);
    slot = copy;
    return copy;
}

void set_leaf_text(Leaf* leaf, std::string_view text) {
    // `len` is a 16-bit count, and the text must fit in kLeafCapacity bytes.
    std::memmove(leaf->data, text.data(), text.size());
    leaf->len = static_cast<std::uint16_t>(text.size());
}

Leaf* make_leaf(std::string_view text) {
    Leaf* leaf = new Leaf;
    set_leaf_text(leaf, text);
    return leaf;
}

// A byte that is not a UTF-8 lead byte is a continuation byte; the cutting code steps back past
// these to reach a character start.
bool continuation(char c) {
    return !suite::is_utf8_lead(c);
}

// Ends of the pieces a well-formed text is cut into: as few as fit in leaves,
// of nearly equal size, each ending at a character start.
std::vector<std::size_t> cut_points(std::string_view text) {
    // `text` must not be empty, or `k` would be zero. For example, 2000 bytes with kLeafFill 948
    // give k = 3, base 666 and extra 2, so the first two ends start at 667 and 1334 before being
    // moved back to character starts, and the last is 2000.
    const std::size_t k = (text.size() + detail::kLeafFill - 1) / detail::kLeafFill;
    const std::size_t base = text.size() / k, extra = text.size() % k;
    std::vector<std::size_t> ends;
    ends.reserve(k);
    for (std::size_t i = 1; i < k; ++i) {
        std::size_t end = i * base + std::min(i, extra);
        // Moving back to a lead byte keeps each character whole. For well-formed text this
        // shortens a piece by at most three bytes, which the margin of kLeafFill absorbs.
        while (continuation(text[end]))
            --end;
        ends.push_back(end);
    }
    ends.push_back(text.size());
    return ends;
}

// Packs the nodes of one level into as few branches as hold them, of nearly
// equal size; the first branch is `reuse` when given.
std::vector<Piece> group(const std::vector<Piece>& nodes, Branch* reuse = nullptr) {
    // `nodes` must not be empty. For example, 17 nodes give k = 2, base 8 and extra 1, so the
    // groups hold 9 and 8. A `reuse` branch has its kids and infos overwritten from index 0.
    const std::size_t k = (nodes.size() + kMaxChildren - 1) / kMaxChildren;
    const std::size_t base = nodes.size() / k, extra = nodes.size() % k;
    std::vector<Piece> out;
    out.reserve(k);
    std::size_t next = 0;
    for (std::size_t g = 0; g < k; ++g) {
        Branch* branch = g == 0 && reuse ? reuse : new Branch;
        const std::size_t size = base + (g < extra ? 1 : 0);
        branch->count = static_cast<std::uint8_t>(size);
        Summary sum;
        for (std::size_t j = 0; j < size; ++j, ++next) {
            branch->kids[j] = nodes[next].node;
            branch->infos[j] = nodes[next].sum;
            sum = sum + nodes[next].sum;
        }
        out.push_back({branch, sum});
    }
    return out;
}

// Stacks levels of branches over the pieces until one root holds them all.
Piece build_up(std::vector<Piece> level) {
    // With no pieces, the root is an empty leaf; only the root may be empty.
    if (level.empty()) return {new Leaf, Summary{}};
    // Each pass groups a whole level, so every leaf gets the same depth under the new root.
    while (level.size() > 1)
        level = group(level);
    return level.front();
}

// Inserts well-formed text at character `at` of a node this rope owns alone.
// Returns the new nodes that follow it when it had to split; `sum` holds the
// node's summary before and receives its new one.
std::vector<Piece> insert_into(Node* node, std::size_t at, std::string_view text, Summary& sum) {
    if (node->leaf) {
        Leaf* leaf = as_leaf(node);
        const std::size_t b = detail::byte_of_char(leaf->text(), at);
        // When the text fits, it is spliced in place: the summary is worked out from the seams
        // first, then the tail is moved right and the text copied into the gap.
        if (leaf->len + text.size() <= kLeafCapacity) {
            sum = spliced(sum, leaf->text().substr(0, b), {}, text, leaf->text().substr(b));
            std::memmove(leaf->data + b + text.size(), leaf->data + b, leaf->len - b);
            std::memcpy(leaf->data + b, text.data(), text.size());
            leaf->len = static_cast<std::uint16_t>(leaf->len + text.size());
            return {};
        }
        // When it does not fit, the whole content is cut again into leaves of about kLeafFill
        // bytes. This leaf keeps the first piece, and the rest go back to the parent as new
        // siblings to place after it. For example, 1000 + 50 bytes become two leaves of about 525
        // bytes each.
        std::string joined;
        joined.reserve(leaf->len + text.size());
        joined.append(leaf->data, b).append(text).append(leaf->data + b, leaf->len - b);
        const std::vector<std::size_t> ends = cut_points(joined);
        std::vector<Piece> extras;
        extras.reserve(ends.size() - 1);
        for (std::size_t i = 1; i < ends.size(); ++i) {
            Leaf* piece = make_leaf(std::string_view(joined).substr(ends[i - 1], ends[i] - ends[i - 1]));
            extras.push_back({piece, detail::measure(piece->text())});
        }
        set_leaf_text(leaf, std::string_view(joined).substr(0, ends[0]));
        sum = detail::measure(leaf->text());
        return extras;
    }
    Branch* branch = as_branch(node);
    std::size_t i = 0;
    // Only an offset strictly past a kid moves on. With kids of 10 and 10 characters, offset 10
    // goes to the end of kid 0, and the last kid takes any remaining offset.
    while (i + 1 < branch->count && at > branch->infos[i].chars)
        at -= branch->infos[i++].chars;
    // The kid is made private before the recursion, and its slot in `infos` receives its new
    // summary.
    Node* kid = make_mut(branch->kids[i]);
    const Summary old = branch->infos[i];
    std::vector<Piece> extras = insert_into(kid, at, text, branch->infos[i]);
    if (extras.empty()) {
        sum = with_kid_changed(sum, branch, i, old);
        return {};
    }
    if (branch->count + extras.size() <= kMaxChildren) {
        const std::size_t n = extras.size();
        // The tail is shifted from the back so that no kid is overwritten before it is moved.
        for (std::size_t j = branch->count; j-- > i + 1;) {
            branch->kids[j + n] = branch->kids[j];
            branch->infos[j + n] = branch->infos[j];
        }
        for (std::size_t j = 0; j < n; ++j) {
            branch->kids[i + 1 + j] = extras[j].node;
            branch->infos[i + 1 + j] = extras[j].sum;
        }
        branch->count = static_cast<std::uint8_t>(branch->count + n);
        extras.clear();
    }
    if (extras.empty()) {
        // Several kids changed, so the summary is summed again from all of them.
        sum = summary_of(branch);
        return {};
    }
    // When the new siblings do not fit, all kids are regrouped, with this branch as the first
    // group, and the other groups are returned as siblings one level up. For example, 16 kids plus
    // 2 new ones become groups of 9 and 9.
    std::vector<Piece> all;
    all.reserve(branch->count + extras.size());
    for (std::size_t j = 0; j <= i; ++j)
        all.push_back({branch->kids[j], branch->infos[j]});
    all.insert(all.end(), extras.begin(), extras.end());
    for (std::size_t j = i + 1; j < branch->count; ++j)
        all.push_back({branch->kids[j], branch->infos[j]});
    std::vector<Piece> groups = group(all, branch);
    sum = groups.front().sum;
    groups.erase(groups.begin());
    return groups;
}

bool underfull(const Branch* branch, std::size_t i) {
    // A leaf is underfull below kLeafMinimum bytes, and a branch below kMinChildren kids.
    if (branch->kids[i]->leaf) return branch->infos[i].bytes < detail::kLeafMinimum;
    return as_branch(branch->kids[i])->count < detail::kMinChildren;
}

void remove_kid(Branch* branch, std::size_t i) {
    for (std::size_t j = i + 1; j < branch->count; ++j) {
        branch->kids[j - 1] = branch->kids[j];
        branch->infos[j - 1] = branch->infos[j];
    }
    --branch->count;
}

void repair(Branch* branch);

// Merges kids j and j + 1 of a branch this rope owns alone into one node, or
// shares their content evenly between the two when one would not hold it.
// Returns how many nodes are left (1 or 2).
std::size_t merge_pair(Branch* branch, std::size_t j) {
    // Only `first` must be private to append `second`'s bytes into it; `second` is only read and
    // then released. A split point is moved back to a character start, and it may fall between a
    // CR and an LF.
    if (branch->kids[j]->leaf) {
        const std::size_t total = branch->infos[j].bytes + branch->infos[j + 1].bytes;
        Leaf* first = as_leaf(make_mut(branch->kids[j]));
        if (total <= kLeafCapacity) {
            const Leaf* second = as_leaf(branch->kids[j + 1]);
            std::memcpy(first->data + first->len, second->data, second->len);
            first->len = static_cast<std::uint16_t>(total);
            branch->infos[j] = detail::measure(first->text());
            detail::release(branch->kids[j + 1]);
            remove_kid(branch, j + 1);
            return 1;
        }
        Leaf* second = as_leaf(make_mut(branch->kids[j + 1]));
        std::string joined;
        joined.reserve(total);
        joined.append(first->text()).append(second->text());
        std::size_t mid = total / 2;
        while (continuation(joined[mid]))
            --mid;
        set_leaf_text(first, std::string_view(joined).substr(0, mid));
        set_leaf_text(second, std::string_view(joined).substr(mid));
        branch->infos[j] = detail::measure(first->text());
        branch->infos[j + 1] = detail::measure(second->text());
        return 2;
    }
    // Moving kids from `second` into `first` retains each one, because `second` still holds them
    // until it is released. If `second` is freed, its release of those kids balances these
    // retains.
    Branch* first = as_branch(make_mut(branch->kids[j]));
    if (first->count + as_branch(branch->kids[j + 1])->count <= kMaxChildren) {
        const Branch* second = as_branch(branch->kids[j + 1]);
        for (std::size_t k = 0; k < second->count; ++k) {
            first->kids[first->count] = second->kids[k];
            first->infos[first->count] = second->infos[k];
            detail::retain(second->kids[k]);
            ++first->count;
        }
        detail::release(branch->kids[j + 1]);
        remove_kid(branch, j + 1);
        // Any underfull kids among the combined set are merged here before the summary is taken.
        repair(first);
        branch->infos[j] = summary_of(first);
        return 1;
    }
    Branch* second = as_branch(make_mut(branch->kids[j + 1]));
    // For example, 2 and 15 kids give a half of 8: first takes second's first 6 kids, leaving 8
    // and 9. Both branches are private, so the moved references need no retain.
    const std::size_t half = (first->count + second->count) / 2;
    while (first->count > half) {  // move first's tail to second's front
        for (std::size_t k = second->count; k-- > 0;) {
            second->kids[k + 1] = second->kids[k];
            second->infos[k + 1] = second->infos[k];
        }
        --first->count;
        second->kids[0] = first->kids[first->count];
        second->infos[0] = first->infos[first->count];
        ++second->count;
    }
    while (first->count < half) {  // move second's head to first's tail
        first->kids[first->count] = second->kids[0];
        first->infos[first->count] = second->infos[0];
        ++first->count;
        remove_kid(second, 0);
    }
    repair(first);
    repair(second);
    branch->infos[j] = summary_of(first);
    branch->infos[j + 1] = summary_of(second);
    return 2;
}

// Merges every underfull kid with a neighbour.
void repair(Branch* branch) {
    // While this branch has more than one kid, an underfull kid is paired with its right
    // neighbour, or with its left one when it is last. After a merge into one node, the loop looks
    // at that node again, since it may still be underfull. After a redistribution, both nodes hold
    // about half, so the loop moves past them. A lone remaining kid is left for remove to lift up
    // as the root.
    std::size_t i = 0;
    while (i < branch->count && branch->count > 1) {
        if (!underfull(branch, i)) {
            ++i;
            continue;
        }
        const std::size_t j = i + 1 < branch->count ? i : i - 1;
        i = merge_pair(branch, j) == 1 ? j : j + 2;
    }
}

// Removes characters [from, to) of a node this rope owns alone, which keeps
// at least one character; `sum` holds the node's summary before and receives
// its new one.
void remove_from(Node* node, std::size_t from, std::size_t to, Summary& sum) {
    if (node->leaf) {
        Leaf* leaf = as_leaf(node);
        const std::size_t bf = detail::byte_of_char(leaf->text(), from);
        // The end byte is found by counting from the start byte, so the leaf is decoded from its
        // beginning only once.
        const std::size_t bt = bf + detail::byte_of_char(leaf->text().substr(bf), to - from);
        const std::string_view text = leaf->text();
        sum = spliced(sum, text.substr(0, bf), text.substr(bf, bt - bf), {}, text.substr(bt));
        std::memmove(leaf->data + bf, leaf->data + bt, leaf->len - bt);
        leaf->len = static_cast<std::uint16_t>(leaf->len - (bt - bf));
        return;
    }
    Branch* branch = as_branch(node);
    // Most removals fall inside one kid, which stays full enough.
    std::size_t k = 0, first = 0;
    // Here an offset on a boundary between kids goes to the later kid, unlike in insert.
    while (k + 1 < branch->count && from >= first + branch->infos[k].chars)
        first += branch->infos[k++].chars;
    // This fast path applies when the range lies in one kid and leaves that kid at least one
    // character, as the recursive call requires. Removing all 10 characters of a 10-character kid
    // takes the slow path, which releases the kid whole.
    if (to <= first + branch->infos[k].chars && to - from < branch->infos[k].chars) {
        Node* kid = make_mut(branch->kids[k]);
        const Summary old = branch->infos[k];
        remove_from(kid, from - first, to - first, branch->infos[k]);
        // The branch is repaired only when the shrunk kid has become underfull; otherwise only
        // that kid's change is applied to the summary.
        if (!underfull(branch, k)) {
            sum = with_kid_changed(sum, branch, k, old);
            return;
        }
        repair(branch);
        sum = summary_of(branch);
        return;
    }
    // Kids are compacted in place. Kids outside the range are kept, kids fully inside it are
    // released, and partly covered kids are trimmed, each keeping at least one character.
    std::size_t kept = 0, start = 0;
    for (std::size_t i = 0; i < branch->count; ++i) {
        const std::size_t end = start + branch->infos[i].chars;
        const std::size_t kid_start = start;
        start = end;
        if (end <= from || kid_start >= to) {
            branch->kids[kept] = branch->kids[i];
            branch->infos[kept++] = branch->infos[i];
            continue;
        }
        if (from <= kid_start && end <= to) {
            detail::release(branch->kids[i]);
            continue;
        }
        Node* kid = make_mut(branch->kids[i]);
        Summary kid_sum = branch->infos[i];
        remove_from(kid, std::max(from, kid_start) - kid_start, std::min(to, end) - kid_start, kid_sum);
        branch->kids[kept] = kid;
        branch->infos[kept++] = kid_sum;
    }
    branch->count = static_cast<std::uint8_t>(kept);
    repair(branch);
    sum = summary_of(branch);
}

// Where a descent ends: a leaf, what comes before it, and whether the
// character after it is LF. `before.breaks` counts breaks in context.
struct Spot {
    const Leaf* leaf = nullptr;
    Summary before;
    bool next_is_lf = false;
};

// Asks for the whole of a node at once: its lines are about to be read one
// after another, and in a large text none of them is in the cache.
void prefetch(const Node* node) {
    // Prefetches in 64-byte steps over sizeof(Leaf), whichever kind of node this is.
    const char* p = reinterpret_cast<const char*>(node);
    for (std::size_t off = 0; off < sizeof(Leaf); off += 64)
        __builtin_prefetch(p + off);
}

// Descends into the first kid for which `inside(before, kid summary, kid
// breaks in context)` holds, else the last one.
template <class Inside>
Spot descend(const Node* node, Inside inside) {
    Spot spot;
    while (!node->leaf) {
        const Branch* branch = as_branch(node);
        std::size_t i = 0;
        for (; i + 1 < branch->count; ++i) {
            const Summary& s = branch->infos[i];
            // When this kid ends with CR and the next starts with LF, the pair is counted once, in
            // the later kid.
            const std::size_t breaks = s.breaks - (s.ends_cr && branch->infos[i + 1].starts_lf ? 1 : 0);
            if (inside(spot.before, s, breaks)) break;
            spot.before.bytes += s.bytes;
            spot.before.chars += s.chars;
            spot.before.breaks += breaks;
            spot.before.lfs += s.lfs;
        }
        // Deeper levels overwrite this value. Descending into a last kid keeps the value from the
        // level above, because the character after a last kid is the character after its whole
        // branch.
        if (i + 1 < branch->count) spot.next_is_lf = branch->infos[i + 1].starts_lf;
        node = branch->kids[i];
        prefetch(node);
    }
    spot.leaf = as_leaf(node);
    return spot;
}

Spot at_char(const Node* root, std::size_t offset) {
    // An offset equal to the total length lands at the end of the last leaf.
    return descend(root, [offset](const Summary& before, const Summary& s, std::size_t) {
        return offset < before.chars + s.chars;
    });
}

// The leaf holding the n-th break (n ≥ 1, n ≤ breaks).
Spot at_break(const Node* root, std::size_t n) {
    return descend(root, [n](const Summary& before, const Summary&, std::size_t breaks) {
        // The kid chosen is the first whose running break count reaches `n`, counting breaks in
        // context so that a split CR LF is not counted twice.
        return n <= before.breaks + breaks;
    });
}

Spot at_lf(const Node* root, std::size_t n) {
    // Only LF bytes are counted here, with no CR LF adjustment; lf_row relies on this.
    return descend(
        root, [n](const Summary& before, const Summary& s, std::size_t) { return n <= before.lfs + s.lfs; });
}

// Visits the leaves that overlap bytes [from, to) of a node, in order, with
// the part of each that does.
template <class Visit>
void each_piece(const Node* node, std::size_t from, std::size_t to, Visit& visit) {
    if (node->leaf) {
        // `from` and `to` are relative to this node, so each leaf receives its own part of the
        // range.
        visit(as_leaf(node)->text().substr(from, to - from));
        return;
    }
    const Branch* branch = as_branch(node);
    std::size_t start = 0;
    // The loop stops once a kid starts at or past `to`, and skips kids that end at or before
    // `from`.
    for (std::size_t i = 0; i < branch->count && start < to; ++i) {
        const std::size_t end = start + branch->infos[i].bytes;
        if (end > from)
            each_piece(branch->kids[i], std::max(from, start) - start, std::min(to, end) - start, visit);
        start = end;
    }
}

// These characters each end a line by themselves. CR is left out because it may pair with an LF.
bool is_single_break(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

// A new rope is a single empty leaf, the only node allowed to be empty.
Nucleo::Nucleo() : root_(new Leaf) {}

Nucleo Nucleo::from_str(std::string_view text) {
    std::string storage;
    text = detail::well_formed(text, storage);
    std::vector<Piece> leaves;
    if (!text.empty()) {
        const std::vector<std::size_t> ends = cut_points(text);
        leaves.reserve(ends.size());
        std::size_t start = 0;
        for (std::size_t end : ends) {
            Leaf* leaf = make_leaf(text.substr(start, end - start));
            leaves.push_back({leaf, detail::measure(leaf->text())});
            start = end;
        }
    }
    const Piece root = build_up(std::move(leaves));
    return Nucleo(root.node, root.sum);
}

void Nucleo::install(Node* root) {
    root_ = detail::NodeRef(root);
    info_ = summary_of(root);
}

std::string Nucleo::text() const {
    return slice(0, info_.chars);
}

// Each end is a separate descent to turn a character offset into a byte offset; the leaves in
// between are then copied in order.
std::string Nucleo::slice(std::size_t start, std::size_t end) const {
    const std::size_t from = char_to_byte(start), to = char_to_byte(end);
    std::string out;
    out.reserve(to - from);
    auto append = [&out](std::string_view piece) { out.append(piece); };
    each_piece(root_.get(), from, to, append);
    return out;
}

std::string Nucleo::line_string(std::size_t line) const {
    // Most lines lie in one chunk: copy them from there.
    if (line > 0 && line < info_.breaks) {
        const Spot spot = at_break(root_.get(), line);
        const std::string_view s = spot.leaf->text();
        const std::size_t b = detail::after_break(s, line - spot.before.breaks, spot.next_is_lf).byte;
        const std::size_t e = detail::after_break(s.substr(b), 1, spot.next_is_lf).byte;
        if (e != std::string_view::npos) return std::string(s.substr(b, e));
    }
    const std::size_t from = line_to_byte(line), to = line_to_byte(line + 1);
    std::string out;
    out.reserve(to - from);
    auto append = [&out](std::string_view piece) { out.append(piece); };
    each_piece(root_.get(), from, to, append);
    return out;
}

void Nucleo::insert(std::size_t offset, std::string_view text) {
    std::string storage;
    text = detail::well_formed(text, storage);
    // Empty input, or input that well_formed leaves empty, changes nothing.
    if (text.empty()) return;
    Node* root = make_mut(root_.slot());
    Summary sum = info_;
    std::vector<Piece> extras = insert_into(root, offset, text, sum);
    // Extra pieces mean the root split: the root and the new pieces become one level below a new
    // root, so the tree grows by one level.
    if (!extras.empty()) {
        extras.insert(extras.begin(), Piece{root, sum});
        const Piece top = build_up(std::move(extras));
        root_.slot() = top.node;  // the new root holds the old one's reference
        sum = top.sum;
    }
    info_ = sum;
}

void Nucleo::remove(std::size_t start, std::size_t end) {
    if (start >= end) return;
    // Removing everything installs a fresh empty leaf, since remove_from must leave at least one
    // character.
    if (start == 0 && end == info_.chars) {
        install(new Leaf);
        return;
    }
    Node* root = make_mut(root_.slot());
    Summary sum = info_;
    remove_from(root, start, end, sum);
    // A root with one kid is replaced by that kid, possibly over several levels. The kid is
    // retained first, because releasing the old root also releases its kids.
    while (!root->leaf && as_branch(root)->count == 1) {
        Node* only = as_branch(root)->kids[0];
        detail::retain(only);
        root_ = detail::NodeRef(only);
        root = only;
    }
    info_ = sum;
}

char32_t Nucleo::char_at(std::size_t offset) const {
    const Spot spot = at_char(root_.get(), offset);
    const std::string_view s = spot.leaf->text();
    // The character at `offset` is decoded from the leaf that at_char reaches; no other leaf is
    // read.
    return detail::decode_at(s, detail::byte_of_char(s, offset - spot.before.chars));
}

std::size_t Nucleo::char_to_byte(std::size_t offset) const {
    const Spot spot = at_char(root_.get(), offset);
    return spot.before.bytes + detail::byte_of_char(spot.leaf->text(), offset - spot.before.chars);
}

std::size_t Nucleo::char_to_line(std::size_t offset) const {
    const Spot spot = at_char(root_.get(), offset);
    const std::string_view s = spot.leaf->text();
    // Breaks before the leaf come from the descent, and breaks inside it up to the offset come
    // from char_spot.
    return spot.before.breaks + detail::char_spot(s, offset - spot.before.chars, spot.next_is_lf).breaks;
}

std::size_t Nucleo::line_to_char(std::size_t line) const {
    if (line == 0) return 0;
    if (line > info_.breaks) return info_.chars;
    const Spot spot = at_break(root_.get(), line);
    const std::string_view s = spot.leaf->text();
    return spot.before.chars + detail::after_break(s, line - spot.before.breaks, spot.next_is_lf).chars;
}

std::size_t Nucleo::line_to_byte(std::size_t line) const {
    if (line == 0) return 0;
    if (line > info_.breaks) return info_.bytes;
    const Spot spot = at_break(root_.get(), line);
    return spot.before.bytes +
           detail::after_break(spot.leaf->text(), line - spot.before.breaks, spot.next_is_lf).byte;
}

LineExtent Nucleo::line_extent(std::size_t line) const {
    // The line's start, then its end: in the same chunk unless the line
    // crosses into another.
    Spot spot;
    detail::BreakSpot first;  // the line's first character in its chunk
    if (line == 0) {
        spot = at_char(root_.get(), 0);
    } else {
        spot = at_break(root_.get(), line);
        first = detail::after_break(spot.leaf->text(), line - spot.before.breaks, spot.next_is_lf);
    }
    std::string_view s = spot.leaf->text();
    std::size_t b = first.byte;
    const std::size_t start = spot.before.chars + first.chars;
    // The last line has no break after it and runs to the end of the text.
    if (line + 1 > info_.breaks) return {start, info_.chars - start};
    detail::BreakSpot last = detail::after_break(s.substr(b), 1, spot.next_is_lf);
    std::size_t e = 0, end = 0;
    if (last.byte != std::string_view::npos) {
        e = b + last.byte;
        end = start + last.chars;
    } else {
        // The line crosses into a later leaf, so a second descent finds the break that ends it.
        spot = at_break(root_.get(), line + 1);
        s = spot.leaf->text();
        b = 0;  // the line began in an earlier chunk
        last = detail::after_break(s, line + 1 - spot.before.breaks, spot.next_is_lf);
        e = last.byte;
        end = spot.before.chars + last.chars;
    }
    // A line ended by a lone CR or another single break keeps that character in its length, as
    // line_lens counts it. Only an LF, or a CR LF pair, is left out. For example, "ab\r\n" gives a
    // length of 2.
    if (s[e - 1] != '\n') return {start, end - start};
    // An LF that starts its line follows no CR of the pair: a CR just before
    // it would have joined it.
    const bool after_cr =
        e - 1 > b ? s[e - 2] == '\r' : e == 1 && end - start >= 2 && char_at(end - 2) == U'\r';
    return {start, end - start - (after_cr ? 2 : 1)};
}

LineCol Nucleo::line_col(std::size_t offset) const {
    const Spot spot = at_char(root_.get(), offset);
    const std::string_view s = spot.leaf->text();
    const detail::CharSpot here = detail::char_spot(s, offset - spot.before.chars, spot.next_is_lf);
    const std::size_t b = here.byte;
    LineCol at;
    at.line = spot.before.breaks + here.breaks;
    const std::size_t start = detail::last_break_end(s, b, spot.next_is_lf);
    // The column is counted within the leaf when a break occurs in it before the offset; otherwise
    // it is measured from the line's start found by a second descent.
    if (start != std::string_view::npos)
        at.col = detail::count_chars(s.substr(start, b - start));
    else
        at.col = offset - line_to_char(at.line);
    const bool split =
        b > 0 ? s[b - 1] == '\r' && (b < s.size() ? s[b] == '\n' : spot.next_is_lf) : splits_crlf(offset);
    // An offset between a CR and its LF gets one column less.
    if (split) --at.col;
    return at;
}

bool Nucleo::splits_crlf(std::size_t offset) const {
    // Offset 0 and offsets at or past the end have no character on one side, so they cannot split
    // a pair.
    if (offset == 0 || offset >= info_.chars) return false;
    // Descend to the leaf holding the character before the offset.
    const Spot spot = at_char(root_.get(), offset - 1);
    const std::string_view s = spot.leaf->text();
    const std::size_t b = detail::byte_of_char(s, offset - 1 - spot.before.chars);
    if (s[b] != '\r') return false;
    // When the CR is the leaf's last byte, the following LF can only be known from the next leaf,
    // through next_is_lf.
    return b + 1 < s.size() ? s[b + 1] == '\n' : spot.next_is_lf;
}

std::vector<std::size_t> Nucleo::line_lens() const {
    std::vector<std::size_t> lens;
    lens.reserve(len_lines());
    std::size_t current = 0;
    bool after_cr = false;
    // The CR flag lives in the captures, so a CR LF pair split between two leaves is still joined.
    auto scan = [&](std::string_view piece) {
        for (std::size_t i = 0; i < piece.size();
             i += detail::sequence_length(static_cast<unsigned char>(piece[i]))) {
            const unsigned char byte = static_cast<unsigned char>(piece[i]);
            if (after_cr) {
                after_cr = false;
                // The line had counted the CR, so one is taken off. For example, "a\r\nb" gives
                // lengths [1, 1].
                if (byte == '\n') {  // CR LF: neither counts
                    lens.push_back(current - 1);
                    current = 0;
                    continue;
                }
                lens.push_back(current);
                current = 0;
            }
            // Bytes outside the set kBreakLead marks cannot start a break, so they are counted
            // without decoding; the loop then steps over the whole character.
            if (byte > 0x0D && byte != 0xC2 && byte != 0xE2) {
                ++current;
                continue;
            }
            const char32_t c = detail::decode_at(piece, i);
            if (c == U'\n') {
                lens.push_back(current);
                current = 0;
            } else if (c == U'\r') {
                ++current;
                after_cr = true;
            } else if (is_single_break(c)) {
                // A single break character is counted in the line it ends.
                lens.push_back(current + 1);
                current = 0;
            } else {
                ++current;
            }
        }
    };
    each_piece(root_.get(), 0, info_.bytes, scan);
    // A text ending in CR closes that line, and an empty last line follows: "a\r" gives [2, 0].
    if (after_cr) {
        lens.push_back(current);
        current = 0;
    }
    lens.push_back(current);
    return lens;
}

LfRow Nucleo::lf_row(std::size_t offset) const {
    const Spot spot = at_char(root_.get(), offset);
    const std::string_view s = spot.leaf->text();
    const std::size_t b = detail::byte_of_char(s, offset - spot.before.chars);
    LfRow row;
    // Only LFs are counted, so a row here can differ from a line when CR or other breaks appear.
    row.row = spot.before.lfs + detail::count_lfs(s.substr(0, b));
    if (row.row == 0) return row;
    const Spot lf = at_lf(root_.get(), row.row);
    // The row starts at the byte just after its LF, found by a second descent to that LF's leaf.
    row.start_byte = lf.before.bytes + detail::after_lf(lf.leaf->text(), row.row - lf.before.lfs);
    return row;
}

std::vector<std::string_view> Nucleo::chunks() const {
    std::vector<std::string_view> out;
    auto keep = [&out](std::string_view piece) { out.push_back(piece); };
    // The views point into the leaves, so they are valid only while those nodes live.
    each_piece(root_.get(), 0, info_.bytes, keep);
    return out;
}

CharCursor Nucleo::chars_at(std::size_t offset) const {
    CharCursor cursor;
    cursor.root_ = root_;
    const Node* node = root_.get();
    std::size_t rest = offset;
    while (!node->leaf) {
        const Branch* branch = as_branch(node);
        std::size_t i = 0;
        // Here an offset on a boundary between kids goes to the later kid. An offset equal to the
        // length ends at the end of the last leaf.
        while (i + 1 < branch->count && rest >= branch->infos[i].chars)
            rest -= branch->infos[i++].chars;
        // Each frame records a branch and the index of the kid taken, so step_leaf can climb back
        // up without a new descent from the root.
        cursor.path_.push_back({node, i});
        node = branch->kids[i];
    }
    cursor.leaf_ = node;
    cursor.byte_ = detail::byte_of_char(as_leaf(node)->text(), rest);
    cursor.offset_ = offset;
    return cursor;
}

bool CharCursor::step_leaf(bool forward) {
    std::size_t level = path_.size();
    // Climbs until a frame has a sibling in the direction of travel. If none exists, this is the
    // text's first or last leaf: the method returns false and the path is left as it was.
    while (level > 0) {
        const Frame& f = path_[level - 1];
        if (forward ? f.index + 1 < as_branch(f.branch)->count : f.index > 0) break;
        --level;
    }
    if (level == 0) return false;
    path_.resize(level);
    Frame& top = path_.back();
    top.index = forward ? top.index + 1 : top.index - 1;
    const Node* node = as_branch(top.branch)->kids[top.index];
    while (!node->leaf) {
        const Branch* branch = as_branch(node);
        // Below that sibling, the descent always takes the first kid going forward and the last
        // kid going back.
        const std::size_t i = forward ? 0 : branch->count - 1u;
        path_.push_back({node, i});
        node = branch->kids[i];
    }
    leaf_ = node;
    byte_ = forward ? 0 : as_leaf(node)->len;
    return true;
}

std::optional<char32_t> CharCursor::next() {
    // At the end of a leaf, the cursor moves to the next leaf first. An empty rope has no frames,
    // so it returns nullopt at once.
    if (byte_ == as_leaf(leaf_)->len && !step_leaf(true)) return std::nullopt;
    const std::string_view s = as_leaf(leaf_)->text();
    const char32_t c = detail::decode_at(s, byte_);
    byte_ += detail::sequence_length(static_cast<unsigned char>(s[byte_]));
    ++offset_;
    return c;
}

std::optional<char32_t> CharCursor::prev() {
    if (byte_ == 0 && !step_leaf(false)) return std::nullopt;
    const std::string_view s = as_leaf(leaf_)->text();
    // Steps back over continuation bytes to the lead byte of the previous character.
    do
        --byte_;
    while (continuation(s[byte_]));
    --offset_;
    return detail::decode_at(s, byte_);
}

}  // namespace vossmer::editor
