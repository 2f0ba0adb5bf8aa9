#!/usr/bin/env python3
"""Draws each program's icon: a PNG for each menu size, each laid out for
its own pixel grid (no scaling, no blur), an SVG of the 48 px drawing for
every size above, and the web page's icons (web/src/icon-*.png), the 48 px
drawings with each pixel doubled or more. Run it after changing a drawing;
the files it writes are kept in the repository. Usage: packaging/icons/draw.py"""
import struct
import sys
import zlib

# The CGA's colours.
BLACK, BLUE, GREEN, CYAN = "000000", "0000AA", "00AA00", "00AAAA"
RED, MAGENTA, BROWN, GREY = "AA0000", "AA00AA", "AA5500", "AAAAAA"
DARK_GREY, LIGHT_BLUE, LIGHT_GREEN, LIGHT_CYAN = "555555", "5555FF", "55FF55", "55FFFF"
LIGHT_RED, LIGHT_MAGENTA, YELLOW, WHITE = "FF5555", "FF55FF", "FFFF55", "FFFFFF"

SIZES = (16, 24, 32, 48)
# The screen inside its bezel: where it starts and how wide it is, and the
# bezel's width, for each size.
SCREEN = {16: (1, 14, 1), 24: (2, 20, 1), 32: (2, 28, 1), 48: (4, 40, 2)}


