#!/usr/bin/env python3
"""Writes random layout fixtures (trees of flex, grid and block boxes with
random styles) for the browser comparison:

    python3 vossmer/layout/tools/random_fixtures.py SEED COUNT > vossmer/layout/tests/fixtures/src/random.html
    node vossmer/layout/tools/gen_fixtures.mjs random

With --mixed, deeper trees that mix flex, grid and block containers and use
every property of the engine's style (display none, box sizing, aspect ratio,
overflow, minimum and maximum sizes on both axes, justify-items and -self,
implicit columns, dense column flow, line numbers from the end):

    python3 vossmer/layout/tools/random_fixtures.py --mixed 64 300 > vossmer/layout/tests/fixtures/src/random_mixed.html
    node vossmer/layout/tools/gen_fixtures.mjs random_mixed

Baseline alignment is left out: the measured leaves stand for text, whose
baselines the tests do not model. The same seed writes the same fixtures."""

import random
import sys


def main():
    if sys.argv[1] == '--mixed':
        mixed(int(sys.argv[2]), int(sys.argv[3]))
        return
    seed, count = int(sys.argv[1]), int(sys.argv[2])
    rnd = random.Random(seed)

    def dim(allow_auto=True):
        return rnd.choice(['10px', '37px', '120px', '30%', '100%'] + (['auto'] if allow_auto else []))

    def track():
        return rnd.choice(['40px', '25%', '1fr', '2fr', 'auto', 'min-content', 'max-content',
                           'minmax(20px, 1fr)', 'minmax(0, 1fr)'])

    def style(root, parent_display):
        p = []
        disp = 'flex' if root else rnd.choice(['flex', 'flex', 'grid', 'block'])
        p.append(f'display: {disp}')
        if root:
            p.append('width: 300px')
            if rnd.random() < 0.5:
                p.append('height: 200px')
        else:
            if rnd.random() < 0.12:
                p.append('position: absolute')
                for side in ['left', 'right', 'top', 'bottom']:
                    if rnd.random() < 0.4:
                        p.append(f'{side}: {rnd.choice(["0", "5px", "10%"])}')
            if rnd.random() < 0.5:
                p.append(f'width: {dim()}')
            if rnd.random() < 0.4:
                p.append(f'height: {dim()}')
            if rnd.random() < 0.15:
                p.append(f'min-width: {dim(False)}')
            if rnd.random() < 0.15:
                p.append(f'max-height: {dim(False)}')
            if rnd.random() < 0.3:
                p.append(f'margin: {rnd.choice(["0", "5px", "auto", "3px auto", "auto 4px"])}')
            if rnd.random() < 0.3:
                p.append(f'flex-grow: {rnd.choice([0, 1, 2])}')
            if rnd.random() < 0.3:
                p.append(f'flex-shrink: {rnd.choice([0, 1, 3])}')
            if rnd.random() < 0.2:
                p.append(f'flex-basis: {rnd.choice(["0px", "50px", "20%", "auto"])}')
            if rnd.random() < 0.2:
                p.append(f'align-self: {rnd.choice(["flex-start", "flex-end", "center", "stretch", "start", "end"])}')
            if parent_display == 'grid' and rnd.random() < 0.4:
                p.append(f'grid-column: {rnd.choice(["1", "2", "span 2", "1 / 3", "-1", "auto"])}')
            if parent_display == 'grid' and rnd.random() < 0.3:
                p.append(f'grid-row: {rnd.choice(["1", "2", "span 2", "auto"])}')
        if rnd.random() < 0.3:
            p.append(f'padding: {rnd.choice(["4px", "2px 6px", "5%"])}')
        if rnd.random() < 0.15:
            p.append('border: 2px solid')
        if disp == 'flex':
            if rnd.random() < 0.5:
                p.append(f'flex-direction: {rnd.choice(["row", "column", "row-reverse", "column-reverse"])}')
            if rnd.random() < 0.3:
                p.append(f'flex-wrap: {rnd.choice(["wrap", "wrap-reverse"])}')
        if disp in ('flex', 'grid'):
            if rnd.random() < 0.3:
                p.append('justify-content: ' + rnd.choice(['flex-start', 'flex-end', 'center', 'space-between',
                                                           'space-around', 'space-evenly', 'start', 'end']))
            if rnd.random() < 0.3:
                p.append(f'align-items: {rnd.choice(["flex-start", "flex-end", "center", "stretch", "start", "end"])}')
            if rnd.random() < 0.2:
                p.append(f'align-content: {rnd.choice(["flex-start", "center", "space-between", "stretch", "end"])}')
            if rnd.random() < 0.3:
                p.append(f'gap: {rnd.choice(["4px", "3px 7px", "5%"])}')
        if disp == 'grid':
            p.append('grid-template-columns: ' + ' '.join(track() for _ in range(rnd.randint(1, 3))))
            if rnd.random() < 0.5:
                p.append('grid-template-rows: ' + ' '.join(track() for _ in range(rnd.randint(1, 2))))
            if rnd.random() < 0.3:
                p.append(f'grid-auto-flow: {rnd.choice(["row", "column", "row dense"])}')
            if rnd.random() < 0.3:
                p.append(f'grid-auto-rows: {rnd.choice(["20px", "auto", "minmax(15px, auto)"])}')
        return p

    def node(depth, parent_display, root=False):
        props = style(root, parent_display)
        disp = props[0].split(':')[1].strip()
        if not root and (depth >= 3 or rnd.random() < 0.35):
            if rnd.random() < 0.5:
                # Measured text: a block of words, whatever else the style says.
                w, h, n = rnd.choice([10, 20, 30]), rnd.choice([8, 10, 14]), rnd.randint(1, 6)
                props = [x for x in props if not x.startswith('display')]
                return f'<div data-text="{w} {h} {n}" style="{"; ".join(props)}"></div>'
            return f'<div style="{"; ".join(props)}"></div>'
        kids = ''.join(node(depth + 1, disp) for _ in range(rnd.randint(1, 4)))
        return f'<div style="{"; ".join(props)}">{kids}</div>'

    for i in range(count):
        html = node(0, 'block', True)
        print(html.replace('<div style=', f'<div data-fixture="tree_{i}" data-viewport="400 400" style=', 1))


