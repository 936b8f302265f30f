#pragma once

#include <juce_graphics/juce_graphics.h>

// Fonts made and measured the same way on JUCE 7 (Debian 12) and JUCE 8 (Debian 13). JUCE 8
// deprecates every Font constructor but Font (FontOptions) and Font's own string measuring, and
// JUCE 7 has neither FontOptions nor GlyphArrangement::getStringWidth. Legacy metrics keep text the
// size JUCE 7 draws it, as JUCE 8's own deprecated constructors do.
namespace veltrane::fonts
{
#if JUCE_MAJOR_VERSION >= 8
inline juce::Font fromOptions (juce::FontOptions options)
{
    options = options.withMetricsKind (juce::TypefaceMetricsKind::legacy);
    if (options.getName().isEmpty())
        options = options.withName (juce::Font::getDefaultSansSerifFontName());
    return juce::Font (options);
}
#endif

/** The default sans-serif typeface at a height (JUCE units), with Font::bold etc. */
inline juce::Font make (float height, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return fromOptions (juce::FontOptions (height, styleFlags));
#else
    return juce::Font (height, styleFlags);
#endif
}

/** A typeface by family name, e.g. juce::Font::getDefaultMonospacedFontName(). */
inline juce::Font make (const juce::String& typefaceName, float height, int styleFlags = juce::Font::plain)
{
#if JUCE_MAJOR_VERSION >= 8
    return fromOptions (juce::FontOptions (typefaceName, height, styleFlags));
#else
    return juce::Font (typefaceName, height, styleFlags);
#endif
}

/** A typeface loaded from memory (Typeface::createSystemTypefaceFor) at a height. */
inline juce::Font make (const juce::Typeface::Ptr& typeface, float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return fromOptions (juce::FontOptions (typeface).withHeight (height));
#else
    return juce::Font (typeface).withHeight (height);
#endif
}

/** The width of a single line of text. */
inline float stringWidth (const juce::Font& font, const juce::String& text)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::GlyphArrangement::getStringWidth (font, text);
#else
    return font.getStringWidthFloat (text);
#endif
}
} // namespace veltrane::fonts
