#!/usr/bin/env python3
"""Writes the PCBoard fixtures of the drop-file tests: PCBOARD.SYS, PCBOARD.DAT, the users
file USERS (caller JOHN DOE at record 42 among other callers) and two USERS.SYS files, one
with the 258-byte header of version 1450 and one with the 285-byte header of version 1500.
Run it in this directory; the files are committed, so it is only needed to change them."""
import struct


def text(s, n, pad=b" "):
    b = s.encode("latin-1")[:n]
    return b + pad * (n - len(b))


def cstr(s, n):
    return text(s, n, b"\0")


def pcboard_sys():
    r = bytearray()
    r += b"-1"            # 0 display on
    r += b" 0"            # 2 printer off
    r += b"-1"            # 4 page bell on
    r += b" 0"            # 6 caller alarm off
    r += b" "             # 8 sysop flag
    r += b"-1"            # 9 error corrected
    r += b"Y"             # 11 graphics
    r += b"U"             # 12 node chat
    r += text("38400", 5)  # 13 port speed
    r += text("14400", 5)  # 18 connect speed
    r += struct.pack("<h", 42)   # 23 user record
    r += text("JOHN", 15)  # 25 first name
    r += text("SECRET", 12)  # 40 password
    r += struct.pack("<h", 13 * 60 + 55)  # 52 logon minute
    r += struct.pack("<h", 5)    # 54 minutes used
    r += b"13:55"         # 56 logon time
    r += struct.pack("<h", 60)   # 61 minutes allowed
    r += struct.pack("<h", 2048)  # 63 K allowed
    r += bytes([0])       # 65 conference
    r += bytes([0x01, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                0x00, 0x00])  # 66 conferences joined / scanned maps
    r += text("", 4)      # 80 language
    r += text("JOHN DOE", 25)  # 84 full name
    r += struct.pack("<h", 30)   # 109 minutes left
    r += bytes([1])       # 111 node
    r += b"02:30"         # 112 event time
    r += b"-1"            # 117 event active
    r += b" 0"            # 119 slide event
    r += struct.pack("<i", 0)    # 121 memorized message
    r += b"1"             # 125 port
    r += b"\0\0"          # 126 reserved
    assert len(r) == 128
    return bytes(r)


def user_record(name, city, password, bphone, hphone, last, sec, times, comment, exp,
                elapsed):
    r = bytearray()
    r += text(name, 25)       # 0
    r += text(city, 24)       # 25
    r += text(password, 12)   # 49
    r += text(bphone, 13)     # 61
    r += text(hphone, 13)     # 74
    r += text(last, 6)        # 87 last date on YYMMDD
    r += text("21:40", 5)     # 93 last time on
    r += b"N"                 # 98 expert
    r += b"Z"                 # 99 protocol
    r += bytes([0x02])        # 100 packed flags
    r += text(last, 6)        # 101 last file scan
    r += bytes([sec])         # 107 security
    r += struct.pack("<h", times)  # 108 times on
    r += bytes([24])          # 110 page length
    r += struct.pack("<h", 12)     # 111 uploads
    r += struct.pack("<h", 207)    # 113 downloads
    r += bytes([0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x8E])  # 115 daily bytes (real)
    r += text(comment, 30)    # 123 comment
    r += text("Sysop's buddy", 30)  # 153 sysop comment
    r += struct.pack("<h", elapsed)  # 183 elapsed time
    r += text(exp, 6)         # 185 expiry date YYMMDD
    r += bytes([10])          # 191 expired security
    r += bytes([0])           # 192 last conference
    r += bytes((i * 7 + sec) & 0xFF for i in range(400 - 193))  # conference maps and more
    assert len(r) == 400
    return bytes(r)


def users_file():
    out = bytearray()
    for rec in range(1, 46):
        if rec == 42:
            out += user_record("JOHN DOE", "PORTLAND, OR", "SECRET", "503-555-3434",
                               "503-555-1212", "951209", 30, 127, "Regular caller",
                               "991231", 1234)
        else:
            out += user_record("CALLER %d" % rec, "SALEM, OR", "PW%d" % rec, "503-555-0000",
                               "503-555-%04d" % rec, "951101", 20, rec, "", "000000", 0)
    return bytes(out)


