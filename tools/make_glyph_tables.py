#!/usr/bin/env python3
"""Writes the glyph tables of the handheld characters from free Debian fonts.

Run once by a developer when the pictures change; the build only compiles the
two files it writes:
  ui/ui_font_data.cpp        the toolkit's four built-in 9-pixel fonts F1-F4
                             and the fallback font (glyph 0: a box)
  numtext/hh_glyph_data.cpp  the two glyph packs of the exchange views,
                             normal and bold, one bitmap per character

Sources (install them for this script only; the build does not need them):
  apt-get install xfonts-base pcf2bdf unifont
  - the 6x9 "fixed" font of xfonts-base (ISO 10646, 9 pixels high), read
    through pcf2bdf, for the toolkit fonts;
  - GNU Unifont's hex form (/usr/share/unifont/unifont.hex, 16 pixels high)
    for the glyph packs.
Characters are found through the Unicode tables of numtext/mbunicode_data.cpp.
Where the 6x9 font has no picture, or the Unicode value names a plainer
character than the handheld draws, the toolkit fonts take one from this file:
  HAND_GLYPHS  drawn here by hand, 9 rows each (row 6 the baseline row, rows 7
               and 8 below it): the small subscript letters x, y, i, j, k that
               follow sigma and s in the statistics results, and the other
               symbols the program's texts use that the font lacks;
  COMPOSED     a character of the font with a mark added: the bar of the mean
               signs x-bar and y-bar, the hat of p-hat, the caron of the pinyin
               vowels, or none (the constants e and i drawn as the plain
               letters, capitals with a caron as the plain capital).
A character that still has no picture gets none: the toolkit draws the
fallback box for it, the packs their substitute 0xEE98.

Run from the repository root:  python3 tools/make_glyph_tables.py
"""
import gzip
import os
import re
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BDF_PCF = '/usr/share/fonts/X11/misc/6x9.pcf.gz'
UNIFONT_HEX = '/usr/share/unifont/unifont.hex'
HEIGHT = 9

# Widths that bind (A, i, W, space, 0) and the total of codes 0x00-0x7E, and
# whether the strokes are widened by one pixel (the large font).
FONTS = [
    ('F1', {'A': 7, 'i': 3, 'W': 10, ' ': 6, '0': 6}, 619, False),
    ('F2', {'A': 6, 'i': 2, 'W': 8, ' ': 6, '0': 6}, 564, False),
    ('F3', {'A': 7, 'i': 3, 'W': 10, ' ': 6, '0': 7}, 648, False),
    ('F4', {'A': 9, 'i': 4, 'W': 13, ' ': 8, '0': 8}, 797, True),
]
# (lead, first second byte, last second byte) of the two-byte ranges.
LEAD_RANGES = [(0xEC, 0x01, 0xFE), (0xED, 0x01, 0xFE), (0xEE, 0x01, 0xAF)]


def rows_of(*lines):
    """A hand-drawn picture: one string a row, '#' ink; padded to the height."""
    rows = [[1 if ch == '#' else 0 for ch in line] for line in lines]
    width = max(len(r) for r in rows)
    rows = [r + [0] * (width - len(r)) for r in rows]
    return rows + [[0] * width for _ in range(HEIGHT - len(rows))]


def grid(text):
    """rows_of for a picture written as rows separated by '/'."""
    return rows_of(*text.split('/'))


