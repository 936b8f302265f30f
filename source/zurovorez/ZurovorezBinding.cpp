/*
 * Connects the scene's spheres to host parameters. read copies coordinates, module switches and
 * mute state out of the parameter tree, and the pointer handlers move spheres and write their
 * coordinates back inside host change gestures. A drag opens one gesture per axis on its first
 * move and holds it until release, a new press, a reset of that sphere or destruction. Wheel
 * steps, resets and mute toggles are each a complete gesture. nodeHandles must follow the
 * node-table order, which a compile-time check enforces for the coordinates.
 */
#include "ZurovorezBinding.h"

#include "processor/ParameterIds.h"
#include "processor/PlainValue.h"

#include <optional>
#include <string_view>

namespace
{
using veltrane::Param;

// Levels have a step of 0.001: anything under half a step is silence.
constexpr float mutedBelow = 0.0005f;

// Each sphere gets its three coordinate parameters and, optionally, a module switch and its own
// level.
struct NodeHandles
{
    std::array<Param, 3> xyz;
    std::optional<Param> enable; // the module switch that hides the sphere
    std::optional<Param> level; // the sphere's own level that "Mute" zeroes
};

// In the order of the node table.
constexpr std::array<NodeHandles, zurovorez::numNodes> nodeHandles { {
    { { Param::dryX, Param::dryY, Param::dryZ }, std::nullopt, std::nullopt },
    { { Param::voiceAX, Param::voiceAY, Param::voiceAZ }, Param::harmonyEnabled, Param::harmonyVoiceALevel },
    { { Param::voiceBX, Param::voiceBY, Param::voiceBZ }, Param::harmonyEnabled, Param::harmonyVoiceBLevel },
    { { Param::dualX, Param::dualY, Param::dualZ }, Param::dualEnabled, std::nullopt },
    { { Param::delayX, Param::delayY, Param::delayZ }, Param::delayEnabled, std::nullopt },
    { { Param::shimmerX, Param::shimmerY, Param::shimmerZ }, Param::spaceEnabled, std::nullopt },
    { { Param::coreX, Param::coreY, Param::coreZ }, std::nullopt, std::nullopt },
} };

// Each sphere's coordinates are the parameters its id names, with ".x", ".y" and ".z".
constexpr bool handlesMatchTheNodeTable()
{
    constexpr std::string_view suffixes[] = { ".x", ".y", ".z" };
    for (size_t i = 0; i < nodeHandles.size(); ++i)
    {
        const std::string_view prefix = zurovorez::nodeTable[i].id;
        for (size_t axis = 0; axis < 3; ++axis)
        {
            const auto id = veltrane::definition (nodeHandles[i].xyz[axis]).id;
            // The id must be the prefix followed by exactly the axis suffix. For prefix
            // "zurovorez.dry" and the x axis, that is "zurovorez.dry.x".
            if (id.substr (0, prefix.size()) != prefix || id.substr (prefix.size()) != suffixes[axis])
                return false;
        }
    }
    return true;
}
// A handle listed out of order or under the wrong sphere stops the build.
static_assert (handlesMatchTheNodeTable());
} // namespace

ZurovorezBinding::ZurovorezBinding (juce::AudioProcessorValueTreeState& apvts, ZurovorezScene& sceneToMove)
    : scene (sceneToMove)
{
    for (size_t i = 0; i < nodeParameters.size(); ++i)
    {
        const auto& handles = nodeHandles[i];
        auto& bound = nodeParameters[i];
        for (size_t axis = 0; axis < 3; ++axis)
        {
            // The parameter object is kept for writing with gestures, and the raw atomic for cheap
            // reads. Either is null if the tree lacks the id.
            const auto id = veltrane::parameterId (handles.xyz[axis]);
            bound.xyz[axis] = apvts.getParameter (id);
            bound.rawXyz[axis] = apvts.getRawParameterValue (id);
        }
        if (handles.enable.has_value())
            bound.enable = apvts.getRawParameterValue (veltrane::parameterId (*handles.enable));
        if (handles.level.has_value())
            bound.level = apvts.getParameter (veltrane::parameterId (*handles.level));
    }

    spaceShimmer = apvts.getRawParameterValue (veltrane::parameterId (Param::spaceShimmer));
    coreX = apvts.getRawParameterValue (veltrane::parameterId (Param::coreX));
    coreY = apvts.getRawParameterValue (veltrane::parameterId (Param::coreY));
    coreZ = apvts.getRawParameterValue (veltrane::parameterId (Param::coreZ));
    delayFeedback = apvts.getRawParameterValue (veltrane::parameterId (Param::delayFeedback));
    motionAmount = apvts.getRawParameterValue (veltrane::parameterId (Param::motionAmount));
    orbitSpeed = apvts.getRawParameterValue (veltrane::parameterId (Param::orbitSpeed));
}

