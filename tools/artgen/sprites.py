"""Small pictures drawn in half-block pixels: one character per pixel, '.' transparent."""

MOON = [
    "....wwwww....",
    "..wwwwwwwww..",
    ".wwwwwwwwgww.",
    "wwwgwwwwwwwww",
    "wwwwwwwwwwwww",
    "wwwwwwwgwwwww",
    ".wwwwwwwwwww.",
    "..wwwwwwwww..",
    "....wwwww....",
]

LAMP = [
    "..gggggggg..",
    ".gYYYYYYYYg.",
    "..yyyyyyyy..",
    ".....gg.....",
    ".....gg.....",
    ".....gg.....",
    ".....gg.....",
    ".....gg.....",
    ".....gg.....",
    ".....gg.....",
    ".....gg.....",
    ".....gg.....",
    ".....gg.....",
    ".....gg.....",
    ".....gg.....",
    "....gggg....",
    "...gggggg...",
]

HYDRANT = [
    "..rr..",
    ".rrrr.",
    "rrRRrr",
    ".rrrr.",
    ".rrrr.",
    "rrrrrr",
]

THUG = [
    "..kkk..",
    ".kkkkk.",
    "..kkk..",
    ".kkkkk.",
    "kkkkkkk",
    "k.kkk.k",
    "k.kkk.k",
    "..kkk..",
    "..k.k..",
    "..k.k..",
    ".kk.kk.",
]

BADGE = [
    "..YYY......YYY..",
    ".YYYYYYYYYYYYYY.",
    "YYYYYYYYYYYYYYYY",
    "YYYbbbbbbbbbbYYY",
    "YYYbYYYYYYYYbYYY",
    "YYYbYYbbbbYYbYYY",
    ".YYbYYYYYYYYbYY.",
    ".YYYbbbbbbbbYYY.",
    "..YYYYYYYYYYYY..",
    "...YYYYYYYYYY...",
    ".....YYYYYY.....",
    ".......YY.......",
]

PISTOL = [
    "...gggggggggggggggggg.",
    "..gWWWWWWWWWWWWWWWWWWg",
    "..gWWWWWWWWWWWWWWWWWg.",
    "..gggWWWWWggggggggg...",
    "...bbbb.g..g..........",
    "..bbbbb..gg...........",
    "..bbbb................",
    ".bbbb.................",
    ".bbbb.................",
    "bbbb..................",
]

KNIFE = [
    "WWWWWWWWWWWWg.......",
    ".WWWWWWWWWWWWgbbbbbbb",
    "..........gggbbbbbbbb",
]

VEST = [
    "..gg......gg..",
    ".gbbg....gbbg.",
    ".gbbbg..gbbbg.",
    ".gbbbbggbbbbg.",
    ".gbbbbbbbbbbg.",
    ".gbbbgbbgbbbg.",
    ".gbbbbbbbbbbg.",
    ".gbbbgbbgbbbg.",
    ".gbbbbbbbbbbg.",
    ".gbbbbbbbbbbg.",
    "..gggggggggg..",
]

CROSS = [
    "wwwwwwwwwwwwwwww",
    "wwwwwwRRRRwwwwww",
    "wwwwwwRRRRwwwwww",
    "wwwwwwRRRRwwwwww",
    "wwRRRRRRRRRRRRww",
    "wwRRRRRRRRRRRRww",
    "wwwwwwRRRRwwwwww",
    "wwwwwwRRRRwwwwww",
    "wwwwwwRRRRwwwwww",
    "wwwwwwwwwwwwwwww",
]

CROWN = [
    "..Y.......Y.......Y..",
    ".YYY.....YYY.....YYY.",
    "..Y.......Y.......Y..",
    "..YY.....YYY.....YY..",
    "..YYY...YYYYY...YYY..",
    "..YYYY.YYYYYYY.YYYY..",
    "..YYYYYYYYYYYYYYYYY..",
    "..YYRRYYYYBBYYYYGGY..",
    "..YYYYYYYYYYYYYYYYY..",
    "..bbbbbbbbbbbbbbbbb..",
]

BOSS = [
    ".....gggggggg.....",
    "....gggggggggg....",
    "....grrrrrrrrg....",
    ".gggggggggggggggg.",
    "......ssssss......",
    ".....sskssksss....",
    ".....ssssssss.....",
    ".....ssRRRss..YR..",
    "......sssssbbb....",
    ".......ssss.......",
    "...ggggwwwwgggg...",
    "..gggggwRRwggggg..",
    ".ggggggwRRwgggggg.",
    ".gggggggRRggggggg.",
]

VINNY = [
    ".......ssssss.......",
    ".....ssssssssss.....",
    "....gssssssssssg....",
    "....gsKKKssKKKsg....",
    "....gsswkssswksg....",
    ".....ssssssssss.....",
    ".....sssssbssss.....",
    ".....sKKKKKKKKs.....",
    "......ssrrrrss......",
    ".......ssssss.......",
    ".........ss.........",
    "...wwwwwwrrwwwwww...",
    "..bwwwwwrrrrwwwwwb..",
    ".bbbwwwwwrrwwwwbbbb.",
    "bbbbbwwwwwwwwwbbbbbb",
    "bbbbbbwwwwwwwbbbbbbb",
]

CLOCK = [
    "....wwwwwww....",
    "..ww.......ww..",
    ".w.....Y.....w.",
    "w......Y......w",
    "w......Y......w",
    "w......YYYYY..w",
    "w.............w",
    ".w...........w.",
    "..ww.......ww..",
    "....wwwwwww....",
]

CARD_A = [
    "wwwwwwww",
    "wRwwwwww",
    "wwwRwRww",
    "wwRRRRRw",
    "wwRRRRRw",
    "wwwRRRww",
    "wwwwRwww",
    "wwwwwwRw",
    "wwwwwwww",
]

CARD_B = [
    "wwwwwwww",
    "wkwwwwww",
    "wwwwkwww",
    "wwwkkkww",
    "wwkkkkkw",
    "wwwwkwww",
    "wwwkkkww",
    "wwwwwwkw",
    "wwwwwwww",
]

CHIPS = [
    ".RRRR.",
    "RwRRwR",
    ".RRRR.",
    ".BBBB.",
    "BwBBwB",
    ".BBBB.",
    ".GGGG.",
    "GwGGwG",
    ".GGGG.",
]

BOTTLE = [
    ".X.",
    ".X.",
    "XXX",
    "XXX",
    "XWX",
    "XXX",
]

SUN = [
    ".......RRRRRRR.......",
    "....RRRRRRRRRRRRR....",
    "..yyyyyyyyyyyyyyyyy..",
    ".yyyyyyyyyyyyyyyyyyy.",
    "YYYYYYYYYYYYYYYYYYYYY",
    "YYYYYYYYYYYYYYYYYYYYY",
]

MUGSHOT = [
    ".....gggg.....",
    "....gggggg....",
    "...gggggggg...",
    "...gggggggg...",
    "...gggggggg...",
    "....gggggg....",
    ".....gggg.....",
    ".....gggg.....",
    "..gggggggggg..",
    ".gggggggggggg.",
    "gggggggggggggg",
    "gggggggggggggg",
]
