#!/usr/bin/env python3
# Writes StateMachines.xml, the updater's built-in state machines (CR LF line ends, tab indents).
from xml.sax.saxutils import quoteattr, escape
NL = "\r\n"
out = []
def w(indent, s): out.append("\t" * indent + s)

def tf(name, text="", visible=None, inner=None, ind=3, trail=12):
    attrs = f'name={quoteattr(name)}'
    if inner is None:
        attrs += f' text={quoteattr(text).replace(chr(10), "&#10;") if False else quoteattr(text)}'
    if visible is not None:
        attrs += f' visible="{visible}"'
    if inner is None:
        w(ind, f"<TextField {attrs}/>")
    else:
        body = NL + NL.join(escape(l) for l in inner) + NL + " " * trail
        w(ind, f"<TextField {attrs}>{body}</TextField>")

def button(text, state, goto="", ind=3):
    g = f' gotoState={quoteattr(goto)}' if goto else ""
    w(ind, f'<Button name="InstallCancel" text={quoteattr(text)} state="{state}"{g}/>')

def ps(value, goto, ind=3):
    w(ind, f'<PollingState value={quoteattr(value)} gotoState={quoteattr(goto)}/>')

def state_open(name, mode, timeout=None):
    t = f' timeoutState={quoteattr(timeout)}' if timeout else ""
    w(2, f'<State name={quoteattr(name)} pollingMode={quoteattr(mode)}{t}>')

def state_close():
    w(2, "</State>")

w(0, '<?xml version="1.0" encoding="UTF-8"?>')
w(0, "<FirmwareUpdaters>")

# ---------------------------------------------------------------- three small models
def small(dev, devid, prefix, timeout, T):
    w(1, f'<FirmwareUpdater deviceName="{dev}" consoleMode="false" communicationMode="MIDI" MIDIDeviceID="{devid}" '
         f'fileNamePattern="{prefix}-fw-" SHA256Check="true" initialState="Idle, no device" timeout="{timeout}" timeoutState="Idle, no device">')
    def hidden(): tf("Installing", "", "false")
    def textB(): 
        if isinstance(T["B"], list): tf("InstructionsField", inner=T["B"], trail=8)
        else: tf("InstructionsField", T["B"])
    state_open("Idle, no device", "MIDI Device inquiry")
    tf("InstalledVersion", "No device"); tf("InstructionsField", T["A"]); hidden(); button("Cancel", "disabled")
    ps("Device detected", "Idle, device detected"); ps("Bootloader detected", "Idle, bootloader detected"); state_close()
    state_open("Idle, device detected", "MIDI Device inquiry")
    tf("InstalledVersion", "?(version)"); textB(); hidden(); button("Cancel", "disabled")
    ps("No device", "Waiting"); ps("Bootloader detected", "Firmware erase"); state_close()
    state_open("Waiting", "MIDI Device inquiry")
    tf("InstalledVersion", "?(version)"); tf("InstructionsField", T["C"]); hidden(); button("Cancel", "disabled")
    ps("Device detected", "Idle, device detected"); ps("Bootloader detected", "Firmware erase"); state_close()
    state_open("Idle, bootloader detected", "MIDI Device inquiry")
    tf("InstalledVersion", "Unknown"); tf("InstructionsField", T["E"]); hidden(); button("Install", "enabled", "Firmware erase")
    ps("No device", "Idle, no device"); ps("Device detected", "Idle, no device"); state_close()
    state_open("Firmware erase", "MIDI Device inquiry")
    tf("InstructionsField", "Erasing..."); hidden(); button("Cancel", "enabled", "Idle, no device")
    w(3, '<SendSysEx messageKind="erase"/>')
    ps("No device", "Erase, waiting for reattach"); ps("Device detected", "Erase, waiting for reattach"); ps("Bootloader detected", "Erase, waiting for reattach"); state_close()
    state_open("Erase, waiting for reattach", "MIDI Device inquiry")
    tf("InstalledVersion", "Unknown"); tf("InstructionsField", "Erasing..."); hidden(); button("Cancel", "enabled", "Update cancelled")
    ps("Device detected", "Error, device detected"); ps("Bootloader detected", "Firmware download"); state_close()
    state_open("Firmware download", "MIDI ports")
    tf("InstructionsField", "Installing firmware..."); tf("Installing", "", "true"); button("Cancel", "enabled", "Update cancelled")
    w(3, f'<SendSysEx messageKind="{prefix}-fw-$(version)" endPollingMode="MIDI Device inquiry" packetSize="256" waitTime="0.082">')
    ps("No device", "Waiting for new firmware", 4); ps("Device detected", "Download complete", 4); ps("Bootloader detected", "Error, bootloader detected", 4)
    w(3, "</SendSysEx>")
    ps("No device", "Waiting for new firmware"); state_close()
    state_open("Waiting for new firmware", "MIDI Device inquiry")
    tf("Installing", "", "true"); button("Cancel", "enabled", "Update cancelled")
    ps("Device detected", "Download complete"); ps("Bootloader detected", "Error, bootloader detected"); state_close()
    state_open("Update cancelled", "none")
    tf("InstructionsField", T["F"]); hidden(); button("Cancel", "disabled")
    w(3, '<Wait time="5.0"/>'); w(3, '<GotoState state="Idle, no device"/>'); state_close()
    state_open("Download complete", "MIDI Device inquiry")
    tf("InstalledVersion", "?(version)"); hidden(); button("Cancel", "disabled")
    w(3, '<Check name="versionNumber" value="false">'); tf("InstructionsField", T["G"], ind=4); w(3, "</Check>")
    w(3, '<Check name="versionNumber" value="true">'); tf("InstructionsField", T["H"], ind=4); w(3, "</Check>")
    ps("Bootloader detected", "Firmware erase"); state_close()
    state_open("Error, no device", "MIDI Device inquiry")
    tf("InstalledVersion", "No device"); tf("InstructionsField", T["I"]); hidden(); button("Cancel", "disabled")
    ps("Device detected", "Idle, device detected"); ps("Bootloader detected", "Idle, bootloader detected"); state_close()
    state_open("Error, device detected", "MIDI Device inquiry")
    tf("InstalledVersion", "?(version)"); tf("InstructionsField", T["J"]); hidden(); button("Cancel", "disabled")
    ps("No device", "Idle, no device"); ps("Bootloader detected", "Idle, bootloader detected"); state_close()
    state_open("Error, bootloader detected", "MIDI Device inquiry")
    tf("InstalledVersion", "Unknown"); tf("InstructionsField", T["J"]); hidden(); button("Install", "enabled", "Firmware erase")
    ps("No device", "Idle, no device"); ps("Device detected", "Idle, device detected"); state_close()
    w(1, "</FirmwareUpdater>")

