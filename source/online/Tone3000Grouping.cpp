/*
 * Folds a flat list of models into tones for display, keyed by the normalised tone page address
 * or, when that is empty, by trimmed lower-cased title, creator and gear. Groups keep the order in
 * which their first model arrived and take that model's fields. Each model lands in exactly one
 * group as a variant, in arrival order, and adds its size label once.
 */
#include "online/Tone3000Grouping.h"

#include "online/Tone3000Text.h"

namespace rigforge
{
Tone3000ResultGroupInfo Tone3000ResultGroupInfo::startedFrom (const juce::String& key, const Tone3000ModelInfo& model)
{
    Tone3000ResultGroupInfo group;
    static_cast<Tone3000ModelInfo&> (group) = model;
    group.groupKey = key;
    return group;
}

namespace
{
juce::String groupKeyOf (const Tone3000ModelInfo& model)
{
    const auto page = normaliseTone3000Text (model.toneUrl);
    if (page.isNotEmpty())
        return page;
    // Ends are trimmed and case is folded, so " Clean" by "Ann" and "clean" by "ann" with the same
    // gear share one key.
    return model.title.trim().toLowerCase() + "|" + model.creatorName.trim().toLowerCase() + "|"
           + model.gear.trim().toLowerCase();
}
} // namespace

std::vector<Tone3000ResultGroupInfo> buildTone3000ResultGroups (const std::vector<Tone3000ModelInfo>& models)
{
    std::vector<Tone3000ResultGroupInfo> groups;
    for (const auto& model : models)
    {
        const auto key = groupKeyOf (model);
        // A linear search keeps arrival order.
        auto group = std::find_if (groups.begin(), groups.end(), [&] (const auto& g) { return g.groupKey == key; });
        if (group == groups.end())
        {
            groups.push_back (Tone3000ResultGroupInfo::startedFrom (key, model));
            // push_back may reallocate, so the iterator is taken afresh from the new last element.
            group = std::prev (groups.end());
        }
        group->variants.push_back (model);
        const auto label = tone3000SizeLabel (model.size);
        // Empty labels are skipped and a repeated label is kept once, in first-seen order.
        if (label.isNotEmpty() && ! group->sizeLabels.contains (label))
            group->sizeLabels.add (label);
    }
    return groups;
}
} // namespace rigforge