# Handheld code: the picture (9 rows, the font's baseline after row 6). Our own
# plain designs: the small letters sit in rows 4-8 like the font's subscript
# digits, the raised ones in rows 0-4 like its superscript digits.
HAND_GLYPHS = {
    # Subscript letters (the sequences' n and m, the statistics' x and y).
    0xECFC: grid('////.#./#.#/###/#../.##'),         # subscript e
    0xECFD: grid('//////##.#./#.#.#/#.#.#'),         # subscript m
    0xECFE: grid('//////##./#.#/#.#'),               # subscript n
    0xEDE6: grid('//////#.#/.#./#.#'),               # subscript x
    0xEDE7: grid('////#.#/#.#/.##/..#/##.'),         # subscript y
    0xEDE8: grid('////#//#/#/#'),                    # subscript i
    0xEDE9: grid('////.#//.#/.#/#.'),                # subscript j
    0xEDEA: grid('////#../#.#/##./#.#/#.#'),         # subscript k
    0xEEA9: grid('//////.##/#.#/.##'),               # subscript a
    0xEEAA: grid('////#../#../##./#.#/##.'),         # subscript b
    0xEEAB: grid('//////.##/#../.##'),               # subscript c
    0xEEAC: grid('////..#/..#/.##/#.#/.##'),         # subscript d
    # Raised letters and signs.
    0xEDFC: grid('.....#/....##/###..#/.....#/....###'),  # superscript minus one
    0xEDFD: grid('#.#/.#./#.#'),                     # superscript x
    0xEDFE: grid('#.#/#.#/.##/..#/##.'),             # superscript y
    0xEE03: grid('###/#../##./#../###'),             # the exponent's E
    0xEE07: grid('#.#/##./#../#..'),                 # the radian sign r
    # Letters with a mark.
    0xEEA8: grid('..#../.#.#./...../.#..#./..##../..##../.#..#.'),  # x-hat
    0xEEAE: grid('...#./...../..##./...#./...#./...#./#..#./.##..'),  # the image j
    0xEEAF: grid('..#/.../.##/..#/..#/..#/.###'),   # the image i
    # Symbols.
    0xEE0B: grid('/...../....#/...#./..#../.#.../#####'),         # angle
    0xEE16: grid('/#..../.####/....../######/....../####./....#'),  # nearly equal
    0xEE19: grid('///.###/#.../####/#.../.###'),                  # small element of
    0xEE1A: grid('///###./...#/####/...#/###.'),                  # small contains
    0xEE27: grid('.###./#...#/#...#/#...#/#...#/#...#/##.##'),    # closed intersection
    0xEE4C: grid('/...../.#..#/#.##./...../#####'),               # asymptotically equal
    0xEE54: grid('..#.#/.#.#./.#.#./.#.#./.#.#./.#.#./.#.#./#.#../'),  # double integral
    0xEE5F: grid('...#./..#.#/..#../.###./..#../..#../..#../#.#../.#...'),  # integral with bar
    0xEE61: grid('#.../..##/.#../.#../.#../..##'),                 # degrees Celsius
    0xEE62: grid('#.../..###/.#.../.##../.#.../.#...'),           # degrees Fahrenheit
    0xEE69: grid('/###./##../#.#./...#/....#'),                   # arrow up left
    0xEE6A: grid('/.###/..##/.#.#/#.../#....'),                   # arrow up right
    0xEE6B: grid('/#..../.#.../..#.#/...##/..###'),               # arrow down right
    0xEE6C: grid('/....#/...#./#.#../##.../###..'),               # arrow down left
    0xEE71: grid('/#...#/..#../.#.#./..#../#...#'),               # reference mark
    0xEE76: grid('/####/#.../#.../#...'),                         # corner, open below
    0xEE77: grid('/####/...#/...#/...#'),                         # corner, open below left
    0xEE78: grid('/....#/...##/..#.#/.#..#/#####'),               # right triangle
    0xEE7B: grid('.###./#...#/#...#/#####/##.##/##.##/#####'),     # locked
    0xEE7C: grid('.###./#...#/#..../#####/##.##/##.##/#####'),     # unlocked
    0xEE7F: grid('/#####/#...#/#.#.#/#..##/#####'),               # ballot box with check
    0xEE8A: grid('.###./#...#/#.#.#/#...#/.###.'),                # bullseye
    0xEE8B: grid('.###./#.#.#/##.##/#.#.#/.###.'),                # fisheye
    0xEE91: grid('//###/#.#/###'),                                # small square
    0xEE93: grid('//#...#/.#.#./..#../.#.#./#...#'),              # cross product
    0xEE94: grid('...#./####./#..#./#.../#.../#...'),             # up then right
    0xEE95: grid('####./...#./...#./.#.#./..#..'),                # right then down
    0xEE96: grid('#.../#.../#..#./####./...#.'),                  # down then right
    0xEE97: grid('..#../.###./#.#.#/..#../..#../###..'),          # right then up
    0xEE9C: grid('..#../.#.#./#...#/##.##/.#.#./.###./...../#####'),  # capitals lock
    0xEE9D: grid('..#../.#.#./#...#/##.##/.#.#./.#.#./.###.'),     # shift
    0xEE9E: grid('....#/....#/.#..#/#####/.#.../'),               # back
    0xEE9F: grid('/////#.....#/#######'),                          # space
    # The system menu: two windows, one over the other; a single framed square would read as
    # the box drawn for a character without a glyph.
    0xEEA0: grid('..#####/..#####/..#...#/#####.#/#####.#/#...###/#...#../#####..'),
    0xEEA1: grid('..#####/.#....#/#.#.#.#/#..#..#/#.#.#.#/.#....#/..#####'),  # delete left
    0xEEA7: grid('..#../..#../..#.#/..##./.##../#.#../..#..'),     # does not divide
}

