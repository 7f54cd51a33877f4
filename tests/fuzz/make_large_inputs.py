#!/usr/bin/env python3
"""Writes the large starting inputs of the frame, XML, media-server reply, device
file and project file fuzz targets: inputs of up to about a megabyte in the
shapes that cost the readers the most (a long reply with pictures, end tags of
no open element, start tags never closed, names made of break characters,
back-to-back frame headers whose payloads never add up, a device file of long
multi-line commands near the target's input bound, a project value thousands of
digits long). Run from the repository root; the inputs are kept in
tests/fuzz/corpus/."""
import os
import random

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    os.makedirs(os.path.join(CORPUS, target), exist_ok=True)
    with open(os.path.join(CORPUS, target, name), "wb") as f:
        f.write(data)


def frame(payload, seq=0):
    l = len(payload) + 1
    head = bytearray(b"ZEB\x01" + bytes([seq, 0]) + l.to_bytes(4, "little"))
    head.append(sum(head[3:10]) & 0xFF)
    return bytes(head) + payload + bytes([sum(payload) & 0xFF])


def all_info(scenes, layers, picture_bytes, rng):
    out = ['<zebConsole type="respons" ver="1"><cmdRespons cmd="GetAllInfo">']
    for s in range(scenes):
        out.append('<scene name="Scene %d" posId="%d" loopUnvalid="false">' % (s + 1, s))
        for l in range(layers):
            pic = "".join("%02X" % rng.randrange(256) for _ in range(picture_bytes))
            out.append('<layer posId="%d" playStatus="PLAYING" loopPlay="true" volumeOn="false" picture="%s"/>'
                       % (l, pic))
        out.append("</scene>")
    out.append('<config playStatus="PLAYING" currentScene="Scene 1" loopPlay="true" listPlay="false" '
               'isLocked="false" isAutoPlay="true"/></cmdRespons></zebConsole>')
    return "".join(out).encode()


def current_info(scenes, layers):
    out = ['<zebConsole type="respons" ver="1"><cmdRespons cmd="GetCurrentInfo">']
    for s in range(scenes):
        out.append('<scene name="Scene %d" posId="%d">' % (s + 1, s))
        out.extend('<layer posId="%d" playStatus="PAUSE" loopPlay="false" volumeOn="true"/>' % l
                   for l in range(layers))
        out.append("</scene>")
    out.append('<config playStatus="PAUSE" currentScene="Scene 2"/></cmdRespons></zebConsole>')
    return "".join(out).encode()


def bad_headers(blocks):
    q = blocks // 2 | 1
    l = 11 * q + 1
    head = bytearray(b"ZEB\x01\x00\x00" + l.to_bytes(4, "little"))
    head.append(sum(head[3:10]) & 0xFF)
    return bytes(head) * blocks


def device_file(devices, commands, data_length):
    out = []
    for d in range(devices):
        out.append("[DEVICE%d]\r\nDEVICEACTIVE=1\r\nDEVICEIP=10.0.0.%d\r\nDEVICENAME=Device %d\r\n"
                   "DEVICEPORT=5000\r\nDEVICETYPE=%d\r\nDEVICELOCALIP=0.0.0.0\r\nDEVICELOCALPORT=0\r\n"
                   "DEVICEPROTOCOL=1\r\nDEVICECOMMANDNUM=%d\r\n" % (d, d + 1, d, d % 2, commands))
        for c in range(commands):
            lines = "\\r\\n".join("LEVEL %d %d" % (d, i) for i in range(data_length // 12))
            out.append("DEVICECOMMANDID%d=%d\r\nDEVICECOMMAND%d=LEVEL %d 0\r\nDEVICECOMMANDLINES%d=%s\r\n"
                       "DEVICECOMMANDNAME%d=Cmd %d\r\nDEVICECOMMANDDATATYPE%d=0\r\nEXDEVICECOMMANDDATA%d=3\r\n"
                       "EXDEVICECOMMANDDATADELAYTIME%d=0.500000\r\nEXDEVICELOADPRESET%d=%d\r\n"
                       % (c, c, c, d, c, lines, c, c, c, c, c, c, c % 300 + 1))
    for d in range(devices):
        out.append("[DEVICECMD%d]\r\nDEVICECMDPOSID=%d\r\n" % (d, d))
    return "".join(out).encode()


def main():
    rng = random.Random(49)
    reply = all_info(8, 2, 8000, rng)
    write("fuzz_media_frames", "large_reply", b"\x01\x07" + frame(reply) + frame(current_info(4, 16), 1))
    write("fuzz_media_frames", "bad_headers", b"\x00\x40" + bad_headers(36000))
    write("fuzz_xml", "large_reply.xml", b" " + reply)
    write("fuzz_xml", "unmatched_end_tags.xml", b" " + b"<a>" * 50000 + b"</b>" * 50000)
    write("fuzz_xml", "unclosed_nesting.xml", b" " + b"<a>" * 100000)
    write("fuzz_xml", "bracket_name.xml", b" <r><a" + b"[" * 1000000 + b"></a[[></r>")
    write("fuzz_xml", "bracket_names_nested.xml",
          b" " + (b"<a" + b"]=" * 100 + b">") * 1000 + (b"<b" + b"[" * 200 + b"></b[>") * 600)
    write("fuzz_server_reply", "bracket_scene.xml",
          b'<zebConsole type="respons" ver="1"><cmdRespons cmd="GetAllInfo"><scene' + b"[" * 1000000
          + b' name="Scene 1" posId="0"></scene></cmdRespons></zebConsole>')
    write("fuzz_device_file", "near_bound.ini", device_file(24, 44, 960))
    write("fuzz_project_file", "long_value.Prj", b"[SWDISPCHOICE]\r\nSWDISPCHOICE=" + b"7" * 6137 + b"\r\n")
    write("fuzz_server_reply", "all_info_pictures.xml", reply)
    write("fuzz_server_reply", "current_info_layers.xml", current_info(40, 80))
    write("fuzz_server_reply", "preset_operate.xml",
          b"<Preset_operate/>" + b"<LoadPreset>12</LoadPreset><Take/>" * 4000)


if __name__ == "__main__":
    main()
