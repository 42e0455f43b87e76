#!/usr/bin/env bash
# Writes resources/THIRD-PARTY-NOTICES.txt, the licences of what the plug-in carries, from the
# texts Debian ships with the framework package (and libcurl's), the font's licence and the
# project's own. The file is committed and copied into the VST3 and LV2 bundles by the build;
# run this again after the framework package or the list below changes, and commit the result.
set -euo pipefail
cd "$(dirname "$0")/.."

juce=/usr/share/juce/modules
fmt=$juce/juce_audio_processors/format_types
juce_copyright=/usr/share/doc/juce-modules-source/copyright
# libcurl's notice from whichever of its development packages is installed (the same text in each).
source scripts/common.sh
curl_copyright=/usr/share/doc/$(curl_dev_package)/copyright
out=resources/THIRD-PARTY-NOTICES.txt

for f in "$juce_copyright" "$curl_copyright" "$fmt/VST3_SDK/LICENSE.txt" "$fmt/VST3_SDK/base/LICENSE.txt" \
         "$fmt/LV2_SDK/lv2/COPYING" "$fmt/LV2_SDK/serd/COPYING" resources/OFL-Jost.txt LICENSE; do
    [ -f "$f" ] || { echo "missing: $f (install juce-modules-source and a libcurl development package)" >&2; exit 1; }
done

# A licence paragraph of a Debian copyright file ("License: <name>" and its indented lines), as
# plain text: the one-space indent removed, " ." lines made empty.
debian_licence()
{
    # The stand-alone paragraph: "License: <name>" lines inside a Files paragraph have no text.
    awk -v name="$2" '
        $0 == "License: " name { on = 1; next }
        on && !/^ / { if (printed) exit; on = 0; next }
        on { sub(/^ /, ""); if ($0 == ".") $0 = ""; print; printed = 1 }' "$1"
}

heading()
{
    printf '\n\n%s\n%s\n\n' "$1" "$(printf '%*s' "${#1}" '' | tr ' ' '=')"
}

{
    cat <<'TXT'
NOLV BASS SYNTH: THIRD-PARTY NOTICES

Nolv Bass Synth is free software: you can redistribute it and/or modify it under the terms of
the GNU General Public License as published by the Free Software Foundation, either version 3 of
the License, or (at your option) any later version. Its full text is the last section of this
file.

The plug-in carries the parts listed below, compiled into it. Each notice is reproduced as its
authors publish it. The libraries the plug-in opens from the system at run time (libcurl for the
update check, and the image, font, compression and sound libraries of the framework) are not
part of the bundle; libcurl's notice is included all the same.

  1. JUCE 7.0.5, the application framework
  2. VST 3 SDK (the parts the VST3 format links)
  3. PreSonus Plug-In Extensions (a header the VST3 format includes)
  4. LV2 and the serd, sord, lilv and sratom headers (the LV2 format)
  5. Jost, the typeface of the editor's captions and texts
  6. libcurl
  7. GNU General Public License, version 3
TXT

    heading "1. JUCE 7.0.5"
    cat <<'TXT'
Copyright 2015-2023 Raw Material Software Ltd.

JUCE is used under the GNU General Public License, version 3 (section 7). Its modules
juce_core, juce_audio_basics, juce_audio_devices and juce_events are also offered under the
ISC licence:

TXT
    debian_licence "$juce_copyright" ISC

    heading "2. VST 3 SDK"
    cat <<'TXT'
Copyright 2018-2021 Steinberg Media Technologies GmbH. VST is a registered trademark of
Steinberg Media Technologies GmbH.

The plug-in uses the SDK's pluginterfaces and public.sdk parts under the GNU General Public
License, version 3 (section 7), the second of the two licences this notice offers:

TXT
    sed 's/\r$//' "$fmt/VST3_SDK/LICENSE.txt"
    printf '\nThe SDK'"'"'s base part is under this licence:\n\n'
    sed 's/\r$//' "$fmt/VST3_SDK/base/LICENSE.txt"

    heading "3. PreSonus Plug-In Extensions"
    cat <<'TXT'
Written and placed in the PUBLIC DOMAIN by PreSonus Software Ltd.
TXT

    heading "4. LV2, serd, sord, lilv and sratom"
    sed 's/\r$//' "$fmt/LV2_SDK/lv2/COPYING"
    printf '\nserd, sord, lilv (copyright 2011-2021) and sratom (copyright 2012-2021), each under this\nnotice:\n\n'
    sed 's/\r$//' "$fmt/LV2_SDK/serd/COPYING"

    heading "5. Jost"
    cat resources/OFL-Jost.txt

    heading "6. libcurl"
    echo "Copyright 1997-2022, Daniel Stenberg, <daniel@haxx.se>, et al."
    echo
    debian_licence "$curl_copyright" curl

    heading "7. GNU General Public License, version 3"
    cat LICENSE
} > "$out"
echo "Wrote $out ($(wc -c < "$out") bytes)"
