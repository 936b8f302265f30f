#include "UntrustedXml.h"

#include <algorithm>
#include <cstring>

namespace veltrane
{
namespace
{
    bool startsWith (const char* position, const char* end, const char* prefix) noexcept
    {
        const auto length = std::strlen (prefix);
        return static_cast<std::size_t> (end - position) >= length && std::memcmp (position, prefix, length) == 0;
    }

    /** The position just after the next occurrence of `token`, or the end. */
    const char* skipPast (const char* position, const char* end, const char* token) noexcept
    {
        const auto length = std::strlen (token);
        const auto* found = std::search (position, end, token, token + length);
        return found == end ? end : found + length;
    }

    /** Text bytes followed by zero bytes: the framework's UTF-8 decoder may look up to three bytes
    beyond a truncated character, and must find a terminator there, not foreign memory. */
    juce::MemoryBlock paddedCopy (const void* data, std::size_t numBytes)
    {
        juce::MemoryBlock copy (numBytes + 4, true);
        copy.copyFrom (data, 0, numBytes);
        return copy;
    }
} // namespace

bool xmlNestingWithinLimit (const char* text, std::size_t numBytes) noexcept
{
    const auto* end = text + numBytes;
    int depth = 0;

    for (const auto* p = std::find (text, end, '<'); p != end; p = std::find (p, end, '<'))
    {
        if (startsWith (p, end, "<!--"))
            p = skipPast (p + 4, end, "-->");
        else if (startsWith (p, end, "<![CDATA["))
            p = skipPast (p + 9, end, "]]>");
        else if (startsWith (p, end, "</"))
        {
            // Any end tag closes the element the parser is in, whatever its name.
            depth = std::max (0, depth - 1);
            p = skipPast (p + 2, end, ">");
        }
        else if (startsWith (p, end, "<!") || startsWith (p, end, "<?"))
            p = skipPast (p + 2, end, ">");
        else
        {
            // A start tag: one level deeper, unless it closes itself ("/>").
            if (++depth > maxXmlNesting)
                return false;

            for (++p; p != end && *p != '>'; ++p)
            {
                if (*p != '"' && *p != '\'')
                    continue;
                p = std::find (p + 1, end, *p);
                if (p == end)
                    break;
            }

            if (p != end)
            {
                if (p[-1] == '/')
                    --depth;
                ++p;
            }
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;

    const auto* utf8 = text.toRawUTF8();
    if (! xmlNestingWithinLimit (utf8, std::strlen (utf8)))
        return nullptr;

    // Parsed from a string, the document has no source from which to load other files.
    return juce::XmlDocument (text).getDocumentElement();
}

std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateBlockMagic)
        return nullptr;

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
        return nullptr;

    const auto numBytes = static_cast<std::size_t> (juce::jmin (sizeInBytes - 8, length));
    const auto text = paddedCopy (juce::addBytesToPointer (data, 8), numBytes);
    return parseUntrustedXml (juce::String::fromUTF8 (static_cast<const char*> (text.getData()), static_cast<int> (numBytes)));
}

std::unique_ptr<juce::XmlElement> parsePresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return nullptr;

    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return nullptr;

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, maxPresetFileBytes + 1);
    if (static_cast<juce::int64> (bytes.getSize()) > maxPresetFileBytes)
        return nullptr;

    // Decoded as the framework decodes a file (a byte-order mark selects UTF-16).
    const auto text = paddedCopy (bytes.getData(), bytes.getSize());
    return parseUntrustedXml (juce::String::createStringFromData (text.getData(), static_cast<int> (bytes.getSize())));
}
} // namespace veltrane
