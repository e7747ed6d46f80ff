#!/usr/bin/env python3
"""Writes the editor's two default files into resources/: the category file and the default preferences.

The preferences file is laid out exactly as JUCE's PropertiesFile writes it (CR LF line ends, two-blank indent,
attributes wrapped after 60 characters), so a file the editor saves and the seed look alike.
Run from the repository root: tools/make_default_files.py
"""
import os

root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")

categories = ["MISC", "CLASSIC", "DUO", "DRONE", "NOISE", "BASS", "LEAD", "BRASS", "WOODWIND", "SOUND FX", "KEYS",
              "ORGANS", "SYNC", "STRINGS", "PADS", "EVOLVING", "DISTORTED", "VOX", "ARP", "SEQUENCE", "PERCUSSION",
              "USER"] + ["MISC"] * 10

values = [("KnobBehavior", "Vertical"), ("TooltipsActive", "1"), ("MidiPortWarnings", "1"),
          ("DelayFilterControlInSendAll", ""), ("PreferencesShouldFade", "1"), ("SearchSubfolders", "1"),
          ("expandView", "1"), ("RELEASE_MODE", "1"), ("HardwareIsConnected", "1"), ("FirmwareVersion", "1.1.1"),
          ("knob_mode", "0"), ("keyboard_priority", "2"), ("arp_midi_output_mode", "0"),
          ("load_preset_volume", "1"), ("load_preset_modwheel", "1"), ("load_preset_kb_octave", "1"),
          ("menu_wrap", "1"), ("arp_transpose_main", "0"), ("arp_phase_mode", "0"), ("step_display_chase", "1"),
          ("poly_voice_max", "2"), ("poly_voice_number", "0"), ("sysex_id", "0"), ("program_change_Tx", "1"),
          ("program_change_Rx", "1"), ("MidiPathIn", "3"), ("MidiPathOut", "3"), ("MidiPathUSBMerge", "0"),
          ("MidiPathDINMerge", "0"), ("midi_channel_in", "0"), ("midi_channel_out", "0"), ("midi_out_keys", "1"),
          ("midi_out_wheels", "1"), ("midi_out_panel", "1"), ("midi_out_nrpn", "0"), ("midi_out_cc14b", "0"),
          ("local_ctl_keys", "1"), ("local_ctl_wheels", "1"), ("local_ctl_panel", "1"), ("pressure_min", "200"),
          ("pressure_max", "8192"), ("pressure_slew", "200"), ("tuning_scale", "0"), ("lcd_contrast", "78"),
          ("tune_pot_edit", "1"), ("led_brightness", "82"), ("send_clock", "1"), ("send_start_stop", "1"),
          ("pitch_variance_int", "0"), ("ext_vol_map", "0"), ("ext_pitch_map", "0"), ("ext_gate_map", "0"),
          ("ext_gate_invert", "0"), ("map_per_preset", "0"), ("seq_delay_pgm_chg", "0"),
          ("seq_latch_restart", "1"), ("follow_spp", "1")]

ccmapping = [(1, "Mod Wheel"), (3, "LFO1 Rate"), (4, "Mod1 Pitch Amt"), (5, "Glide Time"), (7, "Output Volume"),
             (8, "LFO2 Rate"), (9, "Osc1 Wave"), (11, "Mod1 Filter Amt"), (12, "Osc2 Frequency"),
             (13, "Osc2 Beat"), (14, "Osc2 Wave"), (15, "Mod2 Pitch Amt"), (16, "Mod2 Filter Amt"),
             (17, "Mod2 Pgm Amt"), (18, "Filter Drive"), (19, "Filter Cutoff"), (20, "Mod1 Pgm Amt"),
             (21, "Filter Resonance"), (22, "Filter KB Amt"), (23, "F EG Attack"), (24, "F EG Decay"),
             (25, "F EG Sustain"), (26, "F EG Release"), (27, "Filter EG Amt"), (28, "A EG Attack"),
             (29, "A EG Decay"), (30, "A EG Sustain"), (31, "A EG Release"), (65, "Glide On"), (69, "Arp Latch"),
             (70, "Mod1 Pitch Dest"), (71, "Mod1 Source"), (72, "Mod2 Source"), (73, "Arp Run"),
             (74, "Osc1 Octave"), (75, "Osc2 Octave"), (76, "LFO1 Range"), (77, "Osc2 Hard Sync"),
             (78, "LFO2 Range"), (79, "F EG KB Track"), (80, "A EG KB Track"), (81, "Osc KB Reset"),
             (82, "F EG Reset"), (83, "A EG Reset"), (85, "Glide Type"), (86, "F EG Vel Amt"),
             (87, "A EG Vel Amt"), (88, "Mod2 Pitch Dest"), (89, "KB Octave"), (90, "Arp Rate"),
             (91, "Mod1 Dest"), (92, "Mod2 Dest"), (93, "LFO1 KB Reset"), (94, "Glide Legato"),
             (95, "LFO2 KB Reset"), (102, "Glide Osc"), (103, "F EG Delay"), (104, "A EG Delay"),
             (105, "F EG Hold"), (106, "A EG Hold"), (107, "Bend Up Amt"), (108, "Bend Down Amt"),
             (109, "Filter Slope"), (110, "Osc2 Duo Mode"), (111, "Osc2 KB Ctrl"), (112, "F EG MultiTrig"),
             (113, "A EG MultiTrig"), (114, "Osc1 Level"), (115, "SubOsc Level"), (116, "Osc2 Level"),
             (117, "Noise Level"), (118, "Fb Ext Level"), (119, "KB Transpose")]


def element(tag, attributes, indent, nl, wrap=60):
    """One empty element as JUCE's XmlElement::writeElementAsText lays it out."""
    out = " " * indent + "<" + tag
    att_indent = indent + len(tag) + 1
    line_len = 0
    for name, value in attributes:
        if line_len > wrap:
            out += nl + " " * att_indent
            line_len = 0
        piece = ' %s="%s"' % (name, value)
        out += piece
        line_len += len(piece)
    return out + "/>"


def write(name, text):
    with open(os.path.join(root, name), "wb") as f:
        f.write(text.encode("ascii"))


header = '<?xml version="1.0" encoding="UTF-8"?>'

nl = "\n"
text = header + nl + nl + "<CATEGORY>" + nl
for i, c in enumerate(categories):
    text += element(str(i + 1), [("Name", c)], 2, nl) + nl
text += "</CATEGORY>" + nl
write("PresetCategories.xml", text)

nl = "\r\n"
text = header + nl + nl + "<PROPERTIES>" + nl
for k, v in values:
    text += element("VALUE", [("name", k), ("val", v)], 2, nl) + nl
text += '  <VALUE name="CCMAPPING">' + nl
text += element("CCMAPPING", [(str(n), d) for n, d in ccmapping], 4, nl) + nl
text += "  </VALUE>" + nl + "</PROPERTIES>" + nl
write("DEFAULTDizoda Editor Standalone.prefs", text)
