# bash completion for ulvenark                             -*- shell-script -*-

_ulvenark() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local commands="lookup ip domain hash url link file email logs parse
    threat-level vorta login account mcp version help"
  local options="--json --quiet -q --fresh --csv --help -h --version -v --"

  # Options may stand anywhere before "--"; the first other word is the
  # command, and the count of words after it tells which argument this is.
  local command="" arguments=0 separated="" i word
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    if [[ -z $separated && $word == -?* ]]; then
      [[ $word == -- ]] && separated=1
    elif [[ -z $command ]]; then
      command=$word
    else
      arguments=$((arguments + 1))
    fi
  done

  if [[ -z $separated && $cur == -?* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    return
  fi
  case $command in
    "")
      mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
      ;;
    file | logs | parse)
      if [[ $command != parse || $arguments -eq 0 ]]; then
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi
      ;;
    vorta)
      if ((arguments == 0)); then
        mapfile -t COMPREPLY < <(compgen -W "spain eu world" -- "$cur")
      fi
      ;;
  esac
}
complete -F _ulvenark ulvenark
