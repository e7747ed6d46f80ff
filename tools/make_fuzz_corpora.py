#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/) and reproducers (fuzz/reproducers/<target>/).

Seeds are small valid inputs of each format, so a fuzzing run starts from the readers' main paths; reproducers are
the hostile inputs each reader must refuse cleanly. Both are committed; tools/fuzz_check.sh runs every target once
over them. Run from the repository's root after changing this script."""
import os
import shutil
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "fuzz")


def write(kind, target, name, data):
    folder = os.path.join(OUT, kind, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def seed(target, name, data):
    write("corpus", target, name, data)


def repro(target, name, data):
    write("reproducers", target, name, data)


def read(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


def raw_zip(entries):
    """entries: (name bytes, data bytes, deflated, declared size or None)."""
    out, central = b"", b""
    for name, data, deflated, declared in entries:
        stored = data
        if deflated is True:
            c = zlib.compressobj(9, zlib.DEFLATED, -15)
            stored = c.compress(data) + c.flush()
        elif deflated == "raw":
            deflated = True
        size = len(data) if declared is None else declared
        crc = zlib.crc32(data) & 0xffffffff if declared is None else 0
        method = 8 if deflated else 0
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 1 << 11, method, 0, 0x5821, crc, len(stored), size, len(name), 0)
        out += name + stored
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 1 << 11, method, 0, 0x5821, crc, len(stored), size,
                               len(name), 0, 0, 0, 0, 0, offset) + name
    directory = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(entries), len(entries), len(central), directory, 0)
    return out


def zeros_deflated(mebibytes):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    chunk = c.compress(b"\0" * (1 << 20)) + c.flush(zlib.Z_SYNC_FLUSH)
    return chunk * mebibytes + b"\x01\x00\x00\xff\xff"


def sysex_part(part_id, length):
    body = bytes(((i * 7 + part_id) & 0x7F) for i in range(length))
    return b"\xf0\x04\x0c\x70" + bytes([part_id]) + body[5:length - 1] + b"\xf7"


def firmware_archive(version, manifest_name=None, parts=None):
    import hashlib
    parts = parts or [(("dizoda-fw%d-%s.syx" % (n, version)).encode(), sysex_part(n, 200)) for n in (2, 3, 4)]
    manifest = b"".join(hashlib.sha256(d).hexdigest().encode() + b" *" + n + b"\n" for n, d in parts)
    name = manifest_name or ("dizoda-%s.sha" % version).encode()
    return raw_zip([(name, manifest, False, None)] + [(n, d, False, None) for n, d in parts]), manifest


def overlapping_zip(names, data, declared):
    """One local entry (a raw deflate stream) and a directory record for each name, all pointing at it."""
    first = names[0]
    out = struct.pack("<IHHHHHIIIHH", 0x04034b50, 20, 1 << 11, 8, 0, 0x5821, 0, len(data), declared, len(first), 0)
    out += first + data
    central = b"".join(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 20, 20, 1 << 11, 8, 0, 0x5821, 0, len(data), declared,
                                   len(name), 0, 0, 0, 0, 0, 0) + name for name in names)
    directory = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(names), len(names), len(central), directory, 0)
    return out


# Found by fuzzing: JUCE's parser stops reading a tag at a value that has no valid name before it and takes the rest
# for content, where a processing instruction followed by text makes it loop for ever; the same gap hides nesting
# from any check that reads the tag as a whole; and every distinct name costs more than the one before it.
def nameless_value_documents(root):
    return (("pi-in-nameless-value", b"<%s><b=\"<?x?>y\"/></%s>" % (root, root)),
            ("pi-in-value-after-slash", b"<%s><b/ x=\"<?x?>y\"></%s>" % (root, root)),
            ("pi-in-value-after-non-name", b"<%s><b @=\"<?x?>y\"></%s>" % (root, root)),
            ("nesting-hidden-in-value", b"<%s><b=\"" % root + b"<c>" * 20000 + b"\"/></%s>" % root))


def distinct_names(root, count):
    return b"<%s>" % root + b"".join(b"<n%d/>" % i for i in range(count)) + b"</%s>" % root


def frame(payload):
    return struct.pack("<II", 0xf2b49e2c, len(payload)) + payload

