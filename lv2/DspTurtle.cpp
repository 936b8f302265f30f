/*
 * Rewrites the Turtle text that JUCE's LV2 helper generates so that each parameter is described as
 * the plug-in reads it. localNameFor maps a parameter ID to the local name that serves as the
 * statement's subject. describeParameter builds one statement per parameter, in integer-list,
 * boolean or float form depending on the parameter's dynamic type. correctDspTurtle walks the
 * original text line by line and swaps each recognised parameter statement for the built one. It
 * drops the hidden parameter's statement and its patch-list entries, and appends the class
 * statement if it is absent. The check runs both ways: every statement must match exactly one
 * parameter, and every kept parameter must be found.
 */
#include "DspTurtle.h"

#include "processor/ParameterTable.h"
#include "processor/ParameterText.h"

#include <map>
#include <set>

namespace veltrane::lv2
{
namespace
{
    // What the plug-in is, as LV2's class tree names it (a reverb is also a delay there).
    constexpr const char* pluginClasses = "lv2:DelayPlugin , lv2:ReverbPlugin , lv2:PitchPlugin , lv2:ModulatorPlugin";

    juce::String quoted (const juce::String& text)
    {
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
    }

    juce::String number (float value)
    {
        // Default, minimum and maximum all go through juce::String's own float-to-text conversion,
        // so the three use one format.
        return juce::String (value);
    }

    const char* lv2UnitFor (int index)
    {
        // Returns null both for an index outside the table and for units LV2 has no match for, so
        // the caller just leaves units:unit out.
        if (index < 0 || index >= static_cast<int> (veltrane::numParameters))
            return nullptr;

        switch (veltrane::valueStyle (static_cast<veltrane::Param> (index)).unit)
        {
            case veltrane::ValueUnit::decibels:
                return "units:db";
            case veltrane::ValueUnit::hertz:
                return "units:hz";
            case veltrane::ValueUnit::milliseconds:
                return "units:ms";
            case veltrane::ValueUnit::seconds:
                return "units:s";
            case veltrane::ValueUnit::cents:
                return "units:cent";
            // LV2's percent unit means 0 to 100; these amounts run 0 to 1 (or 2), so they stay bare.
            case veltrane::ValueUnit::percent:
            case veltrane::ValueUnit::ratio:
            case veltrane::ValueUnit::plain:
            case veltrane::ValueUnit::onOff:
            case veltrane::ValueUnit::item:
                break;
        }
        return nullptr;
    }

    bool isPatchList (const juce::String& line)
    {
        // Trimming lets the list heading match at any indentation.
        return line.trim() == "patch:writable" || line.trim() == "patch:readable";
    }

    bool isParameterStart (const juce::StringArray& lines, int i)
    {
        // A statement starts with a line that is exactly "plug:name", with no space or tab,
        // followed by the type line. Indented patch-list items fail the startsWith test. On the
        // last line, lines[i + 1] is out of range, and StringArray's operator[] gives an empty
        // string there, so the test just fails.
        return lines[i].startsWith ("plug:") && ! lines[i].containsAnyOf (" \t") && lines[i + 1].trim() == "a lv2:Parameter ;";
    }
} // namespace

// Each character maps to exactly one character, so the length is kept. For example "filter.type"
// gives "filter_type", and "2x" gives "_x" because a digit may not come first. Non-ASCII
// characters also become '_'.
juce::String localNameFor (const juce::String& parameterId)
{
    // JUCE's rule for the ASCII range: a name starts with a letter or '_' and goes on with
    // letters, digits, '_' and '-'; anything else becomes '_'.
    juce::String name;
    for (int i = 0; i < parameterId.length(); ++i)
    {
        const auto c = parameterId[i];
        const auto letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const auto allowed = letter || (i > 0 && ((c >= '0' && c <= '9') || c == '-'));
        name << juce::String::charToString (allowed ? c : '_');
    }
    return name;
}

juce::String describeParameter (const juce::RangedAudioParameter& parameter, int index)
{
    const auto& range = parameter.getNormalisableRange();
    // The stored default is normalised, so it is converted back to the plain value that hosts see.
    const auto defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());

    juce::String text;
    // Every form below ends its statement with a line ending in " .", which is what
    // correctDspTurtle searches for. So a corrected file can be corrected again without change.
    text << "plug:" << localNameFor (parameter.getParameterID()) << "\n"
         << "\ta lv2:Parameter ;\n"
         << "\trdfs:label " << quoted (parameter.getName (1024)) << " ;\n";

    // Choices are tested before switches, and anything else falls through to the float form. With
    // three choices the maximum is 2 and the scale points get rdf:value 0, 1 and 2. The first
    // point follows "lv2:scalePoint" on the same line, the rest are indented by two tabs, and each
    // is followed by " ," except the last, which ends with " .".
    if (auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        // The plug-in reads a host's plain value v as item round (v): item i sits at i.
        text << "\trdfs:range atom:Int ;\n"
             << "\tlv2:default " << juce::roundToInt (defaultValue) << " ;\n"
             << "\tlv2:minimum 0 ;\n"
             << "\tlv2:maximum " << (choice->choices.size() - 1) << " ;\n"
             << "\tlv2:portProperty lv2:integer , lv2:enumeration ;\n"
             << "\tlv2:scalePoint";
        for (int item = 0; item < choice->choices.size(); ++item)
            text << (item == 0 ? " " : "\t\t") << "[ rdfs:label " << quoted (choice->choices[item]) << " ; rdf:value " << item << " ]"
                 << (item + 1 < choice->choices.size() ? " ,\n" : " .\n");
        return text;
    }

    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return text << "\trdfs:range atom:Bool ;\n"
                    << "\tlv2:default " << (defaultValue > 0.5f ? 1 : 0) << " ;\n"
                    << "\tlv2:minimum 0 ;\n"
                    << "\tlv2:maximum 1 ;\n"
                    << "\tlv2:portProperty lv2:toggled .\n";

