"""The screens. Each function returns a Canvas; c.reserve() marks where the game prints, so the
generator can refuse a drawing that covers one of those places."""

import font
import sprites as sp
from canvas import Canvas
from common import *  # noqa: F403

SCREENS = {}
PROBLEMS = []  # texts that do not fit; the generator refuses to write while any remain


def screen(name):
    def reg(f):
        SCREENS[name] = f
        return f
    return reg


def frame(c, title, scheme="yellow", seed=1, tag=None, pillar_colour=RED, street_top=20):
    title_band(c, title, scheme, seed=seed, tag=tag)
    pillars(c, 4, street_top - 1, colour=pillar_colour)
    street(c, street_top)


def para(c, row, lines, col=6, fg=LCYAN):
    for i, line in enumerate(lines):
        if len(_plain(line)) > 71:
            PROBLEMS.append(f"line too long ({len(_plain(line))}): {_plain(line)}")
        c.text(row + i, col, line, fg)


def _plain(s):
    out, i = "", 0
    while i < len(s):
        if s[i] == "{":
            i = s.index("}", i) + 1
            continue
        out += s[i]
        i += 1
    return out


def heading(c, row, text, col=6, colour=YELLOW):
    c.text(row, col, f"{{{colour}}}▐{{15}} {text} {{{colour}}}▌")


# ---------------------------------------------------------------------------- start-up

@screen("open.ans")
def opening():
    c = Canvas(21)
    for (r, col) in [(1, 4), (1, 19), (1, 33), (1, 47), (1, 62), (1, 75), (9, 6), (5, 64),
                     (10, 3), (6, 5), (10, 76), (5, 30)]:
        c.put(r, col, "·", WHITE)
    c.sprite(10, 67, sp.MOON, {"w": BWHITE, "g": WHITE})
    font.centred(c, 2, "ASPHALT", NEON["yellow"][0], scale=2, shadow=RED)
    font.centred(c, 6, "KINGS", NEON["red"][0], scale=2, shadow=MAGENTA, right=66)
    c.ctext(10, "{8}─── {13}rule the streets {8}·{13} own the night {8}───", right=66)
    # the city on pixel rows 19-32 (text rows 10-17), the sidewalk under it
    skyline(c, 21, 32, 1, 80, seed=11, lit=0.4)
    skyline(c, 26, 32, 1, 80, seed=12, lit=0.5)
    for col in range(1, 81):
        c.pixel(33, col, GREY)
    c.sprite(21, 12, sp.LAMP, {"g": GREY, "Y": YELLOW, "y": BROWN})
    c.sprite(32, 4, sp.HYDRANT, {"r": RED, "R": LRED})
    c.text(19, 22, "{8}v1.2")
    for r in (20, 21):
        for col in range(1, 81):
            c.put(r, col, "░", GREY)
    for col in range(3, 80, 8):
        for k in range(4):
            c.put(20, col + k, "▄", YELLOW)
    c.reserve(18, 28, 53, "Running On: and the BBS name")
    c.reserve(19, 28, 53, "Your Sysop: and the sysop's name")
    return c


@screen("screen.ans")
def new_player():
    c = Canvas(22)
    frame(c, "NEW BLOOD", "green", seed=3)
    c.vline(6, 4, 19, "│", GREEN)
    c.vline(75, 4, 19, "│", GREEN)
    c.text(13, 9, "{8}Your alias is the name the street knows you by: up to 20 letters,")
    c.text(14, 9, "{8}no quotation marks, and nobody else may already go by it.")
    c.text(18, 9, "{10}» {2}It goes on the top ten and, one day, on the winner's board.")
    for r, what in ((4, "welcome"), (6, "not a player here + name"), (8, "play? [Y/N]"),
                    (10, "alias prompt"), (11, "alias confirmation"), (16, "alias messages")):
        c.reserve(r, 9, 65, what)
    return c


# ---------------------------------------------------------------------------- instructions

def wrap(text, width):
    """Breaks text (with {N} colour switches) into lines of at most width visible
    characters; a colour switch carries over to the next line."""
    lines, cur, cur_len, colour = [], "", 0, ""
    for word in text.split(" "):
        wlen = len(_plain(word))
        if cur and cur_len + 1 + wlen > width:
            lines.append(cur)
            cur, cur_len = colour, 0
        if cur_len:
            cur += " "
            cur_len += 1
        cur += word
        cur_len += wlen
        for i in range(len(word)):
            if word[i] == "{":
                colour = word[i:word.index("}", i) + 1]
    lines.append(cur)
    return lines