# Found by fuzzing: a processing instruction inside a tag, which JUCE's parser read for ever.
PI_IN_TAG_CATEGORY = bytes.fromhex(
    "023c3f786d6c2076657273696f6e3d22312e302220656e636f64696e673d225554462d38223f3e0a0a3c43415445474f52593e0a"
    "20203c31204e616d653d224d495343222f3e0a20203c32204e616d653d22434c4153534943222f3e0a20203c33204e616d653d22"
    "44554f222f3e0a20203c34204e616d653d2244524f4e45222f3e0a20203c35204e616d653d224e4f495345222f3e0a20203c3649"
    "43222f3e0a20203c33204e616d653d2244554f222f3e0a20203c34204e616d653d2244524f4e45222f3e0a20203c35204e616d65"
    "3d224e4f495345222f3e0a20203c36204e616d55534552222f3e0a20203c3233204e616d653d224d495343222f3e0a20203c3234"
    "204e616d653d224d495343222f3e0a20203c3235204e616d653d224d495343222f3e0a20203c3236204e616d653d224d49534322"
    "2f3e0a20203c3237204e616d653d224d495343222f3e0a20203c3238204e616d653d224d495343222f3c3f783f3e797979797979"
    "79797979797979797979474f52593e0a")
PI_IN_TAG_SEQUENCE = bytes.fromhex(
    "3c3f786d6c2076657273696f6e3d22312e302220656e636f64696e673d225554462d38623f3e0d0a0d0a3c44495a4f44415f5345"
    "5155454e43452076657273696f6e3d22312e312e302220705f526174636865745f436f756e743d22322220666972737453746570"
    "3d223022206c617374537465703d22332220705f5365715f4d6f645f446573743d225c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c5c"
    "5c5e5c5c5c5c5c5c5c5c5c5c5c5c5c2220705f5365715f4d6f645f416d743d223130302220705f5365715f4d6f644f6e6c793d22"
    "30223e3c30206e6f74653d22363022206e6f7465313d223631222076656c3d2231303022206d6f643d223230302220726573743d"
    "223022206d6f643d223230302220726573743d223022207469653d22312220536b69704269743d22302220526174636865744269"
    "743d2231222f3e3c32206e6f74653d22363022206e6f7465323d223632222076656c3d223130306976652220705f53653d715f4d"
    "6f645f416d743d2222206d6f643d223230302220726573743d223022207469653d22312220536b6970423c3f786d6c2076657273"
    "696f6e3d22312e302220656e636f64696e673d22555469743d22302220526174636865744269743d2231222f3e3c33206e6f7465"
    "3d22363022206e6f7465323d223631222076656c3d2231303022206d6f643d2232303022462d207265737436223f3e0d0a3d2230"
    "2220")

PI_AFTER_UNQUOTED_VALUE = bytes.fromhex(
    "023c3f786d6c2076657273696f6e3d22312e302220652e636f64696e673d225554462d38223f3e0a0a3c43415445474f52593e0a"
    "20203c31204e616d653d624d495343222f3e0a3c3f783f3e797979790a20203c3234204e616d653d224d495343222f3e0a20203c"
    "3235204e616d653d723e2623783130303b3c2f72533331204e616d653d224d5343224d495343222f3e0a20203c3236244e616d65"
    "3d224d495343222f3e0220203c3237204e616d653d224d495343222f3e0a20203c3238204e616d653d224d49723e262378313030"
    "3b3c2f72533331204e616d653d616d653d624d495343222f3e0a3d224d495343222f3e0a20203c3234204e616d653d224d495343"
    "222f3e0a20203c3235204e616d653d723e2623783130303b3c2f72533331204e616d653d224d5343224d495343222f3e0a20222f"
    "3e0a3d224d495343222f3e0a20203c3234204e616d653d224d495343222f3e0a20203c3235204e616d653d723e2623783130303b"
    "3c2f72533331204e616d653d224d5343224d495343222f3e0a222f3e0a20203c3332204e616d653d224d495343222f3e0a3c2f43"
    "415445474f52593e0a")

ENTITY_REPARSED = bytes.fromhex(
    "003c723e263c723e262378313030303b30723e26237831303030303b3c723e26257831303030303b3c723e7f233e")