    // The range's start and end are plain values, matching the plain default above.
    text << "\trdfs:range atom:Float ;\n"
         << "\tlv2:default " << number (defaultValue) << " ;\n"
         << "\tlv2:minimum " << number (range.start) << " ;\n"
         << "\tlv2:maximum " << number (range.end);
    if (const auto* unit = lv2UnitFor (index))
        text << " ;\n\tunits:unit " << unit;
    // The terminator is added after the optional unit line, so the statement ends with " ." with
    // or without a unit.
    return text << " .\n";
}

juce::String correctDspTurtle (const juce::String& original,
                               const juce::Array<juce::AudioProcessorParameter*>& parameters,
                               const juce::AudioProcessorParameter* hidden,
                               const juce::String& pluginUri,
                               juce::String& error)
{
    juce::String hiddenName;
    std::map<juce::String, juce::String> descriptions;
    // First pass: descriptions keyed by local name, all parameters except the hidden one, whose
    // name is only remembered. A parameter that is not ranged has no ID to key it by, and it
    // aborts the whole run.
    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
        {
            error = "parameter " + juce::String (parameter->getParameterIndex()) + " has no ID";
            return {};
        }
        const auto name = localNameFor (ranged->getParameterID());
        if (parameter == hidden)
            hiddenName = name;
        else
            descriptions[name] = describeParameter (*ranged, parameter->getParameterIndex());
    }

    // The built statements use these six prefixes, so the original must declare each one. The test
    // is a plain substring search.
    for (const auto* prefix : { "@prefix atom:", "@prefix lv2:", "@prefix rdf:", "@prefix rdfs:", "@prefix units:", "@prefix plug:" })
        if (! original.contains (prefix))
        {
            // Names just the prefix, for example "atom:".
            error = "dsp.ttl does not declare " + juce::String (prefix).fromFirstOccurrenceOf (" ", false, false);
            return {};
        }

    auto lines = juce::StringArray::fromLines (original);
    juce::StringArray result;
    std::set<juce::String> replaced;
    for (int i = 0; i < lines.size(); ++i)
    {
        // The item name is the text before the last space, with the trailing "," or ";" cut off.
        // The hidden name is skipped and the separators are rebuilt, so the last name kept ends in
        // ";" even when the hidden name was last. For example "a ," then "hidden ;" becomes "a ;".
        if (isPatchList (lines[i]))
        {
            // "\tpatch:writable" then one "\t\tplug:name ," line per parameter, the last one
            // ending in ";": the same list without the hidden parameter.
            result.add (lines[i]);
            juce::StringArray names;
            auto end = i + 1;
            for (; end < lines.size(); ++end)
            {
                const auto item = lines[end].trim();
                const auto name = item.upToLastOccurrenceOf (" ", false, false);
                if (name != "plug:" + hiddenName)
                    names.add (name);
                if (item.endsWith (";"))
                    break;
            }
            for (int n = 0; n < names.size(); ++n)
                result.add ("\t\t" + names[n] + (n + 1 < names.size() ? " ," : " ;"));
            // Together with the loop's ++i, this moves past the line that closed the list. If no
            // closing ";" was found, end equals lines.size() and the loop stops.
            i = end;
            continue;
        }

        if (! isParameterStart (lines, i))
        {
            // Everything that is not a parameter statement, including blank lines and the
            // plug-in's own statements, is copied verbatim.
            result.add (lines[i]);
            continue;
        }

        const auto name = lines[i].fromFirstOccurrenceOf ("plug:", false, false);
        const auto found = descriptions.find (name);
        // The emptiness test keeps an empty hiddenName, which happens when no hidden parameter is
        // among the parameters, from ever matching.
        const auto isHidden = name == hiddenName && name.isNotEmpty();
        // A name with no parameter fails, and so does a second statement for a name already
        // replaced: insert reports the duplicate.
        if (! isHidden && (found == descriptions.end() || ! replaced.insert (name).second))
        {
            error = "dsp.ttl describes plug:" + name + (found == descriptions.end() ? ", which the plug-in does not have" : " twice");
            return {};
        }

        // The description runs to the line that ends its statement.
        auto end = i + 1;
        // The statement ends at the first line whose trimmed end is "."; for a switch that is its
        // "lv2:portProperty lv2:toggled ." line.
        while (end < lines.size() && ! lines[end].trimEnd().endsWith ("."))
            ++end;
        if (end == lines.size())
        {
            error = "the description of plug:" + name + " does not end";
            return {};
        }

        if (! isHidden)
            result.addLines (found->second.trimEnd());
        // The blank line that followed the hidden description goes with it.
        else if (end + 1 < lines.size() && lines[end + 1].trim().isEmpty())
            ++end;
        i = end;
    }

    // Every kept parameter must have been met once. If several are missing, the error names the
    // last of them in the map's key order.
    if (replaced.size() != descriptions.size())
    {
        for (const auto& entry : descriptions)
            if (replaced.count (entry.first) == 0)
                error = "dsp.ttl does not describe plug:" + entry.first;
        return {};
    }

    // Trailing blank lines collapse into one final newline. The class statement is appended only
    // when its exact text is missing, so a second run finds it and adds nothing.
    auto text = result.joinIntoString ("\n").trimEnd() + "\n";
    const auto classes = "<" + pluginUri + ">\n\ta " + pluginClasses + " .\n";
    if (! text.contains (classes))
        text << "\n"
             << classes;
    return text;
}
} // namespace veltrane::lv2
