/*
 * Turns Tone3000 records into JSON for the library commands. Model records and groups share
 * setRecordFields, so both use the same keys. A group adds its key, its variants (each a model
 * object) and its size labels. resultsToJson wraps the groups with the page fields and returns the
 * text. Each DynamicObject is handed to a juce::var, which holds it from then on.
 */
#include "LibraryJson.h"

namespace rigforge::render
{
namespace
{
/** The fields of a model, which a group shares with its first model, in the record's order. */
void setRecordFields (juce::DynamicObject& object, const Tone3000ModelInfo& record)
{
    // The properties are set in the record's order, after any set earlier, such as a group's
    // groupKey.
    object.setProperty ("id", record.id);
    object.setProperty ("title", record.title);
    object.setProperty ("creatorName", record.creatorName);
    object.setProperty ("modelName", record.modelName);
    object.setProperty ("description", record.description);
    object.setProperty ("gear", record.gear);
    object.setProperty ("size", record.size);
    object.setProperty ("makesSummary", record.makesSummary);
    object.setProperty ("tagsSummary", record.tagsSummary);
    object.setProperty ("downloadsCount", record.downloadsCount);
    object.setProperty ("favoritesCount", record.favoritesCount);
    object.setProperty ("modelsCount", record.modelsCount);
    object.setProperty ("toneUrl", record.toneUrl);
    object.setProperty ("modelUrl", record.modelUrl);
}
} // namespace

// One model as a JSON object with only the shared record fields.
juce::var modelInfoToJson (const Tone3000ModelInfo& model)
{
    auto* object = new juce::DynamicObject();
    setRecordFields (*object, model);
    return juce::var (object);
}

juce::var groupToJson (const Tone3000ResultGroupInfo& group)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("groupKey", group.groupKey);
    // The group is passed where a model record is taken, so its own record fields fill the same
    // keys as its variants' fields.
    setRecordFields (*object, group);
    juce::Array<juce::var> variants;
    for (const auto& variant : group.variants)
        variants.add (modelInfoToJson (variant));
    // Each variant is written with modelInfoToJson, so variants carry no groupKey, variants or
    // sizeLabels keys.
    object->setProperty ("variants", variants);
    juce::Array<juce::var> labels;
    for (const auto& label : group.sizeLabels)
        labels.add (label);
    object->setProperty ("sizeLabels", labels);
    return juce::var (object);
}

juce::String resultsToJson (const Tone3000PageInfo& page, const std::vector<Tone3000ResultGroupInfo>& groups)
{
    auto* object = new juce::DynamicObject();
    // The featured command passes a default page, so its output has these keys with that page's
    // default values.
    object->setProperty ("page", page.currentPage);
    object->setProperty ("nextPage", page.nextPage);
    object->setProperty ("hasMore", page.hasMore);
    juce::Array<juce::var> list;
    for (const auto& group : groups)
        list.add (groupToJson (group));
    // An empty group list is written as an empty "groups" array, not left out.
    object->setProperty ("groups", list);
    return juce::JSON::toString (juce::var (object));
}
} // namespace rigforge::render
