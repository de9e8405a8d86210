/*
 * Checks kParameterTable at compile time and looks up rows by ID at run time. Each predicate walks
 * the whole table and feeds a static_assert, so a duplicate ID, a shared field, a clash or gap in
 * scene positions, or an inconsistent range stops the build instead of failing later.
 */
#include "content/parameters/ParameterTable.h"

#include <string_view>

namespace rigforge
{
namespace
{
// The rows are compared pairwise by string content through string_view, so two rows with equal
// text fail even when their pointers differ.
constexpr bool idsAreUnique()
{
    for (size_t i = 0; i < kParameterTable.size(); ++i)
        for (size_t j = i + 1; j < kParameterTable.size(); ++j)
            if (std::string_view (kParameterTable[i].id) == kParameterTable[j].id)
                return false;
    return true;
}

/** Together with the struct's size, every field of ChainParameters has exactly one row. */
constexpr bool fieldsAreUnique()
{
    for (size_t i = 0; i < kParameterTable.size(); ++i)
        for (size_t j = i + 1; j < kParameterTable.size(); ++j)
            if (kParameterTable[i].field == kParameterTable[j].field)
                return false;
    return true;
}

/** Every scene position is taken by exactly one row. (Counted on the table itself: GCC cannot
    compare the scene table's pointers in a constant expression under the sanitizers' null check.) */
constexpr bool scenePositionsAreUnique()
{
    std::array<int, kNumSceneParameters> uses {};
    for (const auto& parameter : kParameterTable)
        if (parameter.scene.inScenes())
        {
            // This rejects a position outside 0..40 before it is used as an index. Such an index
            // would otherwise be out of bounds in constant evaluation.
            if (parameter.scene.position < 0 || parameter.scene.position >= kNumSceneParameters)
                return false;
            ++uses[(size_t) parameter.scene.position];
        }
    // Requiring exactly one use catches both cases. Two rows at position 7 give uses[7] == 2, and
    // a position no row takes stays 0.
    for (const int used : uses)
        if (used != 1)
            return false;
    return true;
}

constexpr bool valuesAreConsistent()
{
    for (const auto& parameter : kParameterTable)
    {
        const auto& value = parameter.value;
        if (value.minimum >= value.maximum || value.step <= 0.0f)
            return false;
        if (value.defaultValue < value.minimum || value.defaultValue > value.maximum)
            return false;
        // A choice must have a choice list, and any other kind must have none.
        if ((value.kind == ParameterKind::choice) != ! value.choices.empty())
            return false;
        // Only a toggle may be a scene footswitch.
        if (parameter.scene.isSwitch && value.kind != ParameterKind::toggle)
            return false;
    }
    return true;
}

static_assert (kNumParameters == 54, "the processor has 54 parameters");
static_assert (kNumSceneParameters == 41, "a scene holds 41 parameters");
static_assert (idsAreUnique());
// The struct holds only floats. So 54 distinct member pointers in a struct of 54 floats means
// every field has a row.
static_assert (fieldsAreUnique() && sizeof (ChainParameters) == sizeof (float) * kParameterTable.size());
static_assert (scenePositionsAreUnique());
static_assert (valuesAreConsistent());
// The 15 entries are "Custom" plus kNumScenes scenes, so kNumScenes must be 14.
static_assert (std::size (kScenePresetChoices) == 1 + kNumScenes, "\"Custom\", the factory scenes, the user slots");
static_assert (std::size (kEqPresetChoices) == 1 + kNumEqPresets, "\"Custom\" and the EQ presets");
} // namespace

// This is a linear scan by content, returning nullptr for an unknown ID. id must point to a
// null-terminated string.
const ParameterDescriptor* findParameter (const char* id) noexcept
{
    for (const auto& parameter : kParameterTable)
        if (std::string_view (parameter.id) == id)
            return &parameter;
    return nullptr;
}
} // namespace rigforge
