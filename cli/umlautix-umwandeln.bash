# bash completion for umlautix-umwandeln                    -*- shell-script -*-
# Installed where bash-completion loads a command's completion on first use.

_umlautix_umwandeln() {
  local cur prev words cword split
  _init_completion -s || return

  case $prev in
    -k | --kodierung)
      COMPREPLY=($(compgen -W 'auto cp1252 utf-8' -- "$cur"))
      return
      ;;
    -h | --help | --version)
      return
      ;;
  esac
  $split && return

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-o --ohne-klammern -m --mit-klammern -r --rueckwaerts -a --alle
      -i --vor-ort -s --schonend -p --pruefen -k --kodierung= -0 --null --seite --als-text
      -h --help --version' -- "$cur"))
    # An option that takes its value after "=" goes on without a space.
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  # Files and folders: a folder gives its .txt and HTML files.
  _filedir
} &&
  complete -F _umlautix_umwandeln umlautix-umwandeln
