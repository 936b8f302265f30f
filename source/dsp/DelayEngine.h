#pragma once

#include "Biquad.h"
#include "CrossfadedChoice.h"
#include "LinearSmoother.h"
#include "MotionTarget.h"
#include "OctaveShifter.h"
#include "SwitchFade.h"

#include <array>
#include <optional>
#include <vector>

/** Stereo echo on the wet bus: two circular lines with a low-pass tone filter in the loop,
    optional ping-pong (the input summed to mono into the left line, each line fed by the other's
    echo: echoes one delay time apart, left, right, left...), a ducker that weakens only the
    repeats, and a mid/side width on the echoes. Without ping-pong the width also spreads what
    the two sides' echoes share: an all-pass copy of their mid joins their side, so that the
    echoes of a centred source open out (and still sum to the same mono). The echoes are added to the bus; the input stays at full level.
    Feedback, tone, width and ducking glide to new values (the motion moves the feedback sample
    by sample); a new delay time crossfades from the old read position to the new one, and the
    ping-pong routing crossfades too.

    Three ways of reading the lines go beyond the plain echo, each costing nothing while off:
    - reverse: each line is read backwards, one delay time at a time, by two heads half a
      segment apart whose triangle fades add up to one, so the segment joins never click;
    - "Multi Tap" mode: two more taps at one and two thirds of the delay time join the echoes
      (through a tone filter of their own; they do not feed back);
    - "Shimmer Echo" mode: every echo read from the lines is raised an octave before it is
      heard and fed back, so each repeat sits an octave above the one before. */
class DelayEngine
{
public:
    /** The block's control inputs, already read from the parameters by the caller. */
    struct Settings
    {
        float timeMs = 500.0f; // free time
        bool sync = false;
        int division = 0; // index into veltrane::divFactors
        std::optional<double> hostBpm; // the play head's tempo, when it reports one
        float feedbackZ = 0.5f; // zurovorez.delay.z
        float feedback = 0.0f;
        bool pingPong = false;
        float ducking = 0.0f;
        float tone = 1.0f;
        float width = 1.0f;
        float widthX = 0.5f; // zurovorez.delay.x
        float toneY = 0.5f; // zurovorez.delay.y
        veltrane::MotionSpan motion;
        int mode = 0; // delay.mode: "Multi Tap" and "Shimmer Echo" change how the lines are read
        bool reverse = false;
    };

    static constexpr int multiTapMode = 2, shimmerEchoMode = 4;
    /** The extra taps of "Multi Tap": their place in the delay time and their level. */
    static constexpr std::array<float, 2> tapPositions { 1.0f / 3.0f, 2.0f / 3.0f };
    static constexpr std::array<float, 2> tapLevels { 0.45f, 0.65f };

    /** The reverse segment for a delay in samples: the delay, kept to half the line. */
    int reverseSegment (int delaySamples) const noexcept;

    static constexpr double maxDelayMs = 2000.0;
    /** How long a setting glides and a new delay time crossfades. */
    static constexpr double glideSeconds = 0.02;
    /** While anything moves, the tone filter's coefficients follow every this many samples. */
    static constexpr int controlStep = 32;
    /** The ducker's release: 0.999 per sample at this rate, the same time at every other. */
    static constexpr double duckReleaseReferenceRate = 48000.0;
    static constexpr float duckReleaseAtReferenceRate = 0.999f;
    static constexpr float syncedMinMs = 20.0f, syncedMaxMs = 2000.0f;
    static constexpr float maxFeedback = 0.92f;
    /** The spread of the echoes' mid into their side: an all-pass of this delay and gain, at this
        level before the width scales it. */
    static constexpr double spreadDelayMs = 5.7;
    static constexpr float spreadGain = 0.6f, spreadLevel = 0.8f;

    void prepare (double newSampleRate);
    /** Clears the lines, filters and ducker; the next block takes its settings at once. */
    void reset() noexcept;

    /** Adds the echoes of one block to the bus in place; `right` may be null for a mono bus. */
    void process (float* left, float* right, int numSamples, const Settings& settings) noexcept;