def note(dev, blanks):
    return (f"To update the {dev}'s firmware, connect it directly to your computer's USB port and power it on. Do not use any USB hub."
            + NL + " " * blanks + NL
            + "NOTE: Only run this updater on your computer's native operating system. Use on virtual machines is not supported and may not work.")

vaelun = dict(
    A="Connect your Vaelun with its USB cable to this computer and power it on or wait if it is already plugged and powered on.",
    B="Please, power the Vaelun off then, press and hold ROOT, SCALE and SETUP buttons then power on the Vaelun.",
    C="Waiting for Vaelun ...",
    E="You can power off the Vaelun then, press and hold ROOT, SCALE and SETUP buttons an power the Vaelun on, or simply press 'Install' button",
    F="Update cancelled", G="Update was not successful. Please try again.", H="Update successful.",
    I="The Vaelun did not reattach in time. Reconnect it and try again.",
    J="Something went wrong when performing the update. Try installing again.")
common = dict(E="To start updating click the Install button...", F="Update has been cancelled.",
              G="Update has failed. Please try again.", H="Update completed successfully.",
              J="Something went wrong while performing the update. Please try again.")
brellow = dict(common,
    A=note("Brellow", 12),
    B=NL.join(["To start the update, please:", " " * 12, "1. Disconnect the power cable from your Brellow",
               "2. Press and hold OSC 1 and 2 Wave buttons, then reconnect the power cable",
               "3. While keeping the two buttons pushed, also push Release",
               "4. Release all buttons in order for the update to begin"]),
    C="Waiting for Brellow...",
    I="The Brellow was not attached on time. Please reconnect it and try again.")
