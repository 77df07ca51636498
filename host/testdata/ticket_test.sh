#!/bin/sh
# The main job's PrintTicket run: the edited ticket is well-formed for xmllint and has lost
# exactly the two features the plug-in hides, nothing else; a ticket that is no XML is refused.
# usage: ticket_test.sh <plvhost> <ticket.xml> <work folder>
set -eu
plvhost=$1
ticket=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
export PLV_ROOT="$work/root"
out="$work/edited.xml"
"$plvhost" --ticket "$ticket" "$out"
xmllint --noout "$out"
count() { xmllint --xpath "count($2)" "$1"; }
feature() { echo "/*/*[local-name()='Feature'][@name='$1']"; }
test "$(count "$ticket" "/*/*[local-name()='Feature']")" = 5
test "$(count "$out" "/*/*[local-name()='Feature']")" = 3
test "$(count "$out" "$(feature psk:JobNUpAllDocumentsContiguously)")" = 0
test "$(count "$out" "$(feature ns0000:JobIsSetByPrintTicket)")" = 0
for kept in psk:JobCollateAllDocuments psk:PageMediaSize ns0000:JobOutputBin; do
  test "$(count "$out" "$(feature $kept)")" = 1
done
# Written to standard output, the ticket is all there is.
"$plvhost" --ticket "$ticket" 2>/dev/null | xmllint --noout -
printf '<a><b></a>\n' > "$work/bad.xml"
if "$plvhost" --ticket "$work/bad.xml" "$work/bad-out.xml" 2>"$work/error.txt"; then exit 1; fi
grep -q "bad.xml, line 1: Opening and ending tag mismatch" "$work/error.txt"
test ! -e "$work/bad-out.xml"
# What is no ticket is named for what it is, and nothing is written for it.
refused() { # <ticket> <message>
  if "$plvhost" --ticket "$1" "$work/refused.xml" 2>"$work/error.txt"; then echo "taken: $1"; exit 1; fi
  grep -qF "$2" "$work/error.txt" || { echo "for $1:"; cat "$work/error.txt"; exit 1; }
  test ! -e "$work/refused.xml"
}
refused "$work/none.xml" "the PrintTicket $work/none.xml does not exist"
mkdir "$work/folder.xml"
refused "$work/folder.xml" "the PrintTicket $work/folder.xml is a folder, not a file"
mkfifo "$work/fifo.xml"
refused "$work/fifo.xml" "the PrintTicket $work/fifo.xml is a FIFO, not a file"
printf '<a/>\0<b/>' > "$work/nul.xml"
refused "$work/nul.xml" "the PrintTicket $work/nul.xml holds a NUL byte at offset 4: a ticket is text"
# A document type declaration is refused, however small its entities.
printf '<?xml version="1.0"?>\n<!DOCTYPE a [<!ENTITY e SYSTEM "file:///etc/passwd">]>\n<a>&e;</a>\n' > "$work/dtd.xml"
refused "$work/dtd.xml" "dtd.xml, line 2: a document type declaration (DOCTYPE) is not allowed"
echo "the edited ticket is valid and lost exactly its two hidden features; what is no ticket is refused by name"
