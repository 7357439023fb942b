#!/usr/bin/env python3
"""Shows how the game's texts sit on the screens: draws each screen with sample texts printed
at the game's rows and columns (colour codes worked out roughly) and writes the result to a
directory as .ans files, for viewing with an ANSI viewer or a PNG renderer.
    python3 tools/artgen/preview.py /tmp/preview"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import screens  # noqa: E402

C = "c"  # centred

# screen -> [(row, col or C, colour, text)]; texts use the game's colour codes.
SAMPLES = {
    "open.ans": [(18, 28, 15, "*}R}unning *}O}n: "), (19, 28, 15, "*}Y}our *}S}ysop: "),
                 (18, 40, 12, "The Night Shift BBS"), (19, 40, 12, "Joe Sysop")],
    "screen.ans": [(4, 9, 7, "Welcome to Asphalt Kings!"),
                   (6, 9, 15, "~You're not a player here~ JOHN Q. PUBLIC"),
                   (8, 9, 7, "Would you like to play? [}Y}/}N}]"),
                   (10, 9, 7, "Which Alias would you like to use? Razor"),
                   (11, 9, 11, "Razor ~is the Alias you want to use? [~Y/N~]~"),
                   (16, C, 11, "Hang on and we'll set up your player!  Good Luck!")],
    "main.ans": [(19, 32, 8, "*}E}}nter}-*}C}}hoice:}-}[ ]}")],
    "recruit.ans": [(8, 9, 15, "~You currently have~ 3 ~member(s)~"),
                    (9, 9, 15, "~You currently have~ $12500 ~on hand~"),
                    (11, 9, 15, "How many would you like to recruit? 2"),
                    (16, C, 15, "Sorry...You don't have enough money for that many Gang Members!")],
    "cops.ans": [(8, 9, 15, "~Money payed so far is~ $2500"),
                 (9, 9, 15, "~You currently have~ $31000"),
                 (11, 9, 15, "How much would you like to pay? : $7500"),
                 (16, C, 15, "Thank You!  ~Your total payoff is now~ $10000")],
    "weapon.ans": [(10, 9, 9, "(}B})uy a New Weapon (}F})orget it")],
    "protshop.ans": [(10, 9, 9, "(}B})uy some protection (}F})orget it")],
    "weapscre.ans": [(7 + i, 9, 11, f" ~{i + 1}>~ {n}") for i, n in enumerate(
        ["Tire Iron", "Spiked Baseball Bat", "Snub-Nose .38", "Sawed-Off Shotgun",
         "Chrome Tommy Gun"])] + [(7 + i, 55, 11, f"~$~ {p}") for i, p in enumerate(
             ["500", "2500", "9000", "30000", "75000"])] + [
        (13, 9, 9, "}I will buy back your} Tire Iron }for} $200"),
        (14, 9, 9, "}I will sell you the} Spiked Baseball Bat }for} $2500"),
        (15, 9, 11, "Do you agree? [}Y}/}N}]"),
        (16, C, 11, "~Thank You...for your purchase of the~ Spiked Baseball Bat")],
    "protect.ans": [(7 + i, 9, 11, f" ~{i + 1}>~ {n}") for i, n in enumerate(
        ["Leather Jacket", "Studded Leathers", "Flak Vest", "Steel-Plated Vest",
         "Stolen Riot Gear"])] + [(7 + i, 55, 11, f"~$~ {p}") for i, p in enumerate(
             ["400", "2000", "8000", "28000", "70000"])] + [
        (13, 9, 15, "~Currently you have the~ Leather Jacket"),
        (14, 9, 15, "~You currently have~ $1200"),
        (15, 9, 9, "Which Protection?[}Enter Number}] - 0 Quits")],
    "fight.ans": [(5, 21, 11, "64%"), (6, 23, 11, "100%"), (5, 68, 11, "18"),
                  (8, 9, 15, "~You encounter~ Iron Mike Kowalski"),
                  (10, 9, 12, "Iron Mike Kowalski }hits you *^BIG TIME^ for a} 40 }health decrease!}"),
                  (12, 9, 9, "[}F}]ight Him / [}H}]ospital / [}C}]hicken Out"),
                  (16, C, 9, "[}A}]ttack  /  [}R}]un For your Life")],
    "ghetto.ans": [(8, 9, 15, "~Your Health is currently at~ 64%"),
                   (10, 9, 9, "[}H}]eal As Much As Possible / [}F}]orget It"),
                   (16, C, 15, "Sorry...You don't have enough money for our services!")],
    "knockove.ans": [(8, 9, 15, "~You head into~ the coat check at the |Velvet Lounge|"),
                     (10, 9, 15, "There are other people in the store!  What do you do?"),
                     (12, 9, 9, "[}R}]ob The Store / [}F}]orget It"),
                     (13, 9, 12, "Too Bad...The Cops show up and bust you!"),
                     (14, 9, 15, "3 ~gang member(s) are taken away to jail...~"),
                     (15, 9, 15, "~You have to pay a fine of $~4711"),
                     (16, 9, 9, "Avoid the hassle and Pay the Cops off next time!")],
    "level.ans": [(8, 9, 15, "~You need~ 0 ~points to go to the Next Level!~"),
                  (9, 9, 15, "~You need $~0 ~to go to the Next Level!~"),
                  (10, 9, 15, "~You are currently at level~ 3"),
                  (11, 9, 9, "Do you wish to pay to go to the next level? [}Y}/}N}]"),
                  (14, C, 9, "Attack Strength raised by }100}"),
                  (15, C, 9, "Defensive Strength raised by }100}"),
                  (16, C, 15, "Thank You!  ~You are now at level~ 4")],
    "stat.ans": [(5, 27, 11, "Razor"), (6, 27, 9, "48211"), (7, 28, 9, "10000"),
                 (8, 27, 9, "17"), (9, 27, 9, "3"), (10, 27, 9, "88%"), (11, 28, 9, "31250"),
                 (12, 27, 9, "2"), (13, 27, 9, "4"), (14, 27, 9, "7"), (15, 27, 9, "3"),
                 (16, 27, 9, "1"), (14, 51, 11, "Sawed-Off Shotgun"),
                 (15, 52, 11, "Flak Vest")],
    "gangplay.ans": [(6, 16, 9, "Razor"), (11, 16, 15, "10"),
                     (11, 29, 9, "}<-} The number is }Lower} than that!"),
                     (13, 16, 15, "5"), (13, 29, 9, "}<-} The number is }Higher} than that!"),
                     (15, 16, 15, "7"), (15, 29, 12, "}<-} You got it!"),
                     (16, C, 15, "~Since you have~ 7 ~Gang Member(s)...I award you $~14000~!~")],
    "gangwin.ans": [(6, 24, 9, "Razor"),
                    (16, C, 9, "Hang on for a sec...}Reseting your stats!}")],
    "lastwin.ans": [(10, C, 15, "@[@ Razor @]@")],
    "black1.ans": [(11, 28, 15, "31250"), (13, 20, 15, "3"), (9, 43, 15, "500"),
                   (16, C, 9, "You don't have that much money!")],
    "black2.ans": [(8, 11, 15, "10"), (8, 19, 15, "||"), (13, 11, 15, "7"), (13, 19, 15, "9"),
                   (13, 27, 15, "4"), (11, 69, 15, "17"), (16, 69, 15, "20"), (4, 57, 9, "[}H}]it / [}S}]tand"),
                   (16, 8, 9, "}Okay!}  Now let's see what the Dealer does!")],
    "jtalk.ans": [(14, C, 11, "}`} Even when you're winnin', a punk can jump you. ^Watch your back.^ }'}"),
                  (16, C, 9, "You thank }Vinny} and decide to move on...")],
    "wall.ans": [(4 + i, 7, 9 + i % 7, t) for i, t in enumerate(
        ["Razor was here", "Razor                ", "The Boss cheats at his own game",
         "Knuckles Malone      ", "x" * 67, "Mad Dog              "])] + [
        (15, 7, 9, "Add your thoughts to the wall? [}Y}/}N}]")],
    "time.ans": [(10, 43, 15, "23 *}minute(s)}"), (13, 43, 15, "37 *}minute(s)}")],
    "closeme.ans": [(20, C, 14, "Thank you for using ^Asphalt Kings^"),
                    (22, C, 11, "Please wait while |The Night Shift BBS| reloads.")],
}

MARKERS = {"@": 11, "^": 12, "|": 13, "{": 14, "}": 15, "~": 9, "`": 10}


def segments(text, fg):
    """(char, colour) pairs of a text with paired colour codes, roughly as the game shows it."""
    out, i, stack = [], 0, []
    counts = {m: text.count(m) for m in MARKERS}
    while i < len(text):
        ch = text[i]
        dim = False
        if ch in "*%" and i + 1 < len(text) and (text[i + 1] in MARKERS or text[i + 1] in "*%"):
            j = i
            while text[j] in "*%":
                dim = dim or text[j] == "*"
                j += 1
            if text[j] in MARKERS and counts[text[j]] >= 2:
                i, ch = j, text[j]
        if ch in MARKERS and (stack and stack[-1][0] == ch or counts[ch] >= 2):
            if stack and stack[-1][0] == ch:
                stack.pop()
            else:
                col = MARKERS[ch] - (8 if dim else 0)
                stack.append((ch, col))
                counts[ch] -= 2
            i += 1
            continue
        out.append((ch, stack[-1][1] if stack else fg))
        i += 1
    return out


def main(argv):
    out_dir = argv[1] if len(argv) > 1 else "/tmp/preview"
    os.makedirs(out_dir, exist_ok=True)
    for name, f in sorted(screens.SCREENS.items()):
        c = f()
        c.rows = max(c.rows, 23)
        while len(c.cells) < c.rows:
            c.cells.append([[" ", 7, 0] for _ in range(80)])
        for row, col, fg, text in SAMPLES.get(name, []):
            segs = segments(text, fg)
            if col == C:
                col = max(1, (80 - len(segs)) // 2)
            for k, (ch, colour) in enumerate(segs):
                c.put(row, col + k, ch, colour, 0)
        if name not in ("closeme.ans", "main.ans"):
            c.text(23, 27, "{12} Press <{15}ENTER{12}> to Continue ")
        with open(os.path.join(out_dir, name), "wb") as fh:
            fh.write(c.encode())


if __name__ == "__main__":
    main(sys.argv)
