# Run after JUCE's helper has written the LV2 bundle's TTL files (cmake -DBUNDLE=<dir> -P this):
# - JUCE lists one preset per program, labelled with the program's name; the processor has one
#   unnamed program, so hosts showed a preset without a name. Presets with an empty label go.
# - JUCE writes the maintainer's homepage and mailbox as <> when the plug-in has none, which hosts
#   resolve to the TTL file's own path and show as the author's address. Empty ones go.
if(NOT BUNDLE OR NOT IS_DIRECTORY "${BUNDLE}")
    message(FATAL_ERROR "FixLv2Metadata: BUNDLE must name the LV2 bundle folder")
endif()

file(READ "${BUNDLE}/manifest.ttl" manifest)
# Statements are separated by blank lines; drop every preset statement whose label is empty.
string(REGEX REPLACE "<[^>\n]*>\n\ta pset:Preset ;\n[^\n]*\n\trdfs:label \"\" ;\n[^\n]*\n\n" "" fixedManifest "${manifest}")
if(NOT fixedManifest STREQUAL manifest)
    file(WRITE "${BUNDLE}/manifest.ttl" "${fixedManifest}")
endif()

file(READ "${BUNDLE}/dsp.ttl" dsp)
string(REGEX REPLACE "\t\tfoaf:(homepage|mbox) <> ;\n" "" fixedDsp "${dsp}")
if(NOT fixedDsp STREQUAL dsp)
    file(WRITE "${BUNDLE}/dsp.ttl" "${fixedDsp}")
endif()
