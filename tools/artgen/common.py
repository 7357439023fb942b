"""Pieces every screen shares: the title band with the night skyline (rows 1-3), the brick
pillars at the sides (rows 4-19) and the street at the bottom (rows 20-22)."""

import random

import font

BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, WHITE = 1, 2, 3, 4, 5, 6, 7
GREY, LBLUE, LGREEN, LCYAN, LRED, LMAGENTA, YELLOW, BWHITE = 8, 9, 10, 11, 12, 13, 14, 15

# Title gradients (top, middle, bottom text row) and their shadows.
NEON = {
    "yellow": ([BWHITE, YELLOW, BROWN], RED),
    "red": ([YELLOW, LRED, RED], MAGENTA),
    "cyan": ([BWHITE, LCYAN, CYAN], BLUE),
    "magenta": ([BWHITE, LMAGENTA, MAGENTA], BLUE),
    "green": ([BWHITE, LGREEN, GREEN], BLUE),
    "blue": ([BWHITE, LCYAN, LBLUE], BLUE),
}


def skyline(c, prow_top, prow_bottom, c1, c2, seed, lit=0.35):
    """Buildings standing on pixel row prow_bottom, no higher than prow_top, between columns
    c1 and c2, with lit windows."""
    rnd = random.Random(seed)
    col = c1
    while col <= c2:
        w = rnd.randint(3, 7)
        h = rnd.randint(2, prow_bottom - prow_top + 1)
        body = rnd.choice([BLUE, BLUE, GREY])
        top = prow_bottom - h + 1
        for x in range(col, min(col + w, c2 + 1)):
            for y in range(top, prow_bottom + 1):
                c.pixel(y, x, body)
        # windows: every other pixel row and column inside the building
        for y in range(top + 1, prow_bottom, 2):
            for x in range(col + 1, min(col + w - 1, c2 + 1), 2):
                if rnd.random() < lit:
                    c.pixel(y, x, rnd.choice([YELLOW, YELLOW, BROWN, LCYAN]))
        # an antenna or a water tank now and then
        if h >= 4 and rnd.random() < 0.3 and top - 1 >= prow_top:
            c.pixel(top - 1, col + w // 2, RED if rnd.random() < 0.5 else GREY)
        col += w + (1 if rnd.random() < 0.3 else 0)


def title_band(c, title, scheme="yellow", seed=1, scale=1, tag=None):
    """Rows 1-3: the title in block letters on the left, the skyline after it."""
    colours, shadow = NEON[scheme]
    end = font.draw(c, 1, 3, title, colours, scale=scale)
    skyline(c, 0, 5, end + 3, 80, seed)
    if tag:
        # a small sign hanging in the skyline
        c.text(2, 80 - len(tag) - 1, tag, colours[1])
    return end


def pillars(c, r1=4, r2=19, left=True, right=True, colour=RED):
    """Brick pillars: columns 1-3 and 78-80."""
    for r in range(r1, r2 + 1):
        odd = r % 2
        pat_l = ["█▀▀", "▀▀█"][odd]
        pat_r = ["▀▀█", "█▀▀"][odd]
        if left:
            for i, ch in enumerate(pat_l):
                c.put(r, 1 + i, ch, colour, 0)
            c.put(r, 4, "░", GREY, 0)
        if right:
            c.put(r, 77, "░", GREY, 0)
            for i, ch in enumerate(pat_r):
                c.put(r, 78 + i, ch, colour, 0)


def street(c, top=20, lamp_cols=(10, 70), footer=True):
    """The street: curb on row `top`, asphalt with lane marks below it."""
    for col in range(1, 81):
        c.put(top, col, "▀", GREY, 0)
    for r in range(top + 1, min(top + 2, c.rows) + 1):
        for col in range(1, 81):
            c.put(r, col, "░", GREY, 0)
    lane = top + 1
    if lane <= c.rows:
        for col in range(3, 80, 8):
            for k in range(4):
                if col + k <= 80:
                    c.put(lane, col + k, "▄", YELLOW, 0)
    if footer and top + 2 <= c.rows:
        c.ctext(top + 2, " {8}░▒▓{15} ASPHALT KINGS {8}▓▒░ ", GREY)


def key(k, text, kc=YELLOW, bc=GREY, tc=LCYAN):
    """A menu entry: [K] Text."""
    return f"{{{bc}}}[{{{kc}}}{k}{{{bc}}}] {{{tc}}}{text}"
