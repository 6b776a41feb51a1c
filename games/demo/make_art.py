#!/usr/bin/env python3
"""Draws all the art of the demo game: rooms, objects, title, final and
end-message pictures, the palette and the letter set.

Standard library only. Deterministic: every scene uses its own fixed seed, so
running it twice writes the same bytes. See README.md beside this file.
"""
import argparse
import os
import random
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------------------
# Palette: 16 ramps of 16 shades from index 16 on, fixed colours below and
# above. The engine's windows use 249 and 252 for frames and 15 for the caret.

RAMPS = [  # name, dark end, light end, optional mid point
    ("GREY", (10, 10, 13), (232, 232, 236), None),
    ("STONE", (14, 16, 24), (176, 186, 206), (80, 86, 104)),
    ("WOOD", (22, 11, 5), (214, 150, 86), (110, 62, 28)),
    ("SAND", (28, 20, 14), (238, 212, 166), (130, 104, 76)),
    ("NIGHT", (3, 5, 18), (110, 130, 210), (30, 40, 96)),
    ("MOSS", (8, 18, 9), (156, 204, 98), (50, 90, 40)),
    ("RED", (34, 2, 2), (252, 110, 90), (160, 24, 18)),
    ("FIRE", (64, 12, 1), (255, 244, 170), (236, 112, 16)),
    ("GOLD", (44, 30, 2), (255, 244, 160), (196, 150, 30)),
    ("SPIRIT", (2, 22, 34), (224, 255, 255), (60, 170, 200)),
    ("PURPLE", (18, 4, 28), (226, 182, 255), (110, 50, 160)),
    ("BONE", (42, 36, 26), (252, 248, 230), (170, 160, 130)),
    ("WINE", (24, 1, 9), (226, 70, 110), (120, 10, 40)),
    ("TEAL", (1, 18, 18), (120, 230, 200), (20, 110, 100)),
    ("SKIN", (40, 20, 14), (250, 214, 180), (170, 110, 80)),
]
R = {name: 16 + 16 * i for i, (name, *_rest) in enumerate(RAMPS)}

BLACK, TEXT, WHITE = 0, 14, 15
FRAME_GOLD, FRAME_GREY = 249, 252


def _lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def make_palette():
    pal = [(0, 0, 0)] * 256
    fixed = {
        1: (16, 16, 24), 2: (0, 0, 120), 3: (0, 120, 0), 4: (0, 120, 120),
        5: (120, 0, 0), 6: (120, 0, 120), 7: (120, 90, 0), 8: (96, 96, 96),
        9: (80, 80, 250), 10: (80, 250, 80), 11: (80, 250, 250), 12: (250, 80, 80),
        13: (250, 80, 250), 14: (240, 226, 180), 15: (252, 252, 252),
    }
    for k, v in fixed.items():
        pal[k] = v
    for i, (_name, lo, hi, mid) in enumerate(RAMPS):
        for j in range(16):
            t = j / 15
            if mid is None:
                c = _lerp(lo, hi, t)
            elif t < 0.5:
                c = _lerp(lo, mid, t * 2)
            else:
                c = _lerp(mid, hi, (t - 0.5) * 2)
            pal[16 + 16 * i + j] = c
    extra = [(255, 255, 200), (200, 255, 200), (255, 200, 200), (200, 200, 255),
             (64, 48, 32), (32, 48, 64), (48, 64, 32), (64, 32, 48),
             (128, 128, 160), (230, 180, 40), (180, 120, 20), (140, 140, 140),
             (196, 200, 220), (100, 60, 140), (60, 140, 100), (250, 250, 120)]
    for k, v in enumerate(extra):
        pal[240 + k] = v
    # Every entry distinct, so a colour names exactly one index.
    seen = set()
    for i in range(256):
        c = pal[i]
        while c in seen:
            c = (c[0], c[1], min(255, c[2] + 1) if c[2] < 255 else c[2] - 1)
        seen.add(c)
        pal[i] = c
    return pal


PALETTE = make_palette()
assert PALETTE[FRAME_GOLD] == (230, 180, 40) and PALETTE[FRAME_GREY] == (196, 200, 220)


def luma(i):
    r, g, b = PALETTE[i]
    return (r * 299 + g * 587 + b * 114) // 1000


def ramp_of(i):
    """Ramp base and level of a palette index, or None for a fixed colour."""
    if 16 <= i < 16 + 16 * len(RAMPS):
        return (i - 16) // 16 * 16 + 16, (i - 16) % 16
    return None


def shade(ramp, level):
    return R[ramp] + max(0, min(15, int(level)))


BAYER = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def dith(x, y, frac):
    """True when the fractional part frac (0..1) rounds up at this pixel."""
    return frac * 16 > BAYER[y & 3][x & 3] + 0.5


def dlevel(x, y, level):
    lo = int(level // 1)
    return lo + (1 if dith(x, y, level - lo) else 0)


# ---------------------------------------------------------------------------
# PNG (8-bit indexed) writer

def write_png(path, w, h, pixels):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw += pixels[y * w:(y + 1) * w]

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    plte = b"".join(bytes(c) for c in PALETTE)
    data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0))
            + chunk(b"PLTE", plte) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(data)


# ---------------------------------------------------------------------------
# Canvas