class Canvas:
    """Pixels of one size, and the same drawing as SVG elements."""

    def __init__(self, size):
        self.size = size
        self.px = [[None] * size for _ in range(size)]
        self.svg = []

    def dot(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def rect(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.dot(i, j, c)
        self.svg.append(f'<rect x="{x}" y="{y}" width="{w}" height="{h}" fill="#{c}"/>')

    def frame(self, x, y, w, h, c):
        """A one-pixel outline."""
        for r in ((x, y, w, 1), (x, y + h - 1, w, 1), (x, y + 1, 1, h - 2), (x + w - 1, y + 1, 1, h - 2)):
            self.rect(*r, c)

    def line(self, x0, y0, x1, y1, c):
        """A one-pixel line, as the CGA draws one; in the SVG through the pixels' centres."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err, x, y = dx + dy, x0, y0
        while True:
            self.dot(x, y, c)
            if x == x1 and y == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x += sx
            if e2 <= dx:
                err += dx
                y += sy
        self.svg.append(f'<line x1="{x0 + .5}" y1="{y0 + .5}" x2="{x1 + .5}" y2="{y1 + .5}" '
                        f'stroke="#{c}" stroke-linecap="square" shape-rendering="geometricPrecision"/>')

    def pixels(self, x, y, rows, colours):
        """A small picture: one string a row, a character a pixel ('.' none)."""
        for j, row in enumerate(rows):
            i = 0
            while i < len(row):
                run = 1
                while i + run < len(row) and row[i + run] == row[i]:
                    run += 1
                if row[i] != ".":
                    self.rect(x + i, y + j, run, 1, colours[row[i]])
                i += run

    def scaled(self, factor, size):
        """Each pixel a square of factor pixels, centred on a canvas of size."""
        big = Canvas(size)
        pad = (size - self.size * factor) // 2
        for y, row in enumerate(self.px):
            for x, c in enumerate(row):
                for j in range(factor):
                    for i in range(factor):
                        big.px[pad + y * factor + j][pad + x * factor + i] = c
        return big

    def png(self):
        raw = b""
        for row in self.px:
            raw += b"\0" + b"".join(bytes.fromhex(c) + b"\xff" if c else b"\0\0\0\0" for c in row)
        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def screen(c, background):
    """The monitor: a dark grey bezel with its corners rounded, the screen inside."""
    s = c.size
    o, n, b = SCREEN[s]
    m = o - b
    c.rect(m, m, s - 2 * m, s - 2 * m, DARK_GREY)
    c.svg[-1] = c.svg[-1].replace("/>", ' rx="1"/>')
    for x, y in ((m, m), (s - m - 1, m), (m, s - m - 1), (s - m - 1, s - m - 1)):
        c.px[y][x] = None
    c.rect(o, o, n, n, background)
    return o, n


def turtle_demos(c):
    """A polygon drawn in the demonstration's colours, and the turtle drawing it."""
    o, n = screen(c, BLUE)
    # A hexagon, its sides upright, as the polygons' demonstration draws them.
    hexagon = {16: [(7, 1), (12, 4), (12, 9), (7, 12), (2, 9), (2, 4)],
               24: [(10, 2), (17, 6), (17, 14), (10, 18), (3, 14), (3, 6)],
               32: [(14, 2), (25, 8), (25, 20), (14, 26), (3, 20), (3, 8)],
               48: [(20, 2), (36, 11), (36, 29), (20, 38), (4, 29), (4, 11)]}[c.size]
    colours = [YELLOW, LIGHT_RED, LIGHT_GREEN]
    for i in range(6):
        (x0, y0), (x1, y1) = hexagon[i], hexagon[(i + 1) % 6]
        c.line(o + x0, o + y0, o + x1, o + y1, colours[i % 3])
    if c.size >= 32:
        # A spoke from the centre to each other corner: the turned copies.
        cx, cy = hexagon[0][0], (hexagon[0][1] + hexagon[3][1]) // 2
        for i in (1, 3, 5):
            c.line(o + cx, o + cy, o + hexagon[i][0], o + hexagon[i][1], colours[i % 3])
    # The turtle, heading up, where the turned copies meet.
    turtle = {16: ["..W..", ".WWW.", "WWWWW"],
              24: ["...W...", "..WWW..", ".WWWWW.", "WWWWWWW"],
              32: ["....W....", "...WWW...", "...WWW...", "..WWWWW..", ".WWWWWWW.", "WWWWWWWWW"],
              48: [".....W.....", "....WWW....", "....WWW....", "...WWWWW...", "...WWWWW...",
                   "..WWWWWWW..", ".WWWWWWWWW.", "WWWWWWWWWWW"]}[c.size]
    x, y = hexagon[0][0], (hexagon[0][1] + hexagon[3][1]) // 2
    w = len(turtle[0])
    c.pixels(o + x - w // 2, o + y - len(turtle) // 2, turtle, {"W": WHITE})


def fly(c):
    """The fly in its box, the small window it escapes by."""
    o, n = screen(c, BLACK)
    c.frame(o + 1, o + 1, n - 2, n - 2, GREEN)
    window = {16: (3, 3, 4, 4), 24: (3, 3, 5, 6), 32: (4, 4, 6, 8), 48: (5, 5, 9, 11)}[c.size]
    x, y, w, h = window
    c.frame(o + x, o + y, w, h, GREEN)
    # The fly: grey wings, a brown body, heading for the window.
    body = {16: ["W.W", "WBW", ".B."],
            24: ["W...W", "WWBWW", ".WBW.", "..B.."],
            32: ["WW...WW", "WWWBWWW", ".WWBWW.", "..BBB..", "...B..."],
            48: ["WWW.....WWW", "WWWW.B.WWWW", "WWWWWBWWWWW", ".WWWBBBWWW.", "..WWBBBWW..",
                 "....BBB....", ".....B....."]}[c.size]
    fx, fy = {16: (7, 7), 24: (10, 10), 32: (14, 14), 48: (20, 20)}[c.size]
    c.pixels(o + fx, o + fy, body, {"W": GREY, "B": BROWN if c.size >= 32 else YELLOW})
    if c.size >= 32:
        # Its flight so far: a dotted trail from the box's far corner.
        trail = {32: [(22, 24), (20, 22), (18, 20)], 48: [(34, 35), (31, 33), (28, 31), (25, 29)]}[c.size]
        for tx, ty in trail:
            c.rect(o + tx, o + ty, 1, 1, BROWN)


def byte_editor(c):
    """Bytes shown bit by bit between bars, one bit marked for its change."""
    o, n = screen(c, BLACK)
    # Each row: | bits | bits | as the dump shows a byte, a value under it.
    layout = {16: dict(bit=1, gap=0, top=2, row=4, rows=3, height=2, value=1),
              24: dict(bit=2, gap=0, top=3, row=5, rows=3, height=3, value=1),
              32: dict(bit=2, gap=0, top=4, row=6, rows=4, height=3, value=1),
              48: dict(bit=3, gap=1, top=5, row=8, rows=4, height=4, value=2)}[c.size]
    bit, gap, height = layout["bit"], layout["gap"], layout["height"]
    c.rect(o + 1, o + 1, min(n - 2, 4 * (bit + gap) + 2), 1 if c.size < 48 else 2, MAGENTA)
    patterns = ["01001101", "10110010", "00101110", "11010100"]
    for r in range(layout["rows"]):
        y = o + layout["top"] + r * layout["row"]
        x = o + 1
        for nibble in range(2):
            c.rect(x, y, 1, height, CYAN)
            x += 1 + gap
            for i in range(4):
                b = patterns[r][nibble * 4 + i]
                mark = r == 1 and nibble == 0 and i == 2
                colour = YELLOW if mark else (LIGHT_CYAN if b == "1" else BLUE)
                c.rect(x, y, bit, height, colour)
                x += bit + gap
        c.rect(x, y, 1, height, CYAN)
        # The byte's value in hexadecimal, in green beside it.
        if x + 3 < o + n:
            c.rect(x + 2, y + (height - layout["value"]), min(o + n - 1 - (x + 2), 2 * bit + 1), layout["value"], GREEN)


def memory_viewer(c):
    """The dump's columns of hexadecimal pairs, and the same bytes as text in a box."""
    o, n = screen(c, BLACK)
    layout = {16: dict(pair=2, space=1, pairs=3, row=2, top=1, rows=6, box=5),
              24: dict(pair=2, space=1, pairs=4, row=2, top=2, rows=8, box=7),
              32: dict(pair=3, space=1, pairs=4, row=3, top=2, rows=8, box=10),
              48: dict(pair=4, space=2, pairs=4, row=3, top=3, rows=11, box=13)}[c.size]
    pair, space, row = layout["pair"], layout["space"], layout["row"]
    box = layout["box"]
    for r in range(layout["rows"]):
        y = o + layout["top"] + r * row
        for p in range(layout["pairs"]):
            x = o + 1 + p * (pair + space)
            # The first rows hold a text, the rest zeros: the zeros dimmer.
            c.rect(x, y, pair, 1 if c.size < 48 else 2, LIGHT_CYAN if r < 2 else CYAN)
    # The text column between its bars.
    bx = o + n - 1 - box
    top, bottom = o + layout["top"] - 1, o + layout["top"] + layout["rows"] * row - 1
    c.rect(bx, top, 1, bottom - top, CYAN)
    c.rect(bx + box - 1, top, 1, bottom - top, CYAN)
    for r in range(layout["rows"]):
        y = o + layout["top"] + r * row
        for i in range(bx + 2, bx + box - 2, 2):
            c.rect(i, y, 1, 1 if c.size < 48 else 2, WHITE if r < 2 else CYAN)


def marquee(c):
    """Two black strips spelling the text, scrolling opposite ways, and a random character."""
    o, n = screen(c, BLUE)
    layout = {16: dict(strip=3, margin=1, left=(5, 14), right=(0, 9)),
              24: dict(strip=4, margin=1, left=(7, 20), right=(0, 13)),
              32: dict(strip=5, margin=2, left=(10, 28), right=(0, 18)),
              48: dict(strip=7, margin=3, left=(14, 40), right=(0, 26))}[c.size]
    w, m = layout["strip"], layout["margin"]
    for x, (y0, y1) in ((o + m, layout["left"]), (o + n - m - w, layout["right"])):
        c.rect(x, o + y0, w, y1 - y0, BLACK)
        # The letters: grey marks down the middle, a gap between words.
        mid = x + (w - 1) // 2
        letter = 1 if c.size < 32 else 2
        thick = 1 if c.size < 48 else 3
        y = o + y0 + 1
        k = 0
        while y + letter <= o + y1:
            if k % 3 != 2:
                c.rect(mid - (thick // 2), y, thick, letter, GREY)
            y += letter + 1
            k += 1
    # A character in random colours, fallen somewhere.
    cx, cy, cw, ch = {16: (7, 2, 2, 3), 24: (10, 3, 3, 4), 32: (14, 4, 4, 5), 48: (20, 6, 6, 8)}[c.size]
    c.rect(o + cx, o + cy, cw, ch, GREEN)
    c.rect(o + cx + cw // 2, o + cy + 1, max(1, cw // 3), ch - 2, YELLOW)


PROGRAMS = {"turtle_demos": turtle_demos, "fly": fly, "byte_editor": byte_editor,
            "memory_viewer": memory_viewer, "marquee": marquee}


def svg(canvas):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" viewBox="0 0 48 48" '
            'shape-rendering="crispEdges">\n'
            + "".join(f"  {e}\n" for e in canvas.svg) + "</svg>\n")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def main():
    here = sys.path[0]
    web = f"{here}/../../web/src"
    for name, draw in PROGRAMS.items():
        for size in SIZES:
            c = Canvas(size)
            draw(c)
            write(f"{here}/pc89-{name}-{size}.png", c.png())
        write(f"{here}/pc89-{name}.svg", svg(c).encode())
        # The page's menu and shortcuts: the 48 px drawing, doubled.
        write(f"{web}/icon-{name}.png", c.scaled(2, 96).png())
        if name == "turtle_demos":
            # The page itself: the menu program's drawing.
            write(f"{web}/icon-192.png", c.scaled(4, 192).png())
            write(f"{web}/icon-512.png", c.scaled(10, 512).png())


if __name__ == "__main__":
    main()
