#pragma once

// The curated list of recommended models that ships as "featured.json" in the resources'
// "tone3000" folder: read, checked and turned into one group per pick, without network or login.
//
// A pick's model address is either a web address (a site-relative one gets the site address in
// front) or a model we ship ourselves: "file:" followed by a path relative to the folder that
// holds "featured.json", with forward slashes and nothing escaped, for example
// "file:models/Zarav Clean.nam". Such a local address only ever names a file inside that folder.

#include "online/Tone3000Client.h"
#include "online/Tone3000FeaturedDocument.h"
#include "online/Tone3000Records.h"

namespace rigforge
{
class Tone3000FeaturedList
{
public:
    static constexpr int kMaxPicks = kMaxTone3000FeaturedPicks;
    static constexpr const char* kFileName = "featured.json";
    static constexpr const char* kLocalAddressPrefix = "file:";

    explicit Tone3000FeaturedList (Tone3000Client& serviceClient) : client (serviceClient) {}

    /** The folder holding "featured.json" and the models it ships; empty to locate it beside the
        application (the default). For tests and tools. */
    void setResourceFolder (const juce::File& folder);
    juce::File resourceFolder() const;

    /** The picks; empty with the error set (possibly empty) when nothing can be shown. Sets the
        status message on success. */
    std::vector<Tone3000ResultGroupInfo> loadTone3000FeaturedList (juce::String& error);

    static bool isLocalModelAddress (const juce::String& address);
    /** The shipped file a local address names, or an empty File when it names nothing inside the
        resource folder. */
    juce::File localModelFile (const juce::String& address) const;

    /** The resource folder beside the application: the bundle's or the build's "Resources", the
        installed "share/rigforge", or "resources" in a folder above the executable. */
    static juce::File locateResourceFolder();

private:
    Tone3000Client& client;
    juce::File folderOverride; // guarded by the state lock
};
} // namespace rigforge
