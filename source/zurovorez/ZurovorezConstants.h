#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The sphere view's own look: its node table, its space colours and its nebulae. Everything
// else it draws comes from the dark palette.
namespace zurovorez
{
struct NodeEntry
{
    const char* id;
    const char* label;
    float x, y, z;
    juce::uint32 argb; // 0 = the dark palette's accent
    float radius;
    const char* help; // what its place, height and depth do (the sphere's tooltip)
};

inline constexpr int numNodes = 7;
inline constexpr int dryNode = 0, voiceANode = 1, voiceBNode = 2, dualNode = 3, delayNode = 4, shimmerNode = 5, coreNode = 6;

// Created in this order and never added or removed; x/y/z only until the first tick.
inline constexpr std::array<NodeEntry, numNodes> nodeTable { {
    { "zurovorez.dry", "DRY", 0.5f, 0.15f, 0.3f, 0xFFAACCFF, 7.0f, "Your own sound. Left or right pans it; higher makes it darker, lower brighter; nearer than the middle keeps it apart, farther also feeds it into the effects." },
    { "zurovorez.voiceA", "VOICE A", 0.3f, 0.55f, 0.4f, 0xFFCC44FF, 9.0f, "The first harmony voice. Left or right pans it; higher moves its formant up (a smaller, brighter voice); nearer is louder." },
    { "zurovorez.voiceB", "VOICE B", 0.7f, 0.55f, 0.4f, 0xFF00DDFF, 9.0f, "The second harmony voice. Left or right pans it; higher makes the voices looser (HUMAN); nearer is louder." },
    { "zurovorez.dual", "DUAL", 0.5f, 0.35f, 0.5f, 0xFFFF44CC, 8.0f, "The doubler. Left or right sets its width; higher detunes it more; nearer delays it more." },
    { "zurovorez.delay", "DELAY", 0.6f, 0.6f, 0.4f, 0xFF8844FF, 8.0f, "The echoes. Left or right sets their width; higher makes them brighter; nearer makes them repeat longer." },
    { "zurovorez.shimmer", "SHIMMER", 0.5f, 0.8f, 0.7f, 0xFF88EEFF, 9.0f, "The reverb's texture. Left or right sets how much it moves; higher makes the room bigger; nearer adds shimmer." },
    { "zurovorez.core", "CORE", 0.5f, 0.5f, 0.5f, 0, 12.0f, "The whole sound. Left or right sets its stereo width; higher makes the reverb ring longer; nearer makes the reverb move and shimmer more." },
} };

// Space background: radial gradient from the centre to the top-left corner.
inline const juce::Colour spaceCentre { 0xFF08051A }, spaceMiddle { 0xFF0D0820 }, spaceEdge { 0xFF020409 };

struct Nebula
{
    float k1, k2, k3;
    juce::uint32 argb;
};

inline constexpr std::array<Nebula, 6> nebulae { {
    { 0.92076635f, 0.0037624158f, 0.70163226f, 0x15CC44FF },
    { 0.54956836f, 0.5306702f, 0.41211054f, 0x102244AA },
    { 0.9779041f, 0.23653603f, 0.7290707f, 0x0800DDFF },
    { 0.03297062f, 0.42782345f, 0.9714294f, 0x15CC44FF },
    { 0.44509238f, 0.6340752f, 0.6132831f, 0x102244AA },
    { 0.72843194f, 0.05821449f, 0.9105305f, 0x0800DDFF },
} };

inline const juce::Colour galaxyArm { 0x30AA55FF };

// The faded end of the nebulae's and the arms' radial gradients.
inline const juce::Colour clear { 0x00000000 };
// Stars (drawn white, dimmed by their brightness), the ring around a selected sphere, a
// sphere's highlight and its label.
inline const juce::Colour starlight { 0xFFFFFFFF }, selectionRing { 0xB2FFFFFF }, sphereHighlight { 0x80FFFFFF }, sphereLabel { 0xD9FFFFFF };

inline constexpr std::array<juce::uint8, 6> floorLineAlphas { 0x12, 0x15, 0x18, 0x1B, 0x1E, 0x21 };
inline constexpr std::array<juce::uint8, 9> floorRayAlphas { 0x0D, 0x10, 0x12, 0x14, 0x14, 0x14, 0x12, 0x10, 0x0D };

inline constexpr int maxStars = 200;
inline constexpr int starSeed = 12345;

inline constexpr float tickSeconds = 1.0f / 30.0f;
inline constexpr int timerIntervalMs = 33;

// A muted sphere is drawn at this share of its opacity: plainly off, still there to click.
inline constexpr float mutedOpacity = 0.35f;
} // namespace zurovorez
