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

/** True when no element of the text nests deeper than maxXmlNesting (comments, CDATA sections
    and quoted attribute values are skipped as the parser skips them). */
bool xmlNestingWithinLimit (const char* text, std::size_t numBytes) noexcept;

/** Parses XML text that came from outside. Refuses (nullptr) malformed text, text nested deeper
    than maxXmlNesting, and any document type declaration: the parser would expand its entities
    without limit, even into one another, and could be sent to read other files. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** The document of a state block in the framework's layout (magic, length, UTF-8 text; a length
    beyond the data is read up to the data's end), read without touching a byte past
    sizeInBytes; nullptr when there is none. */
std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

/** Reads a preset file (at most maxPresetFileBytes) as text, as the framework decodes files,
    and parses it like parseUntrustedXml; nullptr for a missing, oversized or unreadable file. */
std::unique_ptr<juce::XmlElement> parsePresetFile (const juce::File& file);
} // namespace veltrane
