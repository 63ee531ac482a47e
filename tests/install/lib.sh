# Helpers for the tests that run installed or unpacked programs; sourced.

# Stops the test with a message on standard error.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The first class name of a settings file: the lowest Class-NN key of
# section [Class] with a non-empty value, in UTF-8 as the programs print it.
first_class_name() {
  local ini=$1 name
  name=$(sed -e '1s/^\xEF\xBB\xBF//' -e 's/\r$//' "$ini" | awk '
    /^[ \t]*\[/ {
      s = $0; sub(/^[ \t]*\[/, "", s); sub(/\].*$/, "", s)
      gsub(/^[ \t]+|[ \t]+$/, "", s)
      in_class = (tolower(s) == "class"); next
    }
    in_class && index($0, "=") {
      k = substr($0, 1, index($0, "=") - 1); v = substr($0, index($0, "=") + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", v)
      if (v ~ /^".*"$/ && length(v) >= 2) v = substr(v, 2, length(v) - 2)
      k = tolower(k)
      if (k ~ /^class-[0-9][0-9]$/ && v != "") {
        n = substr(k, 7) + 0
        if (n <= 20 && !(n in seen)) { seen[n] = v }
      }
    }
    END { for (n = 0; n <= 20; n++) if (n in seen) { print seen[n]; exit } }')
  if ! iconv -f UTF-8 -t UTF-8 "$ini" >/dev/null 2>&1; then
    name=$(printf '%s' "$name" | iconv -f CP932 -t UTF-8)
  fi
  printf '%s' "$name"
}

# Collapse the blanks JSON allows after a colon, so a plain text match works.
json_has() {
  local json=$1 key=$2 value=$3 flat
  # shellcheck disable=SC2001  # a regular expression, not a fixed text
  flat=$(sed -e 's/"[[:space:]]*:[[:space:]]*/":/g' <<<"$json")
  [[ $flat == *"\"$key\":$value"* ]]
}
