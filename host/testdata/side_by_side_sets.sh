#!/bin/sh
# The main job's --set side by side: in each of three rounds, eight processes set their features
# at the same moment, each waiting for all to be started: seven of them a value of the user's
# DEVMODE together with one of the printer-wide or device packages or of the user's key (so that
# each keeps the DEVMODE it read open while it saves the other), the eighth a value of the user's
# key alone. Afterwards every value of the round must read back. Then eight processes set the
# same two features at once. Exits 0 when nothing was lost and no save was reported as failed.
#
#   side_by_side_sets.sh <plvhost> <machine root>
set -u
plvhost=$1
root=$2
rm -rf "$root"
mkdir -p "$root"
PLV_ROOT=$root
export PLV_ROOT
"$plvhost" --get Copies > /dev/null || { echo "the sample printer does not install"; exit 1; }

# What each process sets: features joined by '+'.
processes="Copies+SleepModeTimer MultipleUp+AccountID_Admin OutputBin+InstalledMemory
StapleInMenu+Finisher PunchHoleInMenu+DeviceAddress OutputColor+NotificationEmail
SecurePrint+WatermarkName UserCode"
features=$(echo "$processes" | tr '+' ' ')

# The value of feature $1 in round $2 (1 to 3), each unlike the round before.
value() {
    odd=$(( $2 % 2 ))
    case $1 in
    Copies) echo "1$2" ;;
    MultipleUp) case $2 in 1) echo 2Up ;; 2) echo 4Up ;; *) echo 6Up ;; esac ;;
    OutputBin) [ $odd = 1 ] && echo SideTray || echo FinisherTray ;;
    StapleInMenu) [ $odd = 1 ] && echo Staple1 || echo Staple2 ;;
    PunchHoleInMenu) [ $odd = 1 ] && echo 2Hole || echo 4Hole ;;
    OutputColor) [ $odd = 1 ] && echo Color || echo Gray ;;
    SecurePrint) [ $odd = 1 ] && echo On || echo Off ;;
    SleepModeTimer) echo "2$2" ;;
    AccountID_Admin) echo "acct-$2" ;;
    InstalledMemory) echo "102$2" ;;
    Finisher) [ $odd = 1 ] && echo BookletFinisher || echo None ;;
    DeviceAddress) echo "10.0.0.$2" ;;
    NotificationEmail) echo "n$2@example.invalid" ;;
    WatermarkName) echo "wm-$2" ;;
    UserCode) echo "code-$2" ;;
    esac
}

status=0
for round in 1 2 3; do
    dir=$root/round$round
    mkdir -p "$dir"
    pids=
    for p in $processes; do
        args=
        for f in $(echo "$p" | tr '+' ' '); do
            args="$args --set $f=$(value "$f" $round)"
        done
        # shellcheck disable=SC2086
        ( while [ ! -e "$dir/start" ]; do sleep 0.005; done
          exec "$plvhost" $args ) > "$dir/$p.out" 2>&1 &
        pids="$pids $!"
    done
    : > "$dir/start"
    for p in $pids; do
        wait "$p" || { echo "round $round: a process failed"; status=1; }
    done
    expected=
    gets=
    for f in $features; do
        expected="$expected$f=$(value "$f" $round)
"
        gets="$gets --get $f"
    done
    # shellcheck disable=SC2086
    got=$("$plvhost" $gets)
    if [ "$got
" != "$expected" ]; then
        echo "round $round: expected"
        printf '%s' "$expected"
        echo "read back"
        echo "$got"
        status=1
    fi
done

# Eight processes setting the same feature at once each see their own save succeed (another
# process's save never falls between one's save and its read-back), and one of the values stays.
dir=$root/same
mkdir -p "$dir"
pids=
for n in 1 2 3 4 5 6 7 8; do
    ( while [ ! -e "$dir/start" ]; do sleep 0.005; done
      exec "$plvhost" --set "SleepModeTimer=10$n" --set "DeviceAddress=10.1.0.$n" ) > "$dir/$n.out" 2>&1 &
    pids="$pids $!"
done
: > "$dir/start"
for p in $pids; do
    wait "$p" || { echo "the same feature: a process failed"; status=1; }
done
got=$("$plvhost" --get SleepModeTimer --get DeviceAddress)
case $got in
*"SleepModeTimer=10"[1-8]*"DeviceAddress=10.1.0."[1-8]) ;;
*) echo "the same feature: read back $got"; status=1 ;;
esac

[ $status = 0 ] || cat "$root"/round*/*.out "$root"/same/*.out
exit $status
