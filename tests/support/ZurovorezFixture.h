/*
 * Gives each test a sphere view bound to a live processor's parameter tree, at its window size,
 * with helpers that read and set parameters by id in plain units and advance the view's animation
 * by whole ticks. The processor is declared before the view, so its apvts is already built when
 * the view's initialiser takes it.
 */
#pragma once

#include "processor/PluginProcessor.h"
#include "ui/ThemeManager.h"
#include "zurovorez/ZurovorezComponent.h"

#include <gtest/gtest.h>

// A sphere view on a real processor's parameters, at its size in the 1400 x 920 window
// (610 x 481: drawing area 608 x 479).
class ZurovorezFixture : public ::testing::Test
{
protected:
    static constexpr int viewW = 610, viewH = 481;
    static constexpr float areaW = 608.0f, areaH = 479.0f;

    ZurovorezFixture() { view.setBounds (0, 0, viewW, viewH); }

    juce::RangedAudioParameter& param (const juce::String& id)
    {
        auto* p = processor.apvts.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Reads the atomic raw value, which is in plain units rather than the normalised 0..1 range
    // that set converts to.
    float value (const juce::String& id) { return processor.apvts.getRawParameterValue (id)->load(); }

    void set (const juce::String& id, float plainValue)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
            view.tick();
    }

    ZurovorezScene& scene() { return view.getScene(); }
    ZurovorezBinding& binding() { return view.getBinding(); }
    const RuzeNode& node (int index) { return scene().getNodes()[(size_t) index]; }

    VeltraneProcessor processor;
    ZurovorezComponent view { processor.apvts };
};
