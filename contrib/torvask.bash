# Bash completion for torvask. Installed as
# share/bash-completion/completions/torvask; to try it without installing:
#   source contrib/torvask.bash
#
# Completes the option letters and the long options, a directory after -d, a
# file after -o and after --dot= / --json= / --verilog=, the forms gnu and plain
# after --message-format=, and .qel / .map netlists (in any letter case) and
# directories for the file names.

# Netlist files (.qel or .map, any letter case) and directories starting with $1.
_torvask_netlists() {
  local f lower
  compgen -d -- "$1"
  while IFS= read -r f; do
    [ -d "$f" ] && continue
    lower=${f,,}
    case $lower in
      *.qel | *.map) printf '%s\n' "$f" ;;
    esac
  done < <(compgen -f -- "$1")
}

# Fills COMPREPLY with the lines that the command prints, in order.
_torvask_reply() {
  local line
  COMPREPLY=()
  while IFS= read -r line; do
    COMPREPLY+=("$line")
  done < <("$@")
}

# A value glued to its letter (-dlib): the directories or files starting with
# the value, each written with the letter in front; a directory gets its slash
# here, as readline does not see it as a file name.
_torvask_glued() {
  local letter=$1 kind=$2 value=$3 f
  while IFS= read -r f; do
    if [ -d "$f" ]; then printf '%s%s/\n' "$letter" "$f"; else printf '%s%s\n' "$letter" "$f"; fi
  done < <(compgen "$kind" -- "$value")
}

_torvask() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev= prev2=
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  [ "$COMP_CWORD" -gt 1 ] && prev2=${COMP_WORDS[COMP_CWORD - 2]}
  COMPREPLY=()

  # --dot=FILE, --json=FILE and --verilog=FILE: bash splits the word at '=' (the default word
  # breaks), so the value is the current word after a word "="; without that
  # split the value stands in the current word after the '='.
  if [[ $prev == = && ( $prev2 == --dot || $prev2 == --json || $prev2 == --verilog ) ]]; then
    compopt -o filenames 2>/dev/null
    _torvask_reply compgen -f -- "$cur"
    return 0
  fi
  if [[ $cur == = && ( $prev == --dot || $prev == --json || $prev == --verilog ) ]]; then
    compopt -o filenames 2>/dev/null
    _torvask_reply compgen -f -- ""
    return 0
  fi
  # --message-format=FORM, split at '=' or not, as above.
  if [[ $prev == = && $prev2 == --message-format ]]; then
    _torvask_reply compgen -W 'gnu plain' -- "$cur"
    return 0
  fi
  if [[ $cur == = && $prev == --message-format ]]; then
    _torvask_reply compgen -W 'gnu plain' -- ""
    return 0
  fi

  # A value letter standing alone takes the next word as its value (only the
  # first letter of a group may be in upper case).
  case $prev in
    -d | -D)
      compopt -o filenames 2>/dev/null
      _torvask_reply compgen -d -- "$cur"
      return 0 ;;
    -o | -O)
      compopt -o filenames 2>/dev/null
      _torvask_reply compgen -f -- "$cur"
      return 0 ;;
    -p | -P) return 0 ;;
  esac

  case $cur in
    --message-format=*)
      _torvask_reply compgen -W '--message-format=gnu --message-format=plain' -- "$cur"
      return 0 ;;
    --dot=* | --json=* | --verilog=*)
      compopt -o nospace 2>/dev/null
      _torvask_reply _torvask_glued "${cur%%=*}=" -f "${cur#*=}"
      return 0 ;;
    --*)
      _torvask_reply compgen -W '--help --version --dot= --dot-instances --json= --message-format= --verilog= --progress --strict --threads=' -- "$cur"
      # An option that still wants its value gets no blank after it.
      [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
      return 0 ;;
    -[dD]?*)
      compopt -o nospace 2>/dev/null
      _torvask_reply _torvask_glued "${cur:0:2}" -d "${cur:2}"
      return 0 ;;
    -[oO]?*)
      compopt -o nospace 2>/dev/null
      _torvask_reply _torvask_glued "${cur:0:2}" -f "${cur:2}"
      return 0 ;;
    -[pP]?*) return 0 ;;
    -*)
      _torvask_reply compgen -W '-a -d -f -h -o -p -q -x' -- "$cur"
      return 0 ;;
  esac
  compopt -o filenames 2>/dev/null
  _torvask_reply _torvask_netlists "$cur"
  return 0
}

complete -F _torvask torvask
