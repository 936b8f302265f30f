#include "UntrustedXml.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
bool startsWith (const char* position, const char* end, const char* prefix) noexcept
{
    const auto length = std::strlen (prefix);
    return static_cast<std::size_t> (end - position) >= length && std::memcmp (position, prefix, length) == 0;
}

bool isNameCharacter (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';
}

/** Just after a whole reference that starts at `ampersand` ("&name;", "&#65;", "&#x41;" naming
    a character other than 0), or nullptr. The parser jumps to the next ';' after any '&', over
    whatever stands between; a character reference cut off at the end makes it step past the
    end of the text, and one naming no character makes it write one it cannot encode. */
const char* referenceEnd (const char* ampersand, const char* end) noexcept
{
    auto* p = ampersand + 1;
    if (p != end && *p == '#')
    {
        const auto hex = ++p != end && (*p == 'x' || *p == 'X');
        if (hex)
            ++p;

        long value = 0;
        int digits = 0;
        for (; p != end && digits <= 8; ++p, ++digits)
        {
            const auto c = *p;
            const auto digit = (c >= '0' && c <= '9')          ? c - '0'
                               : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                               : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                               : -1;
            if (digit < 0)
                break;
            value = value * (hex ? 16 : 10) + digit;
        }
        return digits > 0 && digits <= 8 && p != end && *p == ';' && value > 0 && value <= 0x10ffff ? p + 1 : nullptr;
    }

    const auto* nameStart = p;
    while (p != end && isNameCharacter (*p) && p - nameStart < 32)
        ++p;
    return p != nameStart && p != end && *p == ';' ? p + 1 : nullptr;
}

/** The length of the UTF-8 sequence that starts at `bytes`, or 0 when it is malformed. */
std::size_t sequenceLength (const unsigned char* bytes, const unsigned char* end) noexcept
{
    const auto lead = bytes[0];
    std::size_t length = 0;
    if (lead < 0x80)
        length = 1;
    else if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        length = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        length = 4;

    if (length == 0 || static_cast<std::size_t> (end - bytes) < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;
    return length;
}

/** Text from UTF-8 bytes (up to the first zero byte), with every malformed sequence replaced by
    U+FFFD. The framework's text pointers trust a lead byte's count of the bytes that follow it,
    and would step over the terminator of a string that ends in a broken character. */
juce::String validUtf8Text (const char* data, std::size_t numBytes)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (data);
    const auto* end = std::find (bytes, bytes + numBytes, static_cast<unsigned char> (0));
    std::string text;
    text.reserve (static_cast<std::size_t> (end - bytes));

    for (const auto* p = bytes; p < end;)
    {
        if (const auto length = sequenceLength (p, end); length > 0)
        {
            text.append (reinterpret_cast<const char*> (p), length);
            p += length;
        }
        else
        {
            text += "\xef\xbf\xbd";
            ++p;
        }
    }

    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

/** Bytes followed by zero bytes, for the framework's UTF-16 decoder, which may look one unit
    beyond a surrogate cut in half. */
juce::MemoryBlock paddedCopy (const void* data, std::size_t numBytes)
{
    juce::MemoryBlock copy (numBytes + 4, true);
    copy.copyFrom (data, 0, numBytes);
    return copy;
}
} // namespace

namespace veltrane
{
bool xmlStructureIsSafe (const char* text, std::size_t numBytes) noexcept
{
    const auto* end = text + numBytes;
    const auto skipSpace = [end] (const char* p)
    {
        while (p != end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        return p;
    };
    const auto skipName = [end] (const char* p)
    {
        while (p != end && isNameCharacter (*p))
            ++p;
        return p;
    };

    // One declaration may open the document; no other processing instruction may follow.
    auto* p = skipSpace (text);
    if (startsWith (p, end, "<?"))
    {
        static constexpr char declarationEnd[] { '?', '>' };
        p = std::search (p, end, std::begin (declarationEnd), std::end (declarationEnd));
        if (p == end)
            return false;
        p += 2;
    }

    int depth = 0;
    auto rootSeen = false;

    while (p != end && ! (rootSeen && depth == 0)) // the parser reads nothing after the root
    {
        if (*p == '&')
        {
            p = referenceEnd (p, end);
            if (p == nullptr)
                return false;
            continue;
        }
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, end, "<!--") || startsWith (p, end, "<![CDATA["))
        {
            const auto* terminator = p[2] == '-' ? "-->" : "]]>";
            p = std::search (p + 4, end, terminator, terminator + 3);
            if (p == end)
                return false;
            p += 3;
            continue;
        }

        if (startsWith (p, end, "</"))
        {
            const auto* nameEnd = skipName (p + 2);
            const auto* close = skipSpace (nameEnd);
            if (nameEnd == p + 2 || close == end || *close != '>' || depth == 0)
                return false;
            --depth;
            p = close + 1;
            continue;
        }

        // A start tag: a name, then name="value" pairs, each after white space.
        auto* q = skipName (p + 1);
        if (q == p + 1)
            return false;
        for (;;)
        {
            const auto* next = skipSpace (q);
            if (next == end)
                return false;
            if (*next == '>' || (*next == '/' && next + 1 != end && next[1] == '>'))
            {
                rootSeen = true;
                if (*next == '>' && ++depth > maxXmlNesting)
                    return false;
                q = next + (*next == '>' ? 1 : 2);
                break;
            }

            const auto* nameEnd = skipName (next);
            const auto* equals = skipSpace (nameEnd);
            if (next == q || nameEnd == next || equals == end || *equals != '=')
                return false;
            const auto* quote = skipSpace (equals + 1);
            if (quote == end || (*quote != '"' && *quote != '\''))
                return false;

            auto* value = quote + 1;
            while (value != end && *value != *quote)
            {
                if (*value == '<')
                    return false;
                value = *value == '&' ? referenceEnd (value, end) : value + 1;
                if (value == nullptr)
                    return false;
            }
            if (value == end)
                return false;
            q = value + 1;
        }
        p = q;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& untrustedText)
{
    const auto* raw = untrustedText.toRawUTF8();
    const auto text = validUtf8Text (raw, std::strlen (raw));

    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;

    const auto* utf8 = text.toRawUTF8();
    if (! xmlStructureIsSafe (utf8, std::strlen (utf8)))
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
    return parseUntrustedXml (validUtf8Text (static_cast<const char*> (juce::addBytesToPointer (data, 8)), numBytes));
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
    const auto size = bytes.getSize();
    if (static_cast<juce::int64> (size) > maxPresetFileBytes)
        return nullptr;

    // Decoded as the framework decodes a file: a byte-order mark selects UTF-16, and a UTF-8
    // one is dropped.
    const auto* data = static_cast<const unsigned char*> (bytes.getData());
    if (size >= 2 && ((data[0] == 0xff && data[1] == 0xfe) || (data[0] == 0xfe && data[1] == 0xff)))
    {
        const auto padded = paddedCopy (data, size);
        return parseUntrustedXml (juce::String::createStringFromData (padded.getData(), static_cast<int> (size)));
    }

    const auto bom = size >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf ? 3u : 0u;
    return parseUntrustedXml (validUtf8Text (reinterpret_cast<const char*> (data) + bom, size - bom));
}
} // namespace veltrane
