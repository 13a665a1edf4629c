#!/usr/bin/env python3
"""Prints every character the game can show: printable ASCII (for numbers, names and texts to
come), the Latin letters of players' names, and each character of every string literal in the sources that draw text (game/ and the
shells in app/), escapes decoded. tools/build_assets.sh subsets the fonts to these;
tests/game/TextCoverage_test.cpp fails when a text uses one the fonts lack.

    tools/font_characters.py [ROOT]      # one line of characters on stdout
"""
import pathlib
import re
import sys

SOURCE_FOLDERS = ("game", "app")
# Comments and character literals are matched too, so that neither a quote inside them nor a
# comment's own characters count.
TOKEN = re.compile(r'(?:u8|u|U|L)?R"([^(\s]*)\((.*?)\)\1"|(?:u8|u|U|L)?"((?:[^"\\\n]|\\.)*)"'
                   r"|'(?:[^'\\\n]|\\.)*'|//[^\n]*|/\*.*?\*/", re.S)
ESCAPE = re.compile(r'\\(u[0-9a-fA-F]{4}|U[0-9a-fA-F]{8}|x[0-9a-fA-F]+|[0-7]{1,3}|.)', re.S)
SIMPLE = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v", "0": "\0"}


def decode(body):
    def one(m):
        e = m.group(1)
        if e[0] in "uU" and len(e) > 1:
            return chr(int(e[1:], 16))
        if e[0] == "x":
            return chr(int(e[1:], 16))  # a byte of UTF-8 written out: rejoined below
        if e[0] in "01234567":
            return chr(int(e, 8))
        return SIMPLE.get(e, e)
    text = ESCAPE.sub(one, body)
    # Escaped bytes (\xC2\xB7) are UTF-8 once put back together.
    try:
        return text.encode("latin-1").decode("utf-8")
    except (UnicodeEncodeError, UnicodeDecodeError):
        return text


# Players' display names on the shared leaderboard are texts the game shows too: the letters of
# the Latin alphabets (Latin-1 and Latin Extended-A) besides ASCII, so "Zoë" or "Łukasz" draw.
NAME_LETTERS = [*range(0xA0, 0x100), *range(0x100, 0x180)]


def characters(root):
    found = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in NAME_LETTERS}
    for folder in SOURCE_FOLDERS:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or not path.is_file():
                continue
            source = path.read_text(encoding="utf-8")
            for m in TOKEN.finditer(source):
                if m.group(2) is None and m.group(3) is None:
                    continue
                body = m.group(2) if m.group(2) is not None else decode(m.group(3))
                found.update(c for c in body if ord(c) >= 0x20 and c != "\x7f")
    return "".join(sorted(found))


if __name__ == "__main__":
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    print(characters(root))