def main():
    for kind in ("corpus", "reproducers"):
        shutil.rmtree(os.path.join(OUT, kind), ignore_errors=True)

    categories = read("resources/PresetCategories.xml")
    state_machines = read("updater/data/StateMachines.xml")
    preset = read("resources/Init_Preset.syx")
    plist = (b'<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" '
             b'"http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0"><dict><key>Version</key>'
             b'<integer>1</integer><key>File Array</key><array><dict><key>File</key><string>/x/y.wav</string>'
             b'</dict></array></dict></plist>\n')
    prefs = read("resources/DEFAULTDizoda Editor Standalone.prefs")
    step = b'note="60" note2="61" vel="100" mod="200" rest="0" tie="1" SkipBit="0" RatchetBit="1"'
    sequence = (b'<?xml version="1.0" encoding="UTF-8"?>\r\n\r\n<DIZODA_SEQUENCE version="1.1.0" p_Ratchet_Count="2" '
                b'firstStep="0" lastStep="3" p_Seq_Mod_Dest="Filter Drive" p_Seq_Mod_Amt="100" p_Seq_ModOnly="0">'
                + b"".join(b"<%d " % i + step + b"/>" for i in range(4)) + b"</DIZODA_SEQUENCE>\r\n")
    settings = b'<PLUGINSETTINGS pluginInstanceIsActive="0"/>'
    deep = b"<a>" * 5000
    doctype = b'<!DOCTYPE r SYSTEM "/dev/zero"><r>&e;</r>'
    pi_loop = b'<?xml version="1.0"?><?x?>' + b"y" * 200
    overlong = b'<r a="\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf"/>'

    # The outside-input checks: first byte chooses the kind (0 state machines, 1 sequence, 2 category, 3 preferences,
    # 4 plug-in state, 5 property list, 6 pipe text, 7 preset name); with the top bit set the rest is a zip.
    target = "outside_input_fuzz"
    for i, doc in enumerate((state_machines, sequence, categories, prefs, settings, plist, b"openMidiIn::Port::1", b"Fat Bass")):
        seed(target, "kind-%d" % i, bytes([i]) + doc)
    good_archive, _ = firmware_archive("1.3.2")
    seed(target, "zip", b"\x80" + good_archive)
    for name, doc in (("doctype-dev-zero", doctype), ("pi-then-text", pi_loop), ("deep-nesting", deep),
                      ("overlong-utf8", overlong), ("char-ref-above-unicode", b"<r>&#x110000;</r>"),
                      ("truncated-utf8-at-end", b"<r/>\xe2\x82")):
        repro(target, name, b"\x00" + doc)
    repro(target, "pi-inside-a-tag", PI_IN_TAG_CATEGORY)
    repro(target, "pi-after-unquoted-value", PI_AFTER_UNQUOTED_VALUE)
    repro(target, "entity-reparsed-as-markup", ENTITY_REPARSED)
    repro(target, "zip-overlong-name", b"\x80" + raw_zip([(b"dizoda-\xc0\xae1.3.2.sha", b"x", False, None)]))
    repro(target, "zip-4gb-claim", b"\x80" + raw_zip([(b"dizoda-1.3.2.sha", b"x", False, 0xffffffff)]))
    repro(target, "zip-bomb-understated", b"\x80" + raw_zip([(b"m.sha", zeros_deflated(64), "raw", 100)]))
    for kind, root in enumerate((b"FirmwareUpdaters", b"DIZODA_SEQUENCE", b"CATEGORY", b"PROPERTIES", b"PLUGINSETTINGS", b"plist")):
        for name, doc in nameless_value_documents(root):
            repro(target, "%s-kind-%d" % (name, kind), bytes([kind]) + doc)
    repro(target, "distinct-names", b"\x03" + distinct_names(b"PROPERTIES", 30000))
    # Found by fuzzing: 1,000 directory records on one 256 KiB entry stalled this reader.
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    quarter = c.compress(b"\0" * (1 << 18)) + c.flush()
    repro(target, "zip-overlapping-entries", b"\x80" + overlapping_zip([b"m%d.sha" % i for i in range(1000)], quarter, 1 << 18))
    repro(target, "zip-overlapping-entries-within-budget", b"\x80" + overlapping_zip([b"m%d.sha" % i for i in range(100)], quarter, 1 << 18))

    # Pipe frames: first byte sets the piece size, then frames.
    target = "porthandler_frame_fuzz"
    seed(target, "commands", b"\x07" + frame(b"\0openMidiIn::Dizoda::1") + frame(b"\0openMidiOut::A::B") + frame(b"\0quit"))
    seed(target, "progress-and-midi", b"\x03" + frame(b"\0numBytesSoFar::1234") + frame(b"\x01\x90\x40\x7f"))
    repro(target, "overlong-command", b"\x05" + frame(b"\0openMidiIn::\xc0\xaf\xc0\xaf::1") + frame(b"\0openMidiOut::\xe0\x80\xafX"))
    repro(target, "overlong-progress", b"\x05" + frame(b"\0numBytesSoFar::\xf0\x80\x80\x80" b"12"))
    repro(target, "lead-byte-at-end", b"\x05" + frame(b"\0openMidiIn::Port::1\xf0"))

    # State-machine documents.
    target = "updater_DefinitionFuzz"
    seed(target, "built-in", state_machines)
    repro(target, "pi-then-text", pi_loop)
    repro(target, "deep-nesting", b"<FirmwareUpdaters>" + deep)
    repro(target, "doctype-dev-zero", b'<!DOCTYPE FirmwareUpdaters SYSTEM "/dev/zero"><FirmwareUpdaters/>')
    repro(target, "invalid-utf8", b'<FirmwareUpdaters><FirmwareUpdater deviceName="Dizoda\xc0\xaf"/></FirmwareUpdaters>')
    for name, doc in nameless_value_documents(b"FirmwareUpdaters"):
        repro(target, name, doc)
    repro(target, "distinct-names", distinct_names(b"FirmwareUpdaters", 30000))

    # Firmware archives.
    target = "updater_ArchiveFuzz"
    seed(target, "good", good_archive)
    _, manifest = firmware_archive("1.3.2")
    part = (b"dizoda-fw2-1.3.2.syx", sysex_part(2, 200), False, None)
    repro(target, "overlong-manifest-name", raw_zip([(b"dizoda-\xc0\xae\xc0\xae1.3.2.sha", manifest, False, None), part]))
    repro(target, "manifest-name-cut-in-sequence", raw_zip([(b"dizoda-1.3.2\xe2\x82.sha", manifest, False, None), part]))
    repro(target, "manifest-bomb", raw_zip([(b"dizoda-1.3.2.sha", zeros_deflated(64), "raw", 1 << 30), part]))
    repro(target, "manifest-bomb-understated", raw_zip([(b"dizoda-1.3.2.sha", zeros_deflated(64), "raw", 200), part]))
    repro(target, "part-claims-4gb", raw_zip([(b"dizoda-1.3.2.sha", manifest, False, None), (part[0], part[1], False, 0xffffffff)]))
    # Found by fuzzing: four directory records on one 16 MiB deflate stream took about 10 s in a 16.5 KB archive.
    repro(target, "overlapping-entries", overlapping_zip([b"dizoda-fw%d-1.3.2.syx" % n for n in (2, 3, 4, 5)], zeros_deflated(16), 16 << 20))

    # Plug-in state: first byte even puts a whole preset in front of the rest.
    target = "plugin_state_fuzz"
    block = lambda xml, length=None: struct.pack("<II", 0x21324356, len(xml) if length is None else length) + xml + b"\0"
    seed(target, "settings-behind-preset", b"\x00" + block(settings))
    seed(target, "raw-preset", b"\x01" + preset)
    repro(target, "doctype-dev-zero", b"\x00" + block(b'<!DOCTYPE P SYSTEM "/dev/zero">' + settings))
    repro(target, "deep-nesting", b"\x00" + block(b"<PLUGINSETTINGS>" * 5000))
    repro(target, "invalid-utf8", b"\x00" + block(b"\xc0\xaf" + settings))
    repro(target, "length-near-4g", b"\x00" + block(settings, 0xfffffff0))
    for name, doc in nameless_value_documents(b"PLUGINSETTINGS"):
        repro(target, name, b"\x00" + block(doc))
    # Found by fuzzing: a 2.3 MB state of 200,000 distinct names took 31 s.
    repro(target, "distinct-names", b"\x00" + block(distinct_names(b"PLUGINSETTINGS", 100000)))

    # Sequence files.
    target = "sequence_file_fuzz"
    seed(target, "four-steps", sequence)
    repro(target, "doctype-dev-zero", b'<!DOCTYPE DIZODA_SEQUENCE SYSTEM "/dev/zero"><DIZODA_SEQUENCE/>')
    repro(target, "deep-nesting", b"<DIZODA_SEQUENCE>" + deep)
    repro(target, "surrogate-in-attribute", b'<DIZODA_SEQUENCE p_Seq_Mod_Dest="\xed\xa0\x80"/>')
    repro(target, "pi-inside-a-tag", PI_IN_TAG_SEQUENCE)
    for name, doc in nameless_value_documents(b"DIZODA_SEQUENCE"):
        repro(target, name, doc)
    repro(target, "distinct-names", distinct_names(b"DIZODA_SEQUENCE", 30000))

    # The library's category file: digit-only tags, as the default file has them.
    target = "category_file_fuzz"
    categories = read("resources/PresetCategories.xml")
    seed(target, "default", categories)
    seed(target, "quotes-and-ampersand", b'<?xml version="1.0" encoding="UTF-8"?>\n\n<CATEGORY>\n  <1 Name="R&amp;B &quot;X&quot;"/>\n</CATEGORY>\n')
    repro(target, "doctype-dev-zero", b'<!DOCTYPE CATEGORY SYSTEM "/dev/zero"><CATEGORY><1 Name="A"/></CATEGORY>')
    repro(target, "deep-nesting", b"<CATEGORY>" + deep)
    repro(target, "invalid-utf8-name", b'<CATEGORY><1 Name="\xc0\xaf"/></CATEGORY>')
    repro(target, "pi-inside-a-tag", b'<CATEGORY><1 <?x y?> Name="A"/></CATEGORY>')
    for name, doc in nameless_value_documents(b"CATEGORY"):
        repro(target, name, doc)
    repro(target, "distinct-names", b"<CATEGORY>" + b"".join(b'<%d Name="x"/>' % i for i in range(30000)) + b"</CATEGORY>")
    # Found by fuzzing: the writer appended a character at a time, so a 200 KB name, read and written back, took
    # over 512 MB in seconds.
    repro(target, "long-name", b'<?xml version="1.0" encoding="UTF-8"?>\n\n<CATEGORY>\n  <1 Name="' + b"Bass &amp; Lead " * 17000 + b'"/>\n</CATEGORY>\n')

    # The engine's other readers and the transfer tool's: valid inputs of each format.
    seed("sysex_reader_fuzz", "preset", preset)
    seed("incoming_midi_fuzz", "preset-dump", b"\xff" + struct.pack(">H", len(preset)) + preset)
    seed("incoming_midi_fuzz", "note-and-cc", b"\x03\x90\x40\x7f\x03\xb0\x07\x64")
    wav = b"RIFF" + struct.pack("<I", 36 + 8) + b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, 44100, 88200, 2, 16) + b"data" + struct.pack("<I", 8) + b"\0\1\0\2\0\3\0\4"
    seed("fuzz_transfer_wav", "mono16", wav)
    ext = b"\x40\x0e\xac\x44\0\0\0\0\0\0"  # 44100 as an 80-bit float
    comm = b"COMM" + struct.pack(">IhIh", 18, 1, 4, 16) + ext
    ssnd = b"SSND" + struct.pack(">III", 16, 0, 0) + b"\0\1\0\2\0\3\0\4"
    seed("fuzz_transfer_aiff", "mono16", b"FORM" + struct.pack(">I", 4 + len(comm) + len(ssnd)) + b"AIFF" + comm + ssnd)
    header = b"\xf0\x7e\x00\x01\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\xf7"
    seed("fuzz_transfer_sampledump", "header-and-packet", b"\x00" + header + b"\xf0\x7e\x00\x02\x00" + b"\x00" * 120 + b"\x00\xf7")
    seed("fuzz_transfer_describe", "preset", preset)
    seed("fuzz_transfer_listfile", "two-records", b"Zq Filelist\x000\x005\x0000/tmp/a.syx\x0021*b.wav\x00")
    repro("fuzz_transfer_listfile", "overlong-path", b"Zq Filelist\x000\x005\x0000/\xc0\xaftmp\x0000/tmp\xe2\x82")


if __name__ == "__main__":
    main()
