#!/bin/sh
# The printable area of every paper of the printer is one: the margins and printable size that
# --papers lists for the settings (the description's papers under the Unidrv core) are the ones
# the printer's device data gives the print road (--devdata), paper by paper.
#   papers_match_devdata.sh <plvhost>
set -eu
host=$1
papers=$("$host" --papers)
devdata=$("$host" --devdata)
python3 - "$papers" "$devdata" <<'PY'
import re, sys
papers, devdata = sys.argv[1], sys.argv[2]
unidrv = papers.split('\n\n')[0]
listed = {}
for m in re.finditer(r'^  \S+ +"([^"]+)": [\d.]+ x [\d.]+ mm, printable ([\d.]+ x [\d.]+) mm, margins ([^;]+);', unidrv, re.M):
    listed[m.group(1)] = (m.group(3), m.group(2))
device = {}
for m in re.finditer(r'^  \d+ "([^"]+)": [\d.]+ x [\d.]+ mm; margins ([^;]+); printable at most ([\d.]+ x [\d.]+) mm', devdata, re.M):
    device[m.group(1)] = (m.group(2), m.group(3))
common = sorted(set(listed) & set(device))
if len(common) < 8:
    sys.exit('too few papers in both listings: %s\n--papers: %s\n--devdata: %s' % (common, sorted(listed), sorted(device)))
bad = ['%s: --papers margins %s, printable %s; --devdata margins %s, printable %s' % ((name,) + listed[name] + device[name])
       for name in common if listed[name] != device[name]]
if bad:
    sys.exit('\n'.join(bad))
print('%d papers: one printable area' % len(common))
PY