    /** Delay time in ms: the free time, or the note division at the host tempo (20 to 2000 ms). */
    static float delayTimeMs (const Settings& settings) noexcept;
    /** Feedback after the Zurovorez offset and the motion, limited to [0, 0.92]. */
    static float feedbackAmount (const Settings& settings) noexcept;
    /** Cutoff of the tone filter, 1200 to 12000 Hz. */
    static float toneCutoffHz (const Settings& settings) noexcept;
    /** Mid/side width of the echoes, limited to [0, 1]. */
    static float echoWidth (const Settings& settings) noexcept;
    /** A delay time in ms as whole samples inside the line: [1, maxDelaySamples - 1]. */
    int delayInSamples (float timeMs) const noexcept;
    /** The ducker's per-sample release factor at a sample rate (0.999 at 48 kHz). */
    static float duckReleaseFor (double sampleRate) noexcept;

    double sampleRate = 44100.0;
    std::vector<float> delayLineL, delayLineR;
    int writePosL = 0, writePosR = 0;
    int maxDelaySamples = 1;
    /** The tone low-pass, shared by both lines, with one state per line (`[0][line]`); a
        pass-through until the first preparation. */
    std::array<veltrane::BiquadCoefficients, 1> toneCoefficients {};
    std::array<std::array<veltrane::BiquadState, 2>, 1> toneStates {};
    float duckEnvelope = 0.0f;
    float duckRelease = duckReleaseAtReferenceRate;
    /** The spread's all-pass line (emptied and at rest while ping-pong is on). */
    std::vector<float> spreadLine;
    int spreadPosition = 0;
    bool spreadEmpty = true;

private:
    static constexpr int maxStretch = 256;

    struct BlockValues
    {
        float feedback, width, ducking;
        int delayL, delayR;
        bool pingPong;
    };

    void setToneCutoff (float cutoffHz) noexcept;
    void processStretch (float* left, float* right, int numSamples, const BlockValues& values, const float* feedbackPerSample = nullptr) noexcept;
    /** The feedback of `count` samples from `first` on, the motion gliding across the block. */
    void fillFeedback (float* feedback, int first, int count, int numSamples, float base, const Settings& settings) const noexcept;
    void processGliding (float* left, float* right, int numSamples, const Settings& settings) noexcept;
    void processGlidingStretch (float* left, float* right, int numSamples) noexcept;
    /** The block with reverse, multi-tap or shimmer reading (the plain path stays as it was). */
    void processModes (float* left, float* right, int numSamples, const BlockValues& values, const Settings& settings) noexcept;
    /** Reads the two reverse heads of one line into `out` for a stretch. */
    static void readReversed (const std::vector<float>& line, int writePos, int segment, int counter, float* out, int count) noexcept;
    void addTaps (float* left, float* right, int numSamples, float width) noexcept;
    /** The all-pass copy of the stretch's echo mid, at the spread level and faded out by the
        ping-pong routing (`route` per sample, or null for none), into `spread`. */
    void spreadEchoes (int numSamples, const float* route) noexcept;

    // The echoes read from the lines for the stretch being processed, and the ducking gains.
    std::array<float, maxStretch> echoL {}, echoR {}, duckGain {}, stretchFeedback {}, spread {};

    // Gliding: the settings (feedback before the motion), the crossfades, and per-sample values.
    veltrane::LinearSmoother baseFeedback, toneHz, echoWidthAmount, duckingAmount;
    /** The two lines' delays in samples; a new time crossfades from the old read positions. */
    struct LineDelays
    {
        int left = 1, right = 1;
        bool operator== (const LineDelays& other) const noexcept { return left == other.left && right == other.right; }
    };
    veltrane::CrossfadedChoice<LineDelays> lineDelays;
    veltrane::SwitchFade pingPongFade;
    bool snapPending = true;
    std::array<float, controlStep> feedbackValues {}, widthValues {}, duckingValues {}, fadeValues {}, routeValues {}, fromL {}, fromR {};

    // Reverse heads: each line's position in its current segment.
    int reverseCounterL = 0, reverseCounterR = 0;
    bool reverseRan = false;
    // Multi-tap: the taps of a stretch and their tone filter.
    std::array<float, maxStretch> tapL {}, tapR {};
    std::array<std::array<veltrane::BiquadState, 2>, 1> tapToneStates {};
    bool tapsRan = false;
    // Shimmer echo.
    OctaveShifter shifter;
    bool shimmerRan = false;
};
