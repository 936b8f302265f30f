#!/usr/bin/env python3
"""The LV2 bundle's Turtle as a host reads it, parsed by serd (serdi): every choice lists its
items at the values the plug-in reads, every switch is a boolean toggle, numbers carry LV2 units
where LV2 has them, the plug-in's classes, description and author e-mail, and one bypass (the
"enabled" port, not a parameter). Usage: check_lv2_turtle.py BUNDLE_DIR"""
import subprocess
import sys
from collections import defaultdict

URI = "https://veltrane.audio/plugins/veltrane"
LV2 = "http://lv2plug.in/ns/lv2core#"
RDF = "http://www.w3.org/1999/02/22-rdf-syntax-ns#"
RDFS = "http://www.w3.org/2000/01/rdf-schema#"
ATOM = "http://lv2plug.in/ns/ext/atom#"
UNITS = "http://lv2plug.in/ns/extensions/units#"
PATCH = "http://lv2plug.in/ns/ext/patch#"
DOAP = "http://usefulinc.com/ns/doap#"
FOAF = "http://xmlns.com/foaf/0.1/"

# The plug-in's choices: items in index order and the default item.
CHOICES = {
    "filter.type": (["Low Pass 12dB", "Low Pass 24dB", "High Pass", "Band Pass", "Notch", "Comb", "Formant"], 1),
    "harmony.key": (["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"], 0),
    "harmony.scale": (["Major", "Natural Minor", "Harmonic Minor", "Melodic Minor", "Dorian", "Phrygian", "Lydian",
                       "Mixolydian", "Blues", "Chromatic"], 0),
    "harmony.voiceA.interval": (["-12", "-7", "-5", "-3", "Unison", "+3", "+4", "+5", "+7", "+12"], 5),
    "harmony.voiceB.interval": (["-12", "-7", "-5", "-3", "Unison", "+3", "+4", "+5", "+7", "+12"], 8),
    "harmony.trackingMode": (["Fast", "Smooth", "Solo", "Chord-Safe"], 1),
    "eq.preset": (["Default", "Warm Ruze", "Bright Lead", "Dark Rhythm", "Air Lift", "Tape Soft", "Cinematic Wide"], 0),
    "delay.mode": (["Stereo", "Ping Pong", "Multi Tap", "Reverse", "Shimmer Echo"], 0),
    "delay.division": (["1/32", "1/16", "1/8", "1/8T", "1/8D", "1/4", "1/4T", "1/4D", "1/2", "1/1"], 5),
    "motion.type": (["LFO", "Envelope", "Step", "Random", "Orbit"], 0),
    "motion.target": (["Filter", "Harmony Pan", "Delay Feedback", "Space Depth", "Shimmer", "Width"], 2),
    "master.style": (["Clean", "Soft Tube", "Tape", "Wide Cinema", "Vintage Pedal"], 1),
}

# The plug-in's switches and whether each starts on (`bypass` is the host's "enabled" port).
SWITCHES = {
    "filter.enabled": 1, "filter.series": 0, "harmony.enabled": 1, "mix.killDry": 1, "eq.enabled": 1,
    "delay.enabled": 1, "delay.sync": 0, "delay.pingPong": 0, "delay.reverse": 0, "dual.enabled": 1,
    "motion.enabled": 1, "motion.sync": 0, "dynamics.enabled": 1, "space.enabled": 1, "space.freeze": 0,
    "master.enabled": 1, "output.limiter": 0,
}

# Numbers and their LV2 unit (None: a 0-1 amount, a ratio or a position, which LV2 has no unit for).
UNITS_OF = {
    "input.gain": "db", "output.gain": "db", "eq.lowGain": "db", "dynamics.gateThreshold": "db",
    "dynamics.makeup": "db", "filter.cutoff": "hz", "motion.rate": "hz", "delay.time": "ms",
    "dual.delayMs": "ms", "dynamics.attack": "ms", "dynamics.release": "ms", "space.decay": "s",
    "dual.detune": "cent", "mix.wet": None, "dynamics.ratio": None, "filter.resonance": None,
    "zurovorez.core.z": None, "master.width": None,
}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def triples(path):
    text = subprocess.run(["serdi", "-i", "turtle", "-o", "ntriples", path], check=True, capture_output=True,
                          text=True).stdout
    result = []
    for line in text.splitlines():
        line = line.strip()
        if not line:
            continue
        subject, predicate, rest = line.split(" ", 2)
        result.append((subject, predicate, rest[:-2].strip()))
    return result


def literal(term):
    """The lexical form of a literal term ("6000"^^<...> gives 6000)."""
    return term[1:term.rindex('"')] if term.startswith('"') else None


