#!/usr/bin/env bash
# Plays headless nights in the house with a random tester's hands, over several seeds and
# difficulties, and fails when any run does not end with exit status 0. The sanitized suite
# runs it (tools/sanitize.sh), so that whole nights (walking, looking, the context buttons,
# lasers, the bear, captures, the day screen and the menus behind it) run under the sanitizers.
#
#   tools/nights/headless_nights.sh PROGRAM WORKDIR [SEEDS [SECONDS [NIGHTS]]]
#
# Each seed and difficulty (1 easy, 2 medium, 3 hard) is one run of PROGRAM --script: NIGHTS
# nights of SECONDS game seconds each, every night starting the house afresh on a random day.
# The hands only touch the screen (the joystick, the look area, the buttons' places, anywhere
# now and then) and the back key, so the script never fails because the game went to another
# screen; what it checks is that the program survives the nights. A run's scenario, trace,
# settings store and stderr stay in WORKDIR.
set -euo pipefail

program=$1
workdir=$2
seeds=${3:-4}
seconds=${4:-60}
nights=${5:-3}
mkdir -p "$workdir"

# The context buttons of the house (reference pixels), as laid out by tools/house/gen_house.py.
buttons=("1770 945" "1770 815" "1770 685" "1770 555" "1770 425" "1770 295" "1770 165" "1470 165"
         "1470 945" "1170 945" "870 945" "1170 165" "870 165" "570 165")

# Prints the scenario of one run. bash's generator, seeded, makes it the same every time.
scenario() {
    local seed=$1 difficulty=$2 night t limit dx dy
    RANDOM=$seed
    echo "seed $seed"
    echo "ads auto"
    for ((night = 0; night < nights; night++)); do
        echo "# night $((night + 1))"
        echo "set hardscene.midavajutab $difficulty"
        echo "set ontrigger.mitmespaev $((RANDOM % 7 + 1))"
        echo "start mang"
        t=0
        limit=$((seconds * 1000))
        while ((t < limit)); do
            case $((RANDOM % 20)) in
                0 | 1 | 2 | 3 | 4 | 5 | 6 | 7)  # walk with the joystick, looking round on the way
                    dx=$((RANDOM % 241 - 120)) dy=$((RANDOM % 241 - 120))
                    echo "touch down 0 260 820"
                    echo "touch move 0 $((260 + dx)) $((820 + dy))"
                    echo "wait 0.$((RANDOM % 9 + 1))"
                    echo "touch down 1 1440 540"
                    echo "touch move 1 $((1440 + RANDOM % 401 - 200)) $((540 + RANDOM % 201 - 100))"
                    echo "frames 1"
                    echo "touch up 1 1440 540"
                    echo "wait $((RANDOM % 3)).$((RANDOM % 10))"
                    echo "touch up 0 $((260 + dx)) $((820 + dy))"
                    t=$((t + 1500))
                    ;;
                8 | 9 | 10 | 11 | 12)  # a context button's place
                    echo "tap ${buttons[RANDOM % ${#buttons[@]}]}"
                    echo "wait 0.$((RANDOM % 10))"
                    t=$((t + 500))
                    ;;
                13 | 14)  # anywhere: the buttons of the day screen and the menus
                    echo "tap $((RANDOM % 1920)) $((RANDOM % 1080))"
                    echo "wait 0.5"
                    t=$((t + 500))
                    ;;
                15)  # the back key
                    echo "key escape down"
                    echo "frames 2"
                    echo "key escape up"
                    echo "frames 1"
                    t=$((t + 50))
                    ;;
                *)  # standing still
                    echo "wait $((RANDOM % 4)).$((RANDOM % 10))"
                    t=$((t + 2000))
                    ;;
            esac
        done
    done
}

run() {
    local seed=$1 difficulty=$2 name="night-s$1-d$2"
    scenario "$seed" "$difficulty" >"$workdir/$name.scn"
    rm -f "$workdir/$name.prefs.json"
    if ! "$program" --script "$workdir/$name.scn" --prefs "$workdir/$name.prefs.json" \
        --trace "$workdir/$name.trace.jsonl" 2>"$workdir/$name.stderr"; then
        echo "nights: $name failed; scenario $workdir/$name.scn, stderr:" >&2
        tail -n 40 "$workdir/$name.stderr" >&2
        return 1
    fi
}

runs=()
for ((seed = 1; seed <= seeds; seed++)); do
    for difficulty in 1 2 3; do runs+=("$seed $difficulty"); done
done
jobs=$(nproc)
failed=0
pids=()
for r in "${runs[@]}"; do
    # shellcheck disable=SC2086
    run $r &
    pids+=($!)
    if ((${#pids[@]} >= jobs)); then
        wait "${pids[0]}" || failed=$((failed + 1))
        pids=("${pids[@]:1}")
    fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
echo "nights: $((${#runs[@]} - failed)) of ${#runs[@]} runs passed ($nights nights of $seconds s each, seeds 1 to $seeds, difficulties 1 to 3)"
((failed == 0))
