#!/usr/bin/env bash
# Voice commands benchmark: accuracy, false accepts and decode time of the app's recogniser
# (through quorin-voice) over phrases that espeak-ng and flite speak with several voices and
# speeds, clean and with background noise.
#   bench/voice/run.sh [BUILD_DIR] [REFERENCE_TOOL]
#       (default build/default; needs espeak-ng, flite, sox)
# Prints, per condition and in all: commands heard as the right script, non-commands accepted
# as any script, and the real-time factor per phrase (decode time / recording length, by the
# wall clock and in processor time) as min/median/max and mean. Goals: >= 95% right, <= 5%
# accepted, real-time factor <= 0.05. With REFERENCE_TOOL (another build's quorin-voice, say
# of an earlier commit), the same recordings go through it too, one tool after the other in
# the same run, and its totals follow. QUORIN_BENCH_SMOKE=1: three names and two other
# sentences in one voice, clean and with noise; every recording must get an answer and a
# real-time factor above zero, and the goals are not applied.
set -euo pipefail
source "$(dirname "$0")/../smoke.sh"
build=${1:-build/default}
tool=$build/bin/quorin-voice
reference=${2:-}
[[ -x $tool ]] || { echo "build quorin-voice first: cmake --build $build --target quorin-voice" >&2; exit 2; }
[[ -z $reference || -x $reference ]] || { echo "no such tool: $reference" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

names=(PaintSkinWeights MirrorJoints Outliner Playblast ExportFBX RenameSelected CreateLocator
       FreezeTransforms DeleteHistory SnapToGrid skinCluster_2 CenterPivot OrientJoints
       BakeAnimation12 ResetBindPose)
spoken=("paint skin weights" "mirror joints" "outliner" "playblast" "export f b x"
        "rename selected" "create locator" "freeze transforms" "delete history" "snap to grid"
        "skin cluster two" "center pivot" "orient joints" "bake animation twelve"
        "reset bind pose")
others=("what time is it" "the weather is nice today" "open the window please" "I like pizza"
        "good morning everyone" "hello how are you" "please call me later"
        "where is the station" "turn the music up" "thank you very much" "save the file"
        "my cat is sleeping")
conditions=("espeak en-us 150" "espeak en-us 190" "espeak en-us+m3 160" "espeak en-us+f2 160"
            "flite kal 1.0" "flite slt 1.0" "flite rms 0.85")
if [[ -n $smoke ]]; then
    names=("${names[@]:0:3}") spoken=("${spoken[@]:0:3}") others=("${others[@]:0:2}")
    conditions=("espeak en-us 150")
fi
printf '%s\n' "${names[@]}" > "$work/names.txt"

speak() {  # engine voice speed text out.wav
    case $1 in
        espeak) espeak-ng -v "$2" -s "$3" -w "$5" "$4" ;;
        flite) flite -voice "$2" --setf duration_stretch="$3" -t "$4" -o "$5" ;;
    esac
}
: > "$work/expect.tsv"
n=0
for cond in "${conditions[@]}"; do
    read -r engine voice speed <<<"$cond"
    for noise in clean noise; do
        tag="${engine}_${voice}_${speed}_${noise}"
        emit() {  # text expected
            n=$((n + 1))
            local raw="$work/raw$n.wav" out="$work/$tag-$n.wav"
            speak "$engine" "$voice" "$speed" "$1" "$raw"
            if [[ $noise == noise ]]; then
                # White noise about 25 dB under the speech.
                sox "$raw" -p synth whitenoise vol 0.02 | sox -m "$raw" - "$out"
            else
                mv "$raw" "$out"
            fi
            printf '%s\t%s\t%s\n' "$out" "$2" "$tag" >> "$work/expect.tsv"
        }
        for i in "${!names[@]}"; do emit "${spoken[$i]}" "${names[$i]}"; done
        for s in "${others[@]}"; do emit "$s" "no match"; done
    done
done

summarise() {  # tool label per-condition(yes/no)
    cut -f1 "$work/expect.tsv" | xargs "$1" --names "$work/names.txt" --verbose \
        > "$work/got.tsv" 2> "$work/verbose.tsv"
    python3 - "$work/expect.tsv" "$work/got.tsv" "$work/verbose.tsv" "$2" "$3" "${smoke:-0}" <<'PY'
import statistics, sys
expect = [l.rstrip("\n").split("\t") for l in open(sys.argv[1])]
got = dict(l.rstrip("\n").split("\t", 1) for l in open(sys.argv[2]))
label, per_condition, smoke = sys.argv[4], sys.argv[5] == "yes", sys.argv[6] != "0"
rtf, cpu = {}, {}
for l in open(sys.argv[3]):
    parts = l.rstrip("\n").split("\t")
    if len(parts) >= 5 and parts[4].startswith("rtf "):
        rtf[parts[0]] = float(parts[4][4:])
        if len(parts) >= 6 and parts[5].startswith("cpu "):
            cpu[parts[0]] = float(parts[5][4:])
def spread(values):
    t = sorted(values)
    if not t:
        return "-"
    return f"{t[0]:.3f}/{statistics.median(t):.3f}/{t[-1]:.3f} mean {statistics.mean(t):.3f}"
def summary(rows, name):
    cmds = [r for r in rows if r[1] != "no match"]
    non = [r for r in rows if r[1] == "no match"]
    right = sum(got.get(r[0]) == r[1] for r in cmds)
    accepted = sum(got.get(r[0], "no match") != "no match" for r in non)
    print(f"{name:34} commands right {right}/{len(cmds)} ({100*right/max(1,len(cmds)):.1f}%)  "
          f"non-commands accepted {accepted}/{len(non)} ({100*accepted/max(1,len(non)):.1f}%)  "
          f"rtf min/median/max {spread(rtf[r[0]] for r in rows if r[0] in rtf)}  "
          f"cpu {spread(cpu[r[0]] for r in rows if r[0] in cpu)}")
if per_condition:
    for tag in dict.fromkeys(r[2] for r in expect):
        summary([r for r in expect if r[2] == tag], tag)
summary(expect, "all, " + label)
if smoke and not all(r[0] in got and rtf.get(r[0], 0) > 0 for r in expect):
    sys.exit(f"voice: a recording got no answer or no real-time factor from {label}")
PY
}
summarise "$tool" "$tool" yes
[[ -z $reference ]] || summarise "$reference" "$reference" no
