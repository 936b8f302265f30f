#include "PluginProcessor.h"

#include "PresetList.h"
#include "editor/PluginEditor.h"

VeltraneProcessor::VeltraneProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    , apvts (*this, nullptr, "Veltrane", createParameterLayout())
{
    macros.onMacroApplied = [this]
    { hostReporting.macroApplied(); };
    midiControl.loadProgram = [this] (int program)
    { loadListedProgram (program); };
}

VeltraneProcessor::~VeltraneProcessor() = default;

const juce::String VeltraneProcessor::getName() const { return "Veltrane!"; }

void VeltraneProcessor::releaseResources() {}

bool VeltraneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    const auto input = layouts.getMainInputChannelSet();
    return input.isDisabled() || input == juce::AudioChannelSet::mono() || input == juce::AudioChannelSet::stereo();
}

double VeltraneProcessor::getTailLengthSeconds() const { return 4.0; }
bool VeltraneProcessor::acceptsMidi() const { return true; }
bool VeltraneProcessor::producesMidi() const { return false; }
bool VeltraneProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* VeltraneProcessor::createEditor()
{
    return new VeltraneEditor (*this);
}

bool VeltraneProcessor::hasEditor() const { return true; }

juce::AudioProcessorParameter* VeltraneProcessor::getBypassParameter() const
{
    // JUCE's LV2 wrapper would overwrite a bypass handed to it from its "enabled" port before
    // every block, undoing the window's own switch and reporting it to the host each time. LV2
    // hosts switch the plug-in off with that port instead (the wrapper then passes the audio
    // through), and the bundle's description leaves `bypass` out, so they show one bypass.
    if (wrapperType == wrapperType_LV2)
        return nullptr;

    return hostReporting.getBypassParameter();
}

int VeltraneProcessor::getNumPrograms() { return PresetManager::getFactoryPresetNames().size(); }
int VeltraneProcessor::getCurrentProgram() { return currentProgram; }

const juce::String VeltraneProcessor::getProgramName (int index)
{
    return PresetManager::getFactoryPresetNames()[index];
}

void VeltraneProcessor::setCurrentProgram (int index)
{
    hostReporting.programChosen();

    // The clamped index is kept whatever happens next, as hosts expect.
    currentProgram = juce::jlimit (0, getNumPrograms() - 1, index);

    // A host's choice, not a step the user could undo in the window.
    const EditHistory::Ignore notTheUsers (history);
    if (presets.loadFactoryProgram (currentProgram))
        hostReporting.programLoaded();
}

bool VeltraneProcessor::loadListedProgram (int program)
{
    if (juce::isPositiveAndBelow (program, getNumPrograms()))
    {
        setCurrentProgram (program);
        return true;
    }

    const auto files = PresetList::listUserPresetFiles (PresetManager::getUserPresetFolder());
    const auto position = program - getNumPrograms();
    if (! juce::isPositiveAndBelow (position, files.size()) || ! presets.loadUserPreset (files.getReference (position)))
        return false;

    // A preset file rewrites many values at once: the engines start clean, as with a program.
    chain.resetRequested.store (true);
    return true;
}

void VeltraneProcessor::changeProgramName (int, const juce::String&) {}

void VeltraneProcessor::getStateInformation (juce::MemoryBlock& destData) { state.save (destData); }

void VeltraneProcessor::setStateInformation (const void* data, int sizeInBytes) { state.restore (data, sizeInBytes); }

void VeltraneProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    hostReporting.prepared();
    chain.prepare (sampleRate, samplesPerBlock);
}

void VeltraneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    midiControl.handle (midi);
    midi.clear();
    hostReporting.blockStarting();
    chain.process (buffer, getTotalNumInputChannels(), getPlayHead());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeltraneProcessor();
}