def main():
    bundle = sys.argv[1]
    graph = defaultdict(lambda: defaultdict(list))
    for path in ("dsp.ttl", "manifest.ttl"):
        for s, p, o in triples(f"{bundle}/{path}"):
            graph[s][p].append(o)

    def iri(parameter_id):
        return f"<{URI}:{parameter_id.replace('.', '_')}>"

    def one(subject, predicate):
        values = graph[subject][predicate]
        check(len(values) == 1, f"{subject} {predicate}: {values}")
        return values[0] if values else None

    def number(subject, predicate):
        value = one(subject, predicate)
        return float(literal(value)) if value else None

    parameters = [s for s, props in graph.items() if f"<{LV2}Parameter>" in props[f"<{RDF}type>"]]
    plugin = graph[f"<{URI}>"]
    print(f"parameters: {len(parameters)}")
    check(len(parameters) == 101, f"{len(parameters)} parameters, expected 101 (102 less the bypass)")
    for listing in ("writable", "readable"):
        check(sorted(plugin[f"<{PATCH}{listing}>"]) == sorted(parameters), f"patch:{listing} is not the parameter list")
    check(iri("bypass") not in parameters, "the plug-in's bypass is offered as a parameter beside the enabled port")
    enabled = [port for port in plugin[f"<{LV2}port>"] if graph[port][f"<{LV2}designation>"] == [f"<{LV2}enabled>"]]
    check(len(enabled) == 1, "no lv2:enabled port")

    for parameter_id, (items, default) in CHOICES.items():
        subject = iri(parameter_id)
        check(one(subject, f"<{RDFS}range>") == f"<{ATOM}Int>", f"{parameter_id}: not an integer")
        check(f"<{LV2}enumeration>" in graph[subject][f"<{LV2}portProperty>"], f"{parameter_id}: not a list")
        check(number(subject, f"<{LV2}minimum>") == 0, f"{parameter_id}: minimum")
        check(number(subject, f"<{LV2}maximum>") == len(items) - 1, f"{parameter_id}: maximum")
        check(number(subject, f"<{LV2}default>") == default, f"{parameter_id}: default")
        points = {}
        for point in graph[subject][f"<{LV2}scalePoint>"]:
            points[float(literal(one(point, f"<{RDF}value>")))] = literal(one(point, f"<{RDFS}label>"))
        check(points == {float(i): label for i, label in enumerate(items)},
              f"{parameter_id}: scale points {sorted(points.items())}")

    for parameter_id, default in SWITCHES.items():
        subject = iri(parameter_id)
        check(one(subject, f"<{RDFS}range>") == f"<{ATOM}Bool>", f"{parameter_id}: not a boolean")
        check(f"<{LV2}toggled>" in graph[subject][f"<{LV2}portProperty>"], f"{parameter_id}: not a toggle")
        check((number(subject, f"<{LV2}minimum>"), number(subject, f"<{LV2}maximum>")) == (0, 1), f"{parameter_id}: range")
        check(number(subject, f"<{LV2}default>") == default, f"{parameter_id}: default")
        check(not graph[subject][f"<{LV2}scalePoint>"], f"{parameter_id}: a switch with a list")

    toggles = [s for s in parameters if f"<{LV2}toggled>" in graph[s][f"<{LV2}portProperty>"]]
    lists = [s for s in parameters if f"<{LV2}enumeration>" in graph[s][f"<{LV2}portProperty>"]]
    check(len(toggles) == len(SWITCHES) and len(lists) == len(CHOICES), f"{len(toggles)} toggles, {len(lists)} lists")
    for subject in set(parameters) - set(toggles) - set(lists):
        check(graph[subject][f"<{RDFS}range>"] == [f"<{ATOM}Float>"], f"{subject}: not a float")

    for parameter_id, unit in UNITS_OF.items():
        expected = [f"<{UNITS}{unit}>"] if unit else []
        check(graph[iri(parameter_id)][f"<{UNITS}unit>"] == expected, f"{parameter_id}: unit {graph[iri(parameter_id)][f'<{UNITS}unit>']}")

    for lv2_class in ("Plugin", "DelayPlugin", "ReverbPlugin", "PitchPlugin", "ModulatorPlugin"):
        check(f"<{LV2}{lv2_class}>" in plugin[f"<{RDF}type>"], f"not an lv2:{lv2_class}")
    description = literal(one(f"<{URI}>", f"<{DOAP}description>")) or ""
    check("harmony" in description.lower() and "delay" in description and len(description) > 60,
          f"description: {description}")
    maintainers = plugin[f"<{DOAP}maintainer>"]
    check(len(maintainers) == 1 and graph[maintainers[0]][f"<{FOAF}mbox>"] == ["<mailto:hello@veltrane.audio>"],
          "the author's e-mail is no mailto: URI")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(CHOICES)} lists, {len(SWITCHES)} switches, {len(UNITS_OF)} units checked; {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