# Handheld code: (code point of the font's picture, mark drawn over it).
COMPOSED = {
    0xEC61: (0x41, None),   # capital a with caron: A
    0xEC62: (0x49, None),   # capital i with caron: I
    0xEC64: (0x55, None),   # capital u with caron: U
    0xEC65: (0xDC, None),   # capital u with diaeresis and macron: U with diaeresis
    0xEC66: (0xDC, None),   # capital u with diaeresis and acute: U with diaeresis
    0xED61: (0x61, 'caron'),
    0xED62: (0x131, 'caron'),
    0xED64: (0x75, 'caron'),
    0xED65: (0xFC, None),
    0xED66: (0xFC, None),
    0xEE01: (0x69, None),   # the imaginary unit: i
    0xEE02: (0x65, None),   # the base of the natural logarithm: e
    0xEE0C: (0x78, 'bar'),  # the mean of x
    0xEE0D: (0x79, 'bar'),  # the mean of y
    0xEE0E: (0x70, 'hat'),  # the estimated proportion p-hat
}


def with_mark(rows, mark):
    """The cropped picture with a bar (row 1, over the ink) or a hat (rows 0-1) on it."""
    rows = [list(r) for r in rows]
    width = len(rows[0]) if rows and rows[0] else 0
    if mark == 'bar':
        rows[0] = [0] * width
        rows[1] = [1] * width
    elif mark == 'caron' and width >= 3:
        mid = width // 2
        rows[0] = [1 if x in (mid - 1, mid + 1) else 0 for x in range(width)]
        rows[1] = [1 if x == mid else 0 for x in range(width)]
    elif mark == 'hat' and width >= 3:
        mid = width // 2
        rows[0] = [1 if x == mid else 0 for x in range(width)]
        rows[1] = [1 if x in (mid - 1, mid + 1) else 0 for x in range(width)]
    return rows


def unicode_tables():
    text = open(os.path.join(ROOT, 'numtext/mbunicode_data.cpp')).read()
    tables = {}
    for lead in (0xEC, 0xED, 0xEE):
        m = re.search(r'kLead%X\[256\] = \{(.*?)\};' % lead, text, re.S)
        values = [int(v, 16) for v in re.findall(r'0x[0-9A-Fa-f]+', m.group(1))]
        assert len(values) == 256
        tables[lead] = values
    return tables


def to_unicode(code, tables):
    """Unicode value of a handheld code, or None when it has none."""
    lead = code >> 8
    if lead in tables:
        value = tables[lead][code & 0xFF]
        return value or None
    return code & 0xFF