// Any drag gesture still open is closed, so the host never sees a begin without an end.
ZurovorezBinding::~ZurovorezBinding() { endDragGestures(); }

//==============================================================================
ZurovorezScene::Readings ZurovorezBinding::read() const noexcept
{
    ZurovorezScene::Readings readings;
    const auto& nodes = scene.getNodes();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const auto& bound = nodeParameters[i];
        auto& reading = readings.nodes[i];
        // A sphere without its three coordinates stays where it is.
        const auto placed = bound.rawXyz[0] != nullptr && bound.rawXyz[1] != nullptr && bound.rawXyz[2] != nullptr;
        // Relaxed loads are enough here: only each value matters, not its order relative to other
        // writes.
        reading.x = placed ? bound.rawXyz[0]->load (std::memory_order_relaxed) : nodes[i].x;
        reading.y = placed ? bound.rawXyz[1]->load (std::memory_order_relaxed) : nodes[i].y;
        reading.z = placed ? bound.rawXyz[2]->load (std::memory_order_relaxed) : nodes[i].z;
        // A switch at 0.5 or below hides the sphere. Spheres without a switch are never hidden.
        reading.hidden = bound.enable != nullptr && bound.enable->load (std::memory_order_relaxed) <= 0.5f;
        reading.muted = isMuted ((int) i);
    }
    readings.space = readSpace();
    return readings;
}

bool ZurovorezBinding::isMuted (int nodeIndex) const noexcept
{
    const auto* level = nodeParameters[(size_t) nodeIndex].level;
    // The level is compared in plain units. 0.0004 counts as muted; one step, 0.001, does not.
    return level != nullptr && level->convertFrom0to1 (level->getValue()) < mutedBelow;
}

//==============================================================================
void ZurovorezBinding::writePosition (int nodeIndex)
{
    // Inside a drag the gestures opened by its first move hold every write; anything else
    // (wheel step, reset) is one complete gesture per parameter.
    const auto insideDrag = dragGesturesOpen && dragged == nodeIndex;
    const auto& node = scene.getNodes()[(size_t) nodeIndex];
    const float values[] = { node.x, node.y, node.z };

    for (size_t axis = 0; axis < 3; ++axis)
    {
        auto* parameter = nodeParameters[(size_t) nodeIndex].xyz[axis];
        if (parameter == nullptr)
            continue;
        // Outside a drag, each axis gets its own begin and end around the write.
        if (! insideDrag)
            parameter->beginChangeGesture();
        veltrane::writePlainValueInGesture (*parameter, values[axis]);
        if (! insideDrag)
            parameter->endChangeGesture();
    }
}

void ZurovorezBinding::endDragGestures()
{
    if (! dragGesturesOpen)
        return;
    dragGesturesOpen = false;
    if (dragged < 0)
        return;
    for (auto* parameter : nodeParameters[(size_t) dragged].xyz)
        if (parameter != nullptr)
            parameter->endChangeGesture();
}

//==============================================================================
int ZurovorezBinding::press (juce::Point<float> position, bool rightButton)
{
    // Any gesture left open from a lost release is closed before a new press starts.
    endDragGestures(); // a release we never saw
    dragArmed = false;
    // On a miss, dragged stays negative, so dragTo and endDragGestures leave every parameter
    // alone.
    dragged = scene.nodeAt (position);
    scene.select (dragged);

    if (dragged >= 0)
    {
        const auto& node = scene.getNodes()[(size_t) dragged];
        dragStartMouse = position;
        dragStartXY = { node.x, node.y };
        // A right press selects the sphere but does not arm a drag.
        dragArmed = ! rightButton;
    }
    return dragged;
}