def rules_page(n, title, scheme, seed, sections, gap=True):
    """A page of rules: sections of (heading, text) flowed from row 5 down to row 19."""
    c = Canvas(22)
    frame(c, title, scheme, seed=seed)
    c.text(4, 65, f"{{8}}page {{15}}{n}{{8}} of {{15}}5")
    row = 5
    for i, (head, body) in enumerate(sections):
        if head:
            heading(c, row, head)
            row += 1
        for para_text in body if isinstance(body, list) else [body]:
            for line in wrap(para_text, 70):
                c.text(row, 6, line, LCYAN)
                row += 1
        if gap and i + 1 < len(sections):
            row += 1
    if row - 1 > 19:
        PROBLEMS.append(f"rules page {n} runs to row {row - 1}")
    return c


W = "{15}"   # figures stand out in white
T = "{11}"   # the text colour


@screen("instruc1.ans")
def instruc1():
    return rules_page(1, "THE RULES", "yellow", 21, [
        ("WELCOME TO THE ASPHALT",
         f"You run a street gang under an alias. You start at {W}level 1{T} with {W}$1000{T}, "
         f"{W}100%{T} health, and an {W}Attack{T} and a {W}Defensive{T} strength of {W}100{T} "
         "each."),
        ("THE GOAL",
         f"Climb the ten levels, then beat {W}the Boss{T} at his number game while you stand "
         f"at {W}level 10{T}. Do that and you are King of the Asphalt: your alias goes up as "
         "the last winner, and you start over from the gutter."),
        ("EVERY DAY IS A NEW DAY",
         ["Fights, robberies, Boss visits, blackjack hands and talks with Vinny are rationed: "
          "the sysop sets how many a day. Your first call of a new day fills them up again "
          f"and puts your health back at {W}100%{T}.",
          f"{{14}}Quit with Q{T} to keep the day's work. Get killed: you sit out the day."]),
    ])


@screen("instruc2.ans")
def instruc2():
    return rules_page(2, "FIGHTS", "red", 22, [
        ("FIGHTING PUNKS  {12}F",
         [f"A punk steps out of the alley. {W}F{T}ight him, see the {W}H{T}ospital first, or "
          f"{W}C{T}hicken out before a punch is thrown, which costs nothing. Each exchange "
          f"puts your {W}Attack{T} and {W}Defensive{T} strength up against two rolls that grow "
          "with your level. The top roll at each level:",
          "{8}lvl {15}1{8}:{14}135  {15}2{8}:{14}280  {15}3{8}:{14}330  {15}4-5{8}:{14}590  "
          "{15}6-7{8}:{14}940  {15}8-9{8}:{14}1240  {15}10{8}:{14}1340",
          "{11}Beat both rolls and you land a punch, maybe two, though a punk can still "
          f"surprise you. Fall short and he hits you, sometimes for {W}40{T}. Then {W}A{T}ttack "
          f"again, or {W}R{T}un for your life (that uses up a fight)."]),
        ("THE PAYOFF",
         [f"Kill him and search the body: up to {W}$1000{T} at level 1, up to {W}$5500{T} at "
          f"level 10, plus up to {W}1000{T} points. Every kill uses a fight of the day.",
          f"{{12}}Health at 0%: you're dead.{T} No more fights, robberies or Boss visits today. "
          "Stay ahead of the rolls with weapons, protection and levels."]),
    ])


@screen("instruc3.ans")
def instruc3():
    return rules_page(3, "GEAR UP", "cyan", 23, [
        ("WEAPONS  {14}W{15}   AND   PROTECTION  {14}D",
         f"Each shop sells five grades, better and dearer as the number rises. A weapon adds "
         f"its bonus to your {W}Attack{T}, protection to your {W}Defensive{T} strength. You "
         f"carry one of each and only ever trade {W}up{T}: the shop takes your old piece at "
         "its buy-back price toward the new one, and the old bonus stays with you, so every "
         "purchase stacks on top."),
        ("THE HOSPITAL  {14}H",
         f"The doc patches you up at {W}$5{T} a point of health, as much as your cash covers. "
         "You can go straight there from a fight: the punk will wait."),
        ("YOUR GANG  {14}R",
         f"Soldiers cost {W}$1000{T} a head, {W}ten{T} at most. The Boss pays by the head, and "
         "when the cops bust you they haul some of them off to jail."),
    ])