def load_bdf():
    """{code point: list of rows, each a list of 0/1 of the cell width}."""
    text = subprocess.run(['pcf2bdf', BDF_PCF], check=True, capture_output=True, text=True).stdout
    glyphs = {}
    ascent = 7
    for block in text.split('STARTCHAR')[1:]:
        enc = int(re.search(r'ENCODING (-?\d+)', block).group(1))
        w, h, xo, yo = map(int, re.search(r'BBX (-?\d+) (-?\d+) (-?\d+) (-?\d+)', block).group(1, 2, 3, 4))
        dwidth = int(re.search(r'DWIDTH (\d+)', block).group(1))
        rows = block.split('BITMAP')[1].split('ENDCHAR')[0].split()
        cell = [[0] * dwidth for _ in range(HEIGHT)]
        top = ascent - (yo + h)
        for r, hexrow in enumerate(rows):
            bits = int(hexrow, 16)
            nbits = len(hexrow) * 4
            for c in range(w):
                if bits & (1 << (nbits - 1 - c)):
                    y, x = top + r, xo + c
                    if 0 <= y < HEIGHT and 0 <= x < dwidth:
                        cell[y][x] = 1
        if enc >= 0:
            glyphs[enc] = cell
    return glyphs


def load_unifont():
    glyphs = {}
    for line in open(UNIFONT_HEX):
        cp, data = line.strip().split(':')
        cp = int(cp, 16)
        if cp > 0xFFFF:
            continue
        width = len(data) // 16 * 4  # 32 digits: 8 wide, 64: 16 wide
        step = width // 4
        rows = []
        for r in range(16):
            bits = int(data[r * step:(r + 1) * step], 16)
            rows.append([(bits >> (width - 1 - c)) & 1 for c in range(width)])
        glyphs[cp] = rows
    return glyphs


def ink_columns(rows):
    cols = [c for c in range(len(rows[0])) if any(r[c] for r in rows)]
    return (cols[0], cols[-1]) if cols else None


def crop(rows):
    """The inked columns only (an empty picture keeps no column)."""
    span = ink_columns(rows)
    if span is None:
        return [[] for _ in rows]
    return [r[span[0]:span[1] + 1] for r in rows]