void ZurovorezBinding::dragTo (juce::Point<float> position, bool fine)
{
    if (! dragArmed || dragged < 0)
        return;
    auto& node = scene.getNode (dragged);
    if (node.hidden)
        return; // its module was switched off under the pointer

    const auto area = scene.area();
    // The new place comes from the start point plus the pointer's travel, so the sphere does not
    // jump to the cursor.
    const auto xy = zurovorez::dragPosition (dragStartXY, dragStartMouse, position, area, fine);
    node.x = xy.x;
    node.y = xy.y;
    node.glow = 0.8f;

    // Gestures open only on the first real move, so a click without movement sends the host
    // nothing.
    if (! dragGesturesOpen)
    {
        for (auto* parameter : nodeParameters[(size_t) dragged].xyz)
            if (parameter != nullptr)
                parameter->beginChangeGesture();
        dragGesturesOpen = true;
    }
    writePosition (dragged);

    if (zurovorez::dragLeavesTrail (dragStartMouse, position, area))
        scene.spawnParticles (scene.centreOf (dragged), 1);
}

void ZurovorezBinding::release()
{
    endDragGestures();
    dragArmed = false;
}

void ZurovorezBinding::wheel (juce::Point<float> position, float deltaY)
{
    const auto index = scene.nodeAt (position);
    if (index < 0)
        return;
    auto& node = scene.getNode (index);
    // The wheel changes depth only. x and y are rewritten unchanged inside the same gestures.
    node.z = zurovorez::wheelDepth (node.z, deltaY);
    node.glow = 0.8f;
    writePosition (index);
}

void ZurovorezBinding::doubleClick (juce::Point<float> position)
{
    const auto index = scene.nodeAt (position);
    if (index < 0)
        return;
    // The reset replaces whatever the second press started.
    resetNode (index);
    scene.getNode (index).glow = 1.0f;
    // A reset gives full glow and a burst of 8 particles, against 0.8 glow and at most one
    // particle per drag step.
    scene.spawnParticles (scene.centreOf (index), 8);
}

void ZurovorezBinding::resetNode (int nodeIndex)
{
    // Closing the drag first keeps the reset's gestures from nesting inside the drag's, and stops
    // later moves from overwriting the default.
    if (nodeIndex == dragged)
    {
        endDragGestures();
        dragArmed = false;
    }
    for (auto* parameter : nodeParameters[(size_t) nodeIndex].xyz)
    {
        if (parameter == nullptr)
            continue;
        parameter->beginChangeGesture();
        // getDefaultValue is normalised, matching what setValueNotifyingHost takes.
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }
}

void ZurovorezBinding::toggleMute (int nodeIndex)
{
    auto* level = nodeParameters[(size_t) nodeIndex].level;
    if (level == nullptr)
        return;

    auto& before = levelBeforeMute[(size_t) nodeIndex];
    float target = 0.0f;
    // For example, unmuting a level that stood at 0.7 before it was muted restores 0.7. If no
    // stored level reaches 0.0005, the default is used instead.
    if (isMuted (nodeIndex))
        // Back to the level it had; muted by a preset or by hand, back to the level's default.
        target = before >= mutedBelow ? before : level->convertFrom0to1 (level->getDefaultValue());
    else
        before = level->convertFrom0to1 (level->getValue());

    level->beginChangeGesture();
    veltrane::writePlainValueInGesture (*level, target);
    level->endChangeGesture();
    // The scene's flag is updated at once, rather than waiting for the next read.
    scene.getNode (nodeIndex).muted = isMuted (nodeIndex);
}

juce::PopupMenu ZurovorezBinding::createMenu (int nodeIndex) const
{
    juce::PopupMenu menu;
    // An out-of-range index yields an empty menu.
    if (nodeIndex < 0 || nodeIndex >= zurovorez::numNodes)
        return menu;
    // Only the two voices have a level of their own to silence without moving anything else.
    if (nodeParameters[(size_t) nodeIndex].level != nullptr)
        menu.addItem (muteItem, "Mute", true, isMuted (nodeIndex));
    menu.addItem (resetItem, "Reset to Default");
    return menu;
}

void ZurovorezBinding::menuItemChosen (int nodeIndex, int itemId)
{
    if (nodeIndex < 0 || nodeIndex >= zurovorez::numNodes)
        return;
    // Item ids other than the two known ones are ignored.
    if (itemId == resetItem)
        resetNode (nodeIndex);
    else if (itemId == muteItem)
        toggleMute (nodeIndex);
}
