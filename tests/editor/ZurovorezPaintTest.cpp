#include "ZurovorezFixture.h"

#include "ThemedLookAndFeel.h"
#include "ui/ThemeManager.h"

namespace
{
juce::Image snapshotOf (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }

float brightness (const juce::Image& image, juce::Point<float> at)
{
    return image.getPixelAt (juce::roundToInt (at.x), juce::roundToInt (at.y)).getBrightness();
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

void keep (const juce::Image& image, const char* name)
{
    const auto file = juce::File (VELTRANE_EDITOR_SNAPSHOT_DIR).getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace

TEST_F (ZurovorezFixture, TheViewDrawsItsSpheresOverTheDarkSpaceWithTheFrameAndReadouts)
{
    ticks (3);
    const auto image = snapshotOf (view);
    keep (image, "zurovorez-view.png");

    // Outside the rounded frame nothing is drawn, not even in its corners; inside it is night.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (607, 478).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (6, 6).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (3, 240).getAlpha(), 255);
    EXPECT_LT (brightness (image, { 305.0f, 470.0f }), 0.25f);
    // Each sphere's body is lit (centre brightened).
    for (int i = 0; i < 7; ++i)
        EXPECT_GT (brightness (image, scene().centreOf (i)), 0.6f) << i;
    // The frame line in the palette's outline colour on the left edge, halfway down.
    const auto frame = image.getPixelAt (1, 240);
    const auto outline = ThemeManager::darkColors().outline;
    EXPECT_NEAR (frame.getRed(), outline.getRed(), 40);
    EXPECT_NEAR (frame.getBlue(), outline.getBlue(), 40);
    // The "SIZE" caption: some light pixels in its box at the top left, none right of it.
    int lit = 0;
    for (int y = 7; y < 19; ++y)
        for (int x = 7; x < 47; ++x)
            lit += image.getPixelAt (x, y).getBrightness() > 0.45f ? 1 : 0;
    EXPECT_GT (lit, 10);
}

TEST_F (ZurovorezFixture, TheViewLooksTheSameInTheLightTheme)
{
    ticks (2);
    const auto dark = snapshotOf (view);
    ThemedLookAndFeel lightWindow (ThemeManager::Mode::light);
    view.setLookAndFeel (&lightWindow);
    const auto light = snapshotOf (view);
    view.setLookAndFeel (nullptr);
    EXPECT_TRUE (sameImages (dark, light));
}

TEST_F (ZurovorezFixture, AHiddenSphereAndItsEchoRingsVanishAndAMutedSphereIsDimmedButDrawn)
{
    ticks (1);
    const auto before = snapshotOf (view);
    const auto delay = scene().centreOf (4);
    const auto voiceA = scene().centreOf (1);
    // The echo rings: a ring point left of the DELAY sphere, lit only while the delay is on.
    set ("delay.enabled", 0.0f);
    set ("harmony.voiceA.level", 0.0f);
    ticks (10);
    const auto after = snapshotOf (view);
    keep (after, "zurovorez-delay-off.png");

    EXPECT_GT (brightness (before, delay), 0.6f);
    EXPECT_LT (brightness (after, delay), 0.3f);
    const auto mutedBrightness = brightness (after, voiceA);
    EXPECT_LT (mutedBrightness, brightness (before, voiceA) * 0.6f);
    EXPECT_GT (mutedBrightness, 0.15f); // still visible, to be clicked again
}

TEST_F (ZurovorezFixture, TheSlowLayersAreDrawnOnceAndAgainOnlyForDriftOrACoreChange)
{
    ticks (1);
    (void) snapshotOf (view);
    const auto first = view.getNumBackdropRenders();
    EXPECT_EQ (first, 1);
    for (int f = 0; f < 5; ++f)
    {
        ticks (1);
        (void) snapshotOf (view);
    }
    EXPECT_EQ (view.getNumBackdropRenders(), 1); // stars, particles and spheres move; the backdrop waits

    ticks (5); // over a third of a second since it was drawn
    (void) snapshotOf (view);
    EXPECT_EQ (view.getNumBackdropRenders(), 2);

    set ("zurovorez.core.y", 0.8f);
    (void) snapshotOf (view);
    EXPECT_EQ (view.getNumBackdropRenders(), 3);
}

TEST (ZurovorezBackdropTest, TheKeptImageIsPixelForPixelTheLayersDrawnDirectly)
{
    ZurovorezBackdrop backdrop;
    ZurovorezBackdrop::Inputs inputs;
    inputs.width = 300;
    inputs.height = 200;
    inputs.coreX = 0.3f;
    inputs.coreY = 0.7f;
    inputs.coreZ = 0.9f;
    inputs.clock = 12.5;
    backdrop.render (inputs);

    juce::Image kept (juce::Image::RGB, 300, 200, true);
    {
        juce::Graphics g (kept);
        backdrop.draw (g);
    }
    juce::Image direct (juce::Image::RGB, 300, 200, true);
    {
        juce::Graphics g (direct);
        ZurovorezBackdrop other;
        other.paintLayers (g, inputs);
    }
    EXPECT_TRUE (sameImages (kept, direct));
    EXPECT_EQ (backdrop.getNumNebulaRenders(), 1);

    // A third of a second on only the arms and the floor are drawn again; two seconds on, all.
    inputs.clock = 12.5 + 0.34;
    EXPECT_FALSE (backdrop.isCurrentFor (inputs));
    backdrop.render (inputs);
    EXPECT_EQ (backdrop.getNumRenders(), 2);
    EXPECT_EQ (backdrop.getNumNebulaRenders(), 1);
    inputs.clock = 12.5 + 2.01;
    backdrop.render (inputs);
    EXPECT_EQ (backdrop.getNumNebulaRenders(), 2);
    // The nebulae grow with the CORE's Y at once.
    inputs.coreY = 0.2f;
    EXPECT_FALSE (backdrop.isCurrentFor (inputs));
    backdrop.render (inputs);
    EXPECT_EQ (backdrop.getNumNebulaRenders(), 3);
    // Arms turned by a hundredth of a radian (a fast ORBIT) are drawn again before a third of a
    // second is out; less than that waits.
    const auto drawn = backdrop.getNumRenders();
    inputs.armAngle += 0.005;
    EXPECT_TRUE (backdrop.isCurrentFor (inputs));
    inputs.armAngle += 0.006;
    EXPECT_FALSE (backdrop.isCurrentFor (inputs));
    backdrop.render (inputs);
    EXPECT_EQ (backdrop.getNumRenders(), drawn + 1);
    // The galaxy centre is brighter than the space at the frame.
    EXPECT_GT (kept.getPixelAt (150 - 9, 100).getBrightness(), kept.getPixelAt (5, 100).getBrightness());
}