def resample(rows, width):
    """Columns resampled to width; squeezing ORs the columns that merge."""
    old = len(rows[0]) if rows and rows[0] else 0
    if old == 0 or width <= 0:
        return [[0] * max(width, 0) for _ in rows]
    out = [[0] * width for _ in rows]
    for y, r in enumerate(rows):
        for x in range(width):
            lo = x * old // width
            hi = max(lo + 1, (x + 1) * old // width)
            out[y][x] = int(any(r[lo:hi]))
    return out


def place(rows, width):
    """The inked picture centred in a cell of width columns, the last one free."""
    ink = rows[0] and len(rows[0]) or 0
    room = max(width - 1, 0)
    if ink > room:
        rows, ink = resample(rows, room), room
    left = (room - ink) // 2
    return [[0] * left + r + [0] * (width - left - ink) for r in rows]


def embolden(rows):
    """Every stroke one pixel wider to the right."""
    return [[int(r[x] or (x > 0 and r[x - 1])) if x < len(r) else r[x - 1] for x in range(len(r) + 1)]
            for r in rows]


def build_font(name, binding, total, bold, bdf, tables):
    """The four ranges of one font: each a list of (width, rows) per code."""
    def picture(cp):
        if cp is None or cp not in bdf:
            return None
        rows = crop(bdf[cp])
        if bold and rows[0]:
            rows = embolden(rows)
        return rows

    ascii_pics = {c: picture(c) for c in range(0x20, 0x7F)}
    widths = {}
    for c in range(0x20, 0x7F):
        pic = ascii_pics[c]
        ink = len(pic[0]) if pic and pic[0] else 0
        widths[c] = ink + 1 if ink else 4
    natural = sum(widths.values())
    for ch, w in binding.items():
        widths[ord(ch)] = w
    free = [c for c in range(0x21, 0x7F) if chr(c) not in binding]
    # Spread the rest of the total over the free glyphs, most inked first, so
    # the bound total holds exactly.
    order = sorted(free, key=lambda c: (-widths[c], c))
    diff = total - sum(widths.values())
    i = 0
    while diff != 0:
        c = order[i % len(order)]
        if diff > 0:
            widths[c] += 1
            diff -= 1
        elif widths[c] > 2:
            widths[c] -= 1
            diff += 1
        i += 1
    # The two-byte ranges get about the same extra room per glyph.
    pad = max(0, round((total - natural) / len(widths)))

    ranges = []
    first = [(0, None)] * 0x20 + [(widths[c], place(ascii_pics[c] or [[]] * HEIGHT, widths[c]))
                                  for c in range(0x20, 0x7F)]
    ranges.append((0x00, 0x7E, first))
    def own_picture(code):
        """A picture from this file for code, or None."""
        rows = None
        if code in HAND_GLYPHS:
            rows = crop(HAND_GLYPHS[code])
        elif code in COMPOSED:
            base, mark = COMPOSED[code]
            if base in bdf:
                rows = with_mark(crop(bdf[base]), mark)
        if rows is not None and bold and rows[0]:
            rows = embolden(rows)
        return rows

    for lead, lo, hi in LEAD_RANGES:
        glyphs = []
        for second in range(lo, hi + 1):
            pic = own_picture(lead * 256 + second)
            if pic is None:
                pic = picture(to_unicode(lead * 256 + second, tables))
            if pic is None or not pic[0]:
                glyphs.append((0, None))
                continue
            w = len(pic[0]) + 1 + pad
            glyphs.append((w, place(pic, w)))
        ranges.append((lead * 256 + lo, lead * 256 + hi, glyphs))
    return ranges


def strip_of(glyphs):
    offsets = [0]
    for w, _ in glyphs:
        offsets.append(offsets[-1] + w)
    row_bytes = (offsets[-1] + 7) // 8 or 1
    strip = bytearray(row_bytes * HEIGHT)
    for (w, rows), x0 in zip(glyphs, offsets):
        if not rows:
            continue
        for y in range(HEIGHT):
            for x in range(w):
                if rows[y][x]:
                    strip[y * row_bytes + (x0 + x) // 8] |= 0x80 >> ((x0 + x) % 8)
    return offsets, row_bytes, strip


def c_bytes(data, indent='    ', per_line=16):
    lines = []
    for i in range(0, len(data), per_line):
        lines.append(indent + ', '.join('0x%02X' % b for b in data[i:i + per_line]) + ',')
    return '\n'.join(lines)


def c_words(data, indent='    ', per_line=12):
    lines = []
    for i in range(0, len(data), per_line):
        lines.append(indent + ', '.join('%d' % v for v in data[i:i + per_line]) + ',')
    return '\n'.join(lines)


def write_ui_fonts(bdf, tables):
    out = ['// The toolkit\'s built-in fonts F1-F4 and the fallback font. Generated by',
           '// tools/make_glyph_tables.py from the 6x9 fixed font of xfonts-base; edit',
           '// the generator, not this file.',
           '#include "ui/ui_font.h"', '', 'namespace {', '']
    decls = []
    for name, binding, total, bold in FONTS:
        ranges = build_font(name, binding, total, bold, bdf, tables)
        entries = []
        for i, (first, last, glyphs) in enumerate(ranges):
            offsets, row_bytes, strip = strip_of(glyphs)
            out.append('const uint16_t k%sOffsets%d[] = {\n%s\n};' % (name, i, c_words(offsets)))
            out.append('const uint8_t k%sStrip%d[] = {\n%s\n};' % (name, i, c_bytes(strip)))
            nxt = '&kUiFont%s[%d]' % (name, i + 1) if i + 1 < len(ranges) else 'nullptr'
            entries.append('    {1, %d, 0, %d, %d, 0x%04X, 0x%04X, 0, k%sOffsets%d, %s, k%sStrip%d},'
                           % (HEIGHT, HEIGHT, row_bytes, first, last, name, i, nxt, name, i))
        decls.append((name, entries))
    # The fallback font: one glyph, an open box one column narrower than its cell.
    box = [[0] * 6 for _ in range(HEIGHT)]
    for y in range(1, 8):
        for x in range(0, 5):
            if y in (1, 7) or x in (0, 4):
                box[y][x] = 1
    offsets, row_bytes, strip = strip_of([(6, box)])
    out.append('const uint16_t kFallbackOffsets[] = {\n%s\n};' % c_words(offsets))
    out.append('const uint8_t kFallbackStrip[] = {\n%s\n};' % c_bytes(strip))
    out += ['', '}  // namespace', '']
    for name, entries in decls:
        out.append('const UiFont kUiFont%s[4] = {' % name)
        out += entries
        out.append('};')
    out.append('const UiFont kUiFontFallback[1] = {')
    out.append('    {1, %d, 0, %d, %d, 0x0000, 0x0000, 0, kFallbackOffsets, nullptr, kFallbackStrip},'
               % (HEIGHT, HEIGHT, row_bytes))
    out.append('};')
    open(os.path.join(ROOT, 'ui/ui_font_data.cpp'), 'w').write('\n'.join(out) + '\n')


def pack_codes():
    codes = [b for b in range(0x100) if not (0xEC <= b <= 0xEE)]
    for lead in (0xEC, 0xED, 0xEE):
        codes += [lead * 256 + s for s in range(0x100)]
    return codes


def write_packs(uni, tables):
    glyphs = []  # (code, width, height, rows)
    for code in pack_codes():
        cp = to_unicode(code, tables)
        if cp is None or cp < 0x20 or 0x7F <= cp < 0xA0 or cp not in uni:
            continue
        rows = uni[cp]
        span = ink_columns(rows)
        width = span[1] + 1 if span else 4  # left bearing kept, right one cut
        glyphs.append((code, max(width, 2), 16, [r[:max(width, 2)] for r in rows]))

    out = ['// The two glyph packs of the handheld characters, normal and bold (strokes',
           '// widened by one pixel). Generated by tools/make_glyph_tables.py from GNU',
           '// Unifont through the Unicode tables; edit the generator, not this file.',
           '#include "numtext/hh_glyph_data.h"', '', 'namespace {', '']
    for pack, transform in (('Basic', lambda r: r), ('Bold', embolden)):
        entries, data = [], bytearray()
        for code, w, h, rows in glyphs:
            rows = transform(rows)
            w = len(rows[0])
            rb = (w + 7) // 8
            entries.append('    {0x%04X, %d, %d, %d},' % (code, w, h, len(data)))
            for r in rows:
                for b in range(rb):
                    byte = 0
                    for x in range(8):
                        if b * 8 + x < w and r[b * 8 + x]:
                            byte |= 0x80 >> x
                    data.append(byte)
        out.append('const HhGlyph k%sGlyphs[] = {\n%s\n};' % (pack, '\n'.join(entries)))
        out.append('const uint8_t k%sBits[] = {\n%s\n};' % (pack, c_bytes(data)))
        out.append('')
    out += ['}  // namespace', '',
            'const HhGlyphPack kHhBasicPack = {kBasicGlyphs, %d, kBasicBits};' % len(glyphs),
            'const HhGlyphPack kHhBoldPack = {kBoldGlyphs, %d, kBoldBits};' % len(glyphs)]
    open(os.path.join(ROOT, 'numtext/hh_glyph_data.cpp'), 'w').write('\n'.join(out) + '\n')


def main():
    tables = unicode_tables()
    write_ui_fonts(load_bdf(), tables)
    write_packs(load_unifont(), tables)


if __name__ == '__main__':
    main()
