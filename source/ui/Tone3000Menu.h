#pragma once

// The menu behind the header bar's "Tone3000" button, as data (the same items as the settings
// menu), so its texts and tick are checked without opening it.

#include "ui/SettingsMenu.h"

namespace rigforge
{
namespace Tone3000MenuIds
{
inline constexpr int connect = 1, search = 2, featured = 3, resetLogin = 4;
} // namespace Tone3000MenuIds

/** "Connected" (ticked) or "Connect to Network", "Search", "Featured", a separator, "Reset Login". */
std::vector<SettingsMenuItem> buildTone3000MenuItems (bool connected);
} // namespace rigforge
