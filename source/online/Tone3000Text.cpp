/*
 * Cleans text fields from the Tone3000 service's answers and reads typed values out of parsed JSON
 * objects. Raw answer bytes go through answerText and parseAnswer first. The readers then take one
 * property at a time through propertyOf, which treats any non-object as having no properties, so
 * each reader returns its empty or fallback value instead of failing.
 */
#include "online/Tone3000Text.h"

#include <cstdlib>
#include <limits>

#include "platform/UntrustedText.h"

namespace rigforge
{
juce::String normaliseTone3000Text (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Matched against the lower-cased text, so "N/A" and "None" also become empty, while other
    // text such as "none yet" is kept, trimmed.
    static const juce::StringArray placeholders { "optional", "none", "n/a", "na", "null", "unknown", "-" };
    return placeholders.contains (trimmed.toLowerCase()) ? juce::String() : trimmed;
}

juce::String absoluteTone3000Url (const juce::String& text, const juce::String& siteAddress)
{
    const auto normalised = normaliseTone3000Text (text);
    // Only a leading "/" counts as site-relative; full addresses and empty or placeholder text
    // pass through as normalised.
    return normalised.startsWith ("/") ? siteAddress + normalised : normalised;
}

juce::String tone3000SizeLabel (const juce::String& size)
{
    const auto lower = normaliseTone3000Text (size).toLowerCase();
    if (lower.isEmpty())
        return {};
    // Everything is lower-cased before the first letter is raised, so "STANDARD" and "standard"
    // both give "Standard".
    return lower.substring (0, 1).toUpperCase() + lower.substring (1);
}

namespace tone3000json
{
namespace
{
juce::var propertyOf (const juce::var& object, const juce::Identifier& key)
{
    if (auto* dynamicObject = object.getDynamicObject())
        return dynamicObject->getProperty (key);
    return {};
}

int clampedInt (double value)
{
    // A count far outside int's range (or not a number) must not turn into undefined behaviour.
    if (! (value == value))
        return 0;
    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
    // Clamping in double before the cast keeps the conversion defined: 3e10 becomes 2147483647.
    return static_cast<int> (juce::jlimit (lowest, highest, value));
}

// C's atoi, without its undefined behaviour for numbers that do not fit an int.
int atoiClamped (const juce::String& text)
{
    // strtoll stops at the first non-digit and gives 0 for text with no leading number, so "12abc"
    // reads as 12 and "abc" as 0. It saturates at the long long limits, which the clamp then
    // narrows to int.
    const auto value = std::strtoll (text.toRawUTF8(), nullptr, 10);
    return static_cast<int> (juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value));
}

bool numberToInt (const juce::var& value, int& result)
{
    // A bool reads as 0 or 1; strings and every other type are left to the caller to handle.
    if (value.isInt() || value.isBool())
        result = static_cast<int> (value);
    else if (value.isInt64())
        result = clampedInt (static_cast<double> (static_cast<juce::int64> (value)));
    else if (value.isDouble())
        result = clampedInt (static_cast<double> (value));
    else
        return false;
    return true;
}
} // namespace

juce::String answerText (const void* data, std::size_t size)
{
    juce::String text;
    return decodeUntrustedUtf8 (data, size, text) ? text : juce::String();
}

juce::var parseAnswer (const juce::String& text)
{
    return jsonNestingWithin (text) && jsonNumbersFit (text) ? juce::JSON::parse (text) : juce::var();
}

juce::String textOf (const juce::var& object, const juce::Identifier& key)
{
    return propertyOf (object, key).toString().trim();
}

juce::String nameListOf (const juce::var& object, const juce::Identifier& key)
{
    const auto list = propertyOf (object, key);
    const auto* elements = list.getArray();
    if (elements == nullptr)
        return {};

    juce::StringArray names;
    for (const auto& element : *elements)
    {
        // Elements that are neither objects nor text still go through toString. An empty name is
        // skipped and does not count towards the three, so ["a", "", {"name": "b"}, "c", "d"]
        // gives "a, b, c".
        const auto name = element.isObject() ? textOf (element, "name") : element.toString().trim();
        if (name.isNotEmpty())
            names.add (name);
        if (names.size() == 3)
            break;
    }
    return names.joinIntoString (", ");
}

int countOf (const juce::var& object, const juce::Identifier& key)
{
    const auto value = propertyOf (object, key);
    int result = 0;
    if (numberToInt (value, result))
        return result;
    // A missing property is a void var whose text is empty, so it gives -1; non-numeric text such
    // as "many" gives 0.
    const auto text = value.toString().trim();
    return text.isEmpty() ? -1 : atoiClamped (text);
}

int pageValueOf (const juce::var& object, const juce::Identifier& key)
{
    const auto value = propertyOf (object, key);
    int result = 0;
    // Unlike countOf, a bool is not taken as a page number and falls through to 0.
    if (! value.isBool() && numberToInt (value, result))
        return result;
    if (value.isString())
        return atoiClamped (value.toString());
    return 0;
}
} // namespace tone3000json
} // namespace rigforge
