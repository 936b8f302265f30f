#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A processor that holds only the parameters a test gives it and does nothing else: for the
    code that must cope with a tree lacking some of the product's parameters. */
struct ProcessorWithParameters : juce::AudioProcessor
{
    ProcessorWithParameters (const juce::Identifier& treeType, juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : state (*this, nullptr, treeType, std::move (layout)) {}

    const juce::String getName() const override { return "test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState state;
};
