# shellcheck shell=bash
# The monitor's end-to-end scripts, sourced after e2e_lib.sh:
# run_monitor NAME PROFILE ARGS STEPS starts gpu.exe (PROFILE empty: no
# simulated runtime, Wine's own adapter), waits for its window and runs the
# steps; the driver's output is $work/NAME.txt.
run_monitor() {
    local name=$1 profile=$2 args=$3 steps=$4 env=""
    [ -n "$profile" ] && env="env=QUARVEL_SIM_PROFILE=$PROFILES/$profile.ini"
    drive "$name" "start exe=$BIN/gpu.exe cwd=$BIN args=\"$args\" $env
wait-window as=main title-contains=Orvane timeout=30000
$steps"
}
