#!/usr/bin/env python3
"""Writes a program's resource scripts, one per language, from its text table.

The table is tab-separated: a header row "id" followed by one language word
per column, then one row per text: its id, then its text in each language.
Texts are written as in a resource script's string, without the quotes:
backslash escapes (\\n, \\r, \\t, \\\\) stand as they are and a quote is a plain ".
Rows whose id begins with "T_" are texts of the dialog templates: they become
macros (#define T_... "text") that the templates name. Lines starting with
"#" and empty lines are comments, except #if/#ifdef/#ifndef/#else/#endif,
which go into the string table as they stand. Adding a language is adding a column.

For every language column the script writes:
  <out>/<texts><code>.rc    the texts: the template macros and the string table;
  <out>/<library><code>.rc  the library's script: the headers, the LANGUAGE
                            statement, the texts, then the template scripts.
Right-to-left languages get "#define RIGHT_TO_LEFT 1" before the templates.
--marker TEXT=MACRO writes each TEXT in a string as the macro between its
pieces ("%Text%=HEADING": the installer programs put the product name there).

  language_scripts.py --table T.tsv --out DIR --library PREFIX --texts PREFIX
      [--name code|word] [--include HEADER]... [--define LINE]... [--template RC]...
      [--marker TEXT=MACRO] [--list]
"""
import argparse
import os
import sys

# word: (code in file names, primary language, sublanguage, right to left)
LANGUAGES = {
    "Simplified_Chinese": ("zhcn", 0x04, 0x02, False),
    "English": ("enus", 0x09, 0x01, False),
    "Russian": ("ru", 0x19, 0x01, False),
    "Japanese": ("ja", 0x11, 0x01, False),
    "Arabic": ("ar", 0x01, 0x01, True),
    "French": ("fr", 0x0C, 0x01, False),
    "Italian": ("it", 0x10, 0x01, False),
    "Spanish": ("esmx", 0x0A, 0x02, False),
    "Swedish": ("sv", 0x1D, 0x01, False),
    "Norwegian": ("no", 0x14, 0x01, False),
    "Hebrew": ("he", 0x0D, 0x01, True),
    "German": ("de", 0x07, 0x01, False),
    "Traditional_Chinese": ("zhtw", 0x04, 0x01, False),
    "Turkish": ("tr", 0x1F, 0x01, False),
}


# Preprocessor lines of the table go into the string table as they stand
# (texts only some builds of a program carry).
PREPROCESSOR_LINES = ("#if", "#ifdef", "#ifndef", "#else", "#endif")


def read_table(path):
    words, rows = None, []
    with open(path, encoding="utf-8") as table:
        for number, line in enumerate(table, 1):
            line = line.rstrip("\n")
            if line.split(" ")[0] in PREPROCESSOR_LINES:
                rows.append((line, None))
                continue
            if not line.strip() or line.startswith("#"):
                continue
            cells = line.split("\t")
            if words is None:
                if cells[0] != "id":
                    sys.exit(f"{path}:{number}: the first row names the columns: id, then the language words")
                words = cells[1:]
                unknown = [w for w in words if w not in LANGUAGES]
                if unknown:
                    sys.exit(f"{path}:{number}: unknown language words {unknown}")
                continue
            if len(cells) != len(words) + 1:
                sys.exit(f"{path}:{number}: {cells[0]} has {len(cells) - 1} texts for {len(words)} languages")
            empty = [w for w, text in zip(words, cells[1:]) if not text]
            if empty:
                sys.exit(f"{path}:{number}: {cells[0]} has no text in {empty}")
            rows.append((cells[0], dict(zip(words, cells[1:]))))
    if words is None:
        sys.exit(f"{path}: empty table")
    return words, rows


def rc_string(text, markers):
    """The text as resource-script string literals; a marker becomes its macro."""
    pieces = [text]
    for marker, macro in markers:
        split = []
        for piece in pieces:
            if isinstance(piece, str):
                parts = piece.split(marker)
                for i, part in enumerate(parts):
                    if i:
                        split.append((macro,))
                    split.append(part)
            else:
                split.append(piece)
        pieces = split
    out = []
    for piece in pieces:
        if isinstance(piece, tuple):
            out.append(piece[0])
        elif piece:
            out.append('"' + piece.replace('"', '""') + '"')
    return " ".join(out) if out else '""'


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as old:
            if old.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8") as new:
        new.write(text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--table", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--library", required=True)
    parser.add_argument("--texts", required=True)
    parser.add_argument("--name", choices=["code", "word"], default="code")
    parser.add_argument("--include", action="append", default=[])
    parser.add_argument("--define", action="append", default=[])
    parser.add_argument("--template", action="append", default=[])
    parser.add_argument("--marker", action="append", default=[])
    parser.add_argument("--list", action="store_true",
                        help="only print each language's word, code and library script name")
    args = parser.parse_args()
    markers = [tuple(m.split("=", 1)) for m in args.marker]

    words, rows = read_table(args.table)
    if args.list:
        for word in words:
            code = LANGUAGES[word][0]
            print(f"{word}|{code}|{args.library}{code if args.name == 'code' else word.replace('_', '')}")
        return
    os.makedirs(args.out, exist_ok=True)
    source = os.path.basename(args.table)
    for word in words:
        code, primary, sub, rtl = LANGUAGES[word]
        name = code if args.name == "code" else word.replace("_", "")
        macros = [r for r in rows if r[0].startswith("T_")]
        strings = [r for r in rows if not r[0].startswith("T_")]
        texts = [f"/* The {word} texts, written from {source}: edit the table, not this file. */",
                 "#pragma code_page(65001)", ""]
        texts += [f"#define {rid} {rc_string(t[word], markers)}" for rid, t in macros]
        if strings:
            texts += ["", "STRINGTABLE", "BEGIN"]
            texts += [rid if t is None else f"    {rid} {rc_string(t[word], markers)}" for rid, t in strings]
            texts += ["END"]
        write_if_changed(os.path.join(args.out, f"{args.texts}{code}.rc"), "\n".join(texts) + "\n")

        library = [f"/* The {word} language library, written from {source}. */",
                   "#pragma code_page(65001)", '#include "platform/resource_ids.h"']
        library += [f'#include "{header}"' for header in args.include]
        library += ["", f"LANGUAGE {primary:#04x}, {sub:#04x}"]
        if rtl:
            library += ["#define RIGHT_TO_LEFT 1"]
        library += args.define
        library += [f'#include "{args.texts}{code}.rc"']
        library += [f'#include "{template}"' for template in args.template]
        write_if_changed(os.path.join(args.out, f"{args.library}{name}.rc"), "\n".join(library) + "\n")


if __name__ == "__main__":
    main()
