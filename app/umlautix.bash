# bash completion for umlautix                              -*- shell-script -*-
# Installed where bash-completion loads a command's completion on first use.

_umlautix() {
  local cur prev words cword
  _init_completion || return

  # The program takes no options and one file to open; "-" completes to
  # nothing, since every option is refused.
  ((cword == 1)) || return
  [[ $cur == -* ]] && return
  _filedir
} &&
  complete -F _umlautix umlautix
