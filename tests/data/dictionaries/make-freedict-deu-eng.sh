#!/usr/bin/env bash
# Makes the small dictd-format test dictionary freedict-deu-eng.index / .dict.dz the way
# FreeDict's are made: dictfmt (package dictfmt) writes the index and the text, dictzip
# (package dictzip) compresses the text into random-access chunks. The entry "Wörterbuch"
# is long enough (about 180 kB) to span several chunks, so that reading it, and "Haus"
# after it, goes through more than the first chunk. The made files are committed; run this
# again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
{
    echo "German - English test dictionary"
    echo "A few entries in the shape of FreeDict's deu-eng"
    printf 'Apfel\n  Apfel /ˈapfl/ <masc, n>\n  apple\n'
    printf 'gehen\n  gehen /ɡˈeːən/ <verb>\n  to go; to walk\n'
    printf 'gehen\n  gehen <verb>\n  to leave {see also: weggehen}\n'
    printf 'Straße\n  Straße /ʃtʁˈaːsə/ <fem, n>\n  street; road\n'
    printf 'Wörterbuch\n  Wörterbuch <neut, n>\n  dictionary\n'
    for i in $(seq 1 2600); do
        printf '  Zeile %d: ein langer Eintrag, der über die Grenzen der Blöcke reicht.\n' "$i"
    done
    printf 'Haus\n  Haus /hˈaʊs/ <neut, n, sg>\n  house; home\n'
    printf 'zu Hause\n  zu Hause\n  at home\n'
} >freedict-deu-eng.txt
dictfmt -f --utf8 -s "FreeDict German-English test" -u "https://freedict.org/" freedict-deu-eng <freedict-deu-eng.txt
dictzip -n -f freedict-deu-eng.dict
rm freedict-deu-eng.txt
