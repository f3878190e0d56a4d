#!/usr/bin/env python3
# Writes forms_all_five.app (or the file given as its argument): the five reports
# forms_all_five.sh must leave in KSL.APP; reports.reproduced checks that the two agree.
# The answers are what each field holds after the keys that test types (worked out by hand,
# field by field); this script only lays them out as report lines.
import pathlib
import sys

RULE = "═" * 80

TITLES = {
    "AnsiArtist": "ANSi Application Form",
    "Coder": "Coder Application Form",
    "VgaArtist": "VGArtist Application Form",
    "DistSite": "DiSTSite Application Form",
    "AnsiRequest": "ANSi Request Form",
}
UPPER = {
    "AnsiArtist": ["Years Drawing   : ", "Expert At       : ", "Disaster At     : "],
    "Coder": ["Years Coding    : ", "Expert At       : ", "Disaster At     : "],
    "VgaArtist": ["Years Drawing   : ", "Expert At       : ", "Disaster At     : "],
    "DistSite": ["Years BBS'ing   : ", "Pay for LD calls: ", "Call's a day    : "],
    "AnsiRequest": ["Logo (Y/N)      : ", "Drawing (Y/N)   : ", "Poem (Y/N)      : "],
}
LOWER = {
    "AnsiArtist": ["Logo's Drawn    : ", "ASCii Drawn     : ", "ANSi Drawn      : "],
    "Coder": ["Intro's Done    : ", "Demo's Done     : ", "Others Done     : "],
    "VgaArtist": ["Logo's Done     : ", "Drawigs Done    : ", "Resolution      : "],
    "DistSite": ["WHQ for         : ", "DiST for        : ", "Nets            : "],
    "AnsiRequest": ["Way of paying   : "],
}


def report(kind, a):
    title = TITLES[kind]
    lines = [RULE, "-=≡ " + title + " " * (72 - len(title)) + " ≡=-", RULE, ""]
    lines += [
        "Handle          : " + a["Handle"],
        "Real Name       : " + a["RealName"],
        "Age             : " + a["Age"],
        "Voice Number    : " + a["VoiceNumber"],
        "Country         : " + a["Country"],
        "Modem BPS       : " + a["ModemBps"],
        "Type of CPU     : " + a["CpuType"],
        "",
    ]
    lines += [label + a["FormSpecific%d" % (i + 1)] for i, label in enumerate(UPPER[kind])]
    lines += ["", "Best Boards On :"]
    lines += [".%d. " % (i + 1) + a["BestBoards"][i] for i in range(3)]
    lines += ["", "Group Affiliations :"]
    lines += [".%d. " % (i + 1) + a["GroupAffiliations"][i] for i in range(3)]
    lines += [
        "",
        "BBS Information :",
        " BBS' Name      : " + a["BbsName"],
        " BBS' Number    : " + a["BbsNumber"],
        " NUP            : " + a["BbsNup"],
        " # Users        : " + a["BbsUsers"],
        "",
    ]
    lines += [label + a["FormSpecific%d" % (i + 4)] for i, label in enumerate(LOWER[kind])]
    lines += ["", "His Famous Last Words To Us"]
    lines += [" - " + a["LastWords%d" % (i + 1)] for i in range(4)]
    lines += ["", ""]
    assert len(lines) == (41 if kind == "AnsiRequest" else 43)
    assert len(lines[1]) == 80
    return "".join(line + "\r\n" for line in lines)


