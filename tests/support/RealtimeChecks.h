#pragma once

// Shared by the robustness tests: the guarded processBlock call, the checks every output block
// must pass, a steady stimulus and seeded random parameter sets.

#include "RealtimeGuard.h"
#include "processor/PluginProcessor.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace veltrane::test
{
/** No output sample may leave this range at unity gain: the chain can pass 1 without the
    limiter (the wet bus on top of the dry signal, width, tilt), but nothing it does to an
    ordinary signal at unity gain comes near this. */
constexpr float outputBound = 64.0f;

/** The bound for the processor's current settings: an upper envelope of what the chain's own
    gain stages may do to a sane signal by design. The unity bound is multiplied by the input
    gain, the make-up while the dynamics are on and the filter's resonant peak while it is on
    (Q for one section, Q squared for the 24 dB cascade), passed through the tape style's
    cubic (k y - (k y)^3 / 3, which has no ceiling) and multiplied by the output gain. Settings
    at the extremes of their ranges may so reach far beyond 64; finite they must stay. */
inline float outputBoundFor (VeltraneProcessor& processor)
{
    using veltrane::Param;
    const auto plain = [&processor] (Param p)
    {
        const auto& id = veltrane::definition (p).id;
        return static_cast<double> (processor.apvts.getRawParameterValue (juce::String (id.data(), id.size()))->load());
    };
    const auto gain = [] (double decibels)
    { return std::pow (10.0, decibels / 20.0); };

    auto bound = static_cast<double> (outputBound) * std::max (1.0, gain (plain (Param::inputGain)));
    if (plain (Param::dynamicsEnabled) > 0.5)
        bound *= std::max (1.0, gain (plain (Param::compMakeup)));
    if (plain (Param::filterEnabled) > 0.5)
    {
        const auto q = std::max (1.0, plain (Param::filterResonance));
        bound *= static_cast<int> (plain (Param::filterType)) == 1 ? q * q : q;
    }
    if (plain (Param::masterEnabled) > 0.5 && static_cast<int> (plain (Param::masterStyle)) == 2 && plain (Param::masterSaturate) > 0.001)
    {
        const auto ky = (1.0 + plain (Param::masterSaturate)) * bound;
        bound = ky + ky * ky * ky / 3.0;
    }
    bound *= std::max (1.0, gain (plain (Param::outputGain)));
    return static_cast<float> (std::min (bound, static_cast<double> (std::numeric_limits<float>::max())));
}

/** What the guard counted on the armed thread. */
struct GuardCounts
{
    unsigned long allocations = 0, locks = 0, waits = 0, sleeps = 0, fileIo = 0;

    unsigned long total() const noexcept { return allocations + locks + waits + sleeps + fileIo; }

    GuardCounts& operator+= (const GuardCounts& other) noexcept
    {
        allocations += other.allocations;
        locks += other.locks;
        waits += other.waits;
        sleeps += other.sleeps;
        fileIo += other.fileIo;
        return *this;
    }
};

inline GuardCounts readGuardCounts()
{
    return { rt_guard_count (RT_GUARD_ALLOCATION), rt_guard_count (RT_GUARD_LOCK), rt_guard_count (RT_GUARD_WAIT), rt_guard_count (RT_GUARD_SLEEP), rt_guard_count (RT_GUARD_FILE_IO) };
}

/** Arms the guard on this thread for its lifetime. */
class GuardedRegion
{
public:
    GuardedRegion() noexcept { rt_guard_arm(); }
    ~GuardedRegion() { rt_guard_disarm(); }
    GuardedRegion (const GuardedRegion&) = delete;
    GuardedRegion& operator= (const GuardedRegion&) = delete;
};

/** The recorded calls with their call stacks, for a failure message (never call it armed). */
inline std::string describeGuardEvents()
{
    static constexpr const char* kindNames[] { "allocation", "lock", "wait", "sleep", "file I/O" };
    std::ostringstream out;

    for (int event = 0; event < rt_guard_event_count(); ++event)
    {
        const auto kind = rt_guard_event_kind (event);
        out << "  " << (kind < RT_GUARD_KIND_COUNT ? kindNames[kind] : "?") << ": " << rt_guard_event_function (event) << "\n";

        void* frames[RT_GUARD_MAX_FRAMES];
        const auto numFrames = rt_guard_event_frames (event, frames, RT_GUARD_MAX_FRAMES);
        for (int i = 0; i < numFrames; ++i)
        {
            Dl_info info {};
            std::string name = "?";
            if (dladdr (frames[i], &info) != 0 && info.dli_sname != nullptr)
            {
                int status = 0;
                char* demangled = abi::__cxa_demangle (info.dli_sname, nullptr, nullptr, &status);
                name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
                std::free (demangled);
            }
            else if (info.dli_fname != nullptr)
            {
                // A hidden symbol: `addr2line -f -C -e <file> <offset>` names it.
                std::ostringstream where;
                where << info.dli_fname << " +0x" << std::hex
                      << static_cast<std::size_t> (static_cast<const char*> (frames[i]) - static_cast<const char*> (info.dli_fbase));
                name = where.str();
            }
            out << "      #" << i << " " << frames[i] << " " << name << "\n";
        }
    }
    return out.str();
}

/** Tallies of output samples that break the rules. */
struct OutputTally
{
    long long nan = 0, infinite = 0, subnormal = 0, outOfBound = 0;
    float maxAbs = 0.0f;

    bool clean() const noexcept { return nan == 0 && infinite == 0 && subnormal == 0 && outOfBound == 0; }

    OutputTally& operator+= (const OutputTally& other) noexcept
    {
        nan += other.nan;
        infinite += other.infinite;
        subnormal += other.subnormal;
        outOfBound += other.outOfBound;
        maxAbs = std::max (maxAbs, other.maxAbs);
        return *this;
    }

    void scan (const juce::AudioBuffer<float>& buffer, int numSamples, float bound) noexcept
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < numSamples; ++i)
            {
                const auto x = samples[i];
                switch (std::fpclassify (x))
                {
                    case FP_NAN:
                        ++nan;
                        continue;
                    case FP_INFINITE:
                        ++infinite;
                        continue;
                    case FP_SUBNORMAL:
                        ++subnormal;
                        break;
                    default:
                        break;
                }
                const auto magnitude = std::abs (x);
                maxAbs = std::max (maxAbs, magnitude);
                if (magnitude > bound)
                    ++outOfBound;
            }
        }
    }
};

