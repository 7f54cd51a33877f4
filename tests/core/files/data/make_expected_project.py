#!/usr/bin/env python3
"""Writes expected_project.Prj: the project file of the fixed machine state
that project_file_test.cpp builds, made from the format's key tables as the
file format describes them (key order, names, widths), not from the program.

Every field holds a value made from (kind, n, r, row) so that a field taken
from the wrong place shows: kind names the table, n the block (or EDID entry,
or pre-crop window), r the record, row the row of the field in its table.
Run: python3 make_expected_project.py > expected_project.Prj
"""
import sys

def byte(kind, n, r, row): return (kind * 31 + n * 17 + r * 7 + row * 3) % 256
def word(kind, n, r, row): return (kind * 1000 + n * 500 + r * 37 + row * 11) % 65536
def dword(kind, n, r, row): return -(kind * 100000 + n * 10000 + r * 100 + row)
W = {1: byte, 2: word, 4: dword}

BOARD = [("OPBOARDSLOT", 1), ("OPBOARDINDEX", 1), ("OPBOARDTYPE", 1), ("OPBOARDACKED", 1),
         ("OPBOARDID", 1), ("OPBOARDFPGAVER", 2)]
INPUT = [("IPBOARDSLOT", 1), ("IPBOARDINDEX", 1), ("IPBOARDTYPE", 1), ("IPBOARDBRIGHTNESS", 2),
         ("IPBOARDCONTRAST", 2), ("IPBOARDSATURATION", 2), ("IPBOARDCAPONOFF", 1), ("IPBOARDCAPHS", 2),
         ("IPBOARDCAPVS", 2), ("IPBOARDCAPHACT", 2), ("IPBOARDCAPVACT", 2), ("IPBOARDCAPHACTORG", 2),
         ("IPBOARDCAPVACTORG", 2), ("IPBOARDCAPHACTSTD", 2), ("IPBOARDCAPVACTSTD", 2), ("IPBOARDID", 1),
         ("IPBOARD4KPort", 1)]
EDID = [("IPBOARD_EDIDGAMMA", 2), ("IPBOARD_EDIDHACT", 2), ("IPBOARD_EDIDVACT", 2), ("IPBOARD_EDIDFPS", 2),
        ("IPBOARD_EDIDHTOTAL", 2), ("IPBOARD_EDIDVTOTAL", 2), ("IPBOARD_EDIDHSYNC", 2), ("IPBOARD_EDIDVSYNC", 2)]
WINDOW = [("IPBOARD4KSLOT", 1), ("IPBOARD4KHS", 2), ("IPBOARD4KVS", 2), ("IPBOARD4KHACT", 2),
          ("IPBOARD4KVACT", 2), ("IPBOARD4KSTANDHACT", 2), ("IPBOARD4KSTANDVACT", 2)]
# (Main name, AUX name or None, width)
OUTPUT = [("OPBOARDSLOT", "AUXOPBOARDSLOT", 1), ("OPBOARDINDEX", "AUXOPBOARDINDEX", 1),
          ("OUTPUTHS", "AUXOUTPUTHS", 4), ("OUTPUTVS", "AUXOUTPUTVS", 4),
          ("OUTPUTHACT", "AUXOUTPUTHACT", 2), ("OUTPUTVACT", "AUXOUTPUTVACT", 2),
          ("OUTPUTDISPHS", "AUXOUTPUTHS", 2), ("OUTPUTDISPVS", "AUXOUTPUTVS", 2),
          ("OUTPUTDISPHACT", "AUXOUTPUTHACT", 2), ("OUTPUTDISPVACT", "AUXOUTPUTVACT", 2),
          ("OPPANELHACT", "AUXOPPANELHACT", 2), ("OPPANELVACT", "AUXOPPANELVACT", 2),
          ("OPPANELINDEX", "AUXOPPANELINDEX", 1), ("OPLOGOINFO", "AUXOPLOGOINFO", 4),
          ("OPBKG_R", "AUXOPBKG_R", 1), ("OPBKG_G", "AUXOPBKG_G", 1), ("OPBKG_B", "AUXOPBKG_B", 1),
          ("OUTPUTONOFF", "AUXOUTPUTONOFF", 1), ("OPBRIGHTNESS", None, 1), ("OPCONTRAST", None, 1)]