@screen("instruc4.ans")
def instruc4():
    c = rules_page(4, "MOVING UP", "magenta", 24, [
        ("KNOCKING OVER STORES  {13}K",
         f"Case a store, then {W}R{T}ob it or {W}F{T}orget it (forgetting is free). Most "
         f"jobs pay up to {W}$500 times your level{T} and up to {W}1500{T} points; now and "
         "then the clerk runs you out empty-handed."),
        ("THE COPS  {13}P",
         f"From {W}level 3{T} the cops can bust a job: a fine out of your cash and some of "
         f"your gang to jail. Pay them {W}$10000{T} or more and they look away until you go "
         f"up a level; then the envelope starts again from {W}zero{T}."),
        ("GOING UP  {13}T",
         f"To leave a level you need the points {W}and{T} the cash below; the move costs "
         f"{W}$10000{T} and gives {W}+100{T} Attack, {W}+100{T} Defensive and {W}+1000{T} "
         "points."),
    ], gap=False)
    rows = [(1, 10000, 10000), (2, 40000, 30000), (3, 70000, 50000), (4, 100000, 70000),
            (5, 130000, 90000), (6, 160000, 110000), (7, 190000, 130000),
            (8, 220000, 150000), (9, 250000, 200000)]
    hdr = "{8}lvl  points    cash"
    for k in range(3):
        c.text(16, 7 + k * 23, hdr)
    for i, (lv, p, m) in enumerate(rows):
        col = 7 + (i // 3) * 23
        row = 17 + i % 3
        c.text(row, col, f"{{15}}{lv:>3}{{14}}{p:>8}{{10}}{m:>8}")
    return c


@screen("instruc5.ans")
def instruc5():
    return rules_page(5, "THE BOSS", "green", 25, [
        ("THE BOSS  {10}V",
         [f"He thinks of a number from {W}1 to 20{T}; you get {W}three{T} guesses, and he says "
          f"{W}Higher{T} or {W}Lower{T} after each. Guess it and he pays {W}$500{T} for every "
          f"gang member times your level, plus {W}1000{T} points. No gang, no pay.",
          "{14}At level 10 the right guess wins the game."]),
        ("THE BAR  {10}G",
         f"{W}Blackjack{T}: beat the dealer and your bet comes back three times over, plus "
         f"{W}1000{T} points. {W}Vinny{T} the bartender hears things; buy him a minute. "
         f"{W}The Wall{T}: read what the street writes, and add a line of your own."),
        ("THE REST",
         ["{14}C{11} stats  {14}L{11} top ten  {14}S{11} last winner  {14}Y{11} time left  "
          "{14}I{11} rules  {14}Q{11} quit",
          "{8}\"The street don't wait, kid. Get out there.\"  {7}-- Vinny"]),
    ])


# ---------------------------------------------------------------------------- main menu

@screen("main.ans")
def main_menu():
    c = Canvas(22)
    font.draw(c, 1, 2, "ASPHALT KINGS", NEON["yellow"][0])
    pillars(c, 4, 19)
    street(c, 20)
    c.text(5, 8, "{8}──{12}▐{15} THE STREET {12}▌{8}" + "─" * 17)
    c.text(5, 44, "{8}──{13}▐{15} THE LIFE {13}▌{8}" + "─" * 17)
    left = [("F", "Fight Punks"), ("K", "Knock Over a Store"), ("H", "Hospital"),
            ("R", "Recruit Gang Members"), ("P", "Pay Off the Cops"), ("W", "Weapon Shop"),
            ("D", "Defense (Protection) Shop"), ("V", "Visit the Boss")]
    right = [("T", "Try for the Next Level"), ("C", "Check Your Stats"), ("G", "Go to the Bar"),
             ("L", "List the Top Ten"), ("S", "See the Last Winner"), ("Y", "Your Time Left"),
             ("I", "Instructions"), ("Q", "Quit to the BBS")]
    for i, (k, t) in enumerate(left):
        c.text(7 + i, 9, key(k, t))
    for i, (k, t) in enumerate(right):
        c.text(7 + i, 45, key(k, t))
    c.ctext(16, "{8}Fights, robberies, Boss visits, hands and talks refill every new day.",
            left=5, right=76)
    c.hline(19, 5, 29, "═", BLUE)
    c.put(19, 30, "╡", BLUE)
    c.put(19, 50, "╞", BLUE)
    c.hline(19, 51, 76, "═", BLUE)
    c.reserve(19, 31, 19, "Enter-Choice:-[ ] and the key")
    return c


# ---------------------------------------------------------------------------- gang and cops

@screen("recruit.ans")
def recruit():
    c = Canvas(22)
    frame(c, "RECRUIT", "green", seed=31)
    c.text(5, 9, "{10}Every soldier costs {15}$1000{10}. A crew tops out at {15}10{10}.")
    c.text(6, 9, "{8}" + "─" * 40)
    for i, x in enumerate((51, 58, 65)):
        c.sprite(12 - (i % 2) * 2, x, sp.THUG, {"k": [BLUE, GREY, BLUE][i]})
    c.pixel(11, 60, LRED)  # a cigarette in the dark
    c.hline(14, 49, 74, "▀", GREY)
    c.text(13, 9, "{8}The Boss pays by the head.")
    c.text(14, 9, "{8}The cops like to jail them.")
    c.text(18, 9, "{2}Just press {10}Enter{2} to walk away without hiring anybody.")
    c.reserve(8, 9, 31, "members")
    c.reserve(9, 9, 39, "money")
    c.reserve(11, 9, 38, "how many prompt")
    c.reserve(16, 8, 63, "recruit messages")
    return c


@screen("cops.ans")
def cops():
    c = Canvas(22)
    frame(c, "PAYOFF", "blue", seed=41, pillar_colour=BLUE)
    c.text(5, 9, "{9}Round the back of the precinct.")
    c.text(6, 9, "{8}A fat envelope buys a blind eye.")
    c.sprite(11, 58, sp.BADGE, {"Y": YELLOW, "b": BROWN})
    for k in range(8):
        c.put(5, 62 + k, "▄", LRED if k < 4 else LBLUE)
    c.text(13, 59, "{9}CITY POLICE")
    c.text(13, 9, "{8}From level 3 on, {7}$10000{8} in the envelope")
    c.text(14, 9, "{8}keeps you from busts. A level-up empties it.")
    c.text(18, 9, "{1}Press {9}Enter{1} with no amount to leave.")
    c.reserve(8, 9, 34, "paid so far")
    c.reserve(9, 9, 31, "money")
    c.reserve(11, 9, 43, "amount prompt")
    c.reserve(16, 15, 49, "payoff messages")
    return c


# ---------------------------------------------------------------------------- shops

def shop_entry(title, scheme, seed, blurb, reserve_w):
    c = Canvas(22)
    frame(c, title, scheme, seed=seed)
    c.text(5, 9, blurb[0])
    c.text(6, 9, blurb[1])
    c.text(15, 9, "{8}Trade up only. Your old piece goes back at its buy-back price,")
    c.text(16, 9, "{8}and everything you ever bought still counts for your strength.")
    c.reserve(10, 9, reserve_w, "offer and key")
    return c


@screen("weapon.ans")
def weapon():
    c = shop_entry("WEAPONS", "red", 51,
                   ["{12}Rocco's Hardware{8}, back door.",
                    "{7}No receipts. No questions."], 35)
    c.sprite(11, 53, sp.PISTOL, {"g": GREY, "W": WHITE, "b": BROWN})
    c.sprite(25, 53, sp.KNIFE, {"W": BWHITE, "g": GREY, "b": BROWN})
    return c


@screen("protshop.ans")
def protshop():
    c = shop_entry("ARMOR", "cyan", 52,
                   ["{11}Army-Navy Annie's{8}, loading dock.",
                    "{7}Whatever fell off the truck this week."], 35)
    c.sprite(12, 59, sp.VEST, {"g": GREY, "b": BLUE})
    return c


def shop_list(title, scheme, seed, what):
    c = Canvas(22)
    frame(c, title, scheme, seed=seed)
    c.text(5, 9, f"{{8}}No. {{15}}{what}")
    c.text(5, 55, "{15}Price")
    c.text(6, 9, "{8}" + "─" * 59)
    for r in range(7, 12):
        c.text(r, 35, "{8}" + "·" * 19)
        c.reserve(r, 9, 25, "number and name")
        c.reserve(r, 55, 10, "price")
    c.text(12, 9, "{8}" + "─" * 59)
    for r in (13, 14, 15, 16):
        c.reserve(r, 9, 60, "what you have, the offer, messages")
    c.text(18, 9, "{8}Press {7}0{8} to leave the counter.")
    return c


@screen("weapscre.ans")
def weapscre():
    return shop_list("WEAPONS", "red", 51, "Weapon")


@screen("protect.ans")
def protect():
    return shop_list("ARMOR", "cyan", 52, "Protection")


# ---------------------------------------------------------------------------- fights

@screen("fight.ans")
def fight():
    c = Canvas(22)
    frame(c, "RUMBLE", "red", seed=7)
    c.text(5, 7, "{11}Your Health{8}:")
    c.text(6, 7, "{11}Punk's Health{8}:")
    c.text(5, 55, "{11}Fights Left{8}:")
    c.hline(7, 5, 76, "─", GREY)
    c.hline(17, 5, 76, "─", GREY)
    c.text(18, 7, "{8}Your {7}Attack{8} and {7}Defensive{8} strength against his rolls decide")
    c.text(19, 7, "{8}each exchange. Running costs a fight; dying costs you the day.")
    c.reserve(5, 21, 5, "health")
    c.reserve(6, 23, 5, "punk's health")
    c.reserve(5, 68, 5, "fights left")
    for r in range(8, 17):
        c.reserve(r, 9, 66, "fight texts")
    return c


@screen("ghetto.ans")
def hospital():
    c = Canvas(22)
    frame(c, "HOSPITAL", "cyan", seed=61, pillar_colour=WHITE)
    c.text(5, 9, "{11}County General{8}, back entrance.")
    c.text(6, 9, "{7}The doc doesn't ask how it happened.")
    c.sprite(12, 58, sp.CROSS, {"w": BWHITE, "R": LRED})
    c.text(13, 9, "{15}$5{8} for every point of health, as much as your cash covers.")
    c.text(18, 9, "{3}Cash only. No insurance, no names, no police reports.")
    c.reserve(8, 9, 34, "health now")
    c.reserve(10, 9, 42, "heal or forget and key")
    c.reserve(16, 13, 53, "hospital messages")
    return c


@screen("knockove.ans")
def robbery():
    c = Canvas(22)
    frame(c, "STICK UP", "magenta", seed=71, pillar_colour=MAGENTA)
    c.text(5, 9, "{13}Pick a store, pull down your hat, and walk in like you own it.")
    for r in (8, 10, 12, 13, 14, 15, 16):
        c.reserve(r, 9, 56, "robbery texts")
    c.text(18, 9, "{8}From level 3 on the cops can bust you, unless they've had {7}$10000")
    c.text(19, 9, "{8}from you since your last level-up.")
    # a shop window with a neon OPEN sign
    c.box(8, 67, 15, 75, GREY)
    c.text(10, 69, "{12}OPEN")
    c.text(12, 68, "{8}░░░░░░░")
    c.text(13, 68, "{8}░{14}$${8}░{10}▄▄{8}░")
    return c


# ---------------------------------------------------------------------------- levels, stats

@screen("level.ans")
def level():
    c = Canvas(22)
    frame(c, "LEVEL UP", "yellow", seed=81)
    c.text(5, 9, "{14}Want to move up? {8}Show me the points {7}and{8} the cash.")
    c.text(5, 61, "{15}lv {14}points {10}cash")
    rows = ["10K", "40K", "70K", "100K", "130K", "160K", "190K", "220K", "250K"]
    cash = ["10K", "30K", "50K", "70K", "90K", "110K", "130K", "150K", "200K"]
    for i in range(9):
        c.text(6 + i, 61, f"{{15}}{i + 1:>2} {{14}}{rows[i]:>6} {{10}}{cash[i]:>4}")
    c.text(15, 61, "{15}10 {12}  the top")
    c.text(18, 9, "{8}The move costs {7}$10000{8}: {7}+100{8} Attack, {7}+100{8} Defensive, "
           "{7}+1000{8} points.")
    c.text(19, 9, "{8}The cops' envelope starts again from zero.")
    for r in (8, 9, 10, 11):
        c.reserve(r, 9, 50, "needs, level and offer")
    for r in (14, 15, 16):
        c.reserve(r, 21, 39, "raised messages")
    return c


@screen("stat.ans")
def status():
    c = Canvas(22)
    frame(c, "RAP SHEET", "blue", seed=91, pillar_colour=BLUE)
    labels = [
        (5, "Alias", 27), (6, "Points", 27), (7, "Paid to the Cops", 28),
        (8, "Fights Left Today", 27), (9, "Boss Visits Left", 27), (10, "Health", 27),
        (11, "Cash on Hand", 28), (12, "Robberies Left", 27), (13, "Level", 27),
        (14, "Gang Members", 27), (15, "Blackjack Hands", 27), (16, "Talks with Vinny", 27),
    ]
    widths = {5: 20, 6: 11, 7: 11, 8: 6, 9: 6, 10: 5, 11: 11, 12: 6, 13: 3, 14: 3, 15: 6,
              16: 6}
    for row, text, col in labels:
        # "Label....." ends two columns before the figure; money gets its "$" right before it
        dots = "." * (20 - len(text) + (1 if col == 28 else 0))
        s = f"{{11}}{text}{{8}}{dots}"
        if col == 28:
            s += "{15}$"
        c.text(row, 6, s)
        c.reserve(row, col, widths[row], text)
    c.text(14, 41, "{11}Weapon{8}...")
    c.text(15, 41, "{11}Protection")
    c.reserve(14, 51, 21, "weapon")
    c.reserve(15, 52, 18, "protection")
    # mugshot against a height chart
    for k, r in enumerate(range(4, 12)):
        c.text(r, 53, "{8}─" + (f"{{7}}{7 - k // 2}" if k % 2 == 0 else ""))
        c.text(r, 73, "{8}─")
    c.sprite(6, 57, sp.MUGSHOT, {"g": GREY})
    c.box(10, 56, 12, 71, BWHITE)
    c.text(11, 60, "{15}AK-0451")
    c.text(17, 41, "{8}Known associates: {7}plenty")
    c.text(18, 9, "{8}Everything here is what the precinct knows about you tonight.")
    return c


# ---------------------------------------------------------------------------- the Boss

@screen("gangplay.ans")
def boss():
    c = Canvas(22)
    frame(c, "THE BOSS", "red", seed=101)
    c.text(6, 7, "{8}Come in,")
    c.text(8, 7, "{7}\"I'm thinking of a number, {15}1{7} to {15}20{7}. Three guesses.")
    c.text(9, 7, "{7} Get it and I pay {15}$500{7} a soldier, times your level.\"")
    for i, r in enumerate((11, 13, 15)):
        c.text(r, 6, f"{{8}}Guess {{15}}{i + 1}")
        c.text(r, 14, "{12}»")
        c.reserve(r, 16, 48, "guess and answer")
        c.reserve(r, 5, 1, "a clear column inside the frame")
    c.sprite(6, 58, sp.BOSS, {"g": GREY, "r": RED, "s": BROWN, "k": 0,
                              "R": LRED, "Y": YELLOW, "b": WHITE, "w": BWHITE})
    c.reserve(6, 16, 20, "alias")
    c.reserve(16, 8, 64, "Boss's verdict")
    c.text(18, 7, "{8}Type a number and press {7}Enter{8}; he tells you {7}Higher{8} or {7}Lower{8}.")
    c.text(19, 7, "{8}At level 10 the right number wins the whole game.")
    return c


def BLACK_OR(v):
    return v


@screen("gangwin.ans")
def gangwin():
    c = Canvas(22)
    frame(c, "NEW KING!", "yellow", seed=111)
    c.text(6, 9, "{14}Long live King")  # the alias follows after a blank, at column 24
    c.sprite(14, 30, sp.CROWN, {"Y": YELLOW, "R": LRED, "B": LBLUE, "G": LGREEN, "b": BROWN})
    c.ctext(13, "{15}You guessed the Boss's number at level 10. The street is yours.",
            left=5, right=76)
    c.ctext(14, "{7}Your alias goes up on the winner's board, for everybody to see.",
            left=5, right=76)
    c.ctext(18, "{8}Then it starts again: level 1, $1000, and a long way back up.", left=5,
            right=76)
    c.reserve(6, 23, 21, "a blank and the alias")
    c.reserve(16, 8, 64, "resetting message")
    return c


@screen("lastwin.ans")
def lastwin():
    c = Canvas(22)
    frame(c, "HALL OF KINGS", "yellow", seed=121)
    c.sprite(6, 30, sp.CROWN, {"Y": YELLOW, "R": LRED, "B": LBLUE, "G": LGREEN, "b": BROWN})
    c.ctext(9, "{8}The last one to beat the Boss at level 10:", left=5, right=76)
    c.text(10, 22, "{14}»»")
    c.text(10, 57, "{14}««")
    c.ctext(13, "{7}Beat him yourself and this spot is yours.", left=5, right=76)
    c.reserve(10, 25, 30, "last winner")
    return c


# ---------------------------------------------------------------------------- the bar

@screen("thebar.ans")
def bar():
    c = Canvas(22)
    frame(c, "THE BAR", "magenta", seed=131, pillar_colour=MAGENTA)
    c.text(5, 9, "{13}The Velvet Crowbar{8}. Smoke, bad jazz, and {7}Vinny{8} behind the bar.")
    c.text(7, 12, key("P", "Play blackjack with the house", tc=LMAGENTA))
    c.text(9, 12, key("T", "Talk to Vinny", tc=LMAGENTA))
    c.text(11, 12, key("R", "Read and write on the Wall", tc=LMAGENTA))
    c.text(13, 12, key("L", "Leave the bar", tc=LMAGENTA))
    c.text(15, 32, "{8}What'll it be? {15}[")
    c.text(15, 49, "{15}]")
    c.reserve(15, 48, 1, "the key")
    # shelf of bottles
    for i, (x, col) in enumerate(zip(range(52, 75, 4), [GREEN, BROWN, LRED, GREEN, YELLOW,
                                                        BROWN])):
        c.sprite(14, x, sp.BOTTLE, {"X": col, "W": WHITE})
    c.hline(11, 51, 76, "▀", BROWN)
    c.hline(17, 5, 76, "▄", BROWN)
    c.hline(18, 5, 76, "█", BROWN)
    return c


@screen("blackins.ans")
def blackins():
    c = Canvas(22)
    frame(c, "BLACKJACK", "green", seed=141, pillar_colour=GREEN)
    heading(c, 5, "HOW THE HOUSE PLAYS", colour=LGREEN)
    para(c, 6, [
        "{10}■{11} You and the dealer get two cards each. On the deal a card is worth",
        "  {15}1 to 11{11}; every card after that {15}1 to 10{11}. No suits, no soft aces.",
        "{10}■{11} Two 11s on the deal count as {15}12{11}.",
        "{10}■{11} {15}21{11} on the deal is {15}Blackjack{11} and wins at once, unless the dealer has",
        "  one too (a push). The dealer's Blackjack beats anything else.",
        "{10}■{11} {15}H{11}it for another card or {15}S{11}tand. Over 21 you bust and the bet is gone.",
        "{10}■{11} The dealer draws until he has {15}16 or more{11}, then stands.",
        "{10}■{11} Closer to 21 wins; a tie is a push and you get your bet back.",
        "{10}■{11} A win pays {15}3 times{11} your bet (the bet and twice more) and {15}1000{11} points.",
        "{10}■{11} Bet {15}0{11} to walk away. The house deals so many hands a day, no more.",
    ])
    return c


@screen("black1.ans")
def black1():
    c = Canvas(22)
    frame(c, "BLACKJACK", "green", seed=141, pillar_colour=GREEN)
    c.text(9, 13, "{10}Place your bet, high roller{8}: {15}$")
    c.text(11, 13, "{11}Cash on hand{8}: {15}$")
    c.text(13, 8, "{11}Hands left{8}:")
    c.reserve(9, 43, 10, "bet")
    c.reserve(11, 28, 11, "money")
    c.reserve(13, 20, 6, "hands left")
    c.reserve(16, 24, 31, "too much money message")
    c.sprite(8, 57, sp.CARD_A, {"w": BWHITE, "R": LRED})
    c.sprite(10, 66, sp.CARD_B, {"w": BWHITE, "k": 0})
    c.sprite(22, 60, sp.CHIPS, {"R": LRED, "B": LBLUE, "G": LGREEN, "w": BWHITE})
    c.sprite(24, 67, sp.CHIPS, {"R": LGREEN, "B": LRED, "G": LBLUE, "w": BWHITE})
    c.text(18, 8, "{2}Bet {10}0{2} (or just press {10}Enter{2}) to walk away from the table.")
    return c


@screen("black2.ans")
def black2():
    c = Canvas(22)
    frame(c, "BLACKJACK", "green", seed=141, pillar_colour=GREEN)
    c.text(4, 7, "{8}Dealer stands on {7}16{8}. Wins pay {7}3{8} to {7}1{8}.")
    # The totals are printed on rows 11 and 16; each row names whose total it is, and row 11
    # (just above the player's cards) carries nothing of the player's.
    c.text(6, 10, "{10}The Dealer")
    c.text(15, 10, "{10}You")
    for k in range(8):
        x = 10 + 8 * k
        fg = BWHITE if k < 2 else GREEN
        c.box(7, x, 9, x + 3, fg)
        c.box(12, x, 14, x + 3, fg)
        c.reserve(8, x + 1, 2, "dealer card")
        c.reserve(13, x + 1, 2, "player card")
    c.text(11, 61, "{10}Dealer{8}:")
    c.text(16, 64, "{10}You{8}:")
    c.reserve(11, 69, 3, "dealer total")
    c.reserve(16, 69, 3, "player total")
    c.reserve(4, 57, 16, "hit or stand")
    c.reserve(16, 8, 52, "hand messages")
    c.hline(18, 5, 76, "▀", GREEN)
    return c


@screen("jtalk.ans")
def vinny():
    c = Canvas(22)
    frame(c, "VINNY", "magenta", seed=151, pillar_colour=MAGENTA)
    c.sprite(6, 29, sp.VINNY, {"s": BROWN, "K": 0, "g": GREY, "w": BWHITE, "k": 0, "b": RED,
                               "r": RED})
    c.text(5, 52, "{8}Vinny polishes the same")
    c.text(6, 52, "{8}glass he's polished since")
    c.text(7, 52, "{8}nineteen sixty-two, leans")
    c.text(8, 52, "{8}in, and says low:")
    c.text(12, 6, "{13}" + "─" * 22, MAGENTA)
    c.text(12, 54, "{13}" + "─" * 22, MAGENTA)
    c.reserve(14, 5, 72, "Vinny's saying")
    c.reserve(16, 20, 40, "thanks")
    c.hline(18, 5, 76, "▄", BROWN)
    c.hline(19, 5, 76, "█", BROWN)
    return c


@screen("wall.ans")
def wall():
    c = Canvas(22)
    frame(c, "THE WALL", "yellow", seed=161)
    c.text(14, 7, "{8}" + "▀" * 67)
    c.ctext(14, "{8}▀▀ {13}spray your own {8}▀▀", left=7, right=73)
    for r in range(4, 14):
        c.reserve(r, 7, 67, "wall lines")
    for r in range(15, 20):
        c.reserve(r, 7, 67, "prompt, entry bar, message")
    for r in range(4, 20):
        c.put(r, 5, "▐", RED)
        c.put(r, 75, "▌", RED)
    return c


# ---------------------------------------------------------------------------- time, goodbye

@screen("time.ans")
def time_left():
    c = Canvas(22)
    frame(c, "THE CLOCK", "blue", seed=171, pillar_colour=BLUE)
    c.text(10, 22, "{11}Time on the street{8}:")
    c.text(13, 22, "{11}Time you have left{8}:")
    c.reserve(10, 43, 16, "minutes used")
    c.reserve(13, 43, 16, "minutes left")
    c.sprite(12, 62, sp.CLOCK, {"w": BWHITE, "Y": YELLOW})
    c.text(6, 9, "{9}Somewhere a church bell says it's late. {8}The street doesn't care.")
    c.text(17, 9, "{8}When your time runs out the BBS takes you back, ready or not.")
    return c


@screen("closeme.ans")
def closing():
    c = Canvas(19)
    for (r, col) in [(1, 6), (2, 22), (1, 40), (3, 55), (2, 70), (4, 12), (5, 77)]:
        c.put(r, col, "·", WHITE)
    font.centred(c, 2, "LATER", NEON["yellow"][0], scale=2, shadow=RED)
    font.centred(c, 6, "KING", NEON["red"][0], scale=2, shadow=MAGENTA)
    c.ctext(10, "{8}The sun's coming up over the asphalt. {7}Get some sleep.")
    skyline(c, 24, 31, 1, 80, seed=191, lit=0.15)
    c.sprite(23, 30, sp.SUN, {"R": RED, "y": BROWN, "Y": YELLOW}, behind=True)
    for col in range(1, 81):
        c.put(17, col, "▀", GREY)
    for col in range(1, 81):
        c.put(18, col, "░", GREY)
        c.put(19, col, "░", GREY)
    for col in range(3, 80, 8):
        for k in range(4):
            c.put(18, col + k, "▄", YELLOW)
    c.ctext(19, " {8}░▒▓{15} ASPHALT KINGS {8}▓▒░ ")
    return c
