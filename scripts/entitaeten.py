#!/usr/bin/env python3
"""Writes cli/Entitaeten.inc: HTML's named character references as browsers
decode them, and the 252 names of HTML 4.01. Python's html.entities carries
the WHATWG list; run this again only when that list changes."""
import html.entities as h
import pathlib

def c_string(text):
    # Every byte escaped: a hex escape would swallow a hex digit after it.
    return '"' + ''.join('\\x%02X' % b for b in text.encode('utf-8')) + '"'

ziel = pathlib.Path(__file__).resolve().parent.parent / 'cli' / 'Entitaeten.inc'
zeilen = ['// Written by scripts/entitaeten.py; do not edit by hand.', '',
          '// Every named reference, sorted by name; the name without "&", with ";"',
          '// where a browser requires one, and the character(s) as UTF-8.',
          'constexpr Entitaet kEntitaetenListe[] = {']
for name in sorted(h.html5, key=lambda n: n.encode()):
    zeilen.append('    {"%s", %s},' % (name, c_string(h.html5[name])))
zeilen += ['};', '',
           '// The names of HTML 4.01, which every browser has decoded for decades,',
           '// sorted by code point.',
           'constexpr Html4Eintrag kHtml4Liste[] = {']
for cp, name in sorted(h.codepoint2name.items()):
    zeilen.append('    {0x%04X, "%s"},' % (cp, name))
zeilen += ['};', '']
ziel.write_text('\n'.join(zeilen))
