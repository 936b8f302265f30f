/*
 * Translates preset XML documents into parameter writes. A compile-time table of raw records is
 * copied once into a vector of PresetFieldMap entries, which findPresetField searches by exact
 * key. Both appliers first locate the preset element, then walk its `param` children.
 * applyPresetXml sends known keys through transformPresetValue before the write, while
 * applyPlainPresetXml writes each value as it stands. Every write goes through applyMappedValue
 * and so through writePlainValue, which clamps it and notifies the host, one gesture per field.
 * presetParameterIds makes the same key-or-ID choice as applyPresetXml without writing anything,
 * so a caller can see in advance which parameters a document will touch.
 */
#include "PresetFieldMap.h"

#include "PlainValue.h"

#include <array>
#include <cmath>

namespace veltrane
{
namespace
{
    // Plain C strings and numbers, so that the whole table can be a constexpr array;
    // getPresetFieldMap turns each record into a PresetFieldMap with juce::String members.
    struct FieldRecord
    {
        const char* key;
        const char* parameterID;
        // One of the presetTransform constants; transformPresetValue falls back to returning the
        // value unchanged for any other number.
        int transform;
        // Only the linear transform reads these; every other transform ignores them.
        float minimum, maximum;
    };

    using namespace presetTransform;

    // Factory files give most values as fractions of a useful range and use a few keys of their own;
    // this table is the one place that translates them. Keys are unique.
    constexpr std::array<FieldRecord, 92> fieldRecords { {
        { "input.gain", "input.gain", linear, -24.0f, 24.0f },
        { "output.gain", "output.gain", linear, -24.0f, 24.0f },
        { "output.limiter_on", "output.limiter", onOff, 0.0f, 1.0f },

        { "harmony.enabled", "harmony.enabled", onOff, 0.0f, 1.0f },
        { "dual.enabled", "dual.enabled", onOff, 0.0f, 1.0f },
        { "delay.enabled", "delay.enabled", onOff, 0.0f, 1.0f },
        { "space.enabled", "space.enabled", onOff, 0.0f, 1.0f },
        { "eq.enabled", "eq.enabled", onOff, 0.0f, 1.0f },
        { "dynamics.enabled", "dynamics.enabled", onOff, 0.0f, 1.0f },
        { "motion.enabled", "motion.enabled", onOff, 0.0f, 1.0f },
        { "master.enabled", "master.enabled", onOff, 0.0f, 1.0f },

        { "delay.reverse", "delay.reverse", onOff, 0.0f, 1.0f },
        { "delay.sync", "delay.sync", onOff, 0.0f, 1.0f },
        { "motion.sync", "motion.sync", onOff, 0.0f, 1.0f },
        { "filter.series", "filter.series", onOff, 0.0f, 1.0f },
        { "space.freeze", "space.freeze", onOff, 0.0f, 1.0f },

        { "delay.division", "delay.division", choiceIndex, 0.0f, 1.0f },
        { "motion.target", "motion.target", choiceIndex, 0.0f, 1.0f },
        { "filter.type", "filter.type", choiceIndex, 0.0f, 1.0f },
        { "harmony.key", "harmony.key", choiceIndex, 0.0f, 1.0f },
        { "harmony.scale", "harmony.scale", choiceIndex, 0.0f, 1.0f },
        { "harmony.voiceA.interval", "harmony.voiceA.interval", choiceIndex, 0.0f, 1.0f },
        { "harmony.voiceB.interval", "harmony.voiceB.interval", choiceIndex, 0.0f, 1.0f },
        { "delay.mode", "delay.mode", choiceIndex, 0.0f, 1.0f },
        { "master.style", "master.style", choiceIndex, 0.0f, 1.0f },
        { "motion.type", "motion.type", choiceIndex, 0.0f, 1.0f },

        { "filter.cutoff", "filter.cutoff", cutoff, 0.0f, 1.0f },
        { "filter.resonance", "filter.resonance", linear, 0.1f, 18.0f },
        { "filter.env", "filter.envAmount", linear, -1.0f, 1.0f },
        { "dual.detune", "dual.detune", linear, 0.0f, 50.0f },
        { "dual.delay", "dual.delayMs", linear, 0.0f, 30.0f },
        { "delay.time", "delay.time", linear, 20.0f, 2000.0f },
        { "delay.feedback", "delay.feedback", linear, 0.0f, 0.95f },
        { "delay.duck", "delay.ducking", unchanged, 0.0f, 1.0f },
        { "delay.ping_pong", "delay.pingPong", onOff, 0.0f, 1.0f },
        { "space.decay_time", "space.decay", linear, 0.5f, 12.0f },
        { "space.shimmer_height", "space.shimmer", unchanged, 0.0f, 1.0f },
        { "space.shimmer_pan", "space.diffusion", unchanged, 0.0f, 1.0f },
        { "mix.kill_dry", "mix.killDry", onOff, 0.0f, 1.0f },
        { "eq.low", "eq.lowGain", linear, -12.0f, 12.0f },
        { "eq.mid", "eq.midGain", linear, -12.0f, 12.0f },
        { "eq.high", "eq.highGain", linear, -12.0f, 12.0f },
        { "eq.presence", "eq.presenceGain", linear, -12.0f, 12.0f },
        { "dynamics.threshold", "dynamics.compThreshold", linear, -60.0f, 0.0f },
        { "dynamics.ratio", "dynamics.ratio", linear, 1.0f, 20.0f },
        { "dynamics.attack", "dynamics.attack", linear, 0.1f, 200.0f },
        { "dynamics.release", "dynamics.release", linear, 10.0f, 1000.0f },
        { "dynamics.makeup", "dynamics.makeup", linear, 0.0f, 24.0f },
        { "motion.rate", "motion.rate", linear, 0.01f, 10.0f },

        { "space.size", "space.size", unchanged, 0.0f, 1.0f },
        { "space.diffusion", "space.diffusion", unchanged, 0.0f, 1.0f },
        { "space.modDepth", "space.modDepth", unchanged, 0.0f, 1.0f },
        { "delay.width", "delay.width", unchanged, 0.0f, 1.0f },
        { "motion.shape", "motion.shape", unchanged, 0.0f, 1.0f },
        { "harmony.formant", "harmony.formant", unchanged, 0.0f, 1.0f },
        { "dual.humanize", "dual.humanize", unchanged, 0.0f, 1.0f },
        { "filter.drive", "filter.drive", unchanged, 0.0f, 1.0f },
        { "harmony.voiceA.level", "harmony.voiceA.level", unchanged, 0.0f, 1.0f },
        { "harmony.voiceB.level", "harmony.voiceB.level", unchanged, 0.0f, 1.0f },
        { "harmony.spread", "harmony.spread", unchanged, 0.0f, 1.0f },
        { "harmony.humanize", "harmony.humanize", unchanged, 0.0f, 1.0f },
        { "dual.width", "dual.width", unchanged, 0.0f, 1.0f },
        { "dual.drift", "dual.drift", unchanged, 0.0f, 1.0f },
        { "delay.tone", "delay.tone", unchanged, 0.0f, 1.0f },
        { "mix.wet", "mix.wet", unchanged, 0.0f, 1.0f },
        { "mix.dry", "mix.dry", unchanged, 0.0f, 1.0f },
        { "mix.harmony", "mix.harmony", unchanged, 0.0f, 1.0f },
        { "mix.space", "mix.space", unchanged, 0.0f, 1.0f },
        { "master.saturate", "master.saturate", unchanged, 0.0f, 1.0f },
        { "master.width", "master.width", unchanged, 0.0f, 1.0f },
        { "motion.depth", "motion.depth", unchanged, 0.0f, 1.0f },

        { "zurovorez.dry.x", "zurovorez.dry.x", unchanged, 0.0f, 1.0f },
        { "zurovorez.dry.y", "zurovorez.dry.y", unchanged, 0.0f, 1.0f },
        { "zurovorez.dry.z", "zurovorez.dry.z", unchanged, 0.0f, 1.0f },
        { "zurovorez.voiceA.x", "zurovorez.voiceA.x", unchanged, 0.0f, 1.0f },
        { "zurovorez.voiceA.y", "zurovorez.voiceA.y", unchanged, 0.0f, 1.0f },
        { "zurovorez.voiceA.z", "zurovorez.voiceA.z", unchanged, 0.0f, 1.0f },
        { "zurovorez.voiceB.x", "zurovorez.voiceB.x", unchanged, 0.0f, 1.0f },
        { "zurovorez.voiceB.y", "zurovorez.voiceB.y", unchanged, 0.0f, 1.0f },
        { "zurovorez.voiceB.z", "zurovorez.voiceB.z", unchanged, 0.0f, 1.0f },
        { "zurovorez.dual.x", "zurovorez.dual.x", unchanged, 0.0f, 1.0f },
        { "zurovorez.dual.y", "zurovorez.dual.y", unchanged, 0.0f, 1.0f },
        { "zurovorez.dual.z", "zurovorez.dual.z", unchanged, 0.0f, 1.0f },
        { "zurovorez.delay.x", "zurovorez.delay.x", unchanged, 0.0f, 1.0f },
        { "zurovorez.delay.y", "zurovorez.delay.y", unchanged, 0.0f, 1.0f },
        { "zurovorez.delay.z", "zurovorez.delay.z", unchanged, 0.0f, 1.0f },
        { "zurovorez.shimmer.x", "zurovorez.shimmer.x", unchanged, 0.0f, 1.0f },
        { "zurovorez.shimmer.y", "zurovorez.shimmer.y", unchanged, 0.0f, 1.0f },
        { "zurovorez.shimmer.z", "zurovorez.shimmer.z", unchanged, 0.0f, 1.0f },
        { "zurovorez.core.x", "zurovorez.core.x", unchanged, 0.0f, 1.0f },
        { "zurovorez.core.y", "zurovorez.core.y", unchanged, 0.0f, 1.0f },
        { "zurovorez.core.z", "zurovorez.core.z", unchanged, 0.0f, 1.0f },
    } };

