# kslapp in GNU screen and in tmux (80 x 23: its status line takes a row) inside an xterm under
# Xvfb at their defaults, and with xterm's metaSendsEscape, checked from screenshots (see
# x_terminals.py).
exec python3 "$(dirname "$0")/x_terminals.py" "$1" screen tmux screen-meta tmux-meta
