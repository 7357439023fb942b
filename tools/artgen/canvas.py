"""A small ANSI art canvas: 80 columns by up to 22 rows of CP437 cells, a half-block pixel
layer for big letters and pictures, and an encoder that writes a screen the door sends whole:
every row is placed with ESC[row;1H and runs of blanks become ESC[nC."""

ESC = "\x1b"
COLS = 80

# PC colour number -> ANSI colour digit.
_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


class Canvas:
    def __init__(self, rows=22):
        self.rows = rows
        # cell = [char, fg, bg]; a blank on black is "empty" and is skipped with ESC[nC.
        self.cells = [[[" ", 7, 0] for _ in range(COLS)] for _ in range(rows)]
        # Pixel layer: (pixel_row, col) -> colour; pixel rows are half text rows.
        self.px = {}
        self.reserved = []  # (row, col, width, what)

    # ---- cells ----
    def put(self, row, col, ch, fg=7, bg=0):
        if 1 <= row <= self.rows and 1 <= col <= COLS:
            self.cells[row - 1][col - 1] = [ch, fg, bg]

    def text(self, row, col, s, fg=7, bg=0):
        """Writes s; inside s, {N} switches the foreground to colour N."""
        i = 0
        while i < len(s):
            if s[i] == "{":
                j = s.index("}", i)
                fg = int(s[i + 1:j])
                i = j + 1
                continue
            self.put(row, col, s[i], fg, bg)
            col += 1
            i += 1
        return col

    def ctext(self, row, s, fg=7, bg=0, left=1, right=80):
        width = len(_strip(s))
        col = left + (right - left + 1 - width) // 2
        self.text(row, col, s, fg, bg)
        return col

    def fill(self, r1, c1, r2, c2, ch=" ", fg=7, bg=0):
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                self.put(r, c, ch, fg, bg)

    def hline(self, row, c1, c2, ch="─", fg=8, bg=0):
        for c in range(c1, c2 + 1):
            self.put(row, c, ch, fg, bg)

    def vline(self, col, r1, r2, ch="│", fg=8, bg=0):
        for r in range(r1, r2 + 1):
            self.put(r, col, ch, fg, bg)

    def box(self, r1, c1, r2, c2, fg=8, bg=0, style="single"):
        h, v, tl, tr, bl, br = {
            "single": "─│┌┐└┘", "double": "═║╔╗╚╝", "mixed": "═│╒╕╘╛"}[style]
        self.hline(r1, c1 + 1, c2 - 1, h, fg, bg)
        self.hline(r2, c1 + 1, c2 - 1, h, fg, bg)
        self.vline(c1, r1 + 1, r2 - 1, v, fg, bg)
        self.vline(c2, r1 + 1, r2 - 1, v, fg, bg)
        self.put(r1, c1, tl, fg, bg)
        self.put(r1, c2, tr, fg, bg)
        self.put(r2, c1, bl, fg, bg)
        self.put(r2, c2, br, fg, bg)

    # ---- pixels ----
    def pixel(self, prow, col, colour):
        if 0 <= prow < self.rows * 2 and 1 <= col <= COLS:
            self.px[(prow, col)] = colour

    def sprite(self, prow, col, lines, palette, behind=False):
        """Draws a picture given as strings, one character per pixel; '.' and ' ' are
        transparent, other characters are looked up in palette. behind: only where no pixel
        is drawn yet."""
        for y, line in enumerate(lines):
            for x, ch in enumerate(line):
                if ch in ". ":
                    continue
                if behind and (prow + y, col + x) in self.px:
                    continue
                self.pixel(prow + y, col + x, palette[ch])

    # ---- reserved places (where the game prints) ----
    def reserve(self, row, col, width, what=""):
        self.reserved.append((row, col, width, what))

    def flatten(self):
        """Merges the pixel layer into the cells."""
        out = [[list(c) for c in row] for row in self.cells]
        for r in range(self.rows):
            for c in range(1, COLS + 1):
                top = self.px.get((2 * r, c))
                bot = self.px.get((2 * r + 1, c))
                if top is None and bot is None:
                    continue
                cell = out[r][c - 1]
                under = cell[2]  # background already there shows through
                if top is None:
                    top = under if under else None
                if bot is None:
                    bot = under if under else None
                if top == bot:
                    out[r][c - 1] = ["█", top, 0]
                elif top is None:
                    out[r][c - 1] = ["▄", bot, 0]
                elif bot is None:
                    out[r][c - 1] = ["▀", top, 0]
                elif bot < 8:
                    out[r][c - 1] = ["▀", top, bot]
                elif top < 8:
                    out[r][c - 1] = ["▄", bot, top]
                else:
                    out[r][c - 1] = ["▀", top, bot & 7]
        return out

    def check_reserved(self, name):
        cells = self.flatten()
        for (row, col, width, what) in self.reserved:
            for c in range(col, min(col + width, COLS + 1)):
                ch, fg, bg = cells[row - 1][c - 1]
                if ch != " " or bg != 0:
                    raise SystemExit(f"{name}: row {row} col {c} is not blank ({what})")

    def encode(self):
        cells = self.flatten()
        out = []
        attr = None
        for r in range(self.rows):
            row = cells[r]
            line = f"{ESC}[{r + 1};1H"
            last = COLS
            while last > 0 and _blank(row[last - 1]):
                last -= 1
            c = 0
            while c < last:
                if _blank(row[c]):
                    n = 1
                    while c + n < last and _blank(row[c + n]):
                        n += 1
                    line += f"{ESC}[C" if n == 1 else f"{ESC}[{n}C"
                    c += n
                    continue
                ch, fg, bg = row[c]
                if ch == " ":
                    fg = 7  # only the background of a blank shows
                if (fg, bg) != attr:
                    line += _sgr(fg, bg)
                    attr = (fg, bg)
                line += ch
                c += 1
            if r == self.rows - 1:
                # Leave the cursor at the start of the last row, the row the door counts.
                line += f"{ESC}[0m{ESC}[{self.rows};1H"
            out.append(line)
        text = "\r\n".join(out) + "\r\n"
        return text.encode("cp437")


def _blank(cell):
    return cell[0] == " " and cell[2] == 0


def _sgr(fg, bg):
    bold = "1;" if fg >= 8 else ""
    return f"{ESC}[0;{bold}3{_ANSI[fg & 7]};4{_ANSI[bg & 7]}m"


def _strip(s):
    out, i = "", 0
    while i < len(s):
        if s[i] == "{":
            i = s.index("}", i) + 1
            continue
        out += s[i]
        i += 1
    return out
