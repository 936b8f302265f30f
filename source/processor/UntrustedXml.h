#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace veltrane
{
/** Documents from outside (host state blocks, preset files) may nest at most this deep; ours
    nest three deep. The framework's parser and value tree recurse once per level, so a deeper
    document is refused before it is parsed instead of exhausting the stack. */
constexpr int maxXmlNesting = 32;

/** Preset files are a few kilobytes; anything larger (or endless, like a device) is no preset. */
constexpr juce::int64 maxPresetFileBytes = 1 << 20;

/** The state block's magic number (the bytes "V", "C", "2", "!"). */
constexpr juce::uint32 stateBlockMagic = 0x21324356;

/** True when the text keeps to the plain XML that this product writes, on which the
    framework's lenient parser is predictable: an optional declaration, then elements with
    ASCII names and quoted attribute values without '<', comments, CDATA sections, text, and
    whole entity or character references, elements nesting at most maxXmlNesting deep. Outside
    that, the parser keeps reading after errors, and some input makes it recurse without limit,
    loop for ever (a processing instruction followed by text inside an element) or read past
    the end of the text (a character reference cut off at the end). */
bool xmlStructureIsSafe (const char* text, std::size_t numBytes) noexcept;

/** Parses XML text that came from outside. Broken UTF-8 sequences become U+FFFD first (the
    framework's parser would read past the end of a string that ends in one). Refuses (nullptr)
    malformed XML, text that is not xmlStructureIsSafe, and any document type declaration: the
    parser would expand its entities without limit, even into one another, and could be sent to
    read other files. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** The document of a state block in the framework's layout (magic, length, UTF-8 text up to
    its first zero byte; a length beyond the data is read up to the data's end), read without
    touching a byte past sizeInBytes; nullptr when there is none. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

/** Reads a preset file (at most maxPresetFileBytes) as text, as the framework decodes files,
    and parses it like parseUntrustedXml; nullptr for a missing, oversized or unreadable file. */
std::unique_ptr<juce::XmlElement> parsePresetFile (const juce::File& file);
} // namespace veltrane