def mixed(seed, count):
    rnd = random.Random(seed)
    pick = rnd.choice

    def chance(p):
        return rnd.random() < p

    def dim(extra=()):
        return pick(['0', '10px', '37px', '120px', '30%', '50%', '100%'] + list(extra))

    def bound():
        return pick(['40px', '25%', '1fr', '2fr', 'auto', 'min-content', 'max-content', '0.5fr'])

    def track():
        if chance(0.3):
            return f'minmax({pick(["0", "20px", "auto", "min-content", "10%"])}, {bound()})'
        return bound()

    def tracks(low, high):
        return ' '.join(track() for _ in range(rnd.randint(low, high)))

    def line():
        return pick(['1', '2', '3', '-1', '-2', 'span 2', 'span 3', '1 / 3', '2 / -1', 'span 2 / 3', 'auto'])

    def align():
        return pick(['start', 'end', 'flex-start', 'flex-end', 'center', 'stretch'])

    def style(root, parent_display, depth):
        p = []
        disp = 'flex' if root else pick(['flex', 'flex', 'grid', 'grid', 'block'])
        if not root and chance(0.03):
            disp = 'none'
        p.append(f'display: {disp}')
        if root:
            p.append('width: 300px')
            if chance(0.5):
                p.append(f'height: {pick(["200px", "260px", "150px"])}')
        else:
            if chance(0.14):
                p.append('position: absolute')
                for side in ['left', 'right', 'top', 'bottom']:
                    if chance(0.35):
                        p.append(f'{side}: {pick(["0", "5px", "10%", "-3px"])}')
            if chance(0.45):
                p.append(f'width: {dim(["auto"])}')
            if chance(0.4):
                p.append(f'height: {dim(["auto"])}')
            if chance(0.1):
                p.append(f'min-width: {dim()}')
            if chance(0.1):
                p.append(f'min-height: {dim()}')
            if chance(0.1):
                p.append(f'max-width: {dim(["none"])}')
            if chance(0.1):
                p.append(f'max-height: {dim(["none"])}')
            if chance(0.06):
                p.append(f'aspect-ratio: {pick(["2", "1 / 2", "16 / 9", "1"])}')
            if chance(0.08):
                p.append('box-sizing: content-box')
            if chance(0.08):
                p.append(f'overflow: {pick(["hidden", "clip", "visible"])}')
            if chance(0.3):
                p.append('margin: ' + pick(['0', '5px', 'auto', '3px auto', 'auto 4px', '10%', '2px 5% 4px auto',
                                            '-4px 3px']))
            if parent_display == 'flex':
                if chance(0.3):
                    p.append(f'flex-grow: {pick([0, 1, 2, 0.5])}')
                if chance(0.3):
                    p.append(f'flex-shrink: {pick([0, 1, 3, 0.5])}')
                if chance(0.25):
                    p.append(f'flex-basis: {pick(["0px", "50px", "20%", "auto", "100%"])}')
            if parent_display in ('flex', 'grid') and chance(0.2):
                p.append(f'align-self: {align()}')
            if parent_display == 'grid':
                if chance(0.2):
                    p.append(f'justify-self: {align()}')
                if chance(0.45):
                    p.append(f'grid-column: {line()}')
                if chance(0.35):
                    p.append(f'grid-row: {line()}')
        if chance(0.3):
            p.append(f'padding: {pick(["4px", "2px 6px", "5%", "0 3px 8px 1px"])}')
        if chance(0.15):
            p.append(f'border: {pick(["2px", "1px", "3px"])} solid')
        if disp == 'flex':
            if chance(0.5):
                p.append(f'flex-direction: {pick(["row", "column", "row-reverse", "column-reverse"])}')
            if chance(0.35):
                p.append(f'flex-wrap: {pick(["wrap", "wrap-reverse", "nowrap"])}')
        if disp in ('flex', 'grid'):
            if chance(0.3):
                p.append('justify-content: ' + pick(['flex-start', 'flex-end', 'center', 'space-between',
                                                     'space-around', 'space-evenly', 'start', 'end', 'stretch']))
            if chance(0.3):
                p.append(f'align-items: {align()}')
            if chance(0.25):
                p.append('align-content: ' + pick(['flex-start', 'center', 'space-between', 'space-around',
                                                   'stretch', 'end', 'start']))
            if chance(0.35):
                p.append(f'gap: {pick(["4px", "3px 7px", "5%", "0 10px"])}')
        if disp == 'grid':
            if chance(0.25):
                p.append(f'justify-items: {align()}')
            if chance(0.9):
                p.append(f'grid-template-columns: {tracks(1, 3)}')
            if chance(0.5):
                p.append(f'grid-template-rows: {tracks(1, 2)}')
            if chance(0.3):
                p.append(f'grid-auto-flow: {pick(["row", "column", "row dense", "column dense"])}')
            if chance(0.3):
                p.append(f'grid-auto-rows: {pick(["20px", "auto", "minmax(15px, auto)", "1fr", "min-content"])}')
            if chance(0.2):
                p.append(f'grid-auto-columns: {pick(["30px", "auto", "1fr", "max-content"])}')
        return p

    def node(depth, parent_display, budget, root=False):
        props = style(root, parent_display, depth)
        disp = props[0].split(':')[1].strip()
        budget[0] -= 1
        if not root and (depth >= 5 or budget[0] <= 0 or chance(0.2 + 0.12 * depth)):
            if chance(0.5):
                # Measured text: a block of words, whatever else the style says.
                w, h, n = pick([10, 20, 30]), pick([8, 10, 14]), rnd.randint(1, 6)
                props = [x for x in props if not x.startswith('display')]
                return f'<div data-text="{w} {h} {n}" style="{"; ".join(props)}"></div>'
            return f'<div style="{"; ".join(props)}"></div>'
        kids = ''.join(node(depth + 1, disp, budget) for _ in range(rnd.randint(1, 4)))
        return f'<div style="{"; ".join(props)}">{kids}</div>'

    for i in range(count):
        html = node(0, 'block', [40], True)
        print(html.replace('<div style=', f'<div data-fixture="tree_{i}" data-viewport="400 400" style=', 1))


if __name__ == '__main__':
    main()