/** Everything a run counted: blocks, guard counts and output faults. */
struct RunTally
{
    long long blocks = 0, samples = 0;
    GuardCounts guard;
    OutputTally output;
    std::string firstFault; // where the first fault was seen, with the guard's call stacks

    bool clean() const noexcept { return guard.total() == 0 && output.clean(); }

    std::string summary() const
    {
        std::ostringstream out;
        out << blocks << " blocks, " << samples << " samples; guard: " << guard.allocations << " allocations, "
            << guard.locks << " locks, " << guard.waits << " waits, " << guard.sleeps << " sleeps, " << guard.fileIo
            << " file calls; output: " << output.nan << " NaN, " << output.infinite << " infinite, " << output.subnormal
            << " subnormal, " << output.outOfBound << " beyond the bound (max |x| " << output.maxAbs << ")";
        if (! firstFault.empty())
            out << "\nfirst fault: " << firstFault;
        return out.str();
    }
};

/** Runs one processBlock with the guard armed, then checks the output against `bound`; `where`
    names the call in the report of the first fault. */
template <typename Where>
void processGuarded (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, RunTally& tally, float bound, Where&& where)
{
    rt_guard_reset();
    {
        const GuardedRegion region;
        processor.processBlock (buffer, midi);
    }
    const auto counts = readGuardCounts();

    OutputTally output;
    output.scan (buffer, buffer.getNumSamples(), bound);

    ++tally.blocks;
    tally.samples += buffer.getNumSamples();
    tally.guard += counts;
    tally.output += output;

    if (tally.firstFault.empty() && (counts.total() > 0 || ! output.clean()))
        tally.firstFault = std::string (where()) + " (block of " + std::to_string (buffer.getNumSamples()) + ", max |x| "
                           + std::to_string (output.maxAbs) + ", bound " + std::to_string (bound) + ")\n" + describeGuardEvents();
}

