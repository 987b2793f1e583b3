# Sourced by our scripts: the machine's own Debian package sources, read at
# run time, so that no file of ours names an archive.

# tralmo_debian_sources TYPES: every Debian entry of the machine's apt sources
# that serves binary packages (Types: deb), as deb822 stanzas with Types set
# to TYPES ("deb-src", "deb"). Both formats are read: the .sources files and
# the one-line entries of sources.list and *.list, options in brackets
# included.
tralmo_debian_sources() {
    local types=$1 f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk -v types="$types" 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:([ \t]+[^ \t\n]+)*[ \t]+deb([ \t\n]|$)/ && /debian/ {
                 sub(/(^|\n)Types:[^\n]*/, "\nTypes: " types); sub(/^\n/, ""); print }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk -v types="$types" '
             BEGIN { field["arch"] = "Architectures"; field["signed-by"] = "Signed-By"
                     field["trusted"] = "Trusted"; field["lang"] = "Languages"; field["target"] = "Targets" }
             /^[ \t]*deb[ \t]/ && /debian/ {
                 sub(/^[ \t]*deb[ \t]+/, "")
                 options = ""
                 if ($0 ~ /^\[/) {
                     options = substr($0, 2, index($0, "]") - 2)
                     $0 = substr($0, index($0, "]") + 1)
                 }
                 printf "Types: %s\nURIs: %s\nSuites: %s\nComponents:", types, $1, $2
                 for (i = 3; i <= NF; i++) printf " %s", $i
                 printf "\n"
                 n = split(options, pairs, /[ \t]+/)
                 for (i = 1; i <= n; i++) {
                     eq = index(pairs[i], "=")
                     key = substr(pairs[i], 1, eq - 1)
                     if (eq > 1 && key in field) printf "%s: %s\n", field[key], substr(pairs[i], eq + 1)
                 }
                 printf "\n" }' "$f"
    done
}