# Form 1, "1": every field typed into an empty record. First letters of line fields are
# up-cased (john -> John, iCE -> ICE), field 7 wholly; the last words never. The typed
# paragraph wraps after "group" with "and " carried to line 2.
first = {
    "Handle": "Nightowl",
    "RealName": "John smith",
    "Age": "19",
    "VoiceNumber": "+49 30 1234567",
    "Country": "Germany",
    "ModemBps": "28800",
    "CpuType": "486DX2-66",
    "FormSpecific1": "6 years",
    "FormSpecific2": "Shading",
    "FormSpecific3": "Fonts",
    "BestBoards": ["Dreamland BBS +49-30-1111 Bob", "Outer Limits +1-212-555 Sue", "Mystic Sky +44-20-777 Al"],
    "GroupAffiliations": ["KsL artist since 1994", "ACiD member, two years", "ICE trial"],
    "BbsName": "Nightowl's Nest",
    "BbsNumber": "+49-30-9999",
    "BbsNup": "Enter",
    "BbsUsers": "42",
    "FormSpecific4": "12",
    "FormSpecific5": "30",
    "FormSpecific6": "About 100",
    "LastWords1": "greetings to the whole KeSTReL staff, I would love to draw for the group",
    "LastWords2": "and then more of it",
    "LastWords3": "third line.",
    "LastWords4": "",
}

# Form 2, a click on "[2]": starts with form 1's answers. "2" appended to the handle;
# "smith" erased and "doe" typed (not up-cased: the text is not empty); the rest erased
# and retyped, or kept with Enter. Line 1 erased and retyped: the line is full with "you "
# at its end, so the wrap carries "you l" and line 2's old text is replaced.
coder = dict(first)
coder.update({
    "Handle": "Nightowl2",
    "RealName": "John doe",
    "Age": "20",
    "ModemBps": "14400",
    "FormSpecific1": "3 years",
    "FormSpecific2": "Assembler",
    "FormSpecific3": "Pascal",
    "GroupAffiliations": ["KsL coder since 1995", "ACiD member, two years", "ICE trial"],
    "FormSpecific4": "4",
    "FormSpecific5": "1",
    "FormSpecific6": "Tools",
    "LastWords1": "coding is my life and I spent many nights on a tiny intro for you, hope",
    "LastWords2": "you like it a lot",
})

# Form 3, "3": line 3 erased and retyped so that it wraps into line 4; Esc in the
# confirmation, Enter through every field again, then saved.
vga = dict(coder)
vga.update({
    "FormSpecific2": "Raytracing",
    "FormSpecific5": "25",
    "FormSpecific6": "640x480",
    "LastWords3": "the third line now runs over the edge of the screen so the last few words",
    "LastWords4": "move down",
})

# Form 4, "4": fields 8 and 10 (eight cells here) erased and retyped; field 9 keeps the ten
# characters of "Raytracing", saved whole. Line 4 erased and typed full plus one: the last line
# does not wrap, so the "!" is refused and the line keeps "forever".
dist = dict(vga)
dist.update({
    "FormSpecific1": "5",
    "FormSpecific3": "3",
    "BbsName": "Owl hollow",
    "FormSpecific4": "KsL",
    "FormSpecific5": "ACiD, iCE",
    "FormSpecific6": "Fidonet",
    "LastWords4": "this fourth line is typed until it is full and the last word is lost forever",
})

# Form 5, "5": Esc on field 1 first; y and y in the one-cell fields 8 and 10 become Y and Y,
# field 9 keeps "Raytracing" whole; field 21
# retyped; Esc on line 1 back to field 21 and Enter to line 1 again; "; bye" fills line 1,
# " now" wraps "bye " over line 2's old text. Slots 5 and 6 are not reported.
request = dict(dist)
request.update({
    "Handle": "Owl",
    "FormSpecific1": "Y",
    "FormSpecific3": "Y",
    "FormSpecific4": "Money and source code",
    "LastWords1": "coding is my life and I spent many nights on a tiny intro for you, hope;",
    "LastWords2": "bye now",
})

text = "".join([
    report("AnsiArtist", first),
    report("Coder", coder),
    report("VgaArtist", vga),
    report("DistSite", dist),
    report("AnsiRequest", request),
])
out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).with_name("forms_all_five.app")
out.write_bytes(text.encode("cp437"))