def users_sys(version):
    h = bytearray()
    h += struct.pack("<H", version)  # 0 version
    h += struct.pack("<i", 42)       # 2 record number
    h += struct.pack("<H", 218)      # 6 size of the fixed record
    h += struct.pack("<H", 40)       # 8 conference areas
    h += struct.pack("<H", 6)        # 10 bit fields
    h += struct.pack("<H", 5)        # 12 bit field size
    h += cstr("", 15)                # 14 application name
    h += struct.pack("<H", 0)        # 29
    h += struct.pack("<H", 0)        # 31
    h += struct.pack("<H", 0)        # 33
    h += struct.pack("<i", 0)        # 35
    h += bytes([0])                  # 39 updated
    h += cstr("JOHN DOE", 26)        # 40
    h += cstr("PORTLAND, OR", 25)    # 66
    h += cstr("SECRET", 13)          # 91
    h += cstr("503-555-3434", 14)    # 104
    h += cstr("503-555-1212", 14)    # 118
    h += struct.pack("<H", 35042)    # 132 last date on (day number)
    h += cstr("21:40", 6)            # 134 last time on
    h += bytes([0])                  # 140 expert off
    h += b"Z"                        # 141 protocol
    h += bytes([0x02])               # 142 packed flags
    h += struct.pack("<H", 35042)    # 143 last directory scan
    h += struct.pack("<h", 30)       # 145 security
    h += struct.pack("<H", 127)      # 147 times on
    h += bytes([24])                 # 149 page length
    h += struct.pack("<H", 12)       # 150 uploads
    h += struct.pack("<H", 207)      # 152 downloads
    h += struct.pack("<i", 153600)   # 154 daily download bytes
    h += cstr("Regular caller", 31)  # 158 comment
    h += cstr("Sysop's buddy", 31)   # 189 sysop comment
    h += struct.pack("<h", 1234)     # 220 elapsed time
    h += struct.pack("<H", 36524)    # 222 expiry 31 Dec 1999
    h += struct.pack("<h", 10)       # 224 expired security
    h += struct.pack("<H", 1)        # 226 last conference
    h += struct.pack("<i", 8388608)  # 228 total download bytes
    h += struct.pack("<i", 1048576)  # 232 total upload bytes
    h += bytes([0])                  # 236 delete flag
    h += struct.pack("<i", 42)       # 237 record number in USERS.INF
    h += bytes([0x00])               # 241 flags
    h += bytes(8)                    # 242 reserved
    h += struct.pack("<i", 512)      # 250 messages read
    h += struct.pack("<i", 25)       # 254 messages left
    assert len(h) == 258
    if version >= 1500:
        h += b"1"                    # 258 alias in use
        h += cstr("STREETKING", 26)  # 259 alias
        assert len(h) == 285
    # Conference registrations follow the header.
    h += bytes([0xFF, 0x03, 0x00, 0x00, 0x00] * 6)
    return bytes(h)


open("PCBOARD.SYS", "wb").write(pcboard_sys())
open("USERS", "wb").write(users_file())
open("USERS-1450.SYS", "wb").write(users_sys(1450))
open("USERS-1500.SYS", "wb").write(users_sys(1500))

dat = ["*** PCBoard Version 14.5 data file ***", "SAM SYSOP", "", "-1", "-1", "0",
       "C:\\PCB\\", "C:\\PCB\\", "PCB", "C:\\PCB\\MAIN\\"]
while len(dat) < 28:
    dat.append("C:\\PCB\\GEN\\FILE%02d" % len(dat))
dat.append("C:\\PCB\\MAIN\\USERS")          # 29 users file
while len(dat) < 77:
    dat.append(str(len(dat) % 3 - 1))
dat.append("0")                              # 78 sysop flag rule off
while len(dat) < 140:
    dat.append("0" if len(dat) % 2 else "C:\\PCB\\WORK\\")
open("PCBOARD.DAT", "wb").write("".join(l + "\r\n" for l in dat).encode("latin-1"))
