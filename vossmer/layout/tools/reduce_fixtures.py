#!/usr/bin/env python3
"""Shrinks fixtures that differ from the browser to the smallest tree that
still differs: drops whole children, hoists grandchildren, drops a node's
style and then single properties while the engine and headless Chromium keep
disagreeing on some box.

    python3 vossmer/layout/tools/reduce_fixtures.py BUILD/vossmer/layout/vossmer-layout-tests \\
        vossmer/layout/tests/fixtures/src/random.html tree_3 tree_9 ...

Each round renders the next REDUCE_BATCH (24) one-step smaller candidates of
every fixture in one browser run (through gen_fixtures.mjs, as a temporary category) and lays them
out with the test binary; the first candidate that still differs is kept.
Prints each reduced fixture and the boxes that differ."""

import html.parser
import json
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.normpath(os.path.join(HERE, '..', 'tests', 'fixtures'))
CATEGORY = os.environ.get('REDUCE_CATEGORY', 'zz_reduce')  # a second run needs its own
BATCH = int(os.environ.get('REDUCE_BATCH', '24'))  # candidates per fixture and browser run


class Node:
    def __init__(self, attrs):
        self.attrs = dict(attrs)
        self.children = []

    def props(self):
        return [p.strip() for p in self.attrs.get('style', '').split(';') if p.strip()]

    def with_props(self, props):
        n = Node(self.attrs.items())
        n.attrs['style'] = '; '.join(props)
        n.children = self.children
        return n

    def html(self, name=None, viewport=None):
        head = ''
        if name:
            head = f' data-fixture="{name}" data-viewport="{viewport}"'
        text = f' data-text="{self.attrs["data-text"]}"' if 'data-text' in self.attrs else ''
        kids = ''.join(c.html() for c in self.children)
        return f'<div{head}{text} style="{self.attrs.get("style", "")}">{kids}</div>'


class Parser(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.roots = []
        self.stack = []

    def handle_starttag(self, tag, attrs):
        if tag != 'div':
            return
        n = Node(attrs)
        if self.stack:
            self.stack[-1].children.append(n)
        else:
            self.roots.append(n)
        self.stack.append(n)

    def handle_endtag(self, tag):
        if tag == 'div':
            self.stack.pop()


def removable(p, is_root):
    if is_root and (p.startswith('display') or p.startswith('width')):
        return False
    return not p.startswith('position')  # insets on a relatively positioned box are another matter


def coarse(n, is_root):
    """The big steps, tried before single properties: a child's whole subtree
    removed, a child replaced by one of its own children, or every removable
    property of a node dropped at once."""
    for i in range(len(n.children)):
        m = Node(n.attrs.items())
        m.children = n.children[:i] + n.children[i + 1:]
        yield m
    for i, c in enumerate(n.children):
        for g in c.children:
            if 'position: absolute' in g.attrs.get('style', '') and 'position: absolute' not in c.attrs.get(
                    'style', ''):
                continue  # its containing block would change
            m = Node(n.attrs.items())
            m.children = n.children[:i] + [g] + n.children[i + 1:]
            yield m
    props = n.props()
    kept = [p for p in props if not removable(p, is_root)]
    if len(props) - len(kept) > 1:
        yield n.with_props(kept)
    for i, c in enumerate(n.children):
        for smaller in coarse(c, False):
            m = Node(n.attrs.items())
            m.children = n.children[:i] + [smaller] + n.children[i + 1:]
            yield m


def candidates(root):
    """Every tree one step smaller than `root`: the coarse steps first, then a
    single property removed or a text shortened."""
    yield from coarse(root, True)

    def walk(n, is_root):
        for i, c in enumerate(n.children):
            for smaller in walk(c, False):
                m = Node(n.attrs.items())
                m.children = n.children[:i] + [smaller] + n.children[i + 1:]
                yield m
        props = n.props()
        for i, p in enumerate(props):
            if removable(p, is_root):
                yield n.with_props(props[:i] + props[i + 1:])
        if 'data-text' in n.attrs:
            w, h, k = n.attrs['data-text'].split()
            if int(k) > 1:
                m = Node(n.attrs.items())
                m.attrs['data-text'] = f'{w} {h} {int(k) - 1}'
                yield m

    yield from walk(root, True)


def differing(binary, trees):
    """Renders `trees` (name to (root, viewport)) and returns the names whose
    layout differs, with the test's message."""
    src = os.path.join(FIXTURES, 'src', CATEGORY + '.html')
    out = os.path.join(FIXTURES, CATEGORY + '.json')
    try:
        with open(src, 'w') as f:
            for name, (root, vp) in trees.items():
                f.write(root.html(name, vp) + '\n')
        subprocess.run(['node', os.path.join(HERE, 'gen_fixtures.mjs'), CATEGORY], check=True,
                       stdout=subprocess.DEVNULL)
        with tempfile.TemporaryDirectory() as d:
            report = os.path.join(d, 'out.json')
            # Another run writing its fixtures at the same moment can make the
            # binary fail to load them: try again.
            for _ in range(3):
                subprocess.run([binary, f'--gtest_filter=*MatchesBrowser/{CATEGORY}_*',
                                f'--gtest_output=json:{report}'], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
                if os.path.exists(report):
                    break
            with open(report) as f:
                result = json.load(f)
    finally:
        for p in (src, out):
            if os.path.exists(p):
                os.remove(p)
    failed = {}
    for suite in result['testsuites']:
        for t in suite['testsuite']:
            if t.get('failures'):
                failed[t['name'].split('/')[-1][len(CATEGORY) + 1:]] = t['failures'][0]['failure']
    return failed


def main():
    binary, source, names = sys.argv[1], sys.argv[2], sys.argv[3:]
    p = Parser()
    with open(source) as f:
        p.feed(f.read())
    current = {}
    for r in p.roots:
        if r.attrs.get('data-fixture') in names:
            current[r.attrs['data-fixture']] = (r, r.attrs['data-viewport'])
    messages = differing(binary, {n.replace('-', '_'): t for n, t in current.items()})
    current = {n: t for n, t in current.items() if n.replace('-', '_') in messages}
    tried = {n: 0 for n in current}  # candidates already known to match, by position
    active = set(current)
    while active:
        batch = {}
        for n in sorted(active):
            root, vp = current[n]
            for k, c in enumerate(candidates(root)):
                if k < tried[n]:
                    continue
                batch[f'{n}_c{k}'] = (n, k, c, vp)
                if len([b for b in batch.values() if b[0] == n]) >= BATCH:
                    break
        if not batch:
            break
        failed = differing(binary, {key: (c, vp) for key, (_, _, c, vp) in batch.items()})
        for n in sorted(active):
            mine = sorted((k, key) for key, (m, k, _, _) in batch.items() if m == n)
            hit = next(((k, key) for k, key in mine if key in failed), None)
            if hit:
                current[n] = (batch[hit[1]][2], current[n][1])
                messages[n] = failed[hit[1]]
                tried[n] = hit[0]  # the candidates before it still match once it is gone
            elif mine:
                tried[n] = mine[-1][0] + 1
                if not any(True for k, _ in enumerate(candidates(current[n][0])) if k >= tried[n]):
                    active.discard(n)
            else:
                active.discard(n)
        print(f'{len(active)} still shrinking', file=sys.stderr)
    for n, (root, vp) in current.items():
        print(f'{n}: {root.html(n, vp)}')
        print(messages.get(n, '').strip())
        print()


if __name__ == '__main__':
    main()