quenby = dict(common,
    A=note("Quenby", 8),
    C="Waiting for Quenby...",
    I="The Quenby was not attached on time. Please reconnect it and try again.")
quenbyB = ["To begin installing firmware on the Quenby, follow these steps:", " " * 12,
           "1. On the Quenby control panel, press and hold the PITCH AMT and HARD SYNC buttons at the same time.", "",
           "2. While Holding the PITCH AMT and HARD SYNC buttons, press the ACTIVATE PANEL button two times (double-tap).", "",
           "3. You should see the MIDI LED (top left) blink on and off three times slowly, then the LFO LED (top right) starts to blink on and off regularly."]

small("Vaelun", "000B", "vaelu", 45, vaelun)

# ---------------------------------------------------------------- the Dizoda
w(1, '<FirmwareUpdater deviceName="Dizoda" consoleMode="false" communicationMode="MIDI" MIDIDeviceID="000C" '
     'fileNamePattern="dizoda-fw-" SHA256Check="true" minimumVersion="1.1.0" initialState="Idle, no device" timeout="45" timeoutState="Idle, no device">')
connection = ["To update a Dizoda, connect it to this computer using the USB port.", "",
              "Connect USB directly from the Dizoda to your computer; do not use a USB hub for firmware updates.", "",
              "NOTE: Only run this updater on your computer's native operating system.", "",
              "Use on virtual machines is not supported, and may result in a failed update."]
steps_tail = ["", "1. Turn the Filter Cutoff knob to minimum, and the Fine Tune knob to minimum.", "",
              "2. Move the Pitch Wheel all the way up, and while holding it, turn the power off, then on.", "",
              "You can release the Pitch Wheel after the Dizoda power comes on."]
steps = ["To begin installing firmware on the Dizoda, follow these steps:"] + steps_tail
failed_steps = ["The installation failed.  Try the installation again by following these steps:"] + steps_tail
preparing = ["Preparing to install ...", "",
             "If the Dizoda is not powered on, turn Filter Cutoff and Fine Tune to minimum, then power on while holding Pitch Wheel fully up. You can release the Pitch Wheel after the Dizoda power comes on.", "",
             "(This message will disappear once the Dizoda is ready for firmware installation, which can take twenty seconds or more.)"]
def hidden(): tf("Installing", "", "false")

