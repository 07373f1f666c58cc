#!/usr/bin/python3
"""Writes TestMono-NerdFont.ttf, the tests' stand-in for an installed "Nerd Font".

It is DejaVu Sans Mono cut down to ASCII letters and digits and renamed
"Test Mono Nerd Font" (the Bitstream Vera licence asks modified copies to
carry another name). Needs Debian's python3-fonttools and `./dev setup`:

    /usr/bin/python3 vossmer/text/tests/data/make_nerd_font.py
"""
import pathlib

from fontTools import subset
from fontTools.ttLib import TTFont

here = pathlib.Path(__file__).resolve().parent
root = here.parents[3]
source = root / "third_party/dejavu-fonts-ttf/ttf/DejaVuSansMono.ttf"

options = subset.Options()
options.name_IDs = []
options.name_languages = ["*"]
options.layout_features = []
font = TTFont(str(source))
subsetter = subset.Subsetter(options)
subsetter.populate(text="ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 ")
subsetter.subset(font)

name = font["name"]
name.names = []
for nid, text in {1: "Test Mono Nerd Font", 2: "Book", 4: "Test Mono Nerd Font",
                  6: "TestMonoNerdFont-Book"}.items():
    name.setName(text, nid, 3, 1, 0x409)
    name.setName(text, nid, 1, 0, 0)
font.save(str(here / "TestMono-NerdFont.ttf"))