template <typename Where>
void processGuarded (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, RunTally& tally, float bound, Where&& where)
{
    juce::MidiBuffer midi;
    processGuarded (processor, buffer, midi, tally, bound, std::forward<Where> (where));
}

/** A steady test signal: two notes a fifth apart with a slow tremolo and a little noise, peak
    about 0.5; any block can be taken from any position. */
class Stimulus
{
public:
    explicit Stimulus (double sampleRate, int lengthInSamples = 1 << 15)
    {
        std::mt19937 noise (1234);
        std::uniform_real_distribution<float> spread (-1.0f, 1.0f);
        table.resize (static_cast<std::size_t> (lengthInSamples));
        for (std::size_t i = 0; i < table.size(); ++i)
        {
            const auto t = static_cast<double> (i) / sampleRate;
            const auto tremolo = 0.75 + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 3.0 * t);
            const auto tone = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * t)
                              + 0.15 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * t);
            table[i] = static_cast<float> (tremolo * tone) + 0.02f * spread (noise);
        }
    }

    /** Fills the first numSamples of both channels (the right slightly changed) from position. */
    void fill (juce::AudioBuffer<float>& buffer, int numSamples, std::size_t& position) const noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = table[(position + static_cast<std::size_t> (i)) % table.size()];
            buffer.setSample (0, i, x);
            if (buffer.getNumChannels() > 1)
                buffer.setSample (1, i, 0.8f * x);
        }
        position += static_cast<std::size_t> (numSamples);
    }

private:
    std::vector<float> table;
};

/** Writes a plain value the way a host does, through the normalised form. */
inline void setPlainValue (juce::AudioProcessor& processor, std::size_t index, float plainValue)
{
    auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[static_cast<int> (index)]);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** A plain value drawn uniformly in the parameter's range (a choice's items and a switch's
    two states equally likely). */
inline float drawPlainValue (const veltrane::ParameterDefinition& definition, std::mt19937& random)
{
    switch (definition.kind)
    {
        case veltrane::ParameterKind::toggle:
            return static_cast<float> (std::uniform_int_distribution<int> (0, 1) (random));
        case veltrane::ParameterKind::choice:
            return static_cast<float> (std::uniform_int_distribution<int> (static_cast<int> (definition.minimum), static_cast<int> (definition.maximum)) (random));
        case veltrane::ParameterKind::floating:
            break;
    }
    return std::uniform_real_distribution<float> (definition.minimum, definition.maximum) (random);
}

/** Draws every parameter in its range. The four macro choices go first, so that the macros
    they run cannot overwrite the values drawn for the fields they write. A bypassed set would
    test nothing of the chain, so bypass stays off unless asked for. */
inline void drawParameterSet (juce::AudioProcessor& processor, std::mt19937& random, bool drawBypass = false)
{
    const auto isMacro = [] (std::size_t i)
    {
        const auto p = static_cast<veltrane::Param> (i);
        return p == veltrane::Param::eqPreset || p == veltrane::Param::masterStyle || p == veltrane::Param::motionType
               || p == veltrane::Param::delayMode;
    };

    for (const auto macrosFirst : { true, false })
        for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        {
            if (isMacro (i) != macrosFirst)
                continue;

            const auto& definition = veltrane::parameterTable[i];
            const auto value = (static_cast<veltrane::Param> (i) == veltrane::Param::bypass && ! drawBypass) ? 0.0f : drawPlainValue (definition, random);
            setPlainValue (processor, i, value);
        }
}

/** Every parameter's plain value is finite and inside its range. */
inline std::string parametersOutOfRange (VeltraneProcessor& processor)
{
    std::string out;
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        const auto& definition = veltrane::parameterTable[i];
        const auto value = processor.apvts.getRawParameterValue (juce::String (definition.id.data(), definition.id.size()))->load();
        if (! std::isfinite (value) || value < definition.minimum || value > definition.maximum)
            out += std::string (definition.id) + "=" + std::to_string (value) + " ";
    }
    return out;
}
} // namespace veltrane::test