LAYER = [("VSKEY", 1), ("VSBOARDSLOT", 1), ("VSBOARDINDEX", 1), ("VSAREA", 1), ("VSZOOMONOFF", 1),
         ("VSZOOMHS", 2), ("VSZOOMVS", 2), ("VSZOOMHACT", 2), ("VSZOOMVACT", 2), ("VSZOOMHORG", 2),
         ("VSZOOMVORG", 2), ("VSHS", 4), ("VSVS", 4), ("VSHACT", 4), ("VSVACT", 4), ("VSONOFF", 1),
         ("VSALPHA", 1), ("VSCOLORKEYONOFF", 1), ("VSRMIN", 1), ("VSRMAX", 1), ("VSGMIN", 1), ("VSGMAX", 1),
         ("VSBMIN", 1), ("VSBMAX", 1), ("VSCOLORKEY1ONOFF", 1), ("VSR1MIN", 1), ("VSR1MAX", 1),
         ("VSG1MIN", 1), ("VSG1MAX", 1), ("VSB1MIN", 1), ("VSB1MAX", 1)]
HEADER = [("OPBRIGHTNESS", "AUXOPBRIGHTNESS"), ("OPCONTRAST", "AUXOPCONTRAST"),
          ("EDGEBLENDONOFF", "AUXEDGEBLENDONOFF")]

FOUR_K_INPUT = 3
MACS = {21: "020000000021", 22: "020000000022"}
GROUPS = {1: {0: 21, 1: 22}, 3: {5: 99}}  # 99: a member no listed machine has

out = []
def sec(name): out.append("[%s]" % name)
def key(name, value): out.append("%s=%s" % (name, value))

sec("SWDISPCHOICE")
key("SWDISPCHOICE", -7)
for b in range(12):
    for row, (name, w) in enumerate(BOARD, 1):
        key("%s%d" % (name, b), W[w](1, 0, b, row))
for i in range(40):
    for row, (name, w) in enumerate(INPUT, 1):
        v = W[w](2, 0, i, row)
        if name == "IPBOARDTYPE":
            v = 12 if i == FOUR_K_INPUT else 1
        key("%s%d" % (name, i), v)
    for k in range(2):
        key("IPBOARDEDIDSLOT%d" % i, byte(3, 0, i, 18))
        key("IPBOARDEDIDINDEX%d" % i, byte(3, 0, i, 19))
        for row, (name, w) in enumerate(EDID, 20):
            key("%s%d%d" % (name, i, k), W[w](3, k, i, row))
    if i == FOUR_K_INPUT:
        for q in range(4):
            for row, (name, w) in enumerate(WINDOW, 28):
                key("%s%d%d" % (name, i, q), W[w](4, q, i, row))

def blocks(aux):
    hk, ok, lk = (15, 16, 17) if aux else (5, 6, 7)
    sec("AUXDISPLAYNODE" if aux else "DISPLAYNODE")
    for n in range(2):
        for row, (m, a) in enumerate(HEADER, 1):
            key("%s%d" % (a if aux else m, n), word(hk, n, 0, row))
        sec("%s%d" % ("AUXOPCFGNODE" if aux else "OPCFGNODE", n))
        for o in range(8):
            for row, (m, a, w) in enumerate(OUTPUT, 1):
                name = a if aux else m
                if name is None:
                    continue
                key("%s%d" % (name, o), W[w](ok, n, o, row))
        for l in range(8 if aux else 16):
            for row, (name, w) in enumerate(LAYER, 1):
                if aux and row > 24:
                    continue
                key("%s%s%d" % ("AUX" if aux else "", name, l), W[w](lk, n, l, row))

blocks(False)
sec("SWAUXDISPCHOICE")
key("SWAUXDISPCHOICE", 3)
blocks(True)
sec("DURATIONTIME")
key("TIME", "2.500000")
sec("PRESETMAINLOAD")
key("Preset-5", 1)
key("Preset-12", 1)
sec("PRESETAUXLOAD")
key("Preset-5", 2)
sec("IPBOARDREMARKENAME")
key("IPREMARKNAME0", "B\u00fchne")
key("IPREMARKNAME7", "Camera 2")
for g in range(6):
    sec("GROUP%d" % g)
    for m in range(16):
        octet = GROUPS.get(g, {}).get(m, 0)
        key("MAC%d" % m, MACS.get(octet, ""))

sys.stdout.buffer.write(("\r\n".join(out) + "\r\n").encode("utf-8"))
