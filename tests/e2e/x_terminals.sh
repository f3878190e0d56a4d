# kslapp in real terminals under Xvfb at their defaults, checked from screenshots (see
# x_terminals.py): xterm, urxvt (also started as urxvt -tn xterm), st, mlterm and PuTTY's pterm.
exec python3 "$(dirname "$0")/x_terminals.py" "$1" xterm urxvt urxvt-tn-xterm st mlterm pterm