state_open("Idle, no device", "MIDI Device inquiry 2")
tf("InstalledVersion", "No device"); tf("InstructionsField", inner=connection); hidden(); button("Cancel", "disabled")
ps("Device detected", "Idle, device detected"); ps("Bootloader detected", "Idle, bootloader detected"); ps("Panel mode detected", "Idle, panel update mode"); state_close()
state_open("Idle, device detected", "MIDI Device inquiry")
tf("InstalledVersion", "?(version)"); tf("InstructionsField", inner=steps); hidden(); button("Cancel", "disabled")
ps("No device", "Waiting for erase"); state_close()
state_open("Idle, bootloader detected", "MIDI Device inquiry")
tf("InstalledVersion", "Unknown"); tf("InstructionsField", inner=steps); hidden(); button("Cancel", "disabled")
ps("No device", "Waiting for erase"); ps("Device detected", "Idle, device detected"); state_close()
state_open("Idle, panel update mode", "MIDI Device inquiry 2")
tf("InstalledVersion", "Unknown"); tf("InstructionsField", "The Dizoda is partially updated.  To complete the installation, click the Install button."); hidden(); button("Install", "enabled", "Panel erase")
ps("Device detected", "Idle, device detected"); state_close()
state_open("Waiting for erase", "Scan all ports", "Idle, no device")
tf("InstructionsField", inner=preparing)
ps("Device detected", "Idle, device detected"); ps("Bootloader detected", "DSP download"); state_close()
state_open("DSP download", "MIDI ports")
tf("InstructionsField", "Installing firmware..."); tf("Installing", "", "true"); button("Cancel", "enabled", "Update cancelled")
w(3, '<SendSysEx messageKind="dizoda-fw2-$(version)" endPollingMode="MIDI Device inquiry" packetSize="256" waitTime="0.02">')
ps("No device", "Waiting for reattach, DSP", 4); ps("Device detected", "Waiting for reattach, DSP", 4); ps("Bootloader detected", "Error, bootloader detected", 4)
w(3, "</SendSysEx>")
w(3, '<Wait time="3.0"/>'); w(3, '<GotoState state="Waiting for reattach, DSP"/>')
ps("No device", "Waiting for reattach, DSP"); state_close()
state_open("Waiting for reattach, DSP", "Scan all ports", "Error, no device")
tf("InstructionsField", "Preparing for second installation phase ...")
ps("Device detected", "Waiting for reattach, DSP check"); ps("Bootloader detected", "Error, bootloader detected"); state_close()
state_open("Waiting for reattach, DSP check", "MIDI Device inquiry")
w(3, '<Check name="versionNumber" value="false">'); w(4, '<GotoState state="Error, device detected"/>'); w(3, "</Check>")
w(3, '<Check name="versionNumber" value="true">'); w(4, '<GotoState state="Panel erase"/>'); w(3, "</Check>")
state_close()
state_open("Panel erase", "Panel state")
tf("InstructionsField", "Beginning second installation phase ..."); button("Cancel", "enabled", "Update cancelled")
w(3, '<SendSysEx messageKind="dizoda-fw3-$(version)" packetSize="256" waitTime="0.082"/>')
w(3, '<Wait time="8.0"/>')
ps("Panel erased", "Panel download"); state_close()
state_open("Panel download", "MIDI Device inquiry")
tf("InstructionsField", "Installing second phase firmware ..."); button("Cancel", "enabled", "Update cancelled")
w(3, '<SendSysEx messageKind="dizoda-fw4-$(version)" endPollingMode="MIDI Device inquiry" packetSize="256" waitTime="0">')
ps("Device detected", "Download complete", 4); ps("Bootloader detected", "Error, bootloader detected", 4)
w(3, "</SendSysEx>")
w(3, '<Wait time="3.0"/>'); w(3, '<GotoState state="Waiting for reattach, panel"/>')
ps("No device", "Error, no device"); state_close()
state_open("Waiting for reattach, panel", "MIDI Device inquiry", "Error, no device")
tf("InstructionsField", "Completing installation ...")
ps("Device detected", "Download complete"); ps("Bootloader detected", "Error, bootloader detected"); state_close()
state_open("Update cancelled", "MIDI Device inquiry")
tf("InstructionsField", "Update cancelled."); hidden(); button("Cancel", "disabled")
w(3, '<Wait time="5.0"/>'); w(3, '<GotoState state="Idle, no device"/>'); state_close()
state_open("Download complete", "MIDI Device inquiry")
tf("InstalledVersion", "?(version)"); hidden(); button("Cancel", "disabled")
w(3, '<Check name="versionNumber" value="false">'); tf("InstructionsField", "Installation failed.  Please try again.", ind=4); w(3, "</Check>")
w(3, '<Check name="versionNumber" value="true">'); tf("InstructionsField", "Installation successful.", ind=4); w(3, "</Check>")
ps("No device", "Idle, no device"); state_close()
state_open("Error, no device", "MIDI Device inquiry")
tf("InstalledVersion", "No device"); tf("InstructionsField", "The installation failed.  The Dizoda cannot be detected.  Reconnect it to try again."); hidden(); button("Cancel", "disabled")
ps("Device detected", "Idle, device detected"); ps("Bootloader detected", "Idle, bootloader detected"); state_close()
state_open("Error, device detected", "MIDI Device inquiry")
tf("InstalledVersion", "?(version)"); tf("InstructionsField", inner=failed_steps); hidden(); button("Cancel", "disabled")
ps("Bootloader detected", "DSP download"); state_close()
state_open("Error, bootloader detected", "MIDI Device inquiry")
tf("InstalledVersion", "Unknown"); tf("InstructionsField", "The installation failed.  To try the installation again, click the Install button."); button("Install", "enabled", "DSP download")
ps("No device", "Idle, no device"); ps("Device detected", "Idle, no device"); state_close()
w(1, "</FirmwareUpdater>")

small("Brellow", "0008", "brellow", 45, brellow)
# The Quenby's steps text is inner text.
quenby["B"] = quenbyB
small("Quenby", "0006", "quenby", 60, quenby)
w(0, "</FirmwareUpdaters>")

data = NL.join(out) + NL
import os
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "StateMachines.xml"), "w", newline="").write(data)
