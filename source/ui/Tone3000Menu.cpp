/*
 * Builds the Tone3000 menu as plain SettingsMenuItem data, five entries with a separator before
 * Reset Login; only the first entry depends on the connection state.
 */
#include "ui/Tone3000Menu.h"

namespace rigforge
{
namespace
{
// Like settingsMenuItem but without an enabled flag, so every item made here stays enabled.
SettingsMenuItem item (int id, const juce::String& text, bool ticked = false)
{
    SettingsMenuItem entry;
    entry.id = id;
    entry.text = text;
    entry.ticked = ticked;
    return entry;
}
} // namespace

std::vector<SettingsMenuItem> buildTone3000MenuItems (bool connected)
{
    SettingsMenuItem separator;
    separator.separator = true;
    // When connected the first item reads "Connected" and is ticked, yet stays enabled and still
    // reports the connect id.
    return { item (Tone3000MenuIds::connect, connected ? "Connected" : "Connect to Network", connected),
             item (Tone3000MenuIds::search, "Search"),
             item (Tone3000MenuIds::featured, "Featured"),
             separator,
             item (Tone3000MenuIds::resetLogin, "Reset Login") };
}
} // namespace rigforge
