#!/usr/bin/env python3
"""Writes the bundled screens INTRO.SCR, INSTRUCT.REG and PAYOFF.SCR: CP437
bytes with ANSI colour, CR LF line ends, 80 columns and at most 22 rows each,
so that the door's own prompt still fits below them."""
import os
import sys

ESC = "\x1b"
H2, V2 = "\xcd", "\xba"          # double lines
TL, TR, BL, BR = "\xc9", "\xbb", "\xc8", "\xbc"
LT, RT = "\xcc", "\xb9"
H1, V1, X1 = "\xc4", "\xb3", "\xc5"
SHADE, BLOCK, PIP = "\xb2", "\xdb", "\xfe"
COLOURS = {"black": 0, "red": 1, "green": 2, "brown": 3, "blue": 4,
           "magenta": 5, "cyan": 6, "grey": 7}


def sgr(fg, bg="black", bright=False):
    return f"{ESC}[0;{'1;' if bright else ''}{30 + COLOURS[fg]};{40 + COLOURS[bg]}m"


def visible(text):
    """Columns a line takes, not counting escape sequences."""
    out, i = 0, 0
    while i < len(text):
        if text[i] == ESC:
            i = text.index("m", i) + 1
            continue
        out += 1
        i += 1
    return out


def framed(lines, width=76, colour=("blue", False)):
    """Lines inside a double frame of the given inner width."""
    frame = sgr(colour[0], bright=colour[1])
    out = [frame + TL + H2 * width + TR]
    for line in lines:
        if line is None:
            out.append(frame + LT + H2 * width + RT)
            continue
        pad = width - visible(line)
        assert pad >= 0, line
        out.append(frame + V2 + sgr("grey") + line + " " * pad + frame + V2)
    out.append(frame + BL + H2 * width + BR)
    return out


def centred(text, width, colour):
    left = (width - visible(text)) // 2
    return " " * left + colour + text + " " * (width - left - visible(text))


def write(path, lines):
    assert len(lines) <= 22, (path, len(lines))
    for line in lines:
        assert visible(line) <= 80, (path, line)
    data = (f"{ESC}[2J" + "\r\n".join(lines) + sgr("grey") + "\r\n").encode("latin-1")
    with open(path, "wb") as f:
        f.write(data)


def intro():
    title = sgr("brown", bright=True)
    text = sgr("cyan", bright=True)
    note = sgr("green")
    die = sgr("blue") + SHADE * 7
    pip = sgr("grey", "blue", True) + PIP + sgr("blue") + SHADE * 5 + sgr("grey", "blue", True) + PIP
    mid = sgr("blue") + SHADE * 3 + sgr("grey", "blue", True) + PIP + sgr("blue") + SHADE * 3
    pip_left = sgr("grey", "blue", True) + PIP + sgr("blue") + SHADE * 6
    pip_right = sgr("blue") + SHADE * 6 + sgr("grey", "blue", True) + PIP
    dice = [pip + sgr("grey") + "   " + pip_left, die + sgr("grey") + "   " + mid,
            pip + sgr("grey") + "   " + pip_right]
    body = [
        "",
        centred("K N U C K L E B O X", 76, title),
        centred("the dice game of matching sums", 76, text),
        "",
    ]
    body += [" " * 30 + d + sgr("grey") + " " * 29 for d in dice]
    body += [
        "",
        None,
        centred("The computer rolls two dice. You bet, choose how many rolls you", 76, text),
        centred("want, and roll until your two dice add up to the computer's sum.", 76, text),
        centred("The fewer rolls you ask for, the more a match pays.", 76, text),
        "",
        centred("Match a 2 or a 12 with a single roll and the jackpot is yours!", 76,
                sgr("brown", bright=True)),
        "",
        centred("Every day brings new games and new cash, and the month's best", 76, note),
        centred("player enters the Hall of Fame.", 76, note),
    ]
    return framed(body, colour=("blue", True))


def instructions():
    head = sgr("brown", bright=True)
    key = sgr("cyan", bright=True)
    text = sgr("grey")
    rules = [
        "",
        centred("HOW TO PLAY KNUCKLEBOX", 76, head),
        "",
        f" {key}Each day{text} you get the sysop's number of games and of play cash. Cash",
        f" {text}left over does not carry into the next day; later calls the same day go on",
        f" {text}with what you had left when you quit.",
        "",
        f" {key}A round:{text} the computer rolls two dice. Press {key}B{text} and bet from 1 to",
        f" {text}10000 (never more than your cash), then choose 1 to 5 rolls. Press {key}R{text} to",
        f" {text}roll your two dice. When their sum equals the computer's sum you win the",
        f" {text}bet times the payoff (press {key}P{text} for the table); only the sums count.",
        "",
        f" {key}A lost round{text} (no match in your rolls) costs the bet and one game of the",
        f" {text}day. Every lost bet goes into the jackpot, shared by all players; match a",
        f" {text}2 or 12 with one roll chosen to win the jackpot and 5 more games.",
        "",
        f" {key}S{text} bets the same again, {key}D{text} redraws, {key}H{text} switches hot keys, {key}T{text} shows the",
        f" {text}top scores, {key}Q{text} quits to the BBS and {key}E{text} logs you off. The best cash of the",
        f" {text}month enters the {key}Hall of Fame{text}.",
    ]
    return framed(rules, colour=("green", False))


def payoff():
    head = sgr("brown", bright=True)
    cell = sgr("cyan", bright=True)
    line = sgr("blue", bright=True)
    text = sgr("grey")
    cols = ["1 roll", "2 rolls", "3 rolls", "4 rolls", "5 rolls"]
    rows = [
        ("2 or 12", ["JACKPOT+5", "80", "60", "40", "20"]),
        ("3 or 11", ["100 +4", "60", "40", "20", "15"]),
        ("4 or 10", ["80 +3", "40", "20", "10", "8"]),
        ("5 or 9", ["60 +2", "20", "10", "8", "5"]),
        ("6, 7, 8", ["40 +1", "15", "8", "5", "2"]),
    ]

    def table_row(first, values, colour):
        out = "  " + colour + first.center(12)
        for v in values:
            out += line + V1 + colour + v.center(11)
        return out

    rule = "  " + line + H1 * 12 + (X1 + H1 * 11) * 5
    body = [
        "",
        centred("KNUCKLEBOX PAYOFF TABLE", 76, head),
        centred("a match pays the bet times the number below", 76, text),
        "",
        table_row("Sum", cols, head),
        rule,
    ]
    for first, values in rows:
        body.append(table_row(first, values, cell))
    body += [
        rule,
        "",
        f"  {cell}+g{text}: g bonus games added to the games you have left today.",
        f"  {cell}JACKPOT{text}: a 2 or 12 matched with a single roll chosen wins the whole",
        f"  {text}jackpot plus your bet, and the jackpot starts again at 100.",
        "",
        f"  {text}The column is the number of rolls you chose, whichever roll brings the",
        f"  {text}match. A win costs no game; a loss costs your bet, which feeds the",
        f"  {text}jackpot, and one game. Bets are 1 to 10000, rolls 1 to 5.",
    ]
    return framed(body, colour=("blue", True))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    write(os.path.join(folder, "INTRO.SCR"), intro())
    write(os.path.join(folder, "INSTRUCT.REG"), instructions())
    write(os.path.join(folder, "PAYOFF.SCR"), payoff())


if __name__ == "__main__":
    main()
