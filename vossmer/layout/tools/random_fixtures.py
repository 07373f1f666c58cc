#!/usr/bin/env python3
"""Writes random layout fixtures (trees of flex, grid and block boxes with
random styles) for the browser comparison:

    python3 vossmer/layout/tools/random_fixtures.py SEED COUNT > vossmer/layout/tests/fixtures/src/random.html
    node vossmer/layout/tools/gen_fixtures.mjs random

The same seed writes the same fixtures."""

import random
import sys


def main():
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


if __name__ == '__main__':
    main()