class Img:
    def __init__(self, w, h, c=0):
        self.w, self.h = w, h
        self.p = bytearray([c]) * (w * h)

    def copy(self):
        n = Img(self.w, self.h)
        n.p[:] = self.p
        return n

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.p[y * self.w + x]
        return 0

    def px(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.p[y * self.w + x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                self.p[y * self.w + x] = c

    def fill(self, x0, y0, x1, y1, fn):
        """fn(x, y) -> colour or None, over an inclusive rectangle."""
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                c = fn(x, y)
                if c is not None:
                    self.p[y * self.w + x] = c

    def hline(self, x0, x1, y, c):
        self.rect(min(x0, x1), y, max(x0, x1), y, c)

    def vline(self, x, y0, y1, c):
        self.rect(x, min(y0, y1), x, max(y0, y1), c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.px(x0, y0, c)
            if x0 == x1 and y0 == y1:
                break
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def poly(self, pts, c):
        """Scanline fill; c is a colour or fn(x, y)."""
        ys = [p[1] for p in pts]
        n = len(pts)
        for y in range(max(0, int(min(ys))), min(self.h, int(max(ys)) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(n):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                for x in range(max(0, int(round(xs[k]))), min(self.w, int(round(xs[k + 1])))):
                    v = c(x, y) if callable(c) else c
                    if v is not None:
                        self.p[y * self.w + x] = v

    def ellipse(self, cx, cy, rx, ry, c):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                if rx > 0 and ry > 0 and ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    v = c(x, y) if callable(c) else c
                    if v is not None:
                        self.px(x, y, v)

    def crop(self, x, y, w, h):
        n = Img(w, h)
        for j in range(h):
            n.p[j * w:(j + 1) * w] = self.p[(y + j) * self.w + x:(y + j) * self.w + x + w]
        return n

    def paste(self, img, x, y):
        for j in range(img.h):
            self.p[(y + j) * self.w + x:(y + j) * self.w + x + img.w] = img.p[j * img.w:(j + 1) * img.w]

    def remap(self, x0, y0, x1, y1, fn):
        """fn(x, y, old colour) -> new colour or None."""
        for y in range(max(0, y0), min(self.h, y1 + 1)):
            for x in range(max(0, x0), min(self.w, x1 + 1)):
                v = fn(x, y, self.p[y * self.w + x])
                if v is not None:
                    self.p[y * self.w + x] = v

    def save(self, path):
        write_png(path, self.w, self.h, self.p)

    def scaled(self, k):
        n = Img(self.w * k, self.h * k)
        for y in range(n.h):
            row = self.p[(y // k) * self.w:(y // k + 1) * self.w]
            n.p[y * n.w:(y + 1) * n.w] = bytes(b for b in row for _ in range(k))
        return n


# ---------------------------------------------------------------------------
# Effects along the ramps

def lighten(c, amount):
    r = ramp_of(c)
    if r is None:
        return c
    base, lvl = r
    return base + max(0, min(15, lvl + amount))


def light_filter(img, x0, y0, x1, y1, strength):
    """Shifts colours up their ramps by strength(x, y) levels (dithered)."""
    def fn(x, y, c):
        s = strength(x, y)
        if s == 0:
            return None
        return lighten(c, dlevel(x, y, s) if s > 0 else -dlevel(x, y, -s))
    img.remap(x0, y0, x1, y1, fn)


def ghost_filter(img, mask, boost, ramp="SPIRIT"):
    """Turns the pixels where mask(x, y) is true into spirit light that keeps
    the shapes behind it faintly visible."""
    def fn(x, y, c):
        m = mask(x, y)
        if not m:
            return None
        level = luma(c) / 255 * 8 + boost * m
        return shade(ramp, dlevel(x, y, level))
    img.remap(0, 0, img.w - 1, img.h - 1, fn)


# ---------------------------------------------------------------------------
# Building blocks of rooms

def stone_wall(img, x0, y0, x1, y1, ramp, base, rng, bw=16, bh=8, var=1.5, light=None, mortar=-3):
    rows = {}
    for y in range(y0, y1 + 1):
        ry = (y - y0) // bh
        off = (bw // 2) * (ry % 2)
        for x in range(x0, x1 + 1):
            bx = (x - x0 + off) // bw
            key = (bx, ry)
            if key not in rows:
                rows[key] = rng.uniform(-var, var)
            lv = base + rows[key]
            edge_y = (y - y0) % bh == 0
            edge_x = (x - x0 + off) % bw == 0
            if edge_y or edge_x:
                lv = base + mortar
            elif (y - y0) % bh == 1 or (x - x0 + off) % bw == 1:
                lv += 1  # a lit upper-left edge gives the blocks some body
            elif (y - y0) % bh == bh - 1:
                lv -= 1
            if light:
                lv += light(x, y)
            if rng.random() < 0.04:
                lv -= 1
            img.px(x, y, shade(ramp, dlevel(x, y, lv)))


def flag_floor(img, y0, y1, ramp, base, rng, vx=160, light=None):
    """Flagstones in perspective towards a vanishing point at x = vx."""
    h = y1 - y0
    rowlines = []
    y, step = y0, 4
    while y <= y1:
        rowlines.append(y)
        y += step
        step += 2
    tiles = {}
    for yy in range(y0, y1 + 1):
        t = (yy - y0 + 6) / (h + 6)
        row = sum(1 for r in rowlines if r <= yy)
        for x in range(img.w):
            u = (x - vx) / t
            col = int((u + 4000) // 44)
            key = (row, col + (row % 2) * 0)
            if key not in tiles:
                tiles[key] = rng.uniform(-1.2, 1.2)
            lv = base + tiles[key] + t * 2
            if yy in rowlines or abs(((u + 4000) % 44)) < 1.0 / t * 0.8:
                lv = base - 3 + t * 2
            if light:
                lv += light(x, yy)
            img.px(x, yy, shade(ramp, dlevel(x, yy, lv)))


def planks(img, x0, y0, x1, y1, base, rng, vertical=True, w=6):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            k = (x - x0) if vertical else (y - y0)
            plank = k // w
            lv = base + ((plank * 7) % 5 - 2) * 0.5
            if k % w == 0:
                lv = base - 3
            grain = ((y if vertical else x) * 3 + plank * 11) % 17
            if grain < 2:
                lv -= 1
            img.px(x, y, shade("WOOD", dlevel(x, y, lv)))


def arch_shape(x0, x1, ytop, ybot, pointed=False):
    """Polygon of a round or pointed arch opening."""
    import math
    cx, r = (x0 + x1) / 2, (x1 - x0) / 2
    pts = [(x0, ybot)]
    n = 16
    for i in range(n + 1):
        a = math.pi * i / n
        if pointed:
            # two arcs meeting at the top
            # each side is an arc centred on the opposite springing point
            w = x1 - x0
            px = x0 + w * i / n
            far = (x1 - px) if px <= cx else (px - x0)
            rise = 0.866 * w * 0.8
            py = ytop + rise - 0.8 * math.sqrt(max(0.0, w * w - far * far))
            pts.append((px, py))
        else:
            pts.append((cx - r * math.cos(a), ytop + r - r * math.sin(a)))
    pts.append((x1, ybot))
    return pts


def door_wood(img, x0, y0, x1, y1, rng, arched=True, base=6):
    shape = arch_shape(x0, x1, y0, y1) if arched else [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    tmp = Img(img.w, img.h)
    planks(tmp, x0, y0, x1, y1, base, rng)
    img.poly(shape, lambda x, y: tmp.get(x, y))
    # iron bands and studs
    for by in (y0 + (y1 - y0) // 3, y0 + 2 * (y1 - y0) // 3):
        img.rect(x0 + 1, by, x1 - 1, by + 1, shade("GREY", 4))
        img.hline(x0 + 1, x1 - 1, by, shade("GREY", 6))
        for sx in range(x0 + 3, x1 - 1, 5):
            img.px(sx, by, shade("GREY", 9))
    img.poly(shape, None)
    outline(img, shape, shade("STONE", 3))


def outline(img, pts, c):
    n = len(pts)
    for i in range(n):
        (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
        img.line(int(round(xa)), int(round(ya)), int(round(xb)), int(round(yb)), c)


def stone_frame(img, pts, ramp="STONE", level=9):
    """A lighter stone border around an opening."""
    n = len(pts)
    for d in range(3, 0, -1):
        for i in range(n):
            (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
            c = shade(ramp, level - d)
            img.line(int(round(xa)) - d * (1 if xa < 160 else -1) * 0, int(round(ya)) - 0, int(round(xb)), int(round(yb)), c)


def flame(img, cx, base_y, h, w, rng, t=0):
    import math
    for y in range(base_y - h, base_y + 1):
        k = (base_y - y) / h  # 0 at the base, 1 at the tip
        half = w * (1 - k) ** 0.7 * (0.6 + 0.4 * math.sin(k * 3.1))
        wob = math.sin(k * 7 + t) * w * 0.25 * k
        for x in range(int(cx - half + wob) - 1, int(cx + half + wob) + 2):
            d = abs(x - (cx + wob)) / max(0.5, half)
            if d <= 1:
                lv = 15 - d * 7 - k * 6
                img.px(x, y, shade("FIRE", dlevel(x, y, max(2, lv))))


def glow(img, cx, cy, radius, amount):
    import math

    def s(x, y):
        d = math.hypot(x - cx, (y - cy) * 1.2)
        return max(0.0, amount * (1 - d / radius))
    light_filter(img, int(cx - radius), int(cy - radius), int(cx + radius), int(cy + radius), s)


def stars(img, x0, y0, x1, y1, rng, n, mask=None):
    for _ in range(n):
        x, y = rng.randint(x0, x1), rng.randint(y0, y1)
        if mask is None or mask(x, y):
            img.px(x, y, shade("BONE", rng.randint(9, 15)))


def moon(img, cx, cy, r):
    img.ellipse(cx, cy, r, r, lambda x, y: shade("BONE", 14 - (2 if (x - cx) * (y - cy) > r else 0)))
    img.px(cx - 2, cy - 1, shade("BONE", 11))
    img.px(cx + 1, cy + 2, shade("BONE", 11))
    img.px(cx + 2, cy - 2, shade("BONE", 12))


def night_sky(img, x0, y0, x1, y1, rng, top=1.0, bottom=5.0, nstars=30):
    for y in range(y0, y1 + 1):
        t = (y - y0) / max(1, y1 - y0)
        for x in range(x0, x1 + 1):
            img.px(x, y, shade("NIGHT", dlevel(x, y, top + (bottom - top) * t)))
    stars(img, x0, y0, x1, y1 - (y1 - y0) // 3, rng, nstars)


# ---------------------------------------------------------------------------
# The letter set: rows 2..10 of each 8x12 glyph, seven columns drawn (the
# eighth is the gap between letters).

GLYPHS = {
    ' ': [],
    '!': ["..##...", "..##...", "..##...", "..##...", "..##...", ".......", "..##..."],
    '"': [".##.##.", ".##.##.", ".#..#.."],
    '#': [".##.##.", ".##.##.", "#######", ".##.##.", "#######", ".##.##.", ".##.##."],
    '$': ["...#...", ".#####.", "##.#...", ".#####.", "...#.##", ".#####.", "...#..."],
    '%': ["##...##", "##..##.", "...##..", "..##...", ".##....", "##..##.", "#...##."],
    '&': [".###...", "##.##..", ".###...", ".###.##", "##.###.", "##..##.", ".###.##"],
    "'": ["..##...", "..##...", ".##...."],
    '(': ["...##..", "..##...", ".##....", ".##....", ".##....", "..##...", "...##.."],
    ')': [".##....", "..##...", "...##..", "...##..", "...##..", "..##...", ".##...."],
    '*': [".......", ".##.##.", "..###..", "#######", "..###..", ".##.##.", "......."],
    '+': [".......", "..##...", "..##...", "######.", "..##...", "..##...", "......."],
    ',': [".......", ".......", ".......", ".......", ".......", "..##...", "..##...", ".##...."],
    '-': [".......", ".......", ".......", "######."],
    '.': [".......", ".......", ".......", ".......", ".......", "..##...", "..##..."],
    '/': [".....##", "....##.", "...##..", "..##...", ".##....", "##.....", "#......"],
    '0': [".####..", "##..##.", "##.###.", "######.", "###.##.", "##..##.", ".####.."],
    '1': ["..##...", ".###...", "..##...", "..##...", "..##...", "..##...", "######."],
    '2': [".####..", "##..##.", "....##.", "..###..", ".##....", "##..##.", "######."],
    '3': [".####..", "##..##.", "....##.", "..###..", "....##.", "##..##.", ".####.."],
    '4': ["...###.", "..####.", ".##.##.", "##..##.", "#######", "....##.", "...####"],
    '5': ["######.", "##.....", "#####..", "....##.", "....##.", "##..##.", ".####.."],
    '6': ["..###..", ".##....", "##.....", "#####..", "##..##.", "##..##.", ".####.."],
    '7': ["######.", "##..##.", "....##.", "...##..", "..##...", "..##...", "..##..."],
    '8': [".####..", "##..##.", "##..##.", ".####..", "##..##.", "##..##.", ".####.."],
    '9': [".####..", "##..##.", "##..##.", ".#####.", "....##.", "...##..", ".###..."],
    ':': [".......", "..##...", "..##...", ".......", "..##...", "..##...", "......."],
    ';': [".......", "..##...", "..##...", ".......", "..##...", "..##...", ".##...."],
    '<': ["...##..", "..##...", ".##....", "##.....", ".##....", "..##...", "...##.."],
    '=': [".......", ".......", "######.", ".......", "######."],
    '>': [".##....", "..##...", "...##..", "....##.", "...##..", "..##...", ".##...."],
    '?': [".####..", "##..##.", "....##.", "...##..", "..##...", ".......", "..##..."],
    '@': [".#####.", "##...##", "##.####", "##.####", "##.###.", "##.....", ".####.."],
    'A': ["..##...", ".####..", "##..##.", "##..##.", "######.", "##..##.", "##..##."],
    'B': ["#####..", ".##.##.", ".##.##.", ".####..", ".##.##.", ".##.##.", "#####.."],
    'C': ["..####.", ".##..##", "##.....", "##.....", "##.....", ".##..##", "..####."],
    'D': ["####...", ".##.##.", ".##..##", ".##..##", ".##..##", ".##.##.", "####..."],
    'E': ["#######", ".##...#", ".##.#..", ".####..", ".##.#..", ".##...#", "#######"],
    'F': ["#######", ".##...#", ".##.#..", ".####..", ".##.#..", ".##....", "####..."],
    'G': ["..####.", ".##..##", "##.....", "##.....", "##..###", ".##..##", "..#####"],
    'H': ["##..##.", "##..##.", "##..##.", "######.", "##..##.", "##..##.", "##..##."],
    'I': [".####..", "..##...", "..##...", "..##...", "..##...", "..##...", ".####.."],
    'J': ["...####", "....##.", "....##.", "....##.", "##..##.", "##..##.", ".####.."],
    'K': ["###..##", ".##..##", ".##.##.", ".####..", ".##.##.", ".##..##", "###..##"],
    'L': ["####...", ".##....", ".##....", ".##....", ".##...#", ".##..##", "#######"],
    'M': ["##...##", "###.###", "#######", "#######", "##.#.##", "##...##", "##...##"],
    'N': ["##...##", "###..##", "####.##", "##.####", "##..###", "##...##", "##...##"],
    'O': ["..###..", ".##.##.", "##...##", "##...##", "##...##", ".##.##.", "..###.."],
    'P': ["######.", ".##..##", ".##..##", ".#####.", ".##....", ".##....", "####..."],
    'Q': [".####..", "##..##.", "##..##.", "##..##.", "##.###.", ".####..", "...###."],
    'R': ["######.", ".##..##", ".##..##", ".#####.", ".##.##.", ".##..##", "###..##"],
    'S': [".####..", "##..##.", "###....", ".###...", "...###.", "##..##.", ".####.."],
    'T': ["######.", "#.##.#.", "..##...", "..##...", "..##...", "..##...", ".####.."],
    'U': ["##..##.", "##..##.", "##..##.", "##..##.", "##..##.", "##..##.", "######."],
    'V': ["##..##.", "##..##.", "##..##.", "##..##.", "##..##.", ".####..", "..##..."],
    'W': ["##...##", "##...##", "##...##", "##.#.##", "#######", "###.###", "##...##"],
    'X': ["##...##", "##...##", ".##.##.", "..###..", ".##.##.", "##...##", "##...##"],
    'Y': ["##..##.", "##..##.", "##..##.", ".####..", "..##...", "..##...", ".####.."],
    'Z': ["#######", "##...##", "#...##.", "...##..", "..##..#", ".##..##", "#######"],
    '[': [".####..", ".##....", ".##....", ".##....", ".##....", ".##....", ".####.."],
    '\\': ["##.....", ".##....", "..##...", "...##..", "....##.", ".....##", "......#"],
    ']': [".####..", "...##..", "...##..", "...##..", "...##..", "...##..", ".####.."],
    '^': ["...#...", "..###..", ".##.##.", "##...##"],
    '_': [".......", ".......", ".......", ".......", ".......", ".......", ".......", "#######"],
    '`': ["..##...", "..##...", "...##.."],
    'a': [".......", ".......", ".####..", "....##.", ".#####.", "##..##.", ".###.##"],
    'b': ["###....", ".##....", ".#####.", ".##..##", ".##..##", ".##..##", "##.###."],
    'c': [".......", ".......", ".####..", "##..##.", "##.....", "##..##.", ".####.."],
    'd': ["...###.", "....##.", ".#####.", "##..##.", "##..##.", "##..##.", ".###.##"],
    'e': [".......", ".......", ".####..", "##..##.", "######.", "##.....", ".####.."],
    'f': ["..###..", ".##.##.", ".##....", "####...", ".##....", ".##....", "####..."],
    'g': [".......", ".......", ".###.##", "##..##.", "##..##.", "##..##.", ".#####.", "....##.", "#####.."],
    'h': ["###....", ".##....", ".##.##.", ".###.##", ".##..##", ".##..##", "###..##"],
    'i': ["..##...", ".......", ".###...", "..##...", "..##...", "..##...", ".####.."],
    'j': ["....##.", ".......", "...###.", "....##.", "....##.", "....##.", "##..##.", "##..##.", ".####.."],
    'k': ["###....", ".##....", ".##..##", ".##.##.", ".####..", ".##.##.", "###..##"],
    'l': [".###...", "..##...", "..##...", "..##...", "..##...", "..##...", ".####.."],
    'm': [".......", ".......", "##.##..", "#######", "#######", "##.#.##", "##...##"],
    'n': [".......", ".......", "#####..", "##..##.", "##..##.", "##..##.", "##..##."],
    'o': [".......", ".......", ".####..", "##..##.", "##..##.", "##..##.", ".####.."],
    'p': [".......", ".......", "##.###.", ".##..##", ".##..##", ".##..##", ".#####.", ".##....", "####..."],
    'q': [".......", ".......", ".###.##", "##..##.", "##..##.", "##..##.", ".#####.", "....##.", "...####"],
    'r': [".......", ".......", "##.###.", ".###.##", ".##....", ".##....", "####..."],
    's': [".......", ".......", ".#####.", "##.....", ".####..", "....##.", "#####.."],
    't': ["...#...", "..##...", ".#####.", "..##...", "..##...", "..##.#.", "...##.."],
    'u': [".......", ".......", "##..##.", "##..##.", "##..##.", "##..##.", ".###.##"],
    'v': [".......", ".......", "##..##.", "##..##.", "##..##.", ".####..", "..##..."],
    'w': [".......", ".......", "##...##", "##.#.##", "#######", "#######", ".##.##."],
    'x': [".......", ".......", "##...##", ".##.##.", "..###..", ".##.##.", "##...##"],
    'y': [".......", ".......", "##..##.", "##..##.", "##..##.", "##..##.", ".#####.", "....##.", "#####.."],
    'z': [".......", ".......", "######.", "#..##..", "..##...", ".##..#.", "######."],
}
assert len(GLYPHS) == 91 and all(chr(c) in GLYPHS for c in range(32, 123))


def glyph_rows(ch):
    """The glyph as 12 strings of 8 characters."""
    body = GLYPHS[ch]
    rows = ["........"] * 2 + [r + "." for r in body] + ["........"] * (9 - len(body)) + ["........"]
    assert len(rows) == 12 and all(len(r) == 8 for r in rows), ch
    return rows


def write_bdf(path):
    out = ["STARTFONT 2.1", "FONT -veldrask-keep-medium-r-normal--12-120-72-72-c-80-iso8859-1",
           "SIZE 12 72 72", "FONTBOUNDINGBOX 8 12 0 -2",
           "COMMENT Letter set of the Veldrask demo game, drawn for it by make_art.py",
           "STARTPROPERTIES 4", "FONT_ASCENT 10", "FONT_DESCENT 2", "DEFAULT_CHAR 32",
           'FAMILY_NAME "Veldrask Keep"', "ENDPROPERTIES", "CHARS 91"]
    for code in range(32, 123):
        ch = chr(code)
        name = {32: "space"}.get(code, "char%d" % code)
        out += ["STARTCHAR " + name, "ENCODING %d" % code, "SWIDTH 666 0", "DWIDTH 8 0",
                "BBX 8 12 0 -2", "BITMAP"]
        for row in glyph_rows(ch):
            v = 0
            for i, b in enumerate(row):
                if b == "#":
                    v |= 0x80 >> i
            out.append("%02X" % v)
        out.append("ENDCHAR")
    out.append("ENDFONT")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def draw_text(img, x, y, text, colour, bg=None):
    """Writes text with the game's own letters into a picture."""
    for i, ch in enumerate(text):
        rows = glyph_rows(ch)
        for j, row in enumerate(rows):
            for k, b in enumerate(row):
                if b == "#":
                    img.px(x + i * 8 + k, y + j, colour)
                elif bg is not None:
                    img.px(x + i * 8 + k, y + j, bg)


def write_gpl(path):
    lines = ["GIMP Palette", "Name: Veldrask demo", "Columns: 16", "#"]
    names = {0: "black", 14: "text", 15: "caret white", 249: "frame gold", 252: "frame grey"}
    for i, (r, g, b) in enumerate(PALETTE):
        rp = ramp_of(i)
        nm = names.get(i) or ("%s %d" % (RAMPS[(rp[0] - 16) // 16][0].lower(), rp[1]) if rp else "colour %d" % i)
        lines.append("%3d %3d %3d\t%s" % (r, g, b, nm))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------------------
# Rooms. Each returns the background (the room without its removable things)
# and its object pictures: name -> (x, y, picture), cut from the finished room.

W, H = 320, 109


class Room:
    def __init__(self, name, bg):
        self.name = name
        self.bg = bg
        self.pictures = {}  # picture name -> (x, y, Img)
        self.scene = bg.copy()  # the room as the player first sees it

    def cut(self, pic, x, y, w, h, draw=None, base=None, show=True):
        """Stores the picture of rectangle (x, y, w, h) of the background with
        draw(img) applied; show puts it into the preview scene too."""
        img = (base or self.bg).copy()
        if draw:
            draw(img)
        self.pictures[pic] = (x, y, img.crop(x, y, w, h))
        if show:
            self.scene.paste(self.pictures[pic][2], x, y)
        return img

    def same(self, pic, x, y, w, h):
        """A scenery picture: exactly what the background shows there."""
        self.cut(pic, x, y, w, h)


def room_cell():
    import math
    rng = random.Random(101)
    bg = Img(W, H)

    def wall_light(x, y):
        d = math.hypot(x - 160, (y - 26) * 1.4)
        return max(0.0, 4.0 * (1 - d / 120)) - (1.5 if x < 12 or x > 307 else 0)
    stone_wall(bg, 0, 0, 319, 80, "STONE", 4, rng, bw=20, bh=10, light=wall_light)

    def floor_light(x, y):
        # the moonlight falling through the window onto the floor
        cx = 160 + (y - 80) * 0.9
        inside = abs(x - cx) < 18 + (y - 80) * 0.5
        return 2.5 if inside else -0.5
    flag_floor(bg, 81, 108, "STONE", 3, rng, light=floor_light)
    bg.hline(0, 319, 80, shade("STONE", 1))
    # window
    wpts = arch_shape(144, 176, 10, 42)
    bg.poly(wpts, lambda x, y: shade("NIGHT", dlevel(x, y, 2 + (y - 10) / 12)))
    moon(bg, 167, 20, 5)
    bg.px(150, 16, shade("BONE", 13))
    bg.px(156, 30, shade("BONE", 10))
    outline(bg, wpts, shade("STONE", 10))
    bg.hline(143, 177, 43, shade("STONE", 11))
    bg.hline(143, 177, 44, shade("STONE", 7))
    for bx in (151, 157, 163, 169):
        bg.vline(bx, 12, 42, shade("GREY", 3))
        bg.vline(bx + 1, 12, 42, shade("GREY", 7))
    bg.hline(145, 175, 27, shade("GREY", 6))
    # shackles on the wall
    for cx in (108, 120):
        for k in range(6):
            bg.px(cx + (k % 2), 40 + k * 2, shade("GREY", 8))
            bg.px(cx + ((k + 1) % 2), 41 + k * 2, shade("GREY", 5))
        bg.ellipse(cx, 55, 3, 3, shade("GREY", 7))
        bg.ellipse(cx, 55, 1.6, 1.6, shade("STONE", 2))
    # straw
    for _ in range(900):
        x = rng.gauss(52, 20)
        y = rng.gauss(94, 4.5)
        if 4 < x < 102 and 82 < y < 106:
            x, y = int(x), int(y)
            ln = rng.randint(2, 6)
            c = shade("GOLD", rng.choice([4, 5, 6, 7, 8, 9]))
            bg.line(x, y, x + ln, y + rng.randint(-2, 1), c)
    # skeleton against the wall (the hand is drawn by its conditions)
    bone = lambda lv: shade("BONE", lv)
    bg.ellipse(206, 55, 6, 7, bone(11))
    bg.ellipse(204, 54, 1.5, 2, shade("STONE", 1))
    bg.ellipse(209, 54, 1.5, 2, shade("STONE", 1))
    bg.rect(203, 60, 209, 62, bone(9))
    for k in range(0, 7, 2):
        bg.px(204 + k // 2 * 2, 61, shade("STONE", 2))
    bg.vline(206, 63, 80, bone(9))
    for k in range(5):
        y = 66 + k * 3
        bg.hline(199 + k // 2, 213 - k // 2, y, bone(10 - k // 2))
    bg.line(199, 64, 193, 78, bone(10))  # left arm down to the floor
    bg.line(193, 78, 190, 86, bone(9))
    bg.line(213, 64, 219, 74, bone(10))  # right arm, resting on the knee
    bg.ellipse(206, 82, 7, 3, bone(8))  # pelvis
    bg.line(200, 83, 188, 94, bone(10))
    bg.line(188, 94, 180, 100, bone(9))
    bg.line(212, 83, 222, 78, bone(10))  # raised knee
    bg.line(222, 78, 228, 98, bone(9))
    bg.rect(226, 98, 232, 99, bone(8))
    bg.rect(177, 100, 183, 101, bone(8))
    # the cell door (closed, in the background as well)
    dpts = arch_shape(246, 284, 20, 82)
    door_wood(bg, 246, 20, 284, 82, rng)
    bg.rect(259, 36, 271, 44, shade("STONE", 1))
    for gx in (262, 265, 268):
        bg.vline(gx, 36, 44, shade("GREY", 6))
    bg.rect(276, 54, 278, 57, shade("GREY", 8))
    bg.px(277, 56, 0)
    outline(bg, dpts, shade("STONE", 9))
    # the hollow behind the loose stone
    bg.rect(51, 51, 68, 58, shade("STONE", 0))
    bg.rect(52, 52, 67, 57, 1)
    bg.hline(52, 67, 58, shade("STONE", 2))
    for k in range(4):
        bg.px(55 + k * 3, 53 + (k % 2), shade("STONE", 4))

    room = Room("cell", bg)
    room.same("cell_straw", 4, 82, 100, 25)
    room.same("cell_window", 140, 8, 40, 38)

    def fist(img):
        img.ellipse(221, 74, 2.5, 2.5, shade("BONE", 11))
        img.px(220, 73, shade("BONE", 8))
        img.px(222, 74, shade("BONE", 8))

    def open_hand(img):
        for k in range(4):
            img.line(220, 74, 216 + k * 3, 68 + (k % 2), shade("BONE", 11))
        img.px(219, 75, shade("BONE", 9))
    room.cut("cell_skeleton_fist", 176, 46, 58, 57, fist)
    room.cut("cell_skeleton_open", 176, 46, 58, 57, open_hand, show=False)


    def door_open(img):
        img.poly(dpts, lambda x, y: shade("FIRE", dlevel(x, y, max(0, 5 - abs(x - 262) / 6 - (82 - y) / 20))))
        for k in range(6):  # steps up into the corridor
            y = 80 - k * 5
            img.rect(252 + k * 2, y, 282 - k, y + 1, shade("SAND", 7 - k))
        img.poly([(276, 24), (284, 20), (284, 82), (276, 80)], lambda x, y: shade("WOOD", 4 + (x - 276) // 3))
        outline(img, dpts, shade("STONE", 9))
    room.cut("cell_door_closed", 244, 18, 42, 66)
    room.cut("cell_door_open", 244, 18, 42, 66, door_open, show=False)
    room.cut("cell_hollow", 50, 50, 20, 10, show=False)

    def key(img):
        img.ellipse(56, 55, 2, 2, shade("GOLD", 9))
        img.px(56, 55, 1)
        img.hline(58, 65, 55, shade("GOLD", 10))
        img.vline(63, 55, 57, shade("GOLD", 8))
        img.vline(65, 55, 57, shade("GOLD", 8))
        img.px(58, 54, shade("GOLD", 13))
    room.cut("cell_key", 52, 52, 16, 6, key, show=False)

    def stone_in_wall(img):
        stone_block(img, 50, 50, 19, 9, 7)
        img.line(49, 49, 51, 50, shade("STONE", 1))
        img.line(70, 60, 68, 58, shade("STONE", 1))

    def stone_on_floor(img):
        img.poly([(106, 96), (124, 96), (126, 102), (104, 102)], shade("STONE", 1))
        stone_block(img, 106, 90, 18, 7, 8)
        img.rect(106, 97, 124, 99, shade("STONE", 4))
    room.cut("cell_stone_wall", 48, 48, 24, 14, stone_in_wall)
    room.cut("cell_stone_floor", 102, 88, 26, 15, stone_on_floor, show=False)
    return room


def stone_block(img, x, y, w, h, lv):
    for j in range(h + 1):
        for i in range(w + 1):
            v = lv + (1 if j < 2 else 0) - (1 if j >= h - 1 else 0) + (1 if i < 2 else 0)
            img.px(x + i, y + j, shade("STONE", dlevel(x + i, y + j, v + ((i * 7 + j * 3) % 5 == 0) * -1)))


def room_hall():
    import math
    rng = random.Random(202)
    bg = Img(W, H)

    def warm(x, y):
        d = math.hypot(x - 160, (y - 70) * 1.3)
        t = max(0.0, 4.5 * (1 - d / 150))
        for tx in (112, 208):
            t += max(0.0, 2.0 * (1 - math.hypot(x - tx, y - 30) / 40))
        return t - 1.5
    stone_wall(bg, 0, 6, 319, 82, "SAND", 5, rng, bw=24, bh=9, light=warm)
    flag_floor(bg, 83, 108, "SAND", 3, rng, light=lambda x, y: warm(x, y) * 0.8)
    bg.hline(0, 319, 82, shade("SAND", 1))
    # beams
    bg.rect(0, 0, 319, 5, shade("WOOD", 3))
    bg.hline(0, 319, 5, shade("WOOD", 1))
    bg.hline(0, 319, 1, shade("WOOD", 5))
    for bx in range(10, 320, 50):
        bg.rect(bx, 6, bx + 3, 9, shade("WOOD", 2))
    # west and east doors
    for x0 in (8, 282):
        door_wood(bg, x0, 28, x0 + 30, 82, rng, base=5)
        outline(bg, arch_shape(x0, x0 + 30, 28, 82), shade("SAND", 10))
        bg.rect(x0 + (4 if x0 > 100 else 24), 56, x0 + (6 if x0 > 100 else 26), 58, shade("GREY", 9))
    # arch to the gatehouse
    apts = arch_shape(60, 100, 22, 82)
    bg.poly(apts, lambda x, y: shade("STONE", dlevel(x, y, 1 + (y - 22) / 30 + (2 if 70 < x < 90 else 0))))
    for k in range(4):
        bg.hline(66 + k * 2, 94 - k * 2, 62 + k * 5, shade("STONE", 4 + k))
    outline(bg, apts, shade("SAND", 11))
    for d in (1, 2):
        outline(bg, arch_shape(60 - d, 100 + d, 22 - d, 82), shade("SAND", 10 - d))
    # hearth
    bg.fill(118, 34, 202, 82, lambda x, y: shade("SAND", dlevel(x, y, 8 + ((x // 9 + y // 6) % 2) * 0.7 + (1 if (y - 34) % 6 == 0 else 0) * -2)))
    bg.rect(112, 28, 208, 34, shade("SAND", 11))
    bg.hline(112, 208, 28, shade("SAND", 13))
    bg.hline(112, 208, 34, shade("SAND", 5))
    mouth = arch_shape(132, 188, 46, 82)
    bg.poly(mouth, lambda x, y: shade("FIRE", dlevel(x, y, max(0, (y - 60) / 6 - abs(x - 160) / 14))) if y > 60 else 1)
    for _ in range(140):
        x, y = rng.randint(136, 184), rng.randint(74, 81)
        bg.px(x, y, shade("FIRE", rng.randint(6, 14)))
    for _ in range(6):
        flame(bg, rng.randint(142, 178), 78, rng.randint(5, 10), 3, rng, t=rng.random() * 6)
    outline(bg, mouth, shade("SAND", 4))
    # torches
    for tx in (112, 208):
        bg.rect(tx - 1, 30, tx + 1, 40, shade("WOOD", 5))
        bg.rect(tx - 2, 40, tx + 2, 41, shade("GREY", 6))
        flame(bg, tx, 29, 7, 2.5, rng)
    # banner
    bg.hline(222, 248, 8, shade("WOOD", 8))
    bg.poly([(224, 9), (246, 9), (246, 56), (235, 50), (224, 56)], lambda x, y: shade("WINE", dlevel(x, y, 7 + (x - 224) / 12 - (y - 9) / 40)))
    bg.rect(232, 28, 238, 46, shade("BONE", 13))
    for k in range(3):
        bg.rect(231 + k * 3, 26, 231 + k * 3 + 1, 27, shade("BONE", 13))
    bg.rect(234, 40, 236, 46, shade("WINE", 3))
    flame(bg, 235, 24, 8, 2.5, rng)
    for x in (224, 246):
        bg.vline(x, 9, 56, shade("GOLD", 8))
    # table
    bg.poly([(66, 86), (254, 86), (262, 94), (58, 94)], lambda x, y: shade("WOOD", dlevel(x, y, 8 + (y - 86) / 4 + ((x * 3) % 23 == 0) * -2)))
    bg.rect(58, 95, 262, 97, shade("WOOD", 5))
    bg.hline(58, 262, 98, shade("WOOD", 2))
    for lx in (64, 140, 180, 254):
        bg.rect(lx, 98, lx + 4, 108, shade("WOOD", 4))
        bg.vline(lx, 98, 108, shade("WOOD", 6))
    # a plate and a goblet for a feast nobody came to
    bg.ellipse(110, 89, 8, 2, shade("GREY", 9))
    bg.ellipse(110, 89, 5, 1.2, shade("GREY", 11))
    bg.rect(206, 84, 208, 89, shade("GOLD", 8))
    bg.rect(203, 80, 211, 84, shade("GOLD", 10))
    bg.hline(204, 210, 89, shade("GOLD", 7))
    # steps down to the cell
    bg.poly([(268, 94), (304, 94), (312, 108), (262, 108)], 1)
    for k in range(4):
        y = 96 + k * 3
        bg.rect(268 - k, y, 304 + k * 2, y + 1, shade("SAND", 5 - k))
    outline(bg, [(268, 94), (304, 94), (312, 108), (262, 108)], shade("SAND", 8))

    room = Room("hall", bg)
    room.same("hall_hearth", 112, 28, 97, 55)
    room.same("hall_table", 58, 84, 205, 25)
    room.same("hall_banner", 220, 8, 30, 50)
    room.same("hall_west_door", 6, 26, 35, 57)
    room.same("hall_east_door", 280, 26, 35, 57)
    room.same("hall_arch", 56, 18, 49, 65)
    room.same("hall_steps", 260, 93, 54, 16)

    def candle(img, lit):
        img.rect(153, 85, 167, 86, shade("GOLD", 7))
        img.rect(158, 82, 162, 84, shade("GOLD", 9))
        img.rect(158, 70, 161, 81, shade("BONE", 13))
        img.vline(158, 70, 81, shade("BONE", 15))
        img.vline(161, 70, 81, shade("BONE", 10))
        img.vline(160, 67, 69, shade("GREY", 3))
        if lit:
            glow(img, 160, 64, 9, 3)
            flame(img, 160, 68, 6, 2, random.Random(7))
    room.cut("hall_candle_unlit", 150, 56, 20, 31, lambda i: candle(i, False))
    room.cut("hall_candle_lit", 150, 56, 20, 31, lambda i: candle(i, True), show=False)
    return room


def bookshelf(img, x0, y0, x1, y1, rng):
    img.rect(x0, y0, x1, y1, shade("WOOD", 3))
    img.rect(x0, y0, x1, y0 + 2, shade("WOOD", 7))
    img.vline(x0, y0, y1, shade("WOOD", 6))
    img.vline(x1, y0, y1, shade("WOOD", 2))
    colours = ["RED", "WINE", "MOSS", "NIGHT", "GOLD", "WOOD", "PURPLE", "TEAL", "BONE"]
    y = y0 + 3
    while y + 13 <= y1:
        img.rect(x0 + 1, y + 12, x1 - 1, y + 13, shade("WOOD", 7))
        x = x0 + 2
        while x < x1 - 3:
            bw = rng.randint(2, 4)
            bh = rng.randint(7, 11)
            if rng.random() < 0.08:  # a gap where a book fell
                x += bw + 2
                continue
            ramp = rng.choice(colours)
            lv = rng.randint(4, 9)
            img.rect(x, y + 12 - bh, min(x + bw - 1, x1 - 2), y + 11, shade(ramp, lv))
            img.vline(x, y + 12 - bh, y + 11, shade(ramp, lv + 2))
            if bh > 8:
                img.hline(x, min(x + bw - 1, x1 - 2), y + 12 - bh + 2, shade("GOLD", 9))
            x += bw
        y += 14


def room_library():
    import math
    rng = random.Random(303)
    bg = Img(W, H)

    def light(x, y):
        return max(0.0, 3.5 * (1 - math.hypot(x - 160, (y - 40) * 1.3) / 130)) - 1
    stone_wall(bg, 0, 0, 319, 84, "SAND", 4, rng, bw=18, bh=9, light=light)
    for y in range(85, 109):  # floorboards in perspective
        t = (y - 80) / 30
        for x in range(W):
            u = (x - 160) / t
            k = int((u + 4000) // 30)
            lv = 4 + t * 2 + ((k * 5) % 3 - 1) * 0.5 + light(x, y) * 0.6
            if abs((u + 4000) % 30) < 1.2 / t:
                lv -= 2
            bg.px(x, y, shade("WOOD", dlevel(x, y, lv)))
    bg.hline(0, 319, 84, shade("WOOD", 1))
    bookshelf(bg, 8, 6, 118, 84, rng)
    bookshelf(bg, 196, 6, 278, 84, rng)
    # window with mullions
    wpts = arch_shape(138, 182, 6, 60, pointed=True)
    bg.poly(wpts, lambda x, y: shade("NIGHT", dlevel(x, y, 3 + (y - 6) / 14)))
    stars(bg, 140, 10, 180, 40, rng, 8, mask=lambda x, y: bg.get(x, y) >= R["NIGHT"] and bg.get(x, y) < R["NIGHT"] + 16)
    bg.vline(160, 10, 60, shade("SAND", 10))
    bg.hline(139, 181, 34, shade("SAND", 10))
    outline(bg, wpts, shade("SAND", 11))
    bg.rect(134, 60, 186, 62, shade("SAND", 11))
    # lectern
    bg.rect(157, 64, 163, 94, shade("WOOD", 6))
    bg.vline(157, 64, 94, shade("WOOD", 8))
    bg.rect(148, 94, 172, 97, shade("WOOD", 5))
    bg.poly([(142, 62), (178, 62), (182, 68), (138, 68)], shade("WOOD", 7))
    bg.hline(138, 182, 68, shade("WOOD", 3))
    # small table by the shelf
    bg.rect(214, 86, 266, 89, shade("WOOD", 8))
    bg.hline(214, 266, 90, shade("WOOD", 3))
    for lx in (216, 262):
        bg.rect(lx, 90, lx + 2, 104, shade("WOOD", 4))
    # door to the hall
    door_wood(bg, 288, 28, 316, 84, rng, base=5)
    outline(bg, arch_shape(288, 316, 28, 84), shade("SAND", 10))
    bg.rect(291, 58, 293, 60, shade("GREY", 9))
    # cobweb in the corner
    for k in range(6):
        bg.line(0, 0, 22 - k * 3, k * 4, shade("GREY", 9))
    for r in (6, 11, 16):
        bg.line(r, 0, 0, r, shade("GREY", 8))

    room = Room("library", bg)
    room.same("library_shelves", 8, 6, 111, 79)
    room.same("library_window", 134, 4, 53, 60)
    room.same("library_lectern", 136, 62, 48, 36)
    room.same("library_door", 286, 26, 32, 59)

    def book(img):
        img.poly([(144, 56), (159, 58), (159, 64), (142, 62)], shade("BONE", 13))
        img.poly([(161, 58), (176, 56), (178, 62), (161, 64)], shade("BONE", 12))
        img.vline(160, 57, 64, shade("BONE", 6))
        for k in range(3):
            img.hline(146, 157, 59 + k * 1 + k, shade("BONE", 7))
            img.hline(163, 174, 59 + k * 1 + k, shade("BONE", 7))
        img.rect(159, 64, 161, 68, shade("GREY", 7))  # the chain
    room.cut("library_book", 140, 54, 40, 14, book)

    def flask(img):
        img.ellipse(240, 80, 6, 5, shade("MOSS", 7))
        img.rect(238, 70, 242, 76, shade("MOSS", 8))
        img.rect(238, 68, 242, 69, shade("WOOD", 6))
        img.vline(237, 77, 82, shade("MOSS", 12))
        img.px(243, 78, shade("MOSS", 11))
        img.rect(235, 80, 245, 83, shade("GOLD", 6))
    room.cut("library_flask", 232, 66, 16, 20, flask)
    return room


def room_chapel():
    import math
    rng = random.Random(404)
    bg = Img(W, H)

    def light(x, y):
        return max(0.0, 3.0 * (1 - math.hypot(x - 160, (y - 30) * 1.2) / 120)) - 0.8
    stone_wall(bg, 0, 0, 319, 86, "STONE", 5, rng, bw=22, bh=10, light=light)

    def floor_light(x, y):
        cx = 160 + (y - 86) * 0.2
        return 2.0 if abs(x - cx) < 30 + (y - 86) * 0.8 else 0
    flag_floor(bg, 87, 108, "STONE", 3, rng, light=floor_light)
    bg.hline(0, 319, 86, shade("STONE", 1))
    # stained glass
    wpts = arch_shape(134, 186, 4, 56, pointed=True)
    panes = ["RED", "GOLD", "NIGHT", "PURPLE", "TEAL", "WINE", "SPIRIT"]
    def glass(x, y):
        if (x - 134) % 9 == 0 or (y - 4) % 8 == 0:
            return 1  # lead
        return shade(panes[((x - 134) // 9 * 3 + (y - 4) // 8 * 5) % len(panes)], 9 + ((x + y) % 5 == 0))
    bg.poly(wpts, glass)
    bg.ellipse(160, 22, 8, 8, lambda x, y: shade("GOLD", 13) if (x + y) % 3 else shade("FIRE", 13))
    outline(bg, wpts, shade("STONE", 11))
    outline(bg, arch_shape(132, 188, 2, 58, pointed=True), shade("STONE", 9))
    # the window's coloured light on the floor
    light_filter(bg, 100, 87, 220, 108, lambda x, y: 1.5 if abs(x - 160) < 30 + (y - 86) * 0.8 else 0)
    # altar
    bg.rect(120, 62, 200, 87, shade("GREY", 8))
    bg.fill(120, 62, 200, 87, lambda x, y: shade("GREY", dlevel(x, y, 7 + (1 if y < 65 else 0) - (y - 62) / 30)))
    bg.rect(116, 60, 204, 63, shade("GREY", 11))
    bg.rect(144, 63, 176, 80, shade("WINE", 7))
    bg.vline(144, 63, 80, shade("WINE", 10))
    bg.rect(156, 67, 164, 75, shade("GOLD", 9))
    bg.rect(159, 65, 161, 77, shade("GOLD", 12))
    for cx in (126, 194):
        bg.rect(cx - 2, 57, cx + 2, 59, shade("GOLD", 8))
        bg.rect(cx - 1, 48, cx + 1, 56, shade("BONE", 12))
    # stairs up to the tower (left)
    spts = arch_shape(14, 50, 24, 86)
    bg.poly(spts, 1)
    for k in range(7):
        y = 84 - k * 6
        bg.poly([(16 + k * 2, y), (48, y - 3), (48, y), (16 + k * 2, y + 3)], shade("STONE", 7 - k))
    outline(bg, spts, shade("STONE", 10))
    # door to the hall
    door_wood(bg, 66, 32, 94, 86, rng, base=5)
    outline(bg, arch_shape(66, 94, 32, 86), shade("STONE", 10))
    bg.rect(88, 60, 90, 62, shade("GREY", 9))
    # dark steps down into the crypt
    hole = [(250, 92), (300, 92), (310, 108), (240, 108)]
    bg.poly(hole, 0)
    for k in range(3):
        y = 94 + k * 4
        bg.rect(252 - k, y, 298 + k, y + 1, shade("STONE", 3 - k))
    outline(bg, hole, shade("STONE", 8))
    # the bell rope
    for y in range(0, 74):
        bg.px(233, y, shade("WOOD", 9 if (y // 2) % 2 else 6))
        bg.px(234, y, shade("WOOD", 6 if (y // 2) % 2 else 9))
    bg.poly([(231, 74), (236, 74), (238, 82), (229, 82)], shade("WINE", 8))
    bg.rect(231, 72, 236, 74, shade("GOLD", 9))

    room = Room("chapel", bg)
    room.same("chapel_window", 130, 0, 61, 60)
    room.same("chapel_altar", 114, 44, 92, 44)
    room.same("chapel_stairs", 12, 22, 41, 66)
    room.same("chapel_door", 64, 30, 33, 58)
    room.same("chapel_steps", 238, 91, 74, 18)
    room.same("chapel_rope", 227, 0, 14, 84)

    def spirit(img, boost, eyes):
        def mask(x, y):
            # a hooded figure that thins out into wisps towards the floor
            cx = 208 + math.sin(y / 7.0) * 1.5
            if y < 22 or y > 82:
                return 0
            if y < 34:
                r = 7 * math.sqrt(max(0.0, 1 - ((y - 30) / 9) ** 2))
            else:
                r = 7 + (y - 34) * 0.22 - max(0, y - 66) * 0.55
            inside = abs(x - cx) <= r
            if not inside:
                return 0
            if y > 66 and ((x + y // 3) % 4 == 0):
                return 0
            core = 1.0 - abs(x - cx) / max(1.0, r)
            if ((x - cx) / 3.5) ** 2 + ((y - 31) / 4.5) ** 2 < 1:
                return 0.15  # the dark of the face inside the hood
            return 0.5 + core
        ghost_filter(img, mask, boost)
        glow(img, 208, 45, 19, boost / 3)
        if eyes:
            img.px(205, 30, shade("BONE", 15))
            img.px(210, 30, shade("BONE", 15))
    room.cut("chapel_spirit_faint", 188, 18, 40, 68, lambda i: spirit(i, 3, False), show=False)
    room.cut("chapel_spirit_bright", 188, 18, 40, 68, lambda i: spirit(i, 5, True), show=False)
    room.cut("chapel_spirit_radiant", 188, 18, 40, 68, lambda i: spirit(i, 7, True), show=False)
    return room


def room_crypt():
    import math
    rng = random.Random(505)
    bg = Img(W, H)

    def candle(x, y):
        # the player's candle lights the middle; the corners stay dark
        return 5.0 * (1 - math.hypot(x - 160, (y - 80) * 1.1) / 190) - 2.5
    stone_wall(bg, 0, 0, 319, 84, "SAND", 4, rng, bw=16, bh=8, light=candle)
    flag_floor(bg, 85, 108, "SAND", 3, rng, light=candle)
    bg.hline(0, 319, 84, shade("SAND", 0))
    # vault ribs
    for cx in (80, 240):
        for k in range(3):
            pts = arch_shape(cx - 80 + k, cx + 80 - k, 0 + k, 84)
            for i in range(len(pts) - 1):
                (xa, ya), (xb, yb) = pts[i], pts[i + 1]
                if ya < 84 and yb < 84:
                    bg.line(int(xa), int(ya) - 8, int(xb), int(yb) - 8, shade("SAND", 2 + k))
    # niches with urns
    for nx in (26, 266):
        npts = arch_shape(nx, nx + 30, 30, 64)
        bg.poly(npts, 1)
        outline(bg, npts, shade("SAND", 6))
        bg.ellipse(nx + 15, 56, 7, 7, shade("WOOD", 6))
        bg.rect(nx + 11, 46, nx + 19, 49, shade("WOOD", 5))
        bg.hline(nx + 9, nx + 21, 56, shade("WOOD", 8))
        bg.rect(nx, 64, nx + 30, 66, shade("SAND", 7))
    # steps up (left)
    for k in range(8):
        y = 100 - k * 8
        bg.rect(0, y - 7, 44 - k * 4, y, shade("SAND", max(0, 7 - k)))
        bg.hline(0, 44 - k * 4, y - 7, shade("SAND", max(0, 9 - k)))
    # the tomb
    bg.poly([(100, 60), (220, 60), (228, 68), (92, 68)], shade("GREY", 9))
    bg.rect(92, 68, 228, 94, shade("GREY", 7))
    bg.fill(92, 68, 228, 94, lambda x, y: shade("GREY", dlevel(x, y, 7 - (y - 68) / 14 + (0.6 if (x // 12) % 2 else 0))))
    bg.rect(96, 72, 224, 80, shade("GREY", 5))
    for k in range(14):  # the carved letters of the inscription
        bg.rect(102 + k * 9, 74, 106 + k * 9, 78, shade("GREY", 3 if k % 4 else 2))
    bg.hline(92, 228, 94, shade("GREY", 3))
    # the effigy on the lid
    bg.ellipse(114, 58, 6, 4, shade("BONE", 11))
    bg.poly([(120, 54), (200, 56), (204, 62), (120, 62)], shade("BONE", 9))
    bg.rect(146, 52, 154, 56, shade("BONE", 12))
    bg.line(120, 55, 204, 57, shade("BONE", 12))
    # cobwebs
    for k in range(5):
        bg.line(319, 0, 300 + k * 4, k * 5, shade("GREY", 8))
    room = Room("crypt", bg)
    room.same("crypt_tomb", 90, 48, 140, 48)
    room.same("crypt_urns", 24, 28, 272, 40)
    room.same("crypt_steps", 0, 30, 46, 72)
    return room


def room_tower():
    import math
    rng = random.Random(606)
    bg = Img(W, H)
    night_sky(bg, 0, 0, 319, 62, rng, 1, 6, nstars=70)
    moon(bg, 262, 18, 8)
    # mountains and forest beyond the parapet
    for x in range(W):
        top = 40 + 8 * math.sin(x / 23.0) + 5 * math.sin(x / 9.0 + 1)
        for y in range(int(top), 63):
            bg.px(x, y, shade("NIGHT", dlevel(x, y, 2.5 - (y - top) / 20)))
        ft = 54 + 2 * math.sin(x / 3.0) + (x % 7 == 0) * -2
        for y in range(int(ft), 63):
            bg.px(x, y, shade("MOSS", 1))
    # parapet wall with merlons
    for mx in range(-6, 330, 34):
        bg.rect(mx, 50, mx + 21, 62, 1)
    stone_wall(bg, 0, 62, 319, 82, "STONE", 5, rng, bw=17, bh=7)
    for mx in range(-6, 330, 34):
        tmp = Img(W, H)
        stone_wall(tmp, 0, 40, 319, 62, "STONE", 6, rng, bw=11, bh=7)
        bg.fill(mx, 48, mx + 21, 62, lambda x, y: tmp.get(x, y))
        bg.hline(mx, mx + 21, 48, shade("STONE", 10))
    bg.hline(0, 319, 62, shade("STONE", 9))
    flag_floor(bg, 83, 108, "STONE", 3, rng)
    bg.hline(0, 319, 82, shade("STONE", 1))
    # the hatch to the stairs
    hatch = [(22, 92), (70, 92), (76, 108), (14, 108)]
    bg.poly(hatch, 0)
    for k in range(3):
        bg.rect(22 - k, 95 + k * 4, 66 + k, 96 + k * 4, shade("STONE", 4 - k))
    outline(bg, hatch, shade("STONE", 8))
    bg.poly([(70, 92), (84, 86), (90, 102), (76, 108)], shade("WOOD", 5))
    # brazier on its tripod
    bg.line(150, 78, 160, 58, shade("GREY", 5))
    bg.line(170, 78, 160, 58, shade("GREY", 5))
    bg.line(160, 84, 160, 58, shade("GREY", 6))
    bg.ellipse(160, 54, 18, 7, shade("GREY", 4))
    bg.ellipse(160, 51, 17, 3, shade("GREY", 2))
    bg.hline(143, 177, 54, shade("GREY", 7))
    for k in range(6):
        bg.px(150 + k * 4, 51, shade("GREY", 6))
    room = Room("tower", bg)
    room.same("tower_parapet", 0, 46, 320, 37)
    room.same("tower_hatch", 12, 85, 80, 24)

    def fire(img):
        glow(img, 160, 40, 31, 4)
        r2 = random.Random(9)
        for k in range(7):
            flame(img, 148 + k * 4, 50, r2.randint(14, 28), 4, r2, t=k)
        flame(img, 160, 50, 34, 7, r2)
    room.cut("tower_brazier_cold", 128, 8, 64, 78, base=bg)
    room.cut("tower_brazier_burning", 128, 8, 64, 78, fire, show=False)
    return room


def room_gate():
    import math
    rng = random.Random(707)
    bg = Img(W, H)
    stone_wall(bg, 0, 0, 319, 86, "STONE", 4, rng, bw=26, bh=12,
               light=lambda x, y: max(0.0, 2 * (1 - abs(x - 160) / 140)))
    flag_floor(bg, 87, 108, "STONE", 3, rng)
    bg.hline(0, 319, 86, shade("STONE", 1))
    # the gate arch and the night outside
    gpts = arch_shape(104, 216, 8, 86)
    outside = Img(W, H)
    night_sky(outside, 104, 8, 216, 70, rng, 2, 5, nstars=25)
    for y in range(62, 87):
        for x in range(104, 217):
            road = abs(x - 160) < (y - 60) * 1.2
            outside.px(x, y, shade("SAND", 3) if road else shade("MOSS", dlevel(x, y, 1 + (y - 62) / 12)))
    bg.poly(gpts, lambda x, y: outside.get(x, y))
    for d in range(1, 5):
        outline(bg, arch_shape(104 - d, 216 + d, 8 - d, 86), shade("STONE", 10 - d))
    # portcullis
    def bars(img):
        for x in range(106, 216, 10):
            img.fill(x, 8, x + 2, 80, lambda xx, yy: shade("GREY", 3 + (xx - x)) if img.get(xx, yy) != bg.get(xx, yy) or True else None)
            img.poly([(x - 1, 80), (x + 3, 80), (x + 1, 86)], shade("GREY", 5))
        for y in range(12, 80, 12):
            img.rect(104, y, 216, y + 1, shade("GREY", 4))
            img.hline(104, 216, y, shade("GREY", 6))
        for _ in range(60):
            img.px(rng.randint(106, 214), rng.randint(10, 80), shade("RED", 4))
        img.poly([(0, 0), (0, 0), (0, 0)], 0)
    tmp = bg.copy()
    bars(tmp)
    bg.poly(gpts, lambda x, y: tmp.get(x, y))
    # winch wheel and chain
    cx, cy = 258, 62
    bg.rect(240, 78, 276, 86, shade("WOOD", 4))
    bg.rect(244, 40, 247, 80, shade("WOOD", 5))
    bg.rect(269, 40, 272, 80, shade("WOOD", 5))
    for a in range(0, 360, 45):
        ra = math.radians(a)
        bg.line(cx, cy, int(cx + 15 * math.cos(ra)), int(cy + 15 * math.sin(ra)), shade("WOOD", 8))
    for a in range(0, 360, 4):
        ra = math.radians(a)
        for rr in (15, 16):
            bg.px(int(round(cx + rr * math.cos(ra))), int(round(cy + rr * math.sin(ra))), shade("WOOD", 9 if rr == 15 else 6))
    bg.ellipse(cx, cy, 3, 3, shade("GREY", 7))
    for y in range(0, 60, 3):
        bg.rect(cx - 1, y, cx + 1, y + 1, shade("GREY", 6 if (y // 3) % 2 else 9))
    # the old wall, green with moss, where the hidden door is
    def moss(x, y):
        d = ((x - 51) / 27) ** 2 + ((y - 60) / 30) ** 2 + math.sin(x / 3.0) * 0.15 + math.cos(y / 2.0) * 0.15
        if d < 1 and (x * 31 + y * 17) % 7 < 4:
            return shade("MOSS", dlevel(x, y, 2 + ((x * 7 + y * 13) % 11) / 5))
        return None
    bg.fill(24, 26, 78, 86, moss)
    # arch back to the hall
    apts = arch_shape(288, 318, 28, 86)
    bg.poly(apts, lambda x, y: shade("FIRE", dlevel(x, y, max(0, 3 - (86 - y) / 20))))
    outline(bg, apts, shade("STONE", 10))
    room = Room("gate", bg)
    room.same("gate_portcullis", 98, 2, 124, 85)
    room.same("gate_winch", 238, 0, 40, 87)
    room.same("gate_old_wall", 24, 26, 55, 61)
    room.same("gate_arch", 286, 26, 33, 61)

    def door(img):
        dp = arch_shape(34, 66, 36, 86)
        img.poly(dp, lambda x, y: shade("SPIRIT", dlevel(x, y, 6 + (y - 36) / 16)))
        for d in range(2):
            outline(img, arch_shape(34 - d, 66 + d, 36 - d, 86), shade("SPIRIT", 14 - d * 3))
        glow(img, 50, 60, 23, 2)
    room.cut("gate_hidden_door", 26, 28, 50, 59, door, show=False)
    return room


ROOMS = [room_cell, room_hall, room_library, room_chapel, room_crypt, room_tower, room_gate]


# ---------------------------------------------------------------------------
# Title, final screen and the end-message pictures

def keep_silhouette(img, x0, base_y, scale, lit, rng):
    """The keep on its crag: walls, a gatehouse and the beacon tower."""
    s = scale
    dark = 1
    rock = lambda x, y: shade("STONE", dlevel(x, y, 1.5 + ((x * 5 + y * 3) % 7) / 6))
    img.poly([(x0 - 40 * s, base_y), (x0 - 10 * s, base_y - 22 * s), (x0 + 20 * s, base_y - 26 * s),
              (x0 + 90 * s, base_y - 24 * s), (x0 + 120 * s, base_y - 14 * s), (x0 + 150 * s, base_y)], rock)
    wall_top = base_y - 40 * s
    img.rect(int(x0), int(wall_top), int(x0 + 100 * s), int(base_y - 24 * s), dark)
    for k in range(0, int(100 * s), int(max(2, 6 * s))):
        img.rect(int(x0 + k), int(wall_top - 3 * s), int(x0 + k + 3 * s), int(wall_top), dark)
    # towers
    for tx, tw, th in ((x0 - 4 * s, 18 * s, 62 * s), (x0 + 84 * s, 20 * s, 52 * s), (x0 + 40 * s, 16 * s, 48 * s)):
        img.rect(int(tx), int(base_y - 24 * s - th), int(tx + tw), int(base_y - 24 * s), dark)
        for k in range(0, int(tw) + 1, int(max(2, 5 * s))):
            img.rect(int(tx + k), int(base_y - 24 * s - th - 3 * s), int(tx + k + 2 * s), int(base_y - 24 * s - th), dark)
    # lit windows
    for wx, wy in ((x0 + 6 * s, base_y - 66 * s), (x0 + 46 * s, base_y - 56 * s), (x0 + 90 * s, base_y - 58 * s), (x0 + 24 * s, base_y - 34 * s), (x0 + 64 * s, base_y - 34 * s)):
        img.rect(int(wx), int(wy), int(wx + max(1, 2 * s)), int(wy + max(1, 3 * s)), shade("GOLD", 10))
    if lit:
        bx, by = x0 + 5 * s, base_y - 24 * s - 62 * s - 4 * s
        glow(img, bx, by, 26 * s, 4)
        flame(img, bx, int(by + 2 * s), int(10 * s), 3 * s, rng)


def title_picture():
    import math
    rng = random.Random(808)
    img = Img(320, 100)
    night_sky(img, 0, 0, 319, 99, rng, 1, 6, nstars=110)
    moon(img, 256, 26, 15)
    glow(img, 256, 26, 34, 2)
    # the moor
    for x in range(320):
        top = 78 + 5 * math.sin(x / 40.0) + 2 * math.sin(x / 11.0)
        for y in range(int(top), 100):
            img.px(x, y, shade("MOSS", dlevel(x, y, 0.5 + (y - top) / 14)))
    keep_silhouette(img, 96, 96, 0.85, True, rng)
    # the SPIRIT's light drifting above the keep
    img.ellipse(186, 40, 3, 4, shade("SPIRIT", 12))
    glow(img, 186, 40, 12, 3)
    for k in range(6):
        img.px(183 + k, 45 + k, shade("SPIRIT", 9 - k))
    return img


def final_picture():
    import math
    rng = random.Random(909)
    img = Img(320, 100)
    for y in range(100):
        for x in range(320):
            t = y / 70
            if t < 0.5:
                c = shade("PURPLE", dlevel(x, y, 3 + t * 10))
            else:
                c = shade("FIRE", dlevel(x, y, 4 + (t - 0.5) * 16))
            img.px(x, y, c)
    img.ellipse(220, 72, 16, 16, lambda x, y: shade("GOLD", 15) if y < 72 else None)
    glow(img, 220, 70, 40, 3)
    for x in range(320):
        top = 70 + 4 * math.sin(x / 30.0) + 2 * math.sin(x / 7.0)
        for y in range(int(top), 100):
            img.px(x, y, shade("MOSS", dlevel(x, y, 2 + (y - top) / 10)))
    keep_silhouette(img, 24, 82, 0.55, True, rng)
    # the road, and you on it
    for y in range(74, 100):
        cx = 150 + (y - 74) * 2.2 + math.sin(y / 4.0) * 3
        w = 1 + (y - 74) * 0.35
        img.hline(int(cx - w), int(cx + w), y, shade("SAND", dlevel(0, y, 5 + (y - 74) / 6)))
    fx, fy = 176, 84
    img.rect(fx - 1, fy - 8, fx + 1, fy - 2, 1)
    img.ellipse(fx, fy - 10, 1.5, 1.5, 1)
    img.line(fx, fy - 2, fx - 2, fy + 2, 1)
    img.line(fx, fy - 2, fx + 2, fy + 2, 1)
    img.line(fx + 1, fy - 7, fx + 4, fy - 4, 1)
    img.line(fx + 4, fy - 4, fx + 4, fy + 2, shade("WOOD", 4))  # a walking stick
    for bx, by in ((120, 30), (130, 26), (140, 33)):
        img.line(bx - 2, by - 1, bx, by, 1)
        img.line(bx, by, bx + 2, by - 1, 1)
    return img


END_W, END_H = 163, 69
END_CAPTIONS = ["THE KEEP KEEPS YOU", "REST IN VELDRASK", "THE SPIRIT WATCHES", "NOT THIS TIME...", "VELDRASK WAITS"]


def end_picture(k):
    import math
    rng = random.Random(1000 + k)
    img = Img(END_W, END_H)
    cap = END_CAPTIONS[k]
    cx = END_W // 2
    if k == 0:  # a skull in the dark
        img.ellipse(cx, 24, 14, 15, shade("BONE", 11))
        img.rect(cx - 8, 34, cx + 8, 44, shade("BONE", 10))
        img.ellipse(cx - 6, 24, 4, 5, 0)
        img.ellipse(cx + 6, 24, 4, 5, 0)
        img.poly([(cx, 29), (cx - 2, 34), (cx + 2, 34)], 0)
        for t in range(-6, 7, 3):
            img.vline(cx + t, 39, 44, shade("BONE", 5))
    elif k == 1:  # a gravestone on a hill
        night_sky(img, 0, 0, END_W - 1, 52, rng, 1, 4, nstars=20)
        img.ellipse(cx, 70, 90, 20, shade("MOSS", 3))
        img.poly(arch_shape(cx - 14, cx + 14, 12, 52), shade("GREY", 8))
        img.rect(cx - 1, 20, cx + 1, 36, shade("GREY", 4))
        img.rect(cx - 6, 25, cx + 6, 27, shade("GREY", 4))
    elif k == 2:  # the SPIRIT's eyes in the dark
        for i in range(-1, 2, 2):
            img.ellipse(cx + i * 14, 26, 6, 3, shade("SPIRIT", 12))
            img.ellipse(cx + i * 14, 26, 2, 2, shade("SPIRIT", 15))
        glow(img, cx, 26, 40, 2)
    elif k == 3:  # a candle going out
        img.rect(cx - 3, 26, cx + 3, 48, shade("BONE", 11))
        img.rect(cx - 10, 48, cx + 10, 50, shade("GOLD", 7))
        for j in range(12):
            img.px(cx + int(math.sin(j / 2.0) * 3), 24 - j * 2, shade("GREY", 8 - j // 2))
    else:  # the keep's tower in the night, something small falling
        night_sky(img, 0, 0, END_W - 1, 54, rng, 1, 4, nstars=25)
        img.rect(cx - 20, 4, cx + 2, 54, shade("NIGHT", 1))
        for x in range(cx - 20, cx + 3, 5):
            img.rect(x, 1, x + 2, 4, shade("NIGHT", 1))
        img.rect(cx + 14, 30, cx + 16, 33, shade("BONE", 9))
        img.px(cx + 13, 29, shade("BONE", 9))
        img.px(cx + 17, 29, shade("BONE", 9))
    draw_text(img, (END_W - 8 * len(cap)) // 2, END_H - 14, cap, TEXT)
    return img


def icon_picture():
    """The desktop icon: the beacon tower against the night."""
    rng = random.Random(1111)
    img = Img(64, 64)
    night_sky(img, 0, 0, 63, 63, rng, 2, 6, nstars=14)
    moon(img, 48, 12, 5)
    img.poly([(0, 63), (6, 52), (58, 50), (63, 63)], lambda x, y: shade("STONE", dlevel(x, y, 2 + ((x * 5 + y * 3) % 7) / 6)))
    img.rect(20, 22, 40, 54, 1)
    for k in range(20, 41, 5):
        img.rect(k, 18, k + 2, 22, 1)
    img.rect(28, 34, 31, 39, shade("GOLD", 10))
    glow(img, 30, 12, 14, 4)
    flame(img, 30, 17, 9, 4, rng)
    return img


def write_all(out, preview=None):
    os.makedirs(out, exist_ok=True)
    positions = []
    for fn in ROOMS:
        room = fn()
        room.bg.crop(0, 0, W, H).save(os.path.join(out, room.name + ".png"))
        positions.append((room.name, 0, 0, W, H))
        for name, (x, y, img) in sorted(room.pictures.items()):
            img.save(os.path.join(out, name + ".png"))
            positions.append((name, x, y, img.w, img.h))
        if preview:
            room.scene.scaled(3).save(os.path.join(preview, room.name + ".png"))
    specials = [("title", 0, 16, title_picture()), ("final", 0, 56, final_picture())]
    specials += [("end%d" % (k + 1), 78, 55, end_picture(k)) for k in range(5)]
    for name, x, y, img in specials:
        img.save(os.path.join(out, name + ".png"))
        positions.append((name, x, y, img.w, img.h))
        if preview:
            img.scaled(3).save(os.path.join(preview, name + ".png"))
    icon_picture().save(os.path.join(out, "icon.png"))
    write_gpl(os.path.join(out, "palette.gpl"))
    write_bdf(os.path.join(out, "font.bdf"))
    with open(os.path.join(out, "positions.txt"), "w") as f:
        f.write("# picture x y width height (where the game places each picture)\n")
        for p in positions:
            f.write("%s %d %d %d %d\n" % p)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(HERE, "art"))
    ap.add_argument("--preview", help="also write 3x enlarged rooms with their objects here")
    a = ap.parse_args()
    if a.preview:
        os.makedirs(a.preview, exist_ok=True)
    write_all(a.out, a.preview)
    return 0


if __name__ == "__main__":
    sys.exit(main())
