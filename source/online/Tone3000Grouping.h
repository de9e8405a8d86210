#pragma once

// Groups a flat list of models back into tones for display: by tone page address, else by
// title, creator and gear.

#include "online/Tone3000Records.h"

namespace rigforge
{
std::vector<Tone3000ResultGroupInfo> buildTone3000ResultGroups (const std::vector<Tone3000ModelInfo>& models);
} // namespace rigforge
