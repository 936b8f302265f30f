#pragma once

// Seeded mutations of valid state blocks and preset documents, the kinds of damage files and
// hosts deliver: flipped bits, cut-off ends, random bytes, foreign roots, numbers that are no
// numbers, absurd nesting, spliced, duplicated and hostile pieces, lying length fields.

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace veltrane::test
{
class Mutator
{
public:
    enum Kind
    {
        bitFlips,
        truncation,
        randomBlob,
        wrongRoot,
        specialValues,
        deepNesting,
        splice,
        duplication,
        headerDamage,
        combined,
        numKinds
    };

    static constexpr const char* kindNames[numKinds] { "bit flips", "truncation", "random blob", "wrong root", "special values", "deep nesting", "splice", "duplication", "header damage", "combined" };

    explicit Mutator (unsigned seed)
        : random (seed) {}

    /** A mutated copy of a state block (an 8-byte header, the XML text, a zero byte); the text
        mutations are rewrapped with a header that matches them, so that they reach the parser. */
    std::string mutateStateBlock (const std::string& block, Kind kind)
    {
        const auto text = block.size() > 9 ? block.substr (8, block.size() - 9) : std::string();
        switch (kind)
        {
            case bitFlips:
                return flipBits (block);
            case truncation:
                return block.substr (0, below (block.size() + 1));
            case randomBlob:
                return chance (2) ? wrap (randomBytes()) : randomBytes();
            case headerDamage:
                return damageHeader (block);
            case combined:
                return mutateStateBlock (mutateStateBlock (block, textKind()), static_cast<Kind> (below (headerDamage + 1)));
            case wrongRoot:
            case specialValues:
            case deepNesting:
            case splice:
            case duplication:
            case numKinds:
                break;
        }
        return wrap (mutateText (text, kind));
    }

    /** A mutated copy of a preset document's text. */
    std::string mutateDocument (const std::string& text, Kind kind)
    {
        switch (kind)
        {
            case bitFlips:
                return flipBits (text);
            case truncation:
                return text.substr (0, below (text.size() + 1));
            case randomBlob:
                return randomBytes();
            case headerDamage:
                return chance (2) ? "\xef\xbb\xbf" + text : text.substr (below (std::min<std::size_t> (text.size() + 1, 64)));
            case combined:
                return mutateText (mutateText (text, textKind()), textKind());
            case wrongRoot:
            case specialValues:
            case deepNesting:
            case splice:
            case duplication:
            case numKinds:
                break;
        }
        return mutateText (text, kind);
    }

    /** A state block around the text, with the framework's layout. */
    static std::string wrap (const std::string& text)
    {
        std::string block (8, '\0');
        const std::uint32_t magic = 0x21324356, length = static_cast<std::uint32_t> (text.size() + 1);
        std::memcpy (block.data(), &magic, 4);
        std::memcpy (block.data() + 4, &length, 4);
        return block + text + '\0';
    }

    std::size_t below (std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t> (0, n - 1) (random); }
    bool chance (int oneIn) { return below (static_cast<std::size_t> (oneIn)) == 0; }

private:
    Kind textKind() { return static_cast<Kind> (wrongRoot + below (duplication - wrongRoot + 1)); }

    std::string mutateText (const std::string& text, Kind kind)
    {
        switch (kind)
        {
            case wrongRoot:
                return replaceRoot (text);
            case specialValues:
                return replaceValues (text);
            case deepNesting:
                return nest (text);
            case splice:
                return spliceText (text);
            case duplication:
                return duplicate (text);
            case bitFlips:
            case truncation:
            case randomBlob:
            case headerDamage:
            case combined:
            case numKinds:
                break;
        }
        return text;
    }

    std::string flipBits (std::string bytes)
    {
        if (bytes.empty())
            return bytes;
        for (auto flips = 1 + below (16); flips > 0; --flips)
            bytes[below (bytes.size())] ^= static_cast<char> (1 << below (8));
        return bytes;
    }

    std::string randomBytes()
    {
        std::string bytes (below (4097), '\0');
        const auto printable = chance (2);
        for (auto& byte : bytes)
            byte = static_cast<char> (printable ? 32 + below (95) : below (256));
        return bytes;
    }

    std::string damageHeader (std::string block)
    {
        if (block.size() < 8)
            return block;
        const std::uint32_t lengths[] { 0u, 1u, 0x7fffffffu, 0x80000000u, 0xffffffffu, static_cast<std::uint32_t> (block.size()), static_cast<std::uint32_t> (block.size() * 2), static_cast<std::uint32_t> (below (block.size())) };
        if (chance (4))
            block[below (4)] ^= static_cast<char> (1 + below (255)); // a wrong magic number
        else
            std::memcpy (block.data() + 4, &lengths[below (std::size (lengths))], 4);
        return block;
    }

    /** Where the root element's start tag begins (its '<'), skipping the header and comments. */
    static std::size_t rootTagStart (const std::string& text)
    {
        auto start = text.find ('<');
        while (start != std::string::npos && start + 1 < text.size() && (text[start + 1] == '?' || text[start + 1] == '!'))
            start = text.find ('<', start + 1);
        return start;
    }

    /** The first element's tag becomes another name (some only differ in letter case). */
    std::string replaceRoot (const std::string& text)
    {
        static const char* const roots[] { "VELTRANE", "veltrane", "VeltraneX", "Velt", "VELTRANEFXP", "preset", "PARAM", "x", "" };
        const auto start = rootTagStart (text);
        if (start == std::string::npos)
            return text;
        const auto end = text.find_first_of (" \t\r\n/>", start + 1);
        if (end == std::string::npos)
            return text;
        return text.substr (0, start + 1) + roots[below (std::size (roots))] + text.substr (end);
    }

    /** Some value attributes become numbers that are no numbers, or absurd ones. */
    std::string replaceValues (std::string text)
    {
        static const char* const values[] { "nan", "NaN", "-nan", "inf", "-inf", "Infinity", "1e308", "-1e308", "1e39", "1e-45", "-0", "", "abc", "0x7f", "1,5", "99999999999999999999999", "3.4028235e38", " 2 ", "1e", "--1" };
        std::vector<std::size_t> positions;
        for (auto at = text.find ("value=\""); at != std::string::npos; at = text.find ("value=\"", at + 1))
            positions.push_back (at + 7);
        if (positions.empty())
            return text;

        const auto all = chance (8);
        // Back to front, so that earlier positions stay valid.
        for (auto i = positions.size(); i-- > 0;)
        {
            if (! all && ! chance (4))
                continue;
            const auto begin = positions[i];
            const auto end = text.find ('"', begin);
            if (end == std::string::npos)
                continue;
            text.replace (begin, end - begin, values[below (std::size (values))]);
        }
        return text;
    }

    /** Elements nested inside the root, from a little too deep to far beyond any stack. */
    std::string nest (const std::string& text)
    {
        static const std::size_t depths[] { 33, 200, 5000, 100000 };
        const auto depth = depths[below (std::size (depths))];
        const auto tag = chance (2) ? std::string ("PARAM") : std::string ("a");
        std::string opening, closing;
        for (std::size_t i = 0; i < depth; ++i)
        {
            opening += "<" + tag + (chance (64) ? " id=\"input.gain\" value=\"1\">" : ">");
            if (chance (2) || i + 1 < depth)
                closing += "</" + tag + ">";
        }

        const auto start = rootTagStart (text);
        const auto inside = start == std::string::npos ? start : text.find ('>', start);
        if (inside == std::string::npos)
            return opening + closing;
        return text.substr (0, inside + 1) + opening + (chance (2) ? closing : std::string()) + text.substr (inside + 1);
    }

    /** A random piece cut out, or moved elsewhere, or a fragment the parser finds hard
        (processing instructions, cut-off or absurd character references, open sections). */
    std::string spliceText (std::string text)
    {
        static const char* const fragments[] { "<?x?>text", "<?xml version=\"1.0\"?> ", "&#x", "&#", "&#0;", "&#xFFFFFFFF;", "&#99999999999;", "&amp", "<![CDATA[", "<!--", "]]>", "-->", "<", "\"", "\xc3", "\xf0\x9f" };
        if (chance (3))
        {
            text.insert (below (text.size() + 1), fragments[below (std::size (fragments))]);
            return text;
        }
        if (text.size() < 2)
            return text;
        const auto begin = below (text.size());
        const auto length = 1 + below (std::min<std::size_t> (256, text.size() - begin));
        const auto piece = text.substr (begin, length);
        text.erase (begin, length);
        if (chance (2))
            text.insert (below (text.size() + 1), piece);
        return text;
    }

    /** A random piece repeated, up to a few hundred times. */
    std::string duplicate (std::string text)
    {
        if (text.empty())
            return text;
        const auto begin = below (text.size());
        const auto piece = text.substr (begin, 1 + below (std::min<std::size_t> (512, text.size() - begin)));
        std::string repeated;
        for (auto times = 1 + below (chance (4) ? 300 : 4); times > 0; --times)
            repeated += piece;
        text.insert (below (text.size() + 1), repeated);
        return text;
    }

    std::mt19937 random;
};
} // namespace veltrane::test
