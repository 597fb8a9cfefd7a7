# Sourced by scripts: on_exit COMMAND runs COMMAND when the script exits,
# after the EXIT trap's commands that are already set (those of the caller
# and of every earlier on_exit), so that no step's clean-up replaces
# another's. A failing step does not keep the later ones from running.
on_exit() {
  local step=$1
  eval "set -- $(trap -p EXIT)"
  trap "${3:+$3; }{ $step; } || true" EXIT
}
