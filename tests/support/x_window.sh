# For the tests in an X server (sourced): await_window_title NAME TEXT waits,
# 10 s at most, for a window whose title matches NAME (a regular expression)
# to have TEXT in its title; it sets $win to that window.
await_window_title() {
  for _ in $(seq 100); do
    win=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [[ -n "$win" ]] && xdotool getwindowname "$win" 2>/dev/null | grep -qF -- "$2" && return 0
    sleep 0.1
  done
  return 1
}
