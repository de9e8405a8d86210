/*
 * Checks how gear-type words map to class numbers and which classes need or include a cabinet.
 * Classification ignores case, and a word not in the known list is judged by the parts it
 * contains.
 */
#include <gtest/gtest.h>

#include "content/assets/GearClass.h"

namespace
{
using namespace rigforge;

TEST (GearClass, ClassifiesGearTypes)
{
    // "amp_pedal_cab" and "cab_amp_pedal_combo" expect the same class, so contained parts decide
    // whatever their order. "cabinet" and the empty word give 0 unless isDefault is set, which
    // makes both 2.
    const struct
    {
        const char* gearType;
        bool isDefault;
        int expected;
    } cases[] = {
        { "amp", false, 1 },         { "AMP_HEAD", false, 1 },      { "head", false, 1 },
        { "amp_cab", false, 2 },     { "full", false, 2 },          { "full_capture", false, 2 },
        { "Full_Rig", false, 2 },    { "pedal", false, 3 },         { "pedal_amp", false, 4 },
        { "amp_pedal_cab", false, 5 }, { "preamp", false, 6 },      { "studio", false, 7 },
        // Unknown words: by what they contain, else unknown (or amp with cab for the default model).
        { "cab_amp_pedal_combo", false, 5 }, { "amp and cab", false, 2 }, { "ampcab", false, 2 },
        { "guitar", false, 0 },      { "", false, 0 },              { "", true, 2 },
        { "cabinet", true, 2 },      { "cabinet", false, 0 },       { "pedalboard", false, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (classifyGearType (c.gearType, c.isDefault), c.expected) << '"' << c.gearType << '"';
}

TEST (GearClass, KnowsWhichClassesNeedACabinet)
{
    for (int gear : { 1, 3, 4, 6, 7 })
        EXPECT_TRUE (gearNeedsCabinet (gear) && ! gearIncludesCabinet (gear)) << gear;
    // Of classes 0 to 7, only 2 and 5 include a cabinet; class 0 neither needs nor includes one.
    for (int gear : { 2, 5 })
        EXPECT_TRUE (! gearNeedsCabinet (gear) && gearIncludesCabinet (gear)) << gear;
    EXPECT_FALSE (gearNeedsCabinet (0) || gearIncludesCabinet (0));
}
} // namespace
