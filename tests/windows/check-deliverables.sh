#!/usr/bin/env bash
# Checks what the Windows deliverables carry to a user's machine: they import only DLLs that
# Windows itself brings (everything else is linked in), the plug-in exports the three entry
# points a VST3 host calls, and neither holds an absolute path of the machine that built it.
#
# Usage: check-deliverables.sh <Fenmarq Siren.exe> <plug-in file inside the .vst3 bundle> <path>...
# Each further <path> is a folder of the build machine that must not appear in either file.
set -euo pipefail

if [ $# -lt 3 ]; then
    echo "usage: $0 <standalone.exe> <plug-in .vst3 file> <build machine path>..." >&2
    exit 2
fi

exe="$1"
plugin="$2"
shift 2
objdump=x86_64-w64-mingw32-objdump

# Windows' own DLLs, lower-case: those the framework's modules link (juce_core, juce_events,
# juce_graphics, juce_gui_basics, juce_audio_devices) and the C runtime.
system_dlls=(kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll comdlg32.dll
    imm32.dll shlwapi.dll rpcrt4.dll version.dll winmm.dll wininet.dll ws2_32.dll wsock32.dll dxgi.dll msvcrt.dll)

failures=0
fail()
{
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

for file in "$exe" "$plugin"; do
    name="$(basename "$file")"
    [ -f "$file" ] || { fail "$file is not built"; continue; }
    dump="$("$objdump" -p "$file")"

    imports="$(awk '/DLL Name:/ { print tolower($3) }' <<<"$dump" | sort -u)"
    [ -n "$imports" ] || fail "$name imports nothing (not a Windows program?)"
    for dll in $imports; do
        [[ " ${system_dlls[*]} " == *" $dll "* ]] || fail "$name imports $dll, which Windows does not bring"
    done
    echo "$name imports: $(tr '\n' ' ' <<<"$imports")"

    text="$(strings -a "$file")"
    for path in "$@"; do
        if grep -qF "$path" <<<"$text"; then
            fail "$name holds the build machine's path $path: $(grep -F "$path" <<<"$text" | head -n 3 | tr '\n' ' ')"
        fi
    done
done

exports="$("$objdump" -p "$plugin" | awk '/\[Ordinal\/Name Pointer\] Table/ { table = 1; next } table && NF == 0 { table = 0 } table { print $NF }')"
for entry in GetPluginFactory InitDll ExitDll; do
    grep -qx "$entry" <<<"$exports" || fail "$(basename "$plugin") does not export $entry"
done
echo "$(basename "$plugin") exports: $(tr '\n' ' ' <<<"$exports")"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