    // The value attribute as a number: missing or non-numeric text reads as 0, and so does "nan",
    // which the framework's parser would otherwise hand on as a NaN.
    float readFileValue (const juce::XmlElement& param)
    {
        const auto value = param.getStringAttribute ("value").getFloatValue();
        return std::isnan (value) ? 0.0f : value;
    }
} // namespace

// The vector is filled once, in table order, and is never modified afterwards, so references and
// pointers into it stay valid for the life of the program. C++ makes the first-use initialisation
// of the local static safe even if two threads call at once.
const std::vector<PresetFieldMap>& getPresetFieldMap()
{
    static const std::vector<PresetFieldMap> presetMap = []
    {
        std::vector<PresetFieldMap> map;
        map.reserve (fieldRecords.size());
        for (const auto& record : fieldRecords)
            map.push_back ({ record.key, record.parameterID, record.transform, record.minimum, record.maximum });
        return map;
    }();
    return presetMap;
}

// A linear scan of the 92 entries using juce::String equality, so the match is case-sensitive. The
// first match wins, which is unambiguous only because keys are unique.
const PresetFieldMap* findPresetField (const juce::String& key)
{
    for (const auto& field : getPresetFieldMap())
        if (field.key == key)
            return &field;
    return nullptr;
}

// Worked examples: delay.time at 0.5 is 20 + (2000 - 20) * 0.5 = 1010; cutoff at 0.25 is 0.25 *
// 17920 + 80 = 4560; onOff at exactly 0.5 gives 0, because the test is strictly greater. Results
// are not clamped here; the write does that.
float transformPresetValue (const PresetFieldMap& field, float fileValue)
{
    switch (field.transform)
    {
        case linear:
            return field.minimum + (field.maximum - field.minimum) * fileValue;
        case cutoff:
            return fileValue * 17920.0f + 80.0f;
        case onOff:
            return fileValue > 0.5f ? 1.0f : 0.0f;
        case unchanged:
        case choiceIndex:
        default:
            return fileValue;
    }
}

// An ID the state does not know is skipped silently, so a stale or foreign field never stops the
// rest of a preset from loading.
void applyMappedValue (juce::AudioProcessorValueTreeState& state, const PresetFieldMap& field, float plainValue)
{
    if (auto* parameter = state.getParameter (field.parameterID))
        writePlainValue (*parameter, plainValue);
}

// Only the first matching child is used; later `preset` elements are ignored. The fallback lets a
// file whose root holds the `param` elements directly load as well.
const juce::XmlElement& findPresetElement (const juce::XmlElement& document)
{
    for (const auto* child : document.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("preset"))
            return *child;
    return document;
}

// A map key resolves to its mapped parameter ID, so two keys that share a target, such as
// space.shimmer_pan and space.diffusion, give a single entry. The list is in order of first
// appearance.
juce::StringArray presetParameterIds (juce::AudioProcessorValueTreeState& state, const juce::XmlElement& document)
{
    juce::StringArray ids;
    for (const auto* param : findPresetElement (document).getChildIterator())
    {
        if (! param->getTagName().equalsIgnoreCase ("param"))
            continue;

        const auto id = param->getStringAttribute ("id");
        if (id.isEmpty())
            continue;

        // The map is consulted before the raw ID, so a key that is also a parameter ID always goes
        // through its transform.
        if (const auto* field = findPresetField (id))
        {
            if (state.getParameter (field->parameterID) != nullptr)
                ids.addIfNotAlreadyThere (field->parameterID);
        }
        else if (state.getParameter (id) != nullptr)
        {
            ids.addIfNotAlreadyThere (id);
        }
    }
    return ids;
}

bool applyPresetXml (juce::AudioProcessorValueTreeState& state, const juce::XmlElement& document)
{
    const auto& preset = findPresetElement (document);
    // A preset element with no children returns false before any parameter is written.
    if (preset.getNumChildElements() == 0)
        return false;

    int applied = 0;
    for (const auto* param : preset.getChildIterator())
    {
        if (! param->getTagName().equalsIgnoreCase ("param"))
            continue;

        const auto id = param->getStringAttribute ("id");
        // This is read before the empty-id test, but an element with no id is skipped anyway, so
        // the value is simply discarded.
        const auto fileValue = readFileValue (*param);
        if (id.isEmpty())
            continue;

        if (const auto* field = findPresetField (id))
        {
            if (state.getParameter (field->parameterID) != nullptr)
                applyMappedValue (state, *field, transformPresetValue (*field, fileValue));
            // The count includes a known key whose mapped parameter is absent from the state, so
            // such a file still returns true even when nothing was written for that key.
            ++applied;
        }
        else if (state.getParameter (id) != nullptr)
        {
            // A temporary record with the unchanged transform. Its 0..1 bounds are never read;
            // writePlainValue clamps to the parameter's own range instead. When two keys share a
            // target, the later element in the file decides that parameter's value.
            applyMappedValue (state, { id, id, unchanged, 0.0f, 1.0f }, fileValue);
            ++applied;
        }
    }

    // True when at least one element named a known key or an existing parameter, whether or not
    // any value actually changed.
    return applied > 0;
}

// No separate empty check is needed here: with no children the loop runs zero times and the
// function returns false.
bool applyPlainPresetXml (juce::AudioProcessorValueTreeState& state, const juce::XmlElement& document)
{
    int applied = 0;
    for (const auto* param : findPresetElement (document).getChildIterator())
    {
        if (! param->getTagName().equalsIgnoreCase ("param"))
            continue;

        const auto id = param->getStringAttribute ("id");
        if (id.isEmpty() || state.getParameter (id) == nullptr)
            continue;

        // Saved user presets already hold plain values, so the transform is skipped and only
        // clamping to the parameter's range applies. readFileValue still turns a missing or NaN
        // value into 0.
        applyMappedValue (state, { id, id, unchanged, 0.0f, 1.0f }, readFileValue (*param));
        ++applied;
    }

    return applied > 0;
}
} // namespace veltrane
