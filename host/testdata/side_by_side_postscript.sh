#!/bin/sh
# The main job's --print --core PS side by side: four processes print the same page at the same
# moment, each with a watermark text of its own, which the PostScript test printer keeps in its
# printing preferences for the job. Each job must come out exactly as the same job printed alone:
# with its own mark, not with the one a run beside it kept meanwhile.
#
#   side_by_side_postscript.sh <plvhost> <machine root> <page.emf>
set -u
plvhost=$1
root=$2
page=$3
rm -rf "$root"
mkdir -p "$root"
PLV_ROOT=$root
export PLV_ROOT
cd "$root" || exit 1
texts="A1 B22 C333 D4444"

print() { # text output
    "$plvhost" --print "$page" --core PS --set wmName=Mark --set "wmText=$1" --set wmAngle=0 \
        -o "$2" > "$2.out" 2>&1
}

for text in $texts; do
    print "$text" "alone-$text.ps" || { cat "alone-$text.ps.out"; exit 1; }
done

status=0
pids=
for text in $texts; do
    print "$text" "beside-$text.ps" &
    pids="$pids $!"
done
for pid in $pids; do
    wait "$pid" || status=1
done
for text in $texts; do
    if [ ! -f "beside-$text.ps" ]; then
        echo "the job with $text was not written:"
        cat "beside-$text.ps.out"
        status=1
    elif ! cmp -s "alone-$text.ps" "beside-$text.ps"; then
        echo "the job with $text printed beside the others is not the job printed alone"
        status=1
    fi
done
# The four marks differ, so a job with another's mark cannot pass for its own.
for text in $texts; do
    for other in $texts; do
        if [ "$text" != "$other" ] && cmp -s "alone-$text.ps" "alone-$other.ps"; then
            echo "the jobs with $text and $other are alike"
            status=1
        fi
    done
done
[ $status = 0 ] && rm -rf "$root"
exit $status
