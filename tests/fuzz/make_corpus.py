#!/usr/bin/env python3
"""Writes the seed blocks of the session-state fuzzer into corpus/: small sessions in the
framework's binary block ("VC2!", a little-endian text length, the text, a zero byte), and the
blocks that once hung the reader."""

import pathlib
import struct

SESSIONS = {
    "fresh": '<KlaxtorSession version="1"><Master uiScale="1.0"/><Limiter enabled="1" ceiling="0.9769999980926514" attackMs="0.5" releaseMs="100.0"/><Delay delayMs="375.0" feedback="0.3100000023841858" mix="1.0" hpFreq="280.0" hpOn="0" damp="0.0" sandHOn="0" sandHRate="2.0" sandHDepth="100.0" enabled="1" hold="0" bandLow="0" bandMid="1" bandTop="1" wowRate="0.5" wowDepth="0.4000000059604645" flutterRate="6.0" flutterDepth="0.07999999821186066" saturation="1.5" tapeLPFreq="4500.0" output="1.0"/><Reverb roomSize="0.9200000166893005" damping="0.1800000071525574" wetLevel="0.800000011920929" width="1.0" dispersion="0.6200000047683716" dwell="0.25" enabled="1" bandLow="0" bandMid="1" bandTop="1" outFiltEnabled="0" outFiltHighPass="0" outFiltCutoff="20000.0" outFiltResonance="0.7070000171661377"/><Siren pitch="280.0" modRate="0.5" modDepth="24.0" tone="0.5" volume="0.699999988079071" waveform="3" modDestFlags="1" mode="2" dubFxOn="0" tremRate="0.0" tremDepth="0.0" porta="0.07999999821186066" decay="0.300000011920929" subOn="0" lfoWave="0" lfo2On="1" lfo2Rate="5.0" lfo2Depth="0.0" lfoRetrig="1" lfoStartPh="0.0" delaySend="1.0" reverbSend="0.75" engine="1" shPitch="250.0" shDepth="17.5" shRate="1.230000019073486" shCharge="100.0" shFall="440.0" shPW="0.5" shTone="4000.0" shDrive="0.5" shRoute="2"/><Slots><Slot i="0" valid="1" pitch="150" rate="0.35" depth="24" tone="0.3" porta="0.08" decayTime="0.3" delaySend="0.5" reverbSend="0" volume="0.75" tremRate="0" tremDepth="0" modFlags="1" wave="3" lfoWave="1" mode="2" subOn="0" lfo2On="1" lfo2Rate="5" lfo2Depth="0" lfoRetrig="1" lfoStartPh="0" engine="0" shPitch="250" shDepth="17.5" shRate="1.23" shCharge="100" shFall="440" shPW="0.47" shTone="4000.0" shDrive="4.0" shRoute="2"/><Slot i="1" valid="0" pitch="150" rate="0.35" depth="24" tone="0.3" porta="0.08" decayTime="0.3" delaySend="0.5" reverbSend="0" volume="0.75" tremRate="0" tremDepth="0" modFlags="1" wave="3" lfoWave="1" mode="2" subOn="0" lfo2On="1" lfo2Rate="5" lfo2Depth="0" lfoRetrig="1" lfoStartPh="0" engine="0" shPitch="250" shDepth="17.5" shRate="1.23" shCharge="100" shFall="440" shPW="0.47" shTone="4000.0" shDrive="4.0" shRoute="2"/><Slot i="2" valid="0" pitch="150" rate="0.35" depth="24" tone="0.3" porta="0.08" decayTime="0.3" delaySend="0.5" reverbSend="0" volume="0.75" tremRate="0" tremDepth="0" modFlags="1" wave="3" lfoWave="1" mode="2" subOn="0" lfo2On="1" lfo2Rate="5" lfo2Depth="0" lfoRetrig="1" lfoStartPh="0" engine="0" shPitch="250" shDepth="17.5" shRate="1.23" shCharge="100" shFall="440" shPW="0.47" shTone="4000.0" shDrive="4.0" shRoute="2"/><Slot i="3" valid="0" pitch="150" rate="0.35" depth="24" tone="0.3" porta="0.08" decayTime="0.3" delaySend="0.5" reverbSend="0" volume="0.75" tremRate="0" tremDepth="0" modFlags="1" wave="3" lfoWave="1" mode="2" subOn="0" lfo2On="1" lfo2Rate="5" lfo2Depth="0" lfoRetrig="1" lfoStartPh="0" engine="0" shPitch="250" shDepth="17.5" shRate="1.23" shCharge="100" shFall="440" shPW="0.47" shTone="4000.0" shDrive="4.0" shRoute="2"/></Slots><MidiMappings/><Klaxtor><PARAM id="crash" value="0.0"/><PARAM id="diveHold" value="0.0"/><PARAM id="dlySend" value="1.0"/><PARAM id="echoFb" value="0.3100000023841858"/><PARAM id="echoTime" value="375.0"/><PARAM id="echoWet" value="1.0"/><PARAM id="gate" value="0.0"/><PARAM id="riseHold" value="0.0"/><PARAM id="rvbSend" value="0.75"/><PARAM id="se1Depth" value="17.5"/><PARAM id="se1Pitch" value="250.0"/><PARAM id="se1Speed" value="1.230000019073486"/><PARAM id="sirenVol" value="0.699999988079071"/><PARAM id="spDecay" value="0.5"/><PARAM id="spMix" value="0.3300000131130219"/><PARAM id="wailFast" value="0.0"/><PARAM id="wailSlow" value="0.0"/></Klaxtor></KlaxtorSession>',
    "empty": '<KlaxtorSession/>',
    "siren": '<KlaxtorSession version="1"><Master uiScale="1.25"/>'
             '<Siren pitch="440" mode="6" shPitch="30" shDrive="6" delaySend="0.25"/></KlaxtorSession>',
    "slots": '<KlaxtorSession version="1"><Slots><Slot i="0" valid="1" pitch="300" shTone="2500.0"/>'
             '<Slot i="3" valid="1" wave="1" porta="0.2"/></Slots></KlaxtorSession>',
    "mappings": '<KlaxtorSession version="1"><MidiMappings><Map cc="74" ch="0" param="echoTime" mode="-1"/>'
                '<Map cc="164" ch="9" param="crash" mode="3"/><Map cc="7" param="dlySend"/></MidiMappings>'
                '</KlaxtorSession>',
    "parameters": '<KlaxtorSession version="1"><Klaxtor><PARAM id="echoTime" value="500.0"/>'
                  '<PARAM id="se1Pitch" value="40.0"/><PARAM id="gate" value="1.0"/></Klaxtor></KlaxtorSession>',
    "hand-edited": '<!-- kept by hand -->\n<KlaxtorSession version="1">\n  <!-- louder -->\n'
                   '  <Master uiScale="1.5"/>\n  notes: <![CDATA[a < b]]> &amp; more\n'
                   '  <Siren pitch="330" volume=\'0.8\'/>\n</KlaxtorSession>\n',
    "echo-and-springs": '<KlaxtorSession version="1"><Limiter ceiling="0.9" releaseMs="250"/>'
                        '<Delay delayMs="120" feedback="1.1" hold="1" bandLow="1" bandMid="0"/>'
                        '<Reverb wetLevel="0.6" outFiltEnabled="1" outFiltHighPass="1" outFiltCutoff="900"'
                        ' outFiltResonance="4"/></KlaxtorSession>',
    "preset-names": '<KlaxtorSession version="1"><Delay presetName="SPACE DUB"/>'
                    '<Reverb presetName="Tank &#1;file&#10;"/><Siren presetName="BELLS TWO"/></KlaxtorSession>',
}


# Blocks that once sent the framework's XML parser round for ever (text after a processing
# instruction inside an element): every run replays them first, so a reader that lets them
# through again fails the stage at once.
ONCE_HUNG = {
    "processing-instruction": '<KlaxtorSession version="1"><?p?> x</KlaxtorSession>',
    "processing-instruction-short": '<a><?b?>c</a>',
}


def block(text: str, declaration: bool = True) -> bytes:
    body = (('<?xml version="1.0" encoding="UTF-8"?> ' if declaration else "") + text).encode("utf-8") + b"\0"
    return b"VC2!" + struct.pack("<I", len(body) - 1) + body


def main() -> None:
    folder = pathlib.Path(__file__).resolve().parent / "corpus"
    folder.mkdir(exist_ok=True)
    for name, text in SESSIONS.items():
        (folder / ("session-" + name + ".bin")).write_bytes(block(text))
    for name, text in ONCE_HUNG.items():
        (folder / ("once-hung-" + name + ".bin")).write_bytes(block(text, declaration=False))


if __name__ == "__main__":
    main()
